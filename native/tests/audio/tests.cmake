set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(SampleRateConversionTest SOURCES ${_dir}/SampleRateConversionTest.cpp)
zr_add_native_test(HalfBandIirTest SOURCES ${_dir}/HalfBandIirTest.cpp)
zr_add_native_test(AudioAllocationTest SOURCES ${_dir}/AudioAllocationTest.cpp)
