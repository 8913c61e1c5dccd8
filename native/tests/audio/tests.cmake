set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(SampleRateConversionTest WINDOWS SOURCES ${_dir}/SampleRateConversionTest.cpp)
zr_add_native_test(HalfBandIirTest SOURCES ${_dir}/HalfBandIirTest.cpp)
zr_add_native_test(AudioAllocationTest SOURCES ${_dir}/AudioAllocationTest.cpp)
zr_add_native_test(PartitionedConvolverTest SOURCES ${_dir}/PartitionedConvolverTest.cpp)
zr_add_native_test(RealFftTest SOURCES ${_dir}/RealFftTest.cpp)
zr_add_native_test(FrequencyToolsTest SOURCES ${_dir}/FrequencyToolsTest.cpp)
zr_add_native_test(CheckedWavReaderTest SOURCES ${_dir}/CheckedWavReaderTest.cpp ${_dir}/WavTestFiles.cpp)
# The clone capture engine, its stages, the block and the test signal.
zr_add_native_test(CloneCaptureTest SOURCES
  ${_dir}/CaptureTestSignalTest.cpp ${_dir}/CloneBlockTest.cpp ${_dir}/CloneChainTest.cpp ${_dir}/CurveFitTest.cpp
  ${_dir}/FilterEstimationTest.cpp ${_dir}/OutputAlignmentTest.cpp ${_dir}/PostIrRefinementTest.cpp
  ${_dir}/StageTwoFiltersTest.cpp ${_dir}/ZrKPATest.cpp
  ${_dir}/../support/CaptureFixtures.cpp ${_dir}/../support/TestFolder.cpp ${_dir}/../link/TestWavFiles.cpp)
