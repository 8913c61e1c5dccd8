#!/usr/bin/env bash
# Draws the application's pictures (tools/asset_painter) into app/assets: all
# of them, or the named ones ("assets/image/common/btn_close.png"). The PNG
# files are committed; run this after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_BUILD_TESTS=OFF
cmake --build build/run --target zr-asset-painter -j "$(nproc)"
build/run/tools/asset_painter/zr-asset-painter app "$@"
