#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the portable core
# natively, then the Win32 layer and the whole program under Wine in a virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh

cmake --preset native
cmake --build --preset native
ctest --preset native

source scripts/wine-session.sh
start_display
trap 'stop_wine; stop_display' EXIT
# Started before the build: test discovery runs the test exe under Wine too.
start_wine "$root/build/wine/tests"

cmake --preset windows
cmake --build --preset windows
ctest --preset windows
