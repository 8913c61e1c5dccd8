# The virtual device is part of the library so that an environment setting
# can switch the real binary to it; its control API is not exported.
file(GLOB ZR_VIRTUAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(zr_native PRIVATE ${ZR_VIRTUAL_SOURCES})
