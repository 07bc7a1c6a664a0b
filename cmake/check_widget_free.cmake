# The headers of the report models (the second engine's grid model among
# them), of the second engine's script interpreter and the platform's
# non-window headers must not reach a QtWidgets header, directly or through
# other headers, so model code builds and runs without a window.
# Preprocesses one file that includes every such header in turn (one
# compiler start instead of one per header) and fails naming, for each widget
# header reached, the header of the list it was reached from. A header the
# list met earlier is not opened again, so of two headers reaching the same
# widget header the first is named; the other shows once that one is mended.
#
#   cmake -DCXX=<compiler> -DROOT=<source folder> -DINCLUDES=<dir|dir…> -P check_widget_free.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE model_headers RELATIVE "${ROOT}/src" "${ROOT}/src/vizadivive/model/*.h"
  "${ROOT}/src/zivurozuzidev/core/*.h" "${ROOT}/src/zivurozuzidev/script/*.h"
  "${ROOT}/src/zivurozuzidev/gridreport/model/*.h")
set(platform_headers
  runtime/code_pages runtime/components runtime/component_stream data/dataset runtime/exceptions
  runtime/formatting runtime/json_reader runtime/limits runtime/messages runtime/names runtime/object
  runtime/scope_guards runtime/streams runtime/string_list runtime/typeinfo runtime/variant
  runtime/xml_element)
list(TRANSFORM platform_headers PREPEND "platform/")
list(TRANSFORM platform_headers APPEND ".h")
# A platform header that moved must move here too, not drop out of the check.
foreach(header IN LISTS platform_headers)
  if(NOT EXISTS "${ROOT}/src/${header}")
    message(FATAL_ERROR "widget check: ${header} is not in src/")
  endif()
endforeach()

string(REPLACE "|" ";" include_dirs "${INCLUDES}")
# The system folder stays the compiler's own, or its #include_next chains break.
list(REMOVE_ITEM include_dirs /usr/include /usr/local/include)
list(REMOVE_DUPLICATES include_dirs)
set(flags -std=c++20 -fPIC -x c++ -Wno-pragma-once-outside-header -E -H -o /dev/null "-I${ROOT}/src")
foreach(dir IN LISTS include_dirs)
  list(APPEND flags "-isystem" "${dir}")
endforeach()

set(listed "")
set(source "")
set(checked 0)
foreach(header IN LISTS model_headers platform_headers)
  if(EXISTS "${ROOT}/src/${header}")
    math(EXPR checked "${checked} + 1")
    list(APPEND listed "${ROOT}/src/${header}")
    string(APPEND source "#include \"${header}\"\n")
  endif()
endforeach()
string(RANDOM LENGTH 8 suffix)
set(unit "${CMAKE_CURRENT_BINARY_DIR}/widget_free_${suffix}.cpp")
file(WRITE "${unit}" "${source}")
execute_process(COMMAND "${CXX}" ${flags} "${unit}" RESULT_VARIABLE result ERROR_VARIABLE trace OUTPUT_QUIET)
file(REMOVE "${unit}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "widget check: the headers do not preprocess\n${trace}")
endif()

# -H writes one line per opened file, dots for its depth: a line with one dot
# is a header of the list.
string(REPLACE ";" "\\;" trace "${trace}")
string(REPLACE "\n" ";" lines "${trace}")
set(faults 0)
set(current "")
set(named "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\. (.*)$")
    set(current "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\\.+ (.*/QtWidgets/.*)$" AND NOT current IN_LIST named)
    string(REPLACE "${ROOT}/src/" "" shown "${current}")
    message("${shown}: reaches the widget header ${CMAKE_MATCH_1}")
    list(APPEND named "${current}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "widget check: ${faults} header(s) reach QtWidgets")
endif()
message(STATUS "widget check: ${checked} headers reach no QtWidgets header")
