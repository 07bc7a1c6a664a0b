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

# kelvora_library(name dir deps...): a static library of every source in dir.
# A folder with no sources yet makes no target; dependencies on targets that
# do not exist yet are dropped, so the layering can grow folder by folder.
function(kelvora_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(deps "")
  foreach(d IN LISTS ARGN)
    if(TARGET ${d})
      list(APPEND deps ${d})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${deps})
  target_precompile_headers(${name} PRIVATE ${KELVORA_PCH_HEADERS})
  kelvora_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KELVORA_LIBRARIES ${name})
endfunction()
