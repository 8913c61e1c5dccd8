include(${PROJECT_SOURCE_DIR}/cmake/ZrCpuKernels.cmake)

# Every source under native/audio, subfolders included. Files named
# *Kernels.cpp are hot kernels: they are compiled once per CPU path and
# chosen at run time (audio/CpuDispatch.h). Eigen, which the model
# renderer's kernels instantiate, takes another name in the x86-64-v3 copy.
file(GLOB_RECURSE ZR_AUDIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(ZR_AUDIO_KERNEL_SOURCES ${ZR_AUDIO_SOURCES})
list(FILTER ZR_AUDIO_KERNEL_SOURCES INCLUDE REGEX "Kernels\\.cpp$")
list(FILTER ZR_AUDIO_SOURCES EXCLUDE REGEX "Kernels\\.cpp$")

# The same results in every build: g++ fuses a*b+c into one rounding whenever
# the target has FMA, so contraction stays off and the code says where it
# wants std::fma. -O2 in every build type (sanitizers stay on): numerical code
# at -O0 is too slow for the tests and would not be what ships.
set_source_files_properties(${ZR_AUDIO_SOURCES}
  PROPERTIES COMPILE_OPTIONS "-O2;-ffp-contract=off")
# The hot loops start on a 64-byte line: where they fall otherwise changed the
# model renderer's speed by up to 14% from one unrelated edit to the next.
set_source_files_properties(${ZR_AUDIO_KERNEL_SOURCES}
  PROPERTIES COMPILE_OPTIONS "-O2;-ffp-contract=off;-falign-loops=64")

target_sources(zr_native PRIVATE ${ZR_AUDIO_SOURCES})
if(ZR_AUDIO_KERNEL_SOURCES)
  zr_add_cpu_kernels(zr_native NAME audio_kernels SOURCES ${ZR_AUDIO_KERNEL_SOURCES}
                     LIBS Eigen3::Eigen RENAME_NAMESPACES Eigen)
endif()
