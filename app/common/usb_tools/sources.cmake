# The application's device link: message encoding, the binding to the native
# library, the device manager and the device.
zr_app_sources(core
  ZrMapDataEle.h
  ZrMapDataEle.cpp
  ZrMIDIMessage.h
  ZrMIDIMessage.cpp
  ZrMIDIMessageTask.h
  ProcessSymbols.h
  ProcessSymbols.cpp
  lib_tools.h
  lib_tools.cpp
  device_manager.h
  device_manager.cpp
  ZrDataModelLink.h
  ZrDevice.h
  ZrDevice.cpp
  ZrDeviceManager.h
  ZrDeviceManager.cpp
  ZrCompressData.h
  ZrCompressData.cpp
)
# dlsym lives in libdl on older C libraries.
target_link_libraries(app_core PUBLIC ${CMAKE_DL_LIBS})
