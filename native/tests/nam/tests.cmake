set(_dir ${CMAKE_CURRENT_LIST_DIR})
function(zr_add_nam_test name)
  cmake_parse_arguments(ARG "PLAIN" "" "" ${ARGN})
  set(plain "")
  if(ARG_PLAIN)
    set(plain PLAIN)
  endif()
  zr_add_native_test(${name} ${plain} SOURCES ${ARG_UNPARSED_ARGUMENTS} ${_dir}/NamTestSupport.cpp)
  target_compile_definitions(${name} PRIVATE ZR_NAM_FIXTURES="${ZR_NAM_FIXTURES}")
endfunction()

zr_add_nam_test(NambTest ${_dir}/NambWriterTest.cpp ${_dir}/NamToNambTest.cpp ${_dir}/NambLayoutTest.cpp)
# Without sanitizers it renders longer and also counts malloc calls.
zr_add_nam_test(NamModelTest PLAIN ${_dir}/NamModelTest.cpp ${_dir}/NamModelRefusalTest.cpp ${_dir}/NamModelFileTest.cpp
  ${_dir}/NamGroupedTest.cpp ${_dir}/NamRenderCostTest.cpp ${_dir}/WaveNetBuilder.cpp ${_dir}/AllocationCounter.cpp ${_dir}/LargeModelFiles.cpp)
