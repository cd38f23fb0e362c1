#!/usr/bin/env bash
# Sets up a Debian 12 machine for movarex, builds it, and then either starts
# the program ("run") or runs every test ("test").
#   scripts/bootstrap.sh run     install what is missing, build, start movarex
#   scripts/bootstrap.sh test    install what is missing, build, run all tests
set -euo pipefail

mode="${1:-run}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MOVAREX_BUILD_DIR:-$here/build}"

packages=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
          libbenchmark-dev fonts-dejavu-core poppler-utils qt6-translations-l10n
          desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

case "$mode" in
  run)
    exec "$build/bin/movarex"
    ;;
  test)
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
