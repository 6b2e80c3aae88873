#!/usr/bin/env bash
# Size of the setup program and the wall time of a silent install and a silent uninstall,
# each in a new prefix under a warm wineserver. Usage: bench/installer.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
[ -n "${QV_SKIP_BUILD:-}" ] || "$root/scripts/build.sh" >/dev/null
. "$root/scripts/wine-env.sh"
build="$root/build/win64"
setup=$(ls "$build"/quorvane-setup-*.exe | head -n1)
export WINEPREFIX
WINEPREFIX=$(mktemp -d "$root/build/bench-installer.XXXXXX")
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; wineserver -w </dev/null >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
folder='C:\users\'"$(whoami)"'\AppData\Local\Programs\Quorvane'
printf '%s: %d bytes\n' "$(basename "$setup")" "$(stat -c %s "$setup")"
printf '%-4s %12s %14s\n' run install_ms uninstall_ms
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  "$WINE64" "$setup" /S >/dev/null 2>&1
  install=$(ms "$start")
  # The uninstaller copies itself to the temp folder and runs from there; that copy, with
  # _?=, is timed (it returns when done).
  "$WINE64" cmd /c copy "$folder\\uninstall.exe" 'C:\windows\temp\qv-uninstall.exe' >/dev/null 2>&1
  start=$(date +%s%N)
  "$WINE64" 'C:\windows\temp\qv-uninstall.exe' /S "_?=$folder" >/dev/null 2>&1
  uninstall=$(ms "$start")
  printf '%-4d %12d %14d\n' "$i" "$install" "$uninstall"
done
