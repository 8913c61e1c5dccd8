# The application's device link: message encoding, the binding to the native
# library, the device manager and the device.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZrMapDataEle.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrMapDataEle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessage.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessageTask.h
  ${CMAKE_CURRENT_LIST_DIR}/ProcessSymbols.h
  ${CMAKE_CURRENT_LIST_DIR}/ProcessSymbols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lib_tools.h
  ${CMAKE_CURRENT_LIST_DIR}/lib_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/device_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrDataModelLink.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrDeviceManager.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrDeviceManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrCompressData.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrCompressData.cpp
)
# dlsym lives in libdl on older C libraries.
target_link_libraries(app_core PUBLIC ${CMAKE_DL_LIBS})
