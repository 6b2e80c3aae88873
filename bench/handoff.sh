#!/usr/bin/env bash
# Wall time and peak memory of the direct hand-off (quorvane.exe with a remembered program)
# against a minimal program that only calls ShellExecuteA, side by side under one warm
# wineserver. Usage: bench/handoff.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-30}
[ -n "${QV_SKIP_BUILD:-}" ] || "$root/scripts/build.sh" >/dev/null
. "$root/scripts/wine-env.sh"
build="$root/build/win64"
export WINEPREFIX="$root/build/bench-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # already up is fine
wineboot -i </dev/null >/dev/null 2>&1 || true
rss_file=$(mktemp)
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; rm -f "$rss_file"' EXIT

recorder=$(winepath -w "$build/arg_recorder.exe" 2>/dev/null)
"$WINE64" reg add 'HKCU\Software\Velmarc\Quorvane' /v DefaultExe /t REG_SZ /d "$recorder" /f >/dev/null 2>&1
export QV_RECORD_FILE='C:\windows\temp\handoff-bench.args'
torrent='C:\Downloads\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent'

# One timed run: prints "seconds peak_kib".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$rss_file" "$WINE64" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n1 "$rss_file")"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

q_times=() q_rss=() r_times=() r_rss=()
measure "$build/quorvane.exe" "$torrent" >/dev/null  # warm the file cache
for ((i = 0; i < runs; i++)); do
  read -r t m < <(measure "$build/quorvane.exe" "$torrent"); q_times+=("$t"); q_rss+=("$m")
  read -r t m < <(measure "$build/ref_shellexecute.exe" "$recorder" "$torrent"); r_times+=("$t"); r_rss+=("$m")
done

qt=$(printf '%s\n' "${q_times[@]}" | median); rt=$(printf '%s\n' "${r_times[@]}" | median)
qm=$(printf '%s\n' "${q_rss[@]}" | median); rm=$(printf '%s\n' "${r_rss[@]}" | median)
printf 'runs: %d each, medians\n' "$runs"
printf '%-22s %10s %12s\n' program wall_ms peak_rss_KiB
awk -v qt="$qt" -v rt="$rt" -v qm="$qm" -v rm="$rm" 'BEGIN {
  printf "%-22s %10.1f %12d\n", "quorvane.exe", qt / 1000, qm
  printf "%-22s %10.1f %12d\n", "ref_shellexecute.exe", rt / 1000, rm
  printf "wall-time ratio: %.3f (goal <= 1.10)\npeak-memory ratio: %.3f\n", qt / rt, qm / rm
}'
