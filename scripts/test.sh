#!/usr/bin/env bash
# Sets up, builds and runs every test of both builds; ends non-zero on any failure.
# The Windows tests run in a Wine prefix made for the run (build/win64/wineprefix), removed
# at the end; QV_KEEP_PREFIX=1 keeps it (to look into it, or to save its set-up next time).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" || exit 1

# Tests choose their languages themselves: start from English whatever the shell says.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES

status=0
echo "== native tests"
(cd "$root/build/native" && ctest --output-on-failure) || status=1

echo "== Windows tests (Wine, Xvfb)"
. "$root/scripts/wine-env.sh"
(cd "$root/build/win64" &&
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure) || status=1

if [ "${QV_KEEP_PREFIX:-0}" = 0 ]; then
  WINEPREFIX="$root/build/win64/wineprefix" wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$root/build/win64/wineprefix"
  echo "removed the test Wine prefix build/win64/wineprefix (QV_KEEP_PREFIX=1 keeps it)"
fi

[ $status -eq 0 ] && echo "all tests passed" || echo "some tests failed"
exit $status
