# The DLL as Windows hosts see it (Windows build only).
add_test(NAME WindowsDll.ExportsExactlyTheDefinitionFileAndImportsOnlySystemDlls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:ZrUSBTools>
          -DDEF=${PROJECT_SOURCE_DIR}/native/windows/ZrUSBTools.def
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckWindowsExports.cmake)

# A host in C; wine sees the build machine's root as drive Z.
add_executable(ZrLoadingHost ${CMAKE_CURRENT_LIST_DIR}/LoadingHost.c)
target_link_libraries(ZrLoadingHost PRIVATE shell32)
add_dependencies(ZrLoadingHost ZrUSBTools)
add_test(NAME WindowsDll.LoadsInACHostWithItsExportsAndLog
  COMMAND ZrLoadingHost Z:$<TARGET_FILE:ZrUSBTools> Z:${PROJECT_SOURCE_DIR}/native/windows/ZrUSBTools.def)
# Alone: every test process of the prefix starts the same log afresh.
set_tests_properties(WindowsDll.LoadsInACHostWithItsExportsAndLog PROPERTIES RUN_SERIAL ON)
