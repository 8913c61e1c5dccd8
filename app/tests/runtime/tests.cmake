zr_add_app_test(runtime_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TaskQueueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemClockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimerServiceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnimationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessagePortsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControllerRegistryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObservableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FutureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferencesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlatformServicesTest.cpp
  LIBS app_core)

zr_add_app_test(runtime_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NavigatorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AssetPixmapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AfterFirstPaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogFilePickerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtWarningsTest.cpp
  LIBS app_ui Qt6::Test)
