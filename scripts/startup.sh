#!/usr/bin/env bash
# Measures the program's start-up against a bare Qt window of the same size
# (runner/startup_probe) under a virtual X display, the program on its
# virtual device, and prints
#   - the time to map the window, median of each, and their ratio;
#   - the resident memory a second after the program's after-connect load
#     (the bare window: a second after it is shown), median of each, and the
#     difference.
# Runs alternate (bare, program, bare, ...) after one unmeasured warm-up run
# of each, so that both meet the same machine load and the same file cache.
#
#   bash scripts/startup.sh          4 runs of each
#   bash scripts/startup.sh 8        8 runs of each
#
# ZR_BUILD_DIR (default build/run, the tree of run.sh) and ZR_JOBS (default:
# every core) choose the build; prefix with taskset to pin everything.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-4}
build=${ZR_BUILD_DIR:-build/run}

bash scripts/setup.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target KorvaneIIPRO zr_bare_label_window -j "${ZR_JOBS:-$(nproc)}"

# The same fresh preferences and cache folder for every run: each starts as
# a first run with no stored window size.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

export PROGRAM="$PWD/$build/runner/korvane-ii-pro"
export BARE="$PWD/$build/runner/startup_probe/zr_bare_label_window"
export HOME_DIR="$home" RUNS="$runs"
xvfb-run -a -s "-screen 0 2100x1300x24" env -u QT_QPA_PLATFORM ZR_MIDI_BACKEND=virtual bash -c '
  set -euo pipefail
  one() {  # one run: prints "mapped-ms rss-kib"
    rm -rf "$HOME_DIR/config" "$HOME_DIR/cache"
    local out
    out=$(XDG_CONFIG_HOME="$HOME_DIR/config" XDG_CACHE_HOME="$HOME_DIR/cache" \
          ZR_STARTUP_PROBE=$(date +%s%N) timeout 60 "$1" 2>&1 >/dev/null) || true
    local mapped rss
    mapped=$(awk "/^startup mapped-ms /{print \$3}" <<<"$out")
    rss=$(awk "/^startup rss-kib /{print \$3}" <<<"$out")
    if [ -z "$mapped" ] || [ -z "$rss" ]; then
      echo "no measurement from $1:" >&2
      printf "%s\n" "$out" >&2
      exit 1
    fi
    echo "$mapped $rss"
  }
  r=$(one "$BARE"); r=$(one "$PROGRAM")
  for ((i = 1; i <= RUNS; i++)); do
    r=$(one "$BARE"); echo "bare $r"
    r=$(one "$PROGRAM"); echo "program $r"
  done
' | awk '
  { print; n[$1]++; mapped[$1, n[$1]] = $2; rss[$1, n[$1]] = $3 }
  function median(a, who, count,    v, i, j, t) {
    for (i = 1; i <= count; i++) v[i] = a[who, i]
    for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  END {
    bm = median(mapped, "bare", n["bare"]); pm = median(mapped, "program", n["program"])
    br = median(rss, "bare", n["bare"]) / 1024; pr = median(rss, "program", n["program"]) / 1024
    printf "map time (median ms): program %.0f, bare window %.0f, ratio %.2f\n", pm, bm, pm / bm
    printf "resident after load (median MB): program %.1f, bare window %.1f, difference %.1f\n", pr, br, pr - br
  }'
