# Sourced by the scripts that run Windows programs: a virtual X display and a Wine
# prefix of the project's own, with Wine's background processes started detached
# (otherwise they hold on to the caller's output pipe).

: "${DOZEWARDEN_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Starts Xvfb on a free display unless DISPLAY already names a working one. The server
# picks the number itself (-displayfd) and says it when it accepts connections, so that
# tests starting displays side by side never race for one number.
start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local ready number=""
    ready=$(mktemp "${TMPDIR:-/tmp}/dozewarden-display.XXXXXX")
    # In a session of its own: a Ctrl+C meant for the caller must not end the display
    # under Wine before the caller has ended its programs (X servers catch SIGINT).
    # -noreset: without it the server starts afresh whenever its last client leaves,
    # and puts the pointer back in the middle of the screen, under the warning.
    setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
        3>"$ready" </dev/null >/dev/null 2>&1 &
    DOZEWARDEN_XVFB_PID=$!
    number=$(wait_for_display_number "$ready" "$DOZEWARDEN_XVFB_PID")
    rm -f "$ready"
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
        xdpyinfo >/dev/null 2>&1 && return 0
    fi
    echo "Xvfb did not start (display '${number}')" >&2
    stop_display
    return 1
}

# Prints the display number an X server started with -displayfd wrote to the file $1,
# waiting up to 10 s while its process $2 runs.
wait_for_display_number() {
    local _ number
    for _ in $(seq 100); do
        number=$(head -n 1 "$1" 2>/dev/null || true)
        if [ -n "$number" ]; then
            echo "$number"
            return 0
        fi
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.1
    done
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
        # Without the menu builder, making the prefix writes no menu entries or file types
        # to $HOME. Only here: the sessions the tests run in stay as Wine sets them up
        # (see docs/dev/wine-notes.md).
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" \
            wineboot -i </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    "$DOZEWARDEN_ROOT/scripts/wine-fonts.sh" "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
}

# Starts Xephyr inside the current display with screens side by side, joined by
# Xinerama, and points DISPLAY at it; the display it runs in stays in
# DOZEWARDEN_HOST_DISPLAY. Arguments: the screens' sizes, left to right (WIDTHxHEIGHT;
# default 1280x1024 and 1024x768, the left one Windows' primary). Wine takes
# Xinerama's heads as its monitors only with UseXRandR=N in the prefix
# (use_xinerama_monitors); with the prefix's default it reports one monitor.
# With --resizeable first (and one screen), the screen follows resolution changes
# (XRandR): with the prefix's default, a Windows program can then change the resolution.
start_monitors() {
    local arguments=(+xinerama -nolisten tcp -noreset) origin=0 screen
    if [ "${1:-}" = --resizeable ]; then
        # Without Xinerama, which keeps XRandR from changing the screens.
        arguments=(-resizeable -nolisten tcp -noreset)
        shift
    fi
    local screens=("$@")
    [ ${#screens[@]} -gt 0 ] || screens=(1280x1024 1024x768)
    for screen in "${screens[@]}"; do
        [ "$origin" -eq 0 ] || arguments+=(-origin "$origin,0")
        arguments+=(-screen "$screen")
        origin=$((origin + ${screen%%x*}))
    done
    local ready number=""
    ready=$(mktemp "${TMPDIR:-/tmp}/dozewarden-display.XXXXXX")
    : "${DOZEWARDEN_HOST_DISPLAY:=$DISPLAY}"
    # In a session of its own, as Xvfb: a Ctrl+C meant for the caller must not end it first.
    DISPLAY="$DOZEWARDEN_HOST_DISPLAY" setsid Xephyr -displayfd 3 "${arguments[@]}" \
        3>"$ready" </dev/null >/dev/null 2>&1 &
    DOZEWARDEN_XEPHYR_PID=$!
    number=$(wait_for_display_number "$ready" "$DOZEWARDEN_XEPHYR_PID")
    rm -f "$ready"
    if [ -n "$number" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
    fi
    echo "Xephyr did not start inside $DOZEWARDEN_HOST_DISPLAY (display '${number}')" >&2
    return 1
}

# Ends the Xephyr of start_monitors and points DISPLAY back at the display it ran in.
# Wine programs on it lose their display: end the Wine session first.
stop_monitors() {
    if [ -n "${DOZEWARDEN_XEPHYR_PID:-}" ]; then
        kill "$DOZEWARDEN_XEPHYR_PID" 2>/dev/null || true
        wait "$DOZEWARDEN_XEPHYR_PID" 2>/dev/null || true
        unset DOZEWARDEN_XEPHYR_PID
    fi
    if [ -n "${DOZEWARDEN_HOST_DISPLAY:-}" ]; then
        export DISPLAY="$DOZEWARDEN_HOST_DISPLAY"
        unset DOZEWARDEN_HOST_DISPLAY
    fi
}

# Makes Wine in the current prefix report Xinerama's heads as monitors (instead of
# XRandR's outputs, of which Xephyr has one for all its screens).
use_xinerama_monitors() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f \
        </dev/null >/dev/null 2>&1
}

# Sets the prefix's dots per inch (HKCU\Control Panel\Desktop LogPixels; 96 is 100%,
# 144 is 150%). Programs started after the Wine session has restarted see it.
set_wine_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        </dev/null >/dev/null 2>&1
}
