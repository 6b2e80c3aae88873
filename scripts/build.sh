#!/usr/bin/env bash
# Builds the native core (build/native) and the Windows program (build/win64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
if [ ! -f "$root/build/native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build/native" -DQV_SANITIZE=ON >/dev/null
fi
cmake --build "$root/build/native" -j "$jobs"

if [ ! -f "$root/build/win64/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$root/build/win64" -j "$jobs"
