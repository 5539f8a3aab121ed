# SPDX-License-Identifier: GPL-3.0-or-later
# The rule that no #include climbs with "..": a function for the configuration, and a script for
# a test that runs it on a folder of its own:
#   cmake -DTEVARRO_CHECK_DIRS=DIR[;DIR...] -P cmake/TevarroIncludeCheck.cmake
function(tevarro_refuse_climbing_includes)
  set(found "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.cc)
    foreach(f IN LISTS files)
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\.[/\">]")
      foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${f}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "An #include climbs out of its folder with \"..\"; name the header from the top "
                        "of its library instead (\"eeprom/eeprom_image.h\"), and link the library if "
                        "this one may use it:${found}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND TEVARRO_CHECK_DIRS)
  tevarro_refuse_climbing_includes(${TEVARRO_CHECK_DIRS})
endif()
