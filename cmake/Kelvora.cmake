# Helpers shared by every target of the project.

set(KELVORA_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QFile>
  <memory> <vector> <string> <functional> <map> <optional>)

function(kelvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KELVORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# All library targets that exist so far, lowest first.
set_property(GLOBAL PROPERTY KELVORA_LIBRARIES "")
# The dependency table, one row per kelvora_library call (built or planned):
# name|folder|dependency,… . The layer check and the tests read it.
set_property(GLOBAL PROPERTY KELVORA_LAYER_TABLE "")

# kelvora_library(name dir [deps...] [PRIVATE outside-libraries...])
# A static library of every source in dir. deps are libraries of this project
# (and Qt, whose types appear in every header), linked PUBLIC; the outside
# libraries after PRIVATE are used only inside the target's sources.
# A folder with no sources yet makes no target; it and dependencies on it
# must be on KELVORA_PLANNED_TARGETS, so a misspelt name fails the configure.
function(kelvora_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PRIVATE")
  set(deps "")
  set(layer_deps "")
  foreach(d IN LISTS arg_UNPARSED_ARGUMENTS)
    if(TARGET ${d})
      list(APPEND deps ${d})
      if(NOT d MATCHES "::")
        list(APPEND layer_deps ${d})
      endif()
    elseif(d IN_LIST KELVORA_PLANNED_TARGETS)
      list(APPEND layer_deps ${d})
    else()
      message(FATAL_ERROR "kelvora_library(${name}): unknown dependency '${d}' "
        "(neither a target defined before it nor on KELVORA_PLANNED_TARGETS)")
    endif()
  endforeach()
  string(REPLACE ";" "," row "${name}|${dir}|${layer_deps}")
  set_property(GLOBAL APPEND PROPERTY KELVORA_LAYER_TABLE "${row}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    if(NOT name IN_LIST KELVORA_PLANNED_TARGETS)
      message(FATAL_ERROR "kelvora_library(${name}): ${dir} has no sources and ${name} is not planned")
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${deps})
  foreach(lib IN LISTS arg_PRIVATE)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "kelvora_library(${name}): unknown outside library '${lib}'")
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${arg_PRIVATE})
  target_precompile_headers(${name} PRIVATE ${KELVORA_PCH_HEADERS})
  kelvora_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KELVORA_LIBRARIES ${name})
endfunction()

# Writes the dependency table to file, for the layer check.
function(kelvora_write_layer_table file)
  get_property(rows GLOBAL PROPERTY KELVORA_LAYER_TABLE)
  string(REPLACE ";" "\n" text "${rows}")
  file(WRITE ${file} "${text}\n")
endfunction()
