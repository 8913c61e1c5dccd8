# Fails unless the DLL exports exactly the names of its module-definition
# file and imports nothing but Windows' own DLLs (the C and C++ runtimes,
# winpthread and zlib are linked in), and unless that file lists every name
# of the library's version script but those LEFT_OUT of the Windows build,
# so that an export added to the library cannot miss the DLL unnoticed.
# cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DDEF=<def> -DMAP=<version script>
#       "-DLEFT_OUT=<names>" -P CheckWindowsExports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(exported "")
set(imported "")
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] ([A-Za-z_][A-Za-z0-9_]*)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imported ${dll})
  endif()
endforeach()

file(STRINGS ${DEF} def_lines)
set(listed "")
set(in_exports FALSE)
foreach(line IN LISTS def_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    list(APPEND listed ${line})
  endif()
endforeach()

list(SORT exported)
list(SORT listed)
if(NOT exported STREQUAL listed)
  message(FATAL_ERROR "exports differ from ${DEF}:\n  exported: ${exported}\n  listed:   ${listed}")
endif()

file(STRINGS ${MAP} map_lines)
set(library_names "")
foreach(line IN LISTS map_lines)
  if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*);[ \t]*$")
    list(APPEND library_names ${CMAKE_MATCH_1})
  endif()
endforeach()
set(expected ${library_names})
list(REMOVE_ITEM expected ${LEFT_OUT})
list(SORT expected)
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "${DEF} differs from the library's exports less the left-out names:\n"
                      "  listed:   ${listed}\n  expected: ${expected}")
endif()

set(system_dlls
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comdlg32.dll
  imm32.dll shlwapi.dll version.dll winmm.dll ws2_32.dll wsock32.dll wininet.dll rpcrt4.dll msvcrt.dll
  setupapi.dll comctl32.dll dwmapi.dll uxtheme.dll)
set(foreign "")
foreach(dll IN LISTS imported)
  if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${LIBRARY} imports DLLs that are not Windows' own: ${foreign}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports as listed; imports: ${imported}")
