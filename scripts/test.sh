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

# As many test jobs as the machine has processors: the end-to-end and installer tests
# count two each, and those that share a Wine session's desktop take turns
# (docs/dev/testing.md).
jobs=$(nproc)
repeated=()
failures=()

# Runs a preset's tests. A test that fails is run once more (--rerun-failed): one that
# then passes is named in the summary as passed only on repeat, so that a flaky test
# shows instead of hiding; one that fails again fails the run.
run_tests() {
    local preset=$1 failed_log="build/$1/Testing/Temporary/LastTestsFailed.log" first again
    ctest --preset "$preset" -j "$jobs" && return 0
    [ -s "$failed_log" ] || { failures+=("$preset: ctest itself failed"); return 0; }
    first=$(cut -d: -f2- "$failed_log")
    echo "=== $preset: running the failed tests once more: $(paste -sd' ' <<<"$first")"
    again=""
    ctest --preset "$preset" -j "$jobs" --rerun-failed || again=$(cut -d: -f2- "$failed_log")
    while read -r name; do
        if grep -qxF "$name" <<<"$again"; then
            failures+=("$preset: $name")
        else
            repeated+=("$preset: $name")
        fi
    done <<<"$first"
}

summary() {
    step summary
    if [ ${#repeated[@]} -gt 0 ]; then
        echo "passed only on repeat: ${repeated[*]}"
    else
        echo "no test needed a repeat"
    fi
    if [ ${#failures[@]} -gt 0 ]; then
        echo "failed twice: ${failures[*]}"
        return 1
    fi
    echo "every test passed"
}

step install-deps
scripts/install-deps.sh

step native
cmake --preset native
cmake --build --preset native
run_tests native

# The same tests under the sanitizers: any finding ends the test that met it with an error.
step native-sanitize
cmake --preset native-sanitize
cmake --build --preset native-sanitize
run_tests native-sanitize

# Each fuzz target from its seeds and the inputs of earlier runs; a finding fails.
step fuzz
tests/fuzz/run.sh "${DOZEWARDEN_FUZZ_SECONDS:-30}"

step windows
source scripts/wine-session.sh
start_display
# An end-to-end test that ctest ended at its timeout had no time to end its session:
# each leaves its prefix's copy until it ends, and the process id of its display.
end_left_sessions() {
    local session pid
    for session in build/windows/tests/e2e/sessions/*/; do
        [ -d "$session/prefix" ] || continue
        WINEPREFIX="$root/$session/prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
        pid=$(cat "$session/display.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1 | grep -qx Xvfb; then
            kill "$pid" 2>/dev/null || true
        fi
    done
}
trap 'end_left_sessions; stop_wine; stop_display' EXIT
# Started before the build: test discovery runs the test exe under Wine too.
start_wine "$root/build/wine/tests"

cmake --preset windows
cmake --build --preset windows
run_tests windows

# The folder a release ships: the MSI, the template in every language, the checksums.
step release
scripts/check-release.sh build/windows/release
summary
step done
