#!/usr/bin/env bash
# The program as a user starts it, offscreen, on the virtual device: it loads
# the native library itself after its first frame, so it must still find the
# device, connect and finish the after-connect load (the start-up probe
# reports the load's end with the resident memory).
#   ProgramFindsTheDevice.sh <program>
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen ZR_MIDI_BACKEND=virtual ZR_STARTUP_PROBE=$(date +%s%N) \
  timeout 60 "$program" 2>&1) || { printf '%s\n' "$out"; echo "the program failed"; exit 1; }
if ! grep -q '^startup rss-kib ' <<<"$out"; then
  printf '%s\n' "$out"
  echo "the program never finished loading the device"
  exit 1
fi
if grep -q 'could not be loaded' <<<"$out"; then
  printf '%s\n' "$out"
  exit 1
fi
