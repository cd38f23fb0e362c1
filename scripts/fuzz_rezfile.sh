#!/bin/sh
# Fuzzes the results-file reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz_rezfile.sh [seconds]            run for a time (default 60)
#   scripts/fuzz_rezfile.sh -runs N              run N executions
#   MAX_LEN=65536 scripts/fuzz_rezfile.sh ...     longer inputs (default 8192 bytes)
#
# Installs what it needs when it is missing (clang-14, libclang-rt-14-dev,
# and the compiler, CMake, Ninja and Qt of the normal build), builds the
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
# clang and its fuzzer runtime build the fuzzer; g++, CMake, Ninja and Qt
# build it and test_rezfile, whose saved files are the fuzzer's first inputs.
missing=""
for p in clang-14 libclang-rt-14-dev g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools \
         libgl-dev fonts-dejavu-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  as_root apt-get update
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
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
