# The headers of the report models, of the second engine's script interpreter
# and the platform's non-window headers must not reach a QtWidgets header,
# directly or through other headers, so model code builds and runs without a
# window. Preprocesses each header alone and
# fails naming the first widget header it pulls in.
#
#   cmake -DCXX=<compiler> -DROOT=<source folder> -DINCLUDES=<dir|dir…> -P check_widget_free.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB model_headers RELATIVE "${ROOT}/src" "${ROOT}/src/vizadivive/model/*.h"
  "${ROOT}/src/zivurozuzidev/core/*.h" "${ROOT}/src/zivurozuzidev/script/*.h")
set(platform_headers
  code_pages components component_stream dataset exceptions formatting json_reader limits messages
  names object scope_guards streams string_list typeinfo variant xml_element)
list(TRANSFORM platform_headers PREPEND "platform/")
list(TRANSFORM platform_headers APPEND ".h")

string(REPLACE "|" ";" include_dirs "${INCLUDES}")
# The system folder stays the compiler's own, or its #include_next chains break.
list(REMOVE_ITEM include_dirs /usr/include /usr/local/include)
list(REMOVE_DUPLICATES include_dirs)
set(flags -std=c++20 -fPIC -x c++ -Wno-pragma-once-outside-header -E -H -o /dev/null "-I${ROOT}/src")
foreach(dir IN LISTS include_dirs)
  list(APPEND flags "-isystem" "${dir}")
endforeach()

set(faults 0)
set(checked 0)
foreach(header IN LISTS model_headers platform_headers)
  if(NOT EXISTS "${ROOT}/src/${header}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND "${CXX}" ${flags} "${ROOT}/src/${header}"
    RESULT_VARIABLE result ERROR_VARIABLE trace OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message("${header}: does not preprocess on its own\n${trace}")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  string(REGEX MATCH "[^\n]*/QtWidgets/[^\n]*" widget "${trace}")
  if(widget)
    string(REGEX REPLACE "^\\.+ " "" widget "${widget}")
    message("${header}: reaches the widget header ${widget}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "widget check: ${faults} header(s) reach QtWidgets")
endif()
message(STATUS "widget check: ${checked} headers reach no QtWidgets header")
