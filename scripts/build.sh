#!/usr/bin/env bash
# Builds the native core (build/native) and the Windows program (build/win64), or only the
# builds named: scripts/build.sh [native] [win64].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(native win64)
for build in "${builds[@]}"; do
  case $build in
    native) options=(-DQV_SANITIZE=ON) ;;
    win64) options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
    *) echo "build.sh: no build named $build (native, win64)" >&2; exit 2 ;;
  esac
  if [ ! -f "$root/build/$build/CMakeCache.txt" ]; then
    # Ninja starts the next step sooner than make and has less to check before it.
    command -v ninja >/dev/null && options+=(-G Ninja)
    cmake -S "$root" -B "$root/build/$build" "${options[@]}" >/dev/null
  fi
  cmake --build "$root/build/$build" -j "$jobs"
done
