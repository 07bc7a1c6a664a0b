# The layer check: every #include "…" of a library's sources must name a header
# of the library itself or of a library beneath it in the dependency table
# (the kelvora_library calls of CMakeLists.txt). An upward or sideways include
# is reported naming the file, the header and the two targets, and the check fails.
#
#   cmake -DTABLE=<file> -DROOT=<folder holding src/> -P check_layers.cmake
#
# TABLE has one line per target: name|folder|dependency,dependency…

cmake_minimum_required(VERSION 3.25)

if(NOT TABLE OR NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DTABLE=<file> -DROOT=<folder> -P check_layers.cmake")
endif()

file(STRINGS "${TABLE}" rows)
set(targets "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 dir)
  list(GET fields 2 deps)
  string(REPLACE "," ";" deps "${deps}")
  list(APPEND targets ${name})
  set(dir_${name} "${dir}")
  set(below_${name} ${deps})
endforeach()

# Everything beneath each target, by repeating until nothing is added.
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(t IN LISTS targets)
    set(all ${below_${t}})
    foreach(d IN LISTS below_${t})
      list(APPEND all ${below_${d}})
    endforeach()
    list(REMOVE_DUPLICATES all)
    list(LENGTH all after)
    list(LENGTH below_${t} before)
    if(after GREATER before)
      set(below_${t} ${all})
      set(changed TRUE)
    endif()
  endforeach()
endwhile()

# The target whose folder holds path (a path relative to ROOT), the longest
# folder winning, or "" for none.
function(owner_of path out)
  set(best "")
  set(bestlen 0)
  foreach(t IN LISTS targets)
    string(LENGTH "${dir_${t}}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${dir_${t}}/" AND len GREATER bestlen)
      set(best ${t})
      set(bestlen ${len})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults 0)
set(checked 0)
foreach(t IN LISTS targets)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${dir_${t}}/*.h" "${ROOT}/${dir_${t}}/*.cpp")
  foreach(f IN LISTS files)
    owner_of("${f}" home)
    if(NOT home STREQUAL t)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      owner_of("src/${header}" target)
      if(target STREQUAL "" OR target STREQUAL t)
        continue()
      endif()
      list(FIND below_${t} ${target} found)
      if(found EQUAL -1)
        message("${f}: ${t} includes \"${header}\" of ${target}, which is not beneath it")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "layer check: ${faults} include(s) against the dependency table")
endif()
message(STATUS "layer check: ${checked} files keep to the dependency table")
