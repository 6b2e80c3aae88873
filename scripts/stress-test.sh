#!/usr/bin/env bash
# Runs the whole suite (scripts/test.sh) several times in a row while two busy processes
# (stress-ng) load the cores beside it, as a busy machine would: a test that fails only then
# waits on time rather than on an event, or hides a race.
# Usage: scripts/stress-test.sh [RUNS]   (default 3); ends non-zero when any run failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}

if ! command -v stress-ng >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends stress-ng >/dev/null ||
    { echo "stress-test: cannot install stress-ng" >&2; exit 1; }
fi

stress-ng --cpu 2 --timeout 0 --quiet &
stress=$!
trap 'kill $stress 2>/dev/null; wait $stress 2>/dev/null' EXIT
trap 'exit 130' INT TERM  # the load ends with an interrupted run too

mkdir -p "$root/build"
failed=0
summary=()
for run in $(seq 1 "$runs"); do
  echo "== run $run of $runs, beside two busy processes"
  start=$SECONDS
  # The native build shares the cores with the load rather than waiting for it to end.
  if QV_NATIVE_NICE=0 "$root/scripts/test.sh" >"$root/build/stress-run-$run.log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  summary+=("run $run: $result in $((SECONDS - start)) s (build/stress-run-$run.log)")
  echo "${summary[-1]}"
  grep -E '^\s+[0-9]+ - ' "$root/build/stress-run-$run.log" || true  # the failed tests
done

echo
printf '%s\n' "${summary[@]}"
[ $failed -eq 0 ]
