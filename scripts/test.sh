#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every test:
#   1. plain: the program as scripts/run.sh builds it, without sanitizers, and
#      the tests whose checks go further without sanitizers (label "plain");
#   2. asan: every test under AddressSanitizer + UBSan (built with clang);
#   3. tsan: the native library's tests and the application's threaded ones
#      (runtime layer, device link) under ThreadSanitizer;
#   4. windows: the native library cross-built for Windows, its Windows tests
#      under wine.
# Warnings are errors here, as in CI. Each stage's wall time is printed at the
# end (also when a stage fails).
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
report() {
  local line
  ((${#stages[@]})) || return 0
  echo
  echo "Stage wall times:"
  for line in "${stages[@]}"; do echo "  $line"; done
}
trap report EXIT
started=$SECONDS
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - start))
  stages+=("$(printf '%-8s %3d min %02d s' "$name" $((took / 60)) $((took % 60)))")
}

timed setup bash scripts/setup.sh

jobs=$(nproc)
# Every Linux stage links with mold and keeps only file and line as debug
# information (all a sanitizer report needs); the plain stage keeps none.
# Each test program runs as one ctest test: a sanitized process takes about
# a second to start, which one process per test case paid two thousand times.
linux_options=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_WERROR=ON -DZR_LINKER=mold -DZR_TEST_PER_PROGRAM=ON)
debug_lines=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
run_tests() {
  local dir=$1 cases programs
  rm -rf "$dir/test-results"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "${@:2}"
  # The test cases the programs ran, from their result files.
  programs=$(find "$dir/test-results" -name '*.xml' 2>/dev/null | wc -l)
  cases=$(find "$dir/test-results" -name '*.xml' -exec grep -m1 -ho '<testsuites tests="[0-9]*"' {} + 2>/dev/null |
    grep -o '[0-9]*' | awk '{s += $1} END {print s + 0}')
  echo "$dir: $cases test cases in $programs test programs"
}

# 1. Every test runs under the sanitizers below; this stage builds what
#    scripts/run.sh builds, in Debug with warnings as errors, and runs the
#    tests that check more without sanitizers.
plain_stage() {
  local dir=build/ci-normal
  cmake -S . -B "$dir" "${linux_options[@]}" -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0
  cmake --build "$dir" -j "$jobs" --target KorvaneIIPRO NamModelTest
  run_tests "$dir" -L plain
}
timed plain plain_stage

# 2. Everything, tests and tools, under AddressSanitizer + UBSan, built with
#    clang: it compiles this tree in half GCC's time, and its UBSan adds
#    the checks of virtual calls.
asan_stage() {
  local dir=build/ci-asan
  cmake -S . -B "$dir" "${linux_options[@]}" "${debug_lines[@]}" -DZR_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
    run_tests "$dir"
}
timed asan asan_stage

# 3. The native library's tests and the application's threaded ones (runtime
#    layer, device link), without the rest of the application.
tsan_stage() {
  local dir=build/ci-tsan
  cmake -S . -B "$dir" "${linux_options[@]}" "${debug_lines[@]}" -DZR_TSAN=ON \
    -DZR_APP_TESTS="runtime_core_tests;usb_tools_device_watch_tests;usb_tools_real_library_tests;usb_tools_process_binding_tests"
  cmake --build "$dir" -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_tests "$dir"
}
timed tsan tsan_stage

# 4. ZrUSBTools.dll cross-built with mingw-w64, its tests and a C loading
#    host under wine, with a wine prefix of the tree's own and a virtual
#    display (JUCE's hidden message window needs one). Checks stay on but
#    debug info is left out (-g0): nothing debugs under wine here, and
#    mingw's linker spends most of this stage on the static libraries' debug
#    sections (six times the size of their code).
windows_stage() {
  local dir=build/ci-windows
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_WERROR=ON -DZR_BUILD_APP=OFF \
    -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  cmake --build "$dir" -j "$jobs"
  WINEPREFIX=$PWD/$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a bash -c "wineboot --init && wineserver --wait && \
      ctest --test-dir '$dir' -j '$jobs' --output-on-failure --timeout 300"
}
timed windows windows_stage

stages+=("$(printf '%-8s %3d min %02d s' all $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)))")
