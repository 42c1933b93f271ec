#!/usr/bin/env bash
# The emulator CMake runs the Windows programs with (test discovery during the build,
# ctest): wine in the prefix that WINEPREFIX names or else in DEFAULT-PREFIX, the build
# tree's own, made on first use. Without a prefix set, Wine would silently make and use
# ~/.wine.
#   wine-emulator.sh DEFAULT-PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
default_prefix="$1"
shift
export WINEPREFIX="${WINEPREFIX:-$default_prefix}"
export WINEARCH="${WINEARCH:-win64}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

mkdir -p "$WINEPREFIX"
{
    # Test discovery may run for several test programs at once: one makes the prefix and
    # starts its server, the others wait. No Wine process may keep the lock's descriptor.
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # Without the menu builder, making the prefix writes nothing to $HOME.
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" \
            wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
        wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    fi
    "$(dirname "$0")/../scripts/wine-fonts.sh" "$WINEPREFIX"
    # Wine's background processes hold on to the output of the program that started them,
    # and the build or ctest would wait for them: when no server runs yet, start it and them
    # here, detached. Exit code 0 means a new server started; it ends 30 s after its last
    # program, so nothing is left running for long.
    if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
        wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
} 9>"$WINEPREFIX/.emulator-lock"

exec wine "$@"
