# The application's device link: message encoding, the binding to the native
# library, the device manager and the device.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZrMapDataEle.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrMapDataEle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessage.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrMIDIMessageTask.h
)
