# Sourced by every end-to-end test script. The scripts are called as
#   bash SCRIPT DOZEWARDEN_EXE PROBE_EXE INJECTOR_EXE [ARGS...]
# and drive the real program under Wine. Each test has a Wine session of its own, so
# that tests run side by side: a copy of the prefix the fixture made
# (DOZEWARDEN_E2E_TEMPLATE) in DOZEWARDEN_E2E_SESSION, its own wineserver and its own
# virtual display; a log-off there ends every process of that session only. The test's
# end stops them and removes the copy.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: bash $0 DOZEWARDEN_EXE PROBE_EXE INJECTOR_EXE [ARGS...]" >&2
    exit 2
fi
dozewarden_exe=$1
probe_exe=$2
injector_exe=$3
shift 3

e2e_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../scripts/wine-session.sh
source "$e2e_root/scripts/wine-session.sh"
e2e_template="${DOZEWARDEN_E2E_TEMPLATE:-$e2e_root/build/windows/wine-e2e}"
export WINEDEBUG=-all
# Channels of the program's own trace: event-log entries and the two session calls
# (the prefix's RelayInclude keeps +relay to ExitWindowsEx and LockWorkStation).
trace_channels="-all,+eventlog,fixme+advapi,+relay"
settings_key='HKCU\software\tallowmere\dzw'

artifacts="${E2E_ARTIFACTS:-${TMPDIR:-/tmp}/dozewarden-e2e/$(basename "$0" .sh)}"
rm -rf "$artifacts"
mkdir -p "$artifacts"
trace="$artifacts/trace.log"
: >"$trace"
# The test's own session: the prefix's copy, and the file that names its display's process.
session="${DOZEWARDEN_E2E_SESSION:-${TMPDIR:-/tmp}/dozewarden-e2e-sessions/$(basename "$0" .sh)}"
if [ -n "${DOZEWARDEN_E2E_MAKING_TEMPLATE:-}" ]; then
    export WINEPREFIX="$e2e_template"
else
    export WINEPREFIX="$session/prefix"
fi

last_probe="(no probe run yet)"
last_inject=""
activity_ms=0
program_pid=""
bystander_pid=""
# Further processes of the test, ended with it.
other_pids=()
# Commands a test wants run when it ends, whether it passes or fails.
at_exit=""

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Sleeps until the time now_ms gives has reached the argument.
sleep_until() {
    local left=$(($1 - $(now_ms)))
    [ "$left" -le 0 ] || sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
}

log() { echo "[$(date +%T.%3N)] $*"; }

# The Wine trace without the noise of window procedures and module loading.
trace_digest() {
    grep -vE 'window proc|PE DLL|TLS callback|load_list|Starting thread' "$trace" || true
}

fail() {
    echo "FAIL: $*"
    echo "--- last probe output:"
    echo "$last_probe"
    echo "--- tail of the Wine trace ($trace):"
    trace_digest | tail -n 25
    echo "--- artifacts: $artifacts"
    exit 1
}

pass() { log "ok: $*"; }

# Runs the probe with the given arguments; its output stays in last_probe.
probe() {
    local status=0
    last_probe=$(wine "$probe_exe" "$@" </dev/null 2>&1) || status=$?
    [ -n "$last_probe" ] || last_probe="(probe $* printed nothing, exit code $status)"
    return "$status"
}

# A value of the last probe output, e.g. probe_value timer.
probe_value() { sed -n "s/^$1=//p" <<<"$last_probe" | head -n 1; }

# Waits for a probe condition (see tools/probe.cpp) or fails with the given message.
wait_for() {
    local condition=$1 timeout_ms=$2
    shift 2
    probe --wait "$condition" --timeout "$timeout_ms" || fail "$* (waited ${timeout_ms} ms for $condition)"
}

expect_value() {
    local key=$1 expected=$2 actual
    actual=$(probe_value "$key")
    [ "$actual" = "$expected" ] || fail "$key is '$actual', expected '$expected'"
}

# Waits until a probed value, as the probe writes it (a line break as \r\n), is the
# expected one: for a text with line breaks, which a --wait condition cannot hold.
wait_for_value() {
    local key=$1 expected=$2 timeout_ms=$3
    local deadline=$(($(now_ms) + timeout_ms))
    until probe && [ "$(probe_value "$key")" = "$expected" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$key is '$(probe_value "$key")', expected '$expected'"
        sleep 0.1
    done
}

# Plays the user; the injector's report (cursor before and after) stays in last_inject.
inject() {
    # Wine now and then fails to start a program at all (no output, a non-zero exit) on a
    # loaded machine; one more try tells that from an injector that fails.
    last_inject=$(wine "$injector_exe" "$@" </dev/null 2>&1) ||
        { [ -z "$last_inject" ] && sleep 0.3 && last_inject=$(wine "$injector_exe" "$@" </dev/null 2>&1); } ||
        fail "injector $* failed: $last_inject"
    log "injected $*: $(tr '\n' ' ' <<<"$last_inject")"
}

inject_value() { sed -n "s/^$1=//p" <<<"$last_inject" | head -n 1; }

# Waits until the program's trace has a line matching an extended regular expression.
wait_for_trace() {
    local pattern=$1 timeout_ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + timeout_ms))
    until grep -qE "$pattern" "$trace"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no trace line matching '$pattern' within ${timeout_ms} ms"
        sleep 0.05
    done
}

trace_count() { grep -cE "$1" "$trace" || true; }

# Number of the first trace line matching a pattern.
trace_line() { grep -nE "$1" "$trace" | head -n 1 | cut -d: -f1; }

process_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Waits until a process has ended.
wait_gone() {
    local pid=$1 timeout_ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + timeout_ms))
    while process_alive "$pid"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what is still running after ${timeout_ms} ms"
        sleep 0.05
    done
}

# Makes sure that the Wine session's background processes run, started from here and
# detached: started by the program, they would hold on to its trace file.
wine_ready() {
    wine "$probe_exe" </dev/null >/dev/null 2>&1 || true
}

# Removes the program's settings key, so that only the test's options count.
reset_settings() {
    wine reg delete "$settings_key" /f </dev/null >/dev/null 2>&1 || true
}

# Where the pointer rests while the program runs: by default in a corner, away from the
# warning in the middle of the screen, because under Wine a window shown under a resting
# pointer moves the last-input tick. A test of that case sets these before starting.
pointer_x=40
pointer_y=40

# Puts the pointer at X, Y, with SendInput: Wine starts later input from where it last
# put the pointer itself, so a move from outside Wine would be undone by the next
# injected input. Before the program starts, so its checks do not see the move.
park_pointer() {
    # Both must agree: X's pointer (moved by xdotool; Wine does not always move it for
    # an injected move) and Wine's own idea of it, from which its injected moves start.
    local at="" _
    for _ in $(seq 30); do
        xdotool mousemove "$1" "$2" || true
        inject moveto "$1" "$2"
        if [ "$(inject_value cursor_after)" = "$1,$2" ]; then
            at=$(xdotool getmouselocation | grep -oE 'x:[0-9]+ y:[0-9]+')
            [ "$at" = "x:$1 y:$2" ] && return 0
        fi
        sleep 0.1
    done
    fail "the pointer did not go to $1,$2 (X pointer: $at; $last_inject)"
}

# The middle of the screen, where the warning appears, as "X Y".
screen_centre() {
    xdpyinfo | sed -nE 's/^ *dimensions: *([0-9]+)x([0-9]+) pixels.*/\1 \2/p' |
        awk '{ print int($1 / 2), int($2 / 2) }'
}

# Starts dozewarden.exe with the given options, traced, and waits for its window.
start_program() {
    require_display
    wine_ready
    park_pointer "$pointer_x" "$pointer_y"
    log "starting dozewarden.exe $*"
    # English unless the test asks for a language: LC_ALL sets Wine's display language.
    WINEDEBUG="$trace_channels" LC_ALL="${LC_ALL:-C.UTF-8}" \
        wine "$dozewarden_exe" "$@" </dev/null >"$trace" 2>&1 &
    program_pid=$!
    wait_for present 10000 "the program's window did not appear"
    process_alive "$program_pid" || fail "dozewarden.exe ended at start-up"
}

# Waits for the check that sees activity (the body text says so) and keeps the time it
# was seen in activity_ms. The first check after start-up sees the cursor, which stands
# away from (0, 0), as moved.
wait_for_activity_check() {
    wait_for "status=User pressed a key or moved the mouse" "$1" "$2"
    activity_ms=$(now_ms)
}

# A process of the Wine session that only waits, to show whether the session survives.
start_bystander() {
    wine "$injector_exe" wait 120000 </dev/null >/dev/null 2>&1 &
    bystander_pid=$!
    sleep 0.3
    process_alive "$bystander_pid" || fail "the bystander process did not start"
}

# After an action that ends or restarts the Wine session, the session's new processes
# carry the program's trace settings and output: start the session afresh.
restart_wine_session() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    start_wine "$WINEPREFIX"
}

# Asserts that a measured delay lies within [low, high] milliseconds.
expect_between() {
    local what=$1 actual=$2 low=$3 high=$4
    [ "$actual" -ge "$low" ] && [ "$actual" -le "$high" ] ||
        fail "$what took $actual ms, expected $low to $high ms"
    pass "$what after $actual ms (expected $low to $high)"
}

# Sets left, top, right, bottom, width and height from the last probe's rectangle, and
# the screen regions (ImageMagick geometries) inside the window's three lines.
read_window_rect() {
    IFS=, read -r left top right bottom <<<"$(probe_value rect)"
    width=$((right - left))
    height=$((bottom - top))
    top_line="${width}x$((height / 5 - 2))+$left+$((top + 2))"
    body="${width}x$((height / 2))+$left+$((top + height / 4))"
    bottom_line="${width}x$((height / 5 - 2))+$left+$((top + height * 4 / 5))"
}

screenshot() { import -window root "$1" || fail "screenshot $1 failed"; }

# The colour of one pixel of a screenshot, as #RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -n 1; }

# The two most frequent colours of a region of a screenshot: its background, then its text.
region_colours() {
    convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- |
        sort -rn | head -n 2 | grep -oE '#[0-9A-F]{6}' | paste -sd ' '
}

# Checks that the warning came on time after the activity check: on the check at which
# the idle time measured by the previous check, rounded, has reached the limit minus the
# warning period, that is one check after that many seconds.
expect_warning_timing() {
    local elapsed_ms=$1 timeout_s=$2 warning_s=$3
    expect_between "warning shown" "$elapsed_ms" \
        $(((timeout_s - warning_s) * 1000 + 500)) $(((timeout_s - warning_s + 1) * 1000 + 600))
}

# Checks the moment of a timeout action against the whole idle seconds its entry names:
# the action runs on the check at which the idle time measured by the previous check
# has reached the limit, so n seconds are reported one check, n + 1 seconds, after the
# activity. Check intervals jitter around 1000 ms: a previous measurement of 2.999 s
# is short of a limit of 3, and the limit is then reached one check later, as 4.
expect_action_timing() {
    local what=$1 elapsed_ms=$2 seconds=$3 timeout_s=$4
    [ "$seconds" -eq "$timeout_s" ] || [ "$seconds" -eq $((timeout_s + 1)) ] ||
        fail "$what after $seconds idle seconds, expected $timeout_s or $((timeout_s + 1))"
    expect_between "$what (after $seconds idle seconds)" "$elapsed_ms" \
        $(((seconds + 1) * 1000 - 500)) $(((seconds + 1) * 1000 + 700))
}

e2e_cleanup() {
    local status=$?
    eval "$at_exit"
    for pid in "$program_pid" "$bystander_pid" "${other_pids[@]}"; do
        if process_alive "$pid"; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    [ -n "${DOZEWARDEN_E2E_MAKING_TEMPLATE:-}" ] || end_own_session
    exit "$status"
}
trap e2e_cleanup EXIT

require_display() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 ||
        fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
}

# Ends the test's session: its wineserver with every process of the prefix, the displays
# it started, and the prefix's copy. Only what this test started: the server of its own
# prefix, the displays by their process ids.
end_own_session() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    stop_monitors
    stop_display
    rm -rf "$WINEPREFIX" "$session/display.pid"
}

# What a run of this test that was killed (a timeout, Ctrl+C) left behind: the
# wineserver of its prefix and its display, found by the process id it wrote down.
end_leftover_session() {
    local pid
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    pid=$(cat "$session/display.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1 | grep -qx Xvfb; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$WINEPREFIX" "$session/display.pid"
}

# Starts the test's own session: a copy of the fixture's prefix is much quicker than
# making one, and a display of its own keeps the pointer, the windows on top and the
# screenshots of other tests away.
start_own_session() {
    [ -f "$e2e_template/system.reg" ] ||
        fail "no Wine prefix to copy at $e2e_template (the fixture e2e_session_setup makes it)"
    mkdir -p "$session"
    end_leftover_session
    cp -a "$e2e_template" "$WINEPREFIX" || fail "could not copy $e2e_template to $WINEPREFIX"
    unset DISPLAY DOZEWARDEN_XVFB_PID
    start_display || fail "Xvfb did not start"
    echo "$DOZEWARDEN_XVFB_PID" >"$session/display.pid"
    start_wine "$WINEPREFIX"
    wine_ready
    # The first check of each run counts the cursor as moved only when it is away from (0, 0).
    inject move 1 1
    [ "$(inject_value cursor_after)" != "0,0" ] || fail "the cursor stays at (0, 0)"
    log "Wine session of its own: prefix $WINEPREFIX, display $DISPLAY"
}
[ -n "${DOZEWARDEN_E2E_MAKING_TEMPLATE:-}" ] || start_own_session
