# cmake -DCHECK=<cmake/LayerCheck.cmake> -P layercheck_test.cmake
# Each case gives links to the check and the sentences it must answer, none for allowed links.
include(${CHECK})

set(failures 0)
function(expect name actual)
  set(expected ${ARGN})
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEVERITY_ERROR "${name}:\n  expected: ${expected}\n  found:    ${actual}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

chronodex_layer(base)
chronodex_layer(middle base)
chronodex_layer(side base)
chronodex_layer(top middle base)

chronodex_layer_violations(found middle:base top:middle top:base side:base)
expect("links the rows allow" "${found}")

chronodex_layer_violations(found base:middle)
expect("upward link" "${found}" "chronodex_base links chronodex_middle, which its row in the table of layers does not allow")

chronodex_layer_violations(found side:middle top:base)
expect("sideways link among allowed ones" "${found}" "chronodex_side links chronodex_middle, which its row in the table of layers does not allow")

chronodex_layer_violations(found top:side)
expect("link that skips the row of the other" "${found}" "chronodex_top links chronodex_side, which its row in the table of layers does not allow")

chronodex_layer_violations(found extra:base)
expect("library without a row" "${found}" "chronodex_extra links chronodex_base, but chronodex_extra has no row in the table of layers")

chronodex_layer_violations(found top:extra)
expect("link to a library without a row" "${found}" "chronodex_top links chronodex_extra, which has no row in the table of layers")

chronodex_table_violations(found)
expect("table going one way" "${found}")

function(table_with_a_cycle)
  chronodex_layer(first second)
  chronodex_layer(second first)
  chronodex_table_violations(found)
  expect("table with a cycle" "${found}" "the row of chronodex_first in the table of layers allows chronodex_second, whose row does not come before it")
  set(failures ${failures} PARENT_SCOPE)
endfunction()
table_with_a_cycle()

chronodex_order_violations(found "base;middle;top" top:middle middle:base)
expect("folders in the order of their links" "${found}")

chronodex_order_violations(found "base;top;middle" top:middle)
expect("folder added before a folder it links" "${found}" "chronodex_top links chronodex_middle, whose folder src/CMakeLists.txt adds after it")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the layer check failed")
endif()
message(STATUS "every case of the layer check holds")
