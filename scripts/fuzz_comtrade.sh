#!/bin/sh
# Fuzzes the recording reader (and the trajectories built from what it
# accepts) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz_comtrade.sh [seconds]            run for a time (default 60)
#   scripts/fuzz_comtrade.sh -runs N              run N executions
#   MAX_LEN=65536 scripts/fuzz_comtrade.sh ...     longer inputs (default 8192 bytes)
#
# Installs what it needs when it is missing (clang-14, libclang-rt-14-dev,
# CMake, Ninja and Qt), builds the target in build-fuzz/ and starts the corpus
# with the recordings of tests/data/comtrade: each configuration, a zero
# byte and its data, and each single file as it is. Crashing inputs are left
# in build-fuzz/ as crash-*; each one belongs in the refusal table of
# tests/recording/test_comtrade.cpp. Not part of the normal build or of CI.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"

if [ "${1:-}" = "-runs" ]; then
  limit="-runs=${2:?number of runs}"
else
  limit="-max_total_time=${1:-60}"
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
missing=""
for p in clang-14 libclang-rt-14-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev; do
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
cmake --build "$out" --parallel 4 --target fuzz_comtrade

inputs="$out/comtrade-inputs"
corpus="$out/comtrade-corpus"
mkdir -p "$inputs" "$corpus"
data="$root/tests/data/comtrade"
for cfg in "$data"/*.cfg; do
  name=$(basename "$cfg" .cfg)
  { cat "$cfg"; printf '\000'; cat "$data/$name.dat"; } >"$inputs/$name"
done
cp "$data"/*.cff "$inputs/"

cd "$out"
exec ./fuzz_comtrade -max_len="${MAX_LEN:-8192}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
     "$limit" "$corpus" "$inputs"
