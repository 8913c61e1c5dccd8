# The virtual device is part of the library so that an environment setting
# can switch the real binary to it; its control API is not exported.
file(GLOB ZR_VIRTUAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(zr_native PRIVATE ${ZR_VIRTUAL_SOURCES})

# The device places a module with its catalogue defaults: the table is made
# from the application's catalogue asset at build time.
set(ZR_CATALOGUE_ASSET ${PROJECT_SOURCE_DIR}/app/assets/alg/alg_data.json)
set(ZR_MODULE_DEFAULTS ${CMAKE_CURRENT_BINARY_DIR}/generated/virtual/ModuleDefaultsTable.inc)
add_custom_command(
  OUTPUT ${ZR_MODULE_DEFAULTS}
  COMMAND ${CMAKE_COMMAND} -DCATALOGUE=${ZR_CATALOGUE_ASSET} -DOUTPUT=${ZR_MODULE_DEFAULTS}
          -P ${CMAKE_CURRENT_LIST_DIR}/ModuleDefaultsTable.cmake
  DEPENDS ${ZR_CATALOGUE_ASSET} ${CMAKE_CURRENT_LIST_DIR}/ModuleDefaultsTable.cmake
  COMMENT "Making the virtual device's module defaults from the catalogue"
  VERBATIM)
target_sources(zr_native PRIVATE ${ZR_MODULE_DEFAULTS})
target_include_directories(zr_native PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
