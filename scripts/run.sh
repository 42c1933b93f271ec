#!/usr/bin/env bash
# Builds dozewarden.exe and runs it under Wine with the options given, e.g.
#   scripts/run.sh L:lock T:120 I:30
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target dozewarden

source scripts/wine-session.sh
start_display
trap 'stop_wine; stop_display' EXIT
start_wine "$root/build/wine/run"
echo "Running dozewarden.exe $* on display $DISPLAY (Ctrl+C ends it)"
wine "$root/build/windows/src/win32/dozewarden.exe" "$@"
