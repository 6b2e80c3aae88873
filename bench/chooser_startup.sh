#!/usr/bin/env bash
# Time from process start to the chooser window shown and painted (quorvane.exe with a
# torrent path and no remembered program) against a minimal Win32 program that shows an
# empty window, side by side in one run under one warm wineserver on a headless X display.
# Usage: bench/chooser_startup.sh [RUNS] [ARGUMENT]
#   ARGUMENT              the chooser's argument as the shell passes it: a Windows path or a
#                         magnet link (default: a torrent path that does not exist). A torrent
#                         file that exists is timed beside the same chooser on its name in a
#                         folder that does not exist, in the same run (goal: at most 1.05).
#   QV_BENCH_TORRENT=1    the argument is a torrent of about 200 KB that the script writes
#                         (a film of 10,000 pieces in three files)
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
argument=${2:-}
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

# A film as a tracker hands it out: three files of 5.2 GB in pieces of 512 KiB, 20 bytes of
# hash each.
write_torrent() {
  local pieces=10000 piece=524288 name=The.Quiet.Harbor.2009.1080p.BluRay.x264-QRTZ
  local total=$((pieces * piece)) sample=600000 nfo=20480
  local film=$((total - sample - nfo))
  {
    printf 'd8:announce31:http://tracker.example/announce4:infod5:filesl'
    printf 'd6:lengthi%de4:pathl%d:%s.mkveed6:lengthi%de4:pathl6:Sample15:sample-qrtz.mkveed6:lengthi%de4:pathl8:QRTZ.nfoee' \
      "$film" $((${#name} + 4)) "$name" "$sample" "$nfo"
    printf 'e4:name%d:%s12:piece lengthi%de6:pieces%d:' "${#name}" "$name" "$piece" $((pieces * 20))
    head -c $((pieces * 20)) /dev/urandom
    printf 'ee'
  } >"$1"
}
if [ -n "${QV_BENCH_TORRENT:-}" ] && [ -z "$argument" ]; then
  mkdir -p "$WINEPREFIX/drive_c/Downloads"
  write_torrent "$WINEPREFIX/drive_c/Downloads/download.torrent"
  argument='C:\Downloads\download.torrent'
fi
torrent=${argument:-'C:\Downloads\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent'}
quorvane=$(winepath -w "$build/quorvane.exe" 2>/dev/null)
reference=$(winepath -w "$build/ref_empty_window.exe" 2>/dev/null)
programs=(QvRefEmptyWindow "\"$reference\"")
unix=$(winepath -u "$torrent" 2>/dev/null || true)
if [ -n "$unix" ] && [ -f "$unix" ]; then
  # The same chooser where no file is: what reading the torrent adds.
  missing="C:\\Missing-$$\\${torrent##*\\}"
  programs+=(TfMain "\"$quorvane\" \"$missing\"")
  echo "torrent: $torrent ($(stat -c %s "$unix") bytes), beside: $missing"
fi
programs+=(TfMain "\"$quorvane\" \"$torrent\"")

"$WINE64" "$build/window_start_timer.exe" "$runs" "${programs[@]}" | tr -d '\r'
mode=$([ $light = 1 ] && echo light || echo dark)
cores=$([ "$cpu" = all ] && echo "all cores" || echo "core $cpu")
if [ ${#programs[@]} -gt 4 ]; then
  echo "goals: 3 to 2 (the torrent read to the path that does not exist) <= 1.05, 3 to 1 <= 1.15; $mode mode, $cores"
else
  echo "goal: 2 to 1 ratio of medians <= 1.15, $mode mode, $cores"
fi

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
