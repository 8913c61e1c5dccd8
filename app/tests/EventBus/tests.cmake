zr_add_app_test(event_bus_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalEventBusTest.cpp
  LIBS app_core)
