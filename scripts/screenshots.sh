#!/usr/bin/env bash
# Renders the application's views into docs/screenshots/NAME.png under a
# virtual X display (Xvfb): every view the gallery knows, or the named ones.
#
#   bash scripts/screenshots.sh                  all views
#   bash scripts/screenshots.sh dialog-warning   one view
#
# Each view is rendered by its own run of the gallery (tools/gallery), because
# the native library picks its MIDI ports once per process. New views are
# added to the gallery (see tools/gallery/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_BUILD_TESTS=OFF
cmake --build build/run --target zr-gallery -j "$(nproc)"

gallery=$PWD/build/run/tools/gallery/zr-gallery
out=$PWD/docs/screenshots
if (($#)); then
  views=("$@")
else
  mapfile -t views < <(QT_QPA_PLATFORM=offscreen "$gallery" --list)
fi

# One X server for all the runs; the window is drawn by the xcb platform.
export GALLERY="$gallery" OUT="$out"
xvfb-run -a -s "-screen 0 2100x1300x24" env -u QT_QPA_PLATFORM bash -c '
  set -euo pipefail
  for view in "$@"; do "$GALLERY" --out "$OUT" "$view"; done
' screenshots "${views[@]}"
