# Fails unless the DLL exports exactly the names of its module-definition
# file and imports nothing but Windows' own DLLs (the C and C++ runtimes,
# winpthread and zlib are linked in).
# cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DDEF=<def> -P CheckWindowsExports.cmake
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
