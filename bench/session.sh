# shellcheck shell=bash
# Sourced by the bench scripts: one virtual display and the bench's own Wine prefix,
# both ended again when the script exits.
: "${DOZEWARDEN_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
source "$DOZEWARDEN_ROOT/scripts/wine-session.sh"
BENCH_PREFIX="${BENCH_PREFIX:-$DOZEWARDEN_ROOT/build/wine/bench}"

BENCH_MORE_PREFIXES=()

# Starts the display and the bench's prefix, and first any further prefixes given (each a
# Wine session of its own, with its own server); WINEPREFIX names the bench's prefix after.
bench_session_start() {  # [FURTHER-PREFIX...]
    start_display
    local prefix
    for prefix in "$@"; do
        start_wine "$prefix"
        BENCH_MORE_PREFIXES+=("$prefix")
    done
    start_wine "$BENCH_PREFIX"
    trap bench_session_stop EXIT
}

bench_session_stop() {
    local prefix
    for prefix in "${BENCH_MORE_PREFIXES[@]}"; do
        WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    done
    stop_wine
    stop_display
}

# The wineserver of this prefix (other prefixes may have servers of their own).
bench_wineserver_pid() {
    local pid
    for pid in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}
