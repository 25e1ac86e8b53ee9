# Shared helpers so that every target gets the same standard, warnings and test registration.

# CHRONODEX_WERROR (on in scripts/test.sh and so in CI) makes every warning an error.
function(chronodex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  if(CHRONODEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# chronodex_library(<layer> SOURCES ... [DEPS ...])
# Each layer folder of src/ is one static library named chronodex_<layer>.
function(chronodex_library layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(chronodex_${layer} STATIC ${ARG_SOURCES})
  target_include_directories(chronodex_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(chronodex_${layer} PUBLIC ${ARG_DEPS})
  chronodex_warnings(chronodex_${layer})
endfunction()

# chronodex_program(<name> SOURCES ... [DEPS ...])
function(chronodex_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  chronodex_warnings(${name})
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
