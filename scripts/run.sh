#!/usr/bin/env bash
# Builds what running needs (quorvane.exe and its catalogues, not the tests) and starts
# quorvane.exe under Wine with the given argument (a .torrent path, a magnet: link, /silent,
# or nothing to take over the associations).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# Every way but /silent may open a window (the chooser, a message box): say so before a
# long build rather than after it.
if [ -z "${DISPLAY:-}" ] && [ "$(printf '%s' "${1:-}" | tr 'A-Z' 'a-z')" != /silent ]; then
  echo "run.sh: no X display (DISPLAY is not set), so no window can open. Run it under Xvfb:" >&2
  printf '  xvfb-run -a -s "-screen 0 1024x768x24" scripts/run.sh' >&2
  [ $# -gt 0 ] && printf ' %q' "$@" >&2
  echo >&2
  exit 2
fi

build="$root/build/win64"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "run.sh: configuring the Windows build in build/win64"
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/run-configure.log" 2>&1 ||
    { cat "$build/run-configure.log" >&2; exit 1; }
fi
echo "run.sh: building quorvane.exe and its catalogues"
cmake --build "$build" --target quorvane qv_catalogues -j "$(nproc)"

. "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/wine-run"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Wine's own set-up chatter is not the program's.
  echo "run.sh: making the Wine prefix build/wine-run (first run only, about half a minute)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # Japanese, Chinese and Korean texts through the packaged CJK font, as the tests see them.
  "$WINE64" regedit /S "$root/tests/cjk-font-link.reg" >/dev/null 2>&1 || true
fi
exec "$WINE64" "$build/quorvane.exe" "$@"
