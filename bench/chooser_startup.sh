#!/usr/bin/env bash
# Time from process start to the chooser window shown and painted (quorvane.exe with a
# torrent path and no remembered program) against a minimal Win32 program that shows an
# empty window, side by side in one run under one warm wineserver on a headless X display.
# Usage: bench/chooser_startup.sh [RUNS]
#   QV_BUILD_DIR=...      the Windows build folder (default build/win64)
#   QV_SKIP_BUILD=1       use the programs as they are
#   QV_SCREENSHOT=x.png   also save a screenshot of the chooser on the same display
#   QV_DARK=1             Windows in dark app mode (light otherwise)
#   QV_BENCH_CPU=N|all    the one core the display, Wine and both programs share (unless
#                         given, the first this script may run on); all: no pinning
# On one core each call into the Wine server or the X server is a switch on that core, much
# as a call into the Windows kernel is. Spread over the cores of a virtual machine, each is
# a wake-up of another core, and the same program's times scatter over a factor of two.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-30}
build=${QV_BUILD_DIR:-$root/build/win64}

if [ -z "${QV_SKIP_BUILD:-}" ]; then  # built once, on every core, before the runs below
  cmake --build "$build" --target quorvane ref_empty_window window_start_timer -j 2 >/dev/null
  export QV_SKIP_BUILD=1
fi
# Core 0 need not be ours (a container's cpuset may leave it out): the first of our own.
first_cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
cpu=${QV_BENCH_CPU:-$first_cpu}
if [ "$cpu" != all ] && [ -z "${QV_BENCH_PINNED:-}" ]; then  # run again on one core
  QV_BENCH_PINNED=1 exec taskset -c "$cpu" "$0" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then  # run again inside a headless X server
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
. "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/chooser-bench-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # may be running already
wineboot -i </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT

# Windows as a window manager would have them, whatever an earlier run left in the prefix.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d Y /f >/dev/null 2>&1
# No remembered program and no download client: the run goes to the chooser.
"$WINE64" reg delete 'HKCU\Software\Velmarc\Quorvane' /f >/dev/null 2>&1 || true
light=1
[ -n "${QV_DARK:-}" ] && light=0
"$WINE64" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
  /v AppsUseLightTheme /t REG_DWORD /d $light /f >/dev/null 2>&1
torrent='C:\Downloads\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent'
quorvane=$(winepath -w "$build/quorvane.exe" 2>/dev/null)
reference=$(winepath -w "$build/ref_empty_window.exe" 2>/dev/null)

"$WINE64" "$build/window_start_timer.exe" "$runs" \
  QvRefEmptyWindow "\"$reference\"" \
  TfMain "\"$quorvane\" \"$torrent\"" | tr -d '\r'
mode=$([ $light = 1 ] && echo light || echo dark)
cores=$([ "$cpu" = all ] && echo "all cores" || echo "core $cpu")
echo "goal: ratio of medians <= 1.15 (second program to the first), $mode mode, $cores"

if [ -n "${QV_SCREENSHOT:-}" ]; then
  "$WINE64" "$build/quorvane.exe" "$torrent" </dev/null >/dev/null 2>&1 &
  # Until the chooser is shown, however long the machine takes to start it.
  timeout 120 xdotool search --sync --onlyvisible --name 'Please select an action for the torrent file' >/dev/null ||
    echo "the chooser did not show within 120 s" >&2
  import -window root "$QV_SCREENSHOT"
  "$WINE64" taskkill /im quorvane.exe >/dev/null 2>&1 || true
  wait || true
  echo "screenshot: $QV_SCREENSHOT"
fi
