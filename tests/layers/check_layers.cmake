# The layer check: code of each layer can include its own headers and those of the layers
# below, and an include of a header one layer up fails to build.
#
# Run by CTest with LAYERS (lowest first, "name=include;dirs" items joined by "|"), HEADERS
# (one header of each layer, in the same order, joined by "|") and CXX.
string(REPLACE "|" ";" layer_list "${LAYERS}")
string(REPLACE "|" ";" header_list "${HEADERS}")
list(LENGTH layer_list count)
math(EXPR last "${count} - 1")
set(failures "")
foreach(i RANGE ${last})
  list(GET layer_list ${i} entry)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" dirs "${entry}")
  string(REPLACE "," ";" dirs "${dirs}")
  set(flags "")
  foreach(d ${dirs})
    list(APPEND flags "-I${d}")
  endforeach()
  list(GET header_list ${i} own)
  # Its own header builds.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${name}.cpp "#include \"${own}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${name}.cpp
                  RESULT_VARIABLE own_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT own_result EQUAL 0)
    string(APPEND failures "layer ${name} cannot include its own ${own}\n")
  endif()
  # The header of the layer above does not.
  if(i LESS last)
    math(EXPR up "${i} + 1")
    list(GET header_list ${up} above)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${name}_up.cpp "#include \"${above}\"\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${name}_up.cpp
                    RESULT_VARIABLE up_result OUTPUT_QUIET ERROR_QUIET)
    if(up_result EQUAL 0)
      string(APPEND failures "layer ${name} can include ${above}, a header of the layer above\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every layer sees itself and the layers below, none the layer above")
