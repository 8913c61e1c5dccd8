set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(VirtualFramesTest SOURCES ${_dir}/VirtualFramesTest.cpp)
zr_add_native_test(VirtualMidiDeviceTest SOURCES ${_dir}/VirtualMidiDeviceTest.cpp)
zr_add_native_test(JuceMidiBackendTest SOURCES ${_dir}/JuceMidiBackendTest.cpp)
zr_add_native_test(TimerSeamTest SOURCES ${_dir}/TimerSeamTest.cpp)
zr_add_native_test(MessageThreadTest SOURCES ${_dir}/MessageThreadTest.cpp)
zr_add_native_test(ConnectionExportsTest
  SOURCES ${_dir}/ConnectionExportsTest.cpp ${_dir}/../support/PortMessageRecorder.cpp)

# The deliverable as a host loads it.
zr_add_native_test(ExportTableTest SOURCES ${_dir}/ExportTableTest.cpp)
target_compile_definitions(ExportTableTest PRIVATE ZR_USB_TOOLS_PATH="$<TARGET_FILE:ZrUSBTools>")
target_link_libraries(ExportTableTest PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(ExportTableTest ZrUSBTools)

if(NOT WIN32)
  add_test(NAME ExportTable.DynamicSymbolsAreExactlyTheVersionScript
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:ZrUSBTools> -DMAP=${PROJECT_SOURCE_DIR}/native/ZrUSBTools.map
            -P ${_dir}/CheckExports.cmake)
endif()
