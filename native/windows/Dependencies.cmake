# The Windows build's dependencies. Debian has a mingw-w64 build of zlib
# only (libz-mingw-w64-dev, for JUCE): LZO and soxr are compiled here, once
# per build tree, from their Debian source packages, which scripts/setup.sh
# unpacks under ZR_DEBIAN_SOURCES. Nothing is downloaded. Eigen and
# nlohmann-json are headers the build machine has; they are reached through
# folders of their own, because adding the machine's /usr/include to a
# Windows compile would put glibc's headers before mingw's.
#
# Defines ZR_NATIVE_DEPENDENCIES, the targets zr_native links.

set(ZR_DEBIAN_SOURCES /usr/local/src/zr-debian-src CACHE PATH
    "Where scripts/setup.sh unpacked the Debian source packages of lzo2 and libsoxr")

function(zr_debian_source package out)
  file(GLOB candidates LIST_DIRECTORIES true ${ZR_DEBIAN_SOURCES}/${package}-*)
  list(FILTER candidates EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
  if(NOT candidates)
    message(FATAL_ERROR "No source of ${package} under ${ZR_DEBIAN_SOURCES}: run scripts/setup.sh")
  endif()
  list(GET candidates 0 dir)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# LZO: of the library's plain C sources, configured by its own headers, only
# the ones of the calls the library makes (lzo_init, lzo1x_1_compress,
# lzo1x_decompress_safe); a missing one shows as an undefined symbol when
# the DLL links.
zr_debian_source(lzo2 ZR_LZO_SOURCE)
add_library(zr_lzo STATIC
  ${ZR_LZO_SOURCE}/src/lzo_init.c ${ZR_LZO_SOURCE}/src/lzo1x_1.c ${ZR_LZO_SOURCE}/src/lzo1x_d2.c)
target_include_directories(zr_lzo SYSTEM PUBLIC ${ZR_LZO_SOURCE}/include)
target_include_directories(zr_lzo PRIVATE ${ZR_LZO_SOURCE}/src)
target_compile_options(zr_lzo PRIVATE -w)

# soxr: its own CMake project, configured for the same cross compiler.
include(ExternalProject)
zr_debian_source(libsoxr ZR_SOXR_SOURCE)
set(ZR_SOXR_PREFIX ${CMAKE_BINARY_DIR}/windows-deps/soxr)
get_filename_component(ZR_TOOLCHAIN ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
ExternalProject_Add(zr_soxr_build
  SOURCE_DIR ${ZR_SOXR_SOURCE}
  PREFIX ${CMAKE_BINARY_DIR}/windows-deps/soxr-build
  INSTALL_DIR ${ZR_SOXR_PREFIX}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${ZR_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_TESTS=OFF
    -DBUILD_EXAMPLES=OFF
    -DWITH_OPENMP=OFF
    -DWITH_LSR_BINDINGS=OFF
    -DWITH_DEV_TRACE=OFF
  BUILD_BYPRODUCTS ${ZR_SOXR_PREFIX}/lib/libsoxr.a
  UPDATE_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${ZR_SOXR_PREFIX}/include)
add_library(zr_soxr STATIC IMPORTED GLOBAL)
set_target_properties(zr_soxr PROPERTIES
  IMPORTED_LOCATION ${ZR_SOXR_PREFIX}/lib/libsoxr.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZR_SOXR_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS SOXR_LIB)
add_dependencies(zr_soxr zr_soxr_build)

# Header-only libraries through folders that hold nothing else, under the
# target names the Linux build finds.
find_path(ZR_HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(ZR_HOST_EIGEN Eigen/Core PATHS /usr/include/eigen3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ZR_HOST_HEADERS ${CMAKE_BINARY_DIR}/windows-deps/host-headers)
file(MAKE_DIRECTORY ${ZR_HOST_HEADERS})
file(CREATE_LINK ${ZR_HOST_NLOHMANN}/nlohmann ${ZR_HOST_HEADERS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZR_HOST_HEADERS})
add_library(Eigen3::Eigen INTERFACE IMPORTED GLOBAL)
set_target_properties(Eigen3::Eigen PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZR_HOST_EIGEN})

set(ZR_NATIVE_DEPENDENCIES zr_lzo zr_soxr nlohmann_json::nlohmann_json Eigen3::Eigen)
