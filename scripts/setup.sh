#!/usr/bin/env bash
# Installs every Debian package the project builds and tests with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config mold
  # clang and its sanitizer runtimes: the AddressSanitizer stage of the tests.
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  juce-modules-source juce-tools
  liblzo2-dev libsoxr-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxext-dev libcurl4-openssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own texts (its file dialog, a text field's menu) in the program's
  # Chinese and Japanese, read at run time from Qt's translations folder.
  qt6-translations-l10n
  nlohmann-json3-dev libeigen3-dev
  fonts-noto-cjk xvfb xauth
  # The Windows build of the native library: the mingw-w64 cross compiler,
  # zlib for it, wine to run its tests, and the tools apt-get source needs.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian ships no mingw-w64 build of LZO or soxr: the Windows build compiles
# them from their Debian source packages, unpacked here once (cmake finds
# them through ZR_DEBIAN_SOURCES).
debian_sources=/usr/local/src/zr-debian-src
source_packages=(lzo2 libsoxr)
need_sources=()
for p in "${source_packages[@]}"; do
  compgen -G "$debian_sources/$p-*/" >/dev/null || need_sources+=("$p")
done
if ((${#need_sources[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # The same archives as the binary packages, for their sources.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    list=/etc/apt/sources.list.d/zr-debian-src.sources
    [ -f "$list" ] || sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      grep -v '^#' | $SUDO tee "$list" >/dev/null
  else
    list=/etc/apt/sources.list.d/zr-debian-src.list
    [ -f "$list" ] || grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "$list" >/dev/null
  fi
  $SUDO apt-get update -qq
  $SUDO mkdir -p "$debian_sources"
  (cd "$debian_sources" && $SUDO apt-get source -qq "${need_sources[@]}")
fi
