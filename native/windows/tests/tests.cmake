# The DLL as Windows hosts see it (Windows build only), run under wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT CMAKE_HOST_WIN32)
  message(FATAL_ERROR "wine was not found: the Windows tests cannot run (run scripts/setup.sh)")
endif()

# The library's exports the DLL does not offer: the ".namb" conversion.
set(ZR_WINDOWS_LEFT_OUT convertNamToNamb convertNamToNambWithSlim)
add_test(NAME WindowsDll.ExportsExactlyTheDefinitionFileAndImportsOnlySystemDlls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:ZrUSBTools>
          -DDEF=${PROJECT_SOURCE_DIR}/native/windows/ZrUSBTools.def
          -DMAP=${PROJECT_SOURCE_DIR}/native/ZrUSBTools.map "-DLEFT_OUT=${ZR_WINDOWS_LEFT_OUT}"
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckWindowsExports.cmake)

# A host in C; wine sees the build machine's root as drive Z.
add_executable(ZrLoadingHost ${CMAKE_CURRENT_LIST_DIR}/LoadingHost.c)
target_link_libraries(ZrLoadingHost PRIVATE shell32)
add_dependencies(ZrLoadingHost ZrUSBTools)
add_test(NAME WindowsDll.LoadsInACHostWithItsExportsAndLog
  COMMAND ZrLoadingHost Z:$<TARGET_FILE:ZrUSBTools> Z:${PROJECT_SOURCE_DIR}/native/windows/ZrUSBTools.def)
# Alone: every test process of the prefix starts the same log afresh.
set_tests_properties(WindowsDll.LoadsInACHostWithItsExportsAndLog PROPERTIES RUN_SERIAL ON)
