# Hot kernels compiled once per CPU path and chosen at run time, so that one
# portable build runs everywhere and still uses AVX2 + FMA where the machine
# has them (see native/audio/CpuDispatch.h for the source side).
#
#   zr_add_cpu_kernels(<target> SOURCES <kernel.cpp>... [NAME <name>] [LIBS <lib>...]
#                      [RENAME_NAMESPACES <namespace>...])
#
# Every source is compiled twice into object libraries <target>_<name>_<path>
# (NAME defaults to "kernels") that are added to <target>: once for the
# x86-64 baseline with ZR_KERNEL_NAMESPACE=kernels_baseline, once with
# -march=x86-64-v3 and ZR_KERNEL_NAMESPACE=kernels_x86_64_v3. The
# objects see <target>'s include directories and compile definitions and the
# usage requirements of LIBS. Where the compiler or the processor family has
# no x86-64-v3, the second copy is built without it and never chosen.
#
# A test per call checks that the x86-64-v3 objects define no shared (weak)
# code outside their own namespace: such a copy of an inline function or
# template could be picked by the linker for baseline callers too. Header-only
# libraries whose templates a kernel instantiates (Eigen) are given a name of
# their own in the x86-64-v3 copy with RENAME_NAMESPACES (Eigen becomes
# Eigen_x86_64_v3 there by a macro).

set(ZR_CPU_KERNELS_DIR ${CMAKE_CURRENT_LIST_DIR})

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(ZR_X86_64_V3_FLAGS -march=x86-64-v3)
else()
  set(ZR_X86_64_V3_FLAGS "")
endif()

function(zr_add_cpu_kernels target)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;RENAME_NAMESPACES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME kernels)
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zr_add_cpu_kernels(${target}) needs SOURCES")
  endif()
  foreach(path baseline x86_64_v3)
    set(objects ${target}_${ARG_NAME}_${path})
    add_library(${objects} OBJECT ${ARG_SOURCES})
    target_include_directories(${objects} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${objects} PRIVATE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>
      ZR_KERNEL_NAMESPACE=kernels_${path})
    target_link_libraries(${objects} PRIVATE ${ARG_LIBS})
    set_target_properties(${objects} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    zr_set_warnings(${objects})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  endforeach()
  foreach(namespace IN LISTS ARG_RENAME_NAMESPACES)
    target_compile_definitions(${target}_${ARG_NAME}_x86_64_v3 PRIVATE ${namespace}=${namespace}_x86_64_v3)
  endforeach()
  if(ZR_X86_64_V3_FLAGS)
    target_compile_options(${target}_${ARG_NAME}_x86_64_v3 PRIVATE ${ZR_X86_64_V3_FLAGS})
    target_compile_definitions(${target} PRIVATE ZR_X86_64_V3_KERNELS=1)
  endif()

  # The check reads ELF symbol kinds; the Windows build compiles the same
  # sources, so the Linux build's check covers it.
  if(ZR_BUILD_TESTS AND NOT WIN32)
    add_test(NAME CpuKernels.${target}_${ARG_NAME}.X86_64_V3ObjectsShareNoCodeWithBaseline
      COMMAND ${CMAKE_COMMAND} "-DOBJECTS=$<TARGET_OBJECTS:${target}_${ARG_NAME}_x86_64_v3>"
              -P ${ZR_CPU_KERNELS_DIR}/ZrCheckKernelObjects.cmake)
  endif()
endfunction()
