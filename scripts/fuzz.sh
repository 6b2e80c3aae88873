#!/usr/bin/env bash
# Runs one of the project's libFuzzer targets for a number of seconds:
#   scripts/fuzz.sh TARGET SECONDS      (scripts/fuzz.sh list shows the targets)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF >/dev/null
fi
target=${1:-list}
if [ "$target" = list ]; then
  ls "$root/fuzz" | sed -n 's/^fuzz_\(.*\)\.cpp$/\1/p'
  exit 0
fi
seconds=${2:-60}
cmake --build "$build" -j "$(nproc)" --target "fuzz_$target"
corpus="$build/corpus/$target"
mkdir -p "$corpus"
cp -n "$root/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
artifacts="$build/artifacts/$target"
mkdir -p "$artifacts"
exec "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
