set(_dir ${CMAKE_CURRENT_LIST_DIR})
function(zr_add_nam_test name)
  zr_add_native_test(${name} SOURCES ${ARGN} ${_dir}/NamTestSupport.cpp)
  target_compile_definitions(${name} PRIVATE ZR_NAM_FIXTURES="${ZR_NAM_FIXTURES}")
endfunction()

zr_add_nam_test(NambTest ${_dir}/NambWriterTest.cpp ${_dir}/NamToNambTest.cpp)
zr_add_nam_test(NamModelTest ${_dir}/NamModelTest.cpp ${_dir}/NamModelRefusalTest.cpp ${_dir}/AllocationCounter.cpp)
