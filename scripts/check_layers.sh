#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it. The layers, lowest
# first, are those of the top CMakeLists.txt; a source may include its own
# layer's headers and those of the layers below.
set -euo pipefail
cd "$(dirname "$0")/.."
read -ra layers <<<"$(sed -n 's/^foreach(layer \(.*\))$/\1/p' CMakeLists.txt)"
if [ "${#layers[@]}" -lt 2 ]; then
  echo "check_layers: no layer list in CMakeLists.txt" >&2
  exit 1
fi
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
fail=0
for layer in "${layers[@]}"; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    dep=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/' <<<"$text")
    [ -n "${rank[$dep]+x}" ] || continue
    if (( rank[$dep] > rank[$layer] )); then
      echo "$file:$line: $layer includes $dep, a layer above it" >&2
      fail=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$layer" \
             --include='*.h' --include='*.cpp' || true)
done
exit $fail
