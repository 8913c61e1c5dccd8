# Fails unless the shared library's dynamic symbol table defines exactly the
# names the version script exports.
# cmake -DLIBRARY=<libZrUSBTools.so> -DMAP=<ZrUSBTools.map> -P CheckExports.cmake

file(STRINGS "${MAP}" map_lines)
set(expected "")
foreach(line IN LISTS map_lines)
  if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*);[ \t]*$")
    list(APPEND expected "${CMAKE_MATCH_1}")
  endif()
endforeach()

execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(actual "")
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ ]+)$")
    list(APPEND actual "${CMAKE_MATCH_1}")
  endif()
endforeach()

list(SORT expected)
list(SORT actual)
if(NOT expected STREQUAL actual)
  message(FATAL_ERROR "exported symbols differ from the version script\n  expected: ${expected}\n  actual:   ${actual}")
endif()
list(LENGTH actual count)
message(STATUS "${count} exports, as listed")
