#!/usr/bin/env bash
# Builds when needed and starts quorvane.exe under Wine with the given argument
# (a .torrent path, a magnet: link, /silent, or nothing to take over the associations).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
. "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/wine-run"
mkdir -p "$WINEPREFIX"
# A new prefix is set up quietly first; Wine's set-up chatter is not the program's.
[ -f "$WINEPREFIX/system.reg" ] || WINEDEBUG=-all wineboot -i >/dev/null 2>&1 || true
exec "$WINE64" "$root/build/win64/quorvane.exe" "$@"
