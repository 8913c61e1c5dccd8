set(_dir ${CMAKE_CURRENT_LIST_DIR})
# The ".nam" fixtures and their reference renders live in the shared folder
# beside the repository (beside the worktrees' folder for a worktree).
find_path(ZR_NAM_FIXTURES probe_in.f32
  PATHS ${PROJECT_SOURCE_DIR}/../shared/fixtures/nam ${PROJECT_SOURCE_DIR}/../../shared/fixtures/nam
  NO_DEFAULT_PATH)

function(zr_add_nam_test name)
  zr_add_native_test(${name} SOURCES ${ARGN} ${_dir}/NamTestSupport.cpp)
  target_compile_definitions(${name} PRIVATE ZR_NAM_FIXTURES="${ZR_NAM_FIXTURES}")
endfunction()

zr_add_nam_test(NambTest ${_dir}/NambWriterTest.cpp ${_dir}/NamToNambTest.cpp)
