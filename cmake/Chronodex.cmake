# Shared helpers so that every target gets the same standard, warnings and test registration.

# CHRONODEX_WERROR (on in scripts/test.sh and so in CI) makes every warning an error.
function(chronodex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  if(CHRONODEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # GCC for MinGW warns falsely inside Qt's headers on a std::variant that holds a QString
    # (maybe-uninitialized, at -O2); the Linux build keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# chronodex_library(<name> SOURCES ... [PUBLIC_DEPS ...] [DEPS ...])
# One folder of src/ is one static library, chronodex_<name>; a second library in the same folder
# is an error. PUBLIC_DEPS are what the library's own headers include, so whoever includes those
# headers gets them too; DEPS (linked PRIVATE) are what only its .cpp files use.
# Its include root, <build>/include/chronodex_<name>, holds links to the folder's own headers (not
# those of its subfolders) under the folder's name, so they keep their spelling ("db/table.h",
# "clock/windows/tformclock.h") while a target sees only the headers of the libraries it links and
# of what those link PUBLIC. The glob reruns the configure step when a header comes or goes.
function(chronodex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "chronodex_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder STREQUAL "" OR folder MATCHES "^\\.\\.")
    message(FATAL_ERROR "chronodex_library(${name}): ${CMAKE_CURRENT_SOURCE_DIR} is not a folder of src/")
  endif()
  get_property(owner GLOBAL PROPERTY CHRONODEX_FOLDER_${folder})
  if(owner)
    message(FATAL_ERROR "chronodex_library(${name}): src/${folder} already holds ${owner}; one folder is one library")
  endif()
  set_property(GLOBAL PROPERTY CHRONODEX_FOLDER_${folder} chronodex_${name})
  set_property(GLOBAL APPEND PROPERTY CHRONODEX_LIBRARIES chronodex_${name})

  add_library(chronodex_${name} STATIC ${ARG_SOURCES})
  set(root ${PROJECT_BINARY_DIR}/include/chronodex_${name})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Made again at each configure, so that a header removed or moved leaves no link behind.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(header_name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${header_name} SYMBOLIC)
  endforeach()
  target_include_directories(chronodex_${name} PUBLIC ${root})
  target_link_libraries(chronodex_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  chronodex_warnings(chronodex_${name})
endfunction()

# chronodex_program(<name> SOURCES ... [DEPS ...])
# A program of programs/ is installed into the programs folder of the prefix and knows the
# project's version (CHRONODEX_VERSION) for its --version; our libraries are static, so nothing
# else of ours is needed beside it. The helper programs of the tests use the same function and
# are not installed.
function(chronodex_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  chronodex_warnings(${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/programs ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^\\.\\.")
    target_compile_definitions(${name} PRIVATE CHRONODEX_VERSION="${PROJECT_VERSION}")
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY CHRONODEX_PROGRAMS ${name})
  endif()
endfunction()

# chronodex_test(<name> SOURCES ... [DEPS ...] [QT])
# GoogleTest by default; QT for a Qt Test program (windows under the offscreen platform).
function(chronodex_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  # The folders come from a generated header that only the tests needing them include, so the
  # other tests compile the same in every checkout and share the compiler cache.
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/testpaths)
  chronodex_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    return()  # run on the target system by its own script, not by this machine's CTest
  endif()
  if(ARG_QT)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  else()
    # One CTest test per case ("program.Suite.Case"), so that a case that skips (no test server,
    # a tool not installed) shows as skipped in CTest's summary instead of passing with the rest
    # of its program. The cases are listed when CTest starts, so that a build never runs them.
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      NO_PRETTY_VALUES NO_PRETTY_TYPES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# chronodex_bench(<name> SOURCES ... [DEPS ...])
function(chronodex_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  chronodex_warnings(${name})
endfunction()

# Adds the listed subfolders in order. A folder without a CMakeLists.txt is an error, so that a
# mistyped name cannot drop a whole layer without a word.
macro(chronodex_subdirs)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "chronodex_subdirs: no folder ${CMAKE_CURRENT_SOURCE_DIR}/${dir} with a CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endmacro()
