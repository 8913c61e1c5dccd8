# How the test command's trees build fast enough for two cores. None of this
# changes what is compiled or run; each switch can be turned off to compare.
#
# Most of a source's compile time here went to parsing GoogleTest and Qt
# again for every file and to instantiating their templates once per file:
# precompiled headers take the parsing, unity builds (several sources of one
# target compiled as one) the instantiation.
option(ZR_PCH "Precompile the headers shared by the application and the tests" ON)
option(ZR_UNITY "Compile the application, its tools and the test programs as unity builds" ON)
set(ZR_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld); empty: the compiler's default")

if(ZR_LINKER)
  add_link_options(-fuse-ld=${ZR_LINKER})
endif()

# The headers nearly every source of a layer includes. A precompiled header is
# only taken by a source compiled with the same flags and at least the same
# definitions, so each group below has its own.
set(ZR_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional>
  <string> <utility> <vector>)
set(ZR_PCH_QT_CORE ${ZR_PCH_STD}
  <QDebug> <QFile> <QObject> <QPointer> <QString> <QStringList> <nlohmann/json.hpp>)
set(ZR_PCH_QT_UI ${ZR_PCH_QT_CORE}
  <QApplication> <QColor> <QHBoxLayout> <QLabel> <QMouseEvent> <QPainter>
  <QPainterPath> <QPixmap> <QScrollArea> <QScrollBar> <QVBoxLayout> <QWidget>)
set(ZR_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# Precompiles `headers` for `target` alone.
function(zr_precompile target)
  if(ZR_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Compiles `target` as a unity build of 8 sources. GCC's -Wsubobject-linkage
# is meant for headers: in a unity build every source but the first is one,
# and a test fixture in an anonymous namespace, right in its own source,
# would be reported.
function(zr_unity target)
  if(ZR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# One precompiled header for many test programs: a small program, never built
# on its own, that compiles the header once with the flags and definitions
# `LIBS` and `DEFINITIONS` give; the programs of the group reuse it. A
# program's own extra definitions do not matter as long as the headers do
# not read them.
function(zr_pch_group name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINITIONS;HEADERS" ${ARGN})
  if(NOT ZR_PCH OR TARGET ${name})
    return()
  endif()
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${main})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  zr_set_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(zr_reuse_pch target group)
  if(ZR_PCH)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${group})
  endif()
endfunction()

# How ctest runs a GoogleTest program: one ctest test per test case (found at
# build time), or with ZR_TEST_PER_PROGRAM one per program, which runs all of
# its cases in one process. A sanitized process takes about a second to
# start, so the sanitizer stages of the test command run whole programs; each
# program writes its cases' results to test-results/<program>.xml, which
# the test command counts.
option(ZR_TEST_PER_PROGRAM "Run each test program as one ctest test" OFF)

function(zr_register_gtest target)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "LABELS" ${ARGN})
  if(ZR_TEST_PER_PROGRAM)
    add_test(NAME ${target}
      COMMAND ${target} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${target}.xml)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" TIMEOUT 1800)
    if(ARG_LABELS)
      set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  else()
    set(labels "")
    if(ARG_LABELS)
      set(labels LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${target}
      PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" ${labels}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
