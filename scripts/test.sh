#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every test twice:
# once in a normal build and once under AddressSanitizer + UBSan; the native
# library's tests and the application's threaded tests (runtime layer,
# device link) run a third time under ThreadSanitizer. Fourth, the native
# library is cross-built for Windows and its Windows tests run under wine.
# Warnings are errors here, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

run_suite build/ci-normal
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  run_suite build/ci-asan -DZR_SANITIZE=ON
# The third run: the native library's tests and the application's threaded
# ones (runtime layer, device link), without the rest of the application.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build/ci-tsan -DZR_TSAN=ON \
  -DZR_APP_TESTS="runtime_core_tests;usb_tools_device_watch_tests;usb_tools_real_library_tests;usb_tools_process_binding_tests"

# The fourth run: ZrUSBTools.dll cross-built with mingw-w64, its tests and a
# C loading host under wine, with a wine prefix of the tree's own and a
# virtual display (JUCE's hidden message window needs one). Checks stay on
# but debug info is left out (-g0): nothing debugs under wine here, and
# mingw's linker spends most of this stage on the static libraries' debug
# sections (six times the size of their code).
windows=build/ci-windows
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_WERROR=ON -DZR_BUILD_APP=OFF \
  -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build "$windows" -j "$jobs"
export WINEPREFIX=$PWD/$windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a bash -c "wineboot --init && wineserver --wait && \
  ctest --test-dir '$windows' -j '$jobs' --output-on-failure --timeout 300"
