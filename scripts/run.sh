#!/usr/bin/env bash
# Installs what the project needs, builds the program and starts it.
# Arguments are passed to the program. ZR_MIDI_BACKEND=virtual makes the
# native library use its in-process virtual "Korvane II PRO" instead of the
# system's MIDI ports.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_BUILD_TESTS=OFF
cmake --build build/run --target KorvaneIIPRO -j "$(nproc)"
exec build/run/runner/korvane-ii-pro "$@"
