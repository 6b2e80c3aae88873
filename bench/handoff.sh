#!/usr/bin/env bash
# Wall time and peak memory of the direct hand-off (quorvane.exe with a remembered program)
# against a bare program that only calls ShellExecuteA, in pairs of runs under one warm
# wineserver. Usage: bench/handoff.sh [RUNS]
#   QV_BUILD_DIR=...      the Windows build folder (default build/win64)
#   QV_SKIP_BUILD=1       use the programs as they are
#   QV_BENCH_CPU=N|all    the one core the server and all programs share (0 unless given);
#                         all: no pinning. On one core the times are steady; spread over
#                         the cores of a virtual machine, each server request wakes another
#                         core, the times are about twice as long and single pairs scatter
#                         by some 15 %.
#
# What runs: quorvane.exe "<torrent>" with DefaultExe set to arg_recorder.exe, so it hands the
# path on; and ref_shellexecute.exe arg_recorder.exe "<torrent>", plain C with shell32 in its
# import table, which puts the path in quotes and calls ShellExecuteA, nothing else. Both run
# in the UTF-8 code page: programs of different code pages started in turn each rewrite
# Wine's font registry entries at start (about 110 server requests), and the comparison would
# time that instead. A start is timed from its launch to the end of its process; the next one
# waits until the recorder has written what it received (checked once) and ended.
#
# Each run starts both programs, in alternating order. Start-up times under Wine are bimodal
# (about 30 ms apart), so the figure is the ratio of the medians over many runs; the quartiles
# of the runs' own ratios show how widely single pairs scatter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-100}
build=${QV_BUILD_DIR:-$root/build/win64}
if [ -z "${QV_SKIP_BUILD:-}" ]; then  # built once, on every core, before any pinning
  cmake --build "$build" --target quorvane arg_recorder ref_shellexecute >/dev/null
  export QV_SKIP_BUILD=1
fi
cpu=${QV_BENCH_CPU:-0}
if [ "$cpu" != all ] && [ -z "${QV_BENCH_PINNED:-}" ]; then  # run again on one core
  QV_BENCH_PINNED=1 exec taskset -c "$cpu" "$0" "$@"
fi
. "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/bench-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # already up is fine
wineboot -i </dev/null >/dev/null 2>&1 || true
work=$(mktemp -d)
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

recorder=$(winepath -w "$build/arg_recorder.exe" 2>/dev/null)
"$WINE64" reg add 'HKCU\Software\Velmarc\Quorvane' /v DefaultExe /t REG_SZ /d "$recorder" /f >/dev/null 2>&1
export QV_RECORD_FILE='C:\windows\temp\handoff-bench.args'
record="$WINEPREFIX/drive_c/windows/temp/handoff-bench.args"
torrent='C:\Downloads\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent'
programs=(quorvane.exe ref_shellexecute.exe)
commands=("$build/quorvane.exe|$torrent" "$build/ref_shellexecute.exe|$recorder|$torrent")

# One timed start of program k; appends "microseconds peak_KiB" to $work/k.
measure() {
  local k=$1 start end waited=0
  IFS='|' read -r -a command <<<"${commands[$k]}"
  rm -f "$record"
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$WINE64" "${command[@]}" >/dev/null 2>&1
  end=$(date +%s%N)
  until [ -f "$record" ]; do  # the hand-off is done when the recorder has written
    sleep 0.01
    if (( ++waited > 1000 )); then
      echo "handoff.sh: ${programs[$k]} handed nothing on within 10 s" >&2
      exit 1
    fi
  done
  sleep 0.05  # the recorder's process ends
  echo "$(( (end - start) / 1000 )) $(tail -n1 "$work/rss")" >>"$work/$k"
}

for k in 0 1; do  # warm the file cache; and both must hand on exactly the path
  measure "$k"
  if [ "$(tr -d '\0' <"$record")" != "$torrent" ]; then
    echo "handoff.sh: ${programs[$k]} handed on something else: $(tr '\0' ' ' <"$record")" >&2
    exit 1
  fi
  rm -f "$work/$k"
done
for ((i = 0; i < runs; i++)); do
  if (( i % 2 == 0 )); then measure 0; measure 1; else measure 1; measure 0; fi
done

paste -d' ' "$work/0" "$work/1" | awk -v runs="$runs" -v q="${programs[0]}" -v r="${programs[1]}" '
  function quantile(values, n, p,   sorted, i, j, v, at) {
    for (i = 1; i <= n; i++) {  # insertion sort: mawk has no asort
      v = values[i]
      for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
      sorted[j + 1] = v
    }
    at = 1 + (n - 1) * p
    i = int(at)
    return i >= n ? sorted[n] : sorted[i] + (at - i) * (sorted[i + 1] - sorted[i])
  }
  { qt[NR] = $1 / 1000; qm[NR] = $2; rt[NR] = $3 / 1000; rm[NR] = $4; ratio[NR] = $1 / $3 }
  END {
    n = NR
    printf "%d runs, each starting both programs (medians, quartiles in brackets)\n", runs
    printf "%-22s %8s %-17s %12s\n", "program", "wall ms", "", "peak RSS KiB"
    printf "%-22s %8.1f [%6.1f - %6.1f] %12d\n", q, quantile(qt, n, .5), quantile(qt, n, .25), quantile(qt, n, .75), quantile(qm, n, .5)
    printf "%-22s %8.1f [%6.1f - %6.1f] %12d\n", r, quantile(rt, n, .5), quantile(rt, n, .25), quantile(rt, n, .75), quantile(rm, n, .5)
    printf "wall-time ratio of medians: %.3f (goal <= 1.00); runs'"'"' own ratios: median %.3f [%.3f - %.3f]\n",
           quantile(qt, n, .5) / quantile(rt, n, .5), quantile(ratio, n, .5), quantile(ratio, n, .25), quantile(ratio, n, .75)
    printf "peak-memory ratio of medians: %.3f\n", quantile(qm, n, .5) / quantile(rm, n, .5)
  }'
echo "server and programs on $([ "$cpu" = all ] && echo "all cores" || echo "core $cpu")"
