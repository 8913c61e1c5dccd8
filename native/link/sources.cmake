# Every source of the device link belongs to the library.
file(GLOB ZR_LINK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(zr_native PRIVATE ${ZR_LINK_SOURCES})
