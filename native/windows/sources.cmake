# Code that only the Windows build has: the Win32 side of the host-driven
# flavour.
if(WIN32)
  file(GLOB ZR_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  target_sources(zr_native PRIVATE ${ZR_WINDOWS_SOURCES})
endif()
