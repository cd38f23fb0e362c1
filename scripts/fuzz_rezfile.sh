#!/bin/sh
# Fuzzes the results-file reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz_rezfile.sh [seconds]            run for a time (default 60)
#   scripts/fuzz_rezfile.sh -runs N              run N executions
#   MAX_LEN=65536 scripts/fuzz_rezfile.sh ...     longer inputs (default 8192 bytes)
#
# Installs clang-14 and libclang-rt-14-dev when they are missing, builds the
# target in build-fuzz/ and seeds the corpus with the results files the
# tests write (build/ is built for that when needed). Crashing inputs are
# left in build-fuzz/ as crash-*; each one belongs in the refusal table of
# tests/model/test_rezfile.cpp. Not part of the normal build or of CI.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"

if [ "${1:-}" = "-runs" ]; then
  limit="-runs=${2:?number of runs}"
else
  limit="-max_total_time=${1:-60}"
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v clang++-14 >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  as_root apt-get update
  as_root apt-get install -y clang-14 libclang-rt-14-dev
fi

cmake -S "$root/tests/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$out" --parallel 4

# Seeds: the files the results-file tests save.
seeds="$out/seeds"
corpus="$out/corpus"
mkdir -p "$seeds" "$corpus"
if [ ! -x "$root/build/tests/test_rezfile" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --parallel 4 --target test_rezfile
fi
MOVAREX_REZ_SEEDS="$seeds" "$root/build/tests/test_rezfile" >/dev/null

cd "$out"
exec ./fuzz_rezfile -max_len="${MAX_LEN:-8192}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
     "$limit" "$corpus" "$seeds"
