# Sourced by the scripts that run Windows programs: a virtual X display and a Wine
# prefix of the project's own, with Wine's background processes started detached
# (otherwise they hold on to the caller's output pipe).

: "${DOZEWARDEN_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Starts Xvfb on a free display unless DISPLAY already names a working one.
start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local number=90
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 1))
    done
    # In a session of its own: a Ctrl+C meant for the caller must not end the display
    # under Wine before the caller has ended its programs (X servers catch SIGINT).
    setsid Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    DOZEWARDEN_XVFB_PID=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}

stop_display() {
    if [ -n "${DOZEWARDEN_XVFB_PID:-}" ]; then
        kill "$DOZEWARDEN_XVFB_PID" 2>/dev/null || true
        wait "$DOZEWARDEN_XVFB_PID" 2>/dev/null || true
        unset DOZEWARDEN_XVFB_PID
    fi
}

# Uses (and creates on first use) the prefix $1 and starts its wineserver.
start_wine() {
    export WINEPREFIX="$1"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
}
