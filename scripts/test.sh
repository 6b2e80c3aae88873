#!/usr/bin/env bash
# Sets up, builds and runs every test of both builds; ends non-zero on any failure, and says
# at the end how long each build and each group of tests took.
# The native build and its tests run beside the Windows build and tests, which take longest;
# the Windows tests run in parallel test slots (tests/wine-test.sh), each with a copy of a Wine
# prefix booted once, while the Windows build runs (build/win64/wine), removed at the end;
# QV_KEEP_PREFIX=1 keeps it (to look into it, or to save booting it next time).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
mkdir -p "$root/build"
times="$root/build/test-times.txt"
: >"$times"

# Tests choose their languages themselves: start from English whatever the shell says.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
. "$root/scripts/wine-env.sh"

# timed NAME COMMAND...: runs the command and notes its wall time (and failure) under NAME.
timed() {
  local name=$1 start=$SECONDS status
  shift
  "$@"
  status=$?
  printf '%-34s %5d s%s\n' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo '   FAILED')" >>"$times"
  return $status
}

# Per group (a test program, or the installer tests), the time of its tests summed from
# ctest's report; groups that ran in parallel add up to more than the wall time.
group_times() {
  sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\1 \2/p' "$1" |
    awk '{ split($1, part, "."); group[part[1]] += $2 }
         END { for (g in group) printf "  %-32s %5.0f s\n", g, group[g] }' | sort >>"$times"
}

start=$SECONDS
status=0

# The Wine prefix the Windows tests copy is booted while the builds run (the tests' set-up
# waits for it).
mkdir -p "$root/build/win64"
timed "Wine prefix booted" sh "$root/tests/wine-test.sh" up "$root/build/win64" >/dev/null 2>&1 &

# Native: build and test beside the Windows build and tests; its output is shown when it is
# done. At a lower priority (QV_NATIVE_NICE, 10 unless given): the Windows build and tests
# are the longer way to the end, and the Windows tests mostly wait (on processes, windows,
# the X server), which leaves the cores to the native build. On a quiet machine that is the
# fastest order (measured on 2 cores: 342 s; 407 s with the native build one file at a
# time instead). Beside other busy programs the native build waits for them:
# QV_NATIVE_NICE=0 lets it share the cores equally.
native_log="$root/build/native-run.log"
nice=${QV_NATIVE_NICE:-10}
(
  timed "native build" nice -n "$nice" "$root/scripts/build.sh" native || exit 1
  echo "== native tests"
  cd "$root/build/native" && timed "native tests" nice -n "$nice" ctest --output-on-failure -j "$(nproc)"
) >"$native_log" 2>&1 &
native=$!

echo "== Windows build (the native build and tests run beside it: build/native-run.log)"
timed "Windows build" "$root/scripts/build.sh" win64 || status=1
if [ $status -eq 0 ]; then
  echo "== Windows tests (Wine, Xvfb)"
  windows_log="$root/build/windows-tests.log"
  # As many at once as there are test slots (ctest gives each its own).
  slots=$(sed -n 's/^QV_WINE_SLOTS:[A-Z]*=//p' "$root/build/win64/CMakeCache.txt")
  (cd "$root/build/win64" && timed "Windows tests" ctest --output-on-failure -j "${slots:-2}") 2>&1 |
    tee "$windows_log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  group_times "$windows_log"
fi

wait $native || status=1
echo "== native build and tests"
cat "$native_log"

if [ "${QV_KEEP_PREFIX:-0}" = 0 ]; then
  sh "$root/tests/wine-test.sh" down "$root/build/win64"
  rm -rf "$root/build/win64/wine"
  echo "removed the test Wine prefixes build/win64/wine (QV_KEEP_PREFIX=1 keeps them)"
fi

echo
echo "== times (wall)"
cat "$times"
printf '%-34s %5d s\n' "whole run" $((SECONDS - start))
[ $status -eq 0 ] && echo "all tests passed" || echo "some tests failed"
exit $status
