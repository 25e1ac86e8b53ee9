# The check of the table of layers, without targets, so that tests/layers can run it on a table and
# links of its own under `cmake -P`.
#
# The table is one variable per library: CHRONODEX_LAYER_<library> lists the libraries it may link
# (an empty list for a library that links none of ours), and CHRONODEX_LAYER_LIBRARIES names every
# library of the table. chronodex_layer(<library> [<may link> ...]) writes one row.
macro(chronodex_layer library)
  list(APPEND CHRONODEX_LAYER_LIBRARIES ${library})
  set(CHRONODEX_LAYER_${library} ${ARGN})
endmacro()

# chronodex_layer_violations(<out> <library>:<linked> ...)
# Sets <out> to one sentence per link that the table does not allow: a library missing from the
# table, or a link to a library that its row does not name (upwards or sideways alike).
function(chronodex_layer_violations out)
  set(found)
  foreach(link ${ARGN})
    string(REPLACE ":" ";" pair "${link}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    list(FIND CHRONODEX_LAYER_LIBRARIES ${from} from_row)
    list(FIND CHRONODEX_LAYER_LIBRARIES ${to} to_row)
    list(FIND CHRONODEX_LAYER_${from} ${to} allowed)
    if(from_row EQUAL -1)
      list(APPEND found "chronodex_${from} links chronodex_${to}, but chronodex_${from} has no row in the table of layers")
    elseif(to_row EQUAL -1)
      list(APPEND found "chronodex_${from} links chronodex_${to}, which has no row in the table of layers")
    elseif(allowed EQUAL -1)
      list(APPEND found "chronodex_${from} links chronodex_${to}, which its row in the table of layers does not allow")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# chronodex_table_violations(<out>)
# The table itself goes one way: a row names only libraries whose rows come before it, so that no
# two libraries may link each other, even through others.
function(chronodex_table_violations out)
  set(found)
  set(earlier)
  foreach(library ${CHRONODEX_LAYER_LIBRARIES})
    foreach(to ${CHRONODEX_LAYER_${library}})
      list(FIND earlier ${to} before)
      if(before EQUAL -1)
        list(APPEND found "the row of chronodex_${library} in the table of layers allows chronodex_${to}, whose row does not come before it")
      endif()
    endforeach()
    list(APPEND earlier ${library})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# chronodex_order_violations(<out> <order> <library>:<linked> ...)
# <order> is the list of libraries in the order their folders are added: each must come after
# every library it links, as src/CMakeLists.txt says.
function(chronodex_order_violations out order)
  set(found)
  foreach(link ${ARGN})
    string(REPLACE ":" ";" pair "${link}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    list(FIND order ${from} from_at)
    list(FIND order ${to} to_at)
    if(from_at GREATER -1 AND to_at GREATER from_at)
      list(APPEND found "chronodex_${from} links chronodex_${to}, whose folder src/CMakeLists.txt adds after it")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# chronodex_links_of(<out> <library target>)
# The chronodex_* libraries a target links, PUBLIC and PRIVATE, as "<library>:<linked>" without
# the chronodex_ prefix. A static library's PRIVATE links appear in its interface as $<LINK_ONLY:...>.
function(chronodex_links_of out target)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  string(REGEX REPLACE "^chronodex_" "" from "${target}")
  set(links)
  foreach(item IN LISTS direct interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^chronodex_(.+)$")
      list(APPEND links "${from}:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# Reads the links of every library made by chronodex_library (the global property
# CHRONODEX_LIBRARIES, in the order they were made) and stops at the first configure
# that finds one the table does not allow, or a table that does not go one way.
function(chronodex_check_layers)
  get_property(targets GLOBAL PROPERTY CHRONODEX_LIBRARIES)
  set(order)
  set(links)
  foreach(target ${targets})
    string(REGEX REPLACE "^chronodex_" "" library "${target}")
    list(APPEND order ${library})
    chronodex_links_of(target_links ${target})
    list(APPEND links ${target_links})
  endforeach()
  chronodex_table_violations(table_faults)
  chronodex_layer_violations(link_faults ${links})
  chronodex_order_violations(order_faults "${order}" ${links})
  set(faults ${table_faults} ${link_faults} ${order_faults})
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links against the layers (cmake/Layers.cmake):\n  ${text}")
  endif()
endfunction()
