#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the portable core
# natively, again under AddressSanitizer and UBSan, its fuzz targets for a bounded time
# each (DOZEWARDEN_FUZZ_SECONDS, default 30), then the Win32 layer and the whole
# program under Wine in a virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Each step says when it starts, so a slow one shows in the log.
step() { echo "=== $* (at $SECONDS s)"; }

step install-deps
scripts/install-deps.sh

step native
cmake --preset native
cmake --build --preset native
ctest --preset native

# The same tests under the sanitizers: any finding ends the test that met it with an error.
step native-sanitize
cmake --preset native-sanitize
cmake --build --preset native-sanitize
ctest --preset native-sanitize

# Each fuzz target from its seeds and the inputs of earlier runs; a finding fails.
step fuzz
tests/fuzz/run.sh "${DOZEWARDEN_FUZZ_SECONDS:-30}"

step windows
source scripts/wine-session.sh
start_display
trap 'stop_wine; stop_display' EXIT
# Started before the build: test discovery runs the test exe under Wine too.
start_wine "$root/build/wine/tests"

cmake --preset windows
cmake --build --preset windows
# Wine's own helpers (reg, winepath, net) now and then fail to start on a loaded machine;
# a test that fails so is run once more, and the log shows both runs.
ctest --preset windows --repeat until-pass:2

# The folder a release ships: the MSI, the template in every language, the checksums.
step release
scripts/check-release.sh build/windows/release
step done
