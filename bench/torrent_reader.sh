#!/usr/bin/env bash
# Speed and memory of the torrent reader, natively, from an optimised build without
# sanitizers (build/bench-native). Usage: bench/torrent_reader.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/bench-native"
if [ ! -f "$build/CMakeCache.txt" ]; then
  options=(-DCMAKE_BUILD_TYPE=Release)
  command -v ninja >/dev/null && options+=(-G Ninja)
  cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bench_torrent_file >/dev/null
exec "$build/bench_torrent_file" --benchmark_min_time=0.2
