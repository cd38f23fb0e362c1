#!/usr/bin/env bash
# Screenshots of every window under a real X server: starts Xvfb with the
# openbox window manager at 800x600 and at 1920x1080, shows each window of
# the program there and saves it, frame included, to docs/screens/.
#   scripts/screenshots.sh            (after a build in build/)
# Needs xvfb and openbox; MOVAREX_BUILD_DIR chooses another build folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MOVAREX_BUILD_DIR:-$here/build}"
out="$here/docs/screens"
mkdir -p "$out"

cmake --build "$build" --parallel 4 --target movarex_app movarex_pictures movarex_help

# The grabber links the program's own libraries, lowest layer last.
grab="$build/screenshots-grab"
libs=()
# The layers of the top CMakeLists.txt, highest first.
read -ra layers <<<"$(sed -n 's/^foreach(layer \(.*\))$/\1/p' "$here/CMakeLists.txt")"
for ((i = ${#layers[@]} - 1; i >= 0; i--)); do
  layer="${layers[$i]}"
  [ -f "$build/$layer/libmovarex_$layer.a" ] && libs+=("$build/$layer/libmovarex_$layer.a")
done
g++ -std=c++20 -O1 -fPIC -DQT_NO_KEYWORDS -I"$here" \
    "$here/scripts/screenshots/grab.cpp" -o "$grab" "${libs[@]}" \
    $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport)

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

for size in 800x600 1920x1080; do
  # A display number of its own: Xvfb picks a free one and tells it.
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  read -r -t 10 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  DISPLAY=":$display" openbox >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
  sleep 1
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$(mktemp -d)" \
      "$grab" "$build/bin" "$out" "$size"
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
done
echo "screenshots in $out"
