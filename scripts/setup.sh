#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; installs nothing when all
# are there.
set -euo pipefail

packages=(
  cmake g++ make ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev gettext
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine64 wine xvfb xauth imagemagick x11-apps xdotool
  nsis librsvg2-bin icoutils
  fonts-wqy-microhei  # a CJK font, so that the tests can draw the chooser in Japanese, Chinese and Korean
  fonts-dejavu-core   # DejaVu Sans, the face Wine draws with; DejaVu Serif, a face without CJK for the tests
  # the release (scripts/release.sh) and its tests: signing, unpacking Setup, the winget
  # manifests' check, a build at another time
  git openssl osslsigncode p7zip-full python3 python3-jsonschema python3-yaml faketime
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
