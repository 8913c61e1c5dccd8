set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(DeviceStateTest
  SOURCES ${_dir}/DeviceStateTest.cpp ${_dir}/DeviceWritesTest.cpp ${_dir}/ModuleDefaultsTest.cpp ${_dir}/../support/PortMessageRecorder.cpp)
target_compile_definitions(DeviceStateTest PRIVATE ZR_CATALOGUE_ASSET="${PROJECT_SOURCE_DIR}/app/assets/alg/alg_data.json")
