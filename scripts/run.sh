#!/usr/bin/env bash
# Builds dozewarden.exe and runs it under Wine with the options given, e.g.
#   scripts/run.sh L:lock T:120 I:30
#   scripts/run.sh --no-shots L:logout T:60
# Without a display it starts a virtual one (Xvfb). While the program runs, each event-log
# entry it writes is printed (time, id, type, text), and each time the warning window shows,
# a screenshot of the display is saved and its path printed (--no-shots: none).
# Ctrl+C or a TERM ends the program, every Wine process of the run and the virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

shots=1
options=()
for argument in "$@"; do
    case "$argument" in
        --no-shots) shots=0 ;;
        *) options+=("$argument") ;;
    esac
done

scripts/install-deps.sh
cmake --preset windows >/dev/null
targets=(dozewarden)
[ "$shots" -eq 0 ] || targets+=(probe)
cmake --build --preset windows --target "${targets[@]}"
exe="$root/build/windows/src/win32/dozewarden.exe"
probe_exe="$root/build/windows/tests/e2e/probe.exe"

# shellcheck source=./wine-session.sh
source scripts/wine-session.sh

now() { date +%T; }
say() { echo "$(now)  $*"; }

program_pid=""
reader_pid=""
watcher_pid=""
work=""
cleaned=0

# Wine's processes that still belong to the run's prefix, found by their environment and
# their program file (the Wine loader or wineserver).
prefix_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
            */wine*) ;;
            *) continue ;;
        esac
        tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
    return 0
}

# Ends the Wine session of the run's prefix, including one that an action such as a log-off
# has started afresh (its processes then hold on to the program's trace).
end_wine_session() {
    local left=""
    for _ in 1 2 3 4 5; do
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
        left=$(prefix_processes)
        [ -n "$left" ] || return 0
        # shellcheck disable=SC2086  # one pid per word
        kill -KILL $left 2>/dev/null || true
        sleep 0.2
    done
    say "Wine processes of $WINEPREFIX still running: ${left//$'\n'/ }"
}

# Ends everything the run started: the warning watcher first (it would start Wine again),
# then the Wine session (the program and Wine's own processes), the display last.
clean_up() {
    [ "$cleaned" -eq 0 ] || return 0
    cleaned=1
    # A second Ctrl+C must not cut the cleaning short.
    trap '' INT TERM
    if [ -n "$watcher_pid" ]; then
        kill "$watcher_pid" 2>/dev/null || true
        wait "$watcher_pid" 2>/dev/null || true
    fi
    if [ -n "${WINEPREFIX:-}" ]; then
        end_wine_session
        [ -z "$program_pid" ] || wait "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$reader_pid" ]; then
        # With the session gone its trace ends, and the entries read so far are printed;
        # a reader still waiting for a program to start is ended.
        for _ in $(seq 20); do
            kill -0 "$reader_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$reader_pid" 2>/dev/null || true
        wait "$reader_pid" 2>/dev/null || true
    fi
    stop_display
    [ -z "$work" ] || rm -rf "$work"
}

# shellcheck disable=SC2317  # called by the traps below
on_signal() {
    local name=$1 status=$2
    echo
    say "$name: ending dozewarden.exe, its Wine processes and the display"
    clean_up
    exit "$status"
}
trap clean_up EXIT
trap 'on_signal Interrupted 130' INT
trap 'on_signal Terminated 143' TERM

own_display=0
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || own_display=1
start_display
start_wine "$root/build/wine/run"
if [ "$own_display" -eq 1 ]; then
    # Away from where the warning shows: under Wine a window that appears under a resting
    # pointer is taken as input.
    xdotool mousemove 40 40 >/dev/null 2>&1 || true
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dozewarden-run.XXXXXX")
mkfifo "$work/trace"
shot_dir="$root/build/run/shots/$(date +%Y%m%d-%H%M%S)"

# Waits for each showing of the warning window, photographs the display and waits for the
# window to hide before looking for the next one.
watch_warnings() {
    local count=0 shot
    # Once the program has ended, a probe would only start Wine again.
    while kill -0 "$program_pid" 2>/dev/null; do
        wine "$probe_exe" --wait visible --timeout 3600000 </dev/null >/dev/null 2>&1 ||
            { sleep 1; continue; }
        # Time for the window to paint its texts.
        sleep 0.5
        count=$((count + 1))
        shot="$shot_dir/warning-$count.png"
        mkdir -p "$shot_dir"
        if import -window root "$shot" 2>/dev/null; then
            say "warning shown; screenshot: $shot"
        else
            say "warning shown; the screenshot could not be taken"
        fi
        until wine "$probe_exe" --wait hidden --timeout 3600000 </dev/null >/dev/null 2>&1; do
            kill -0 "$program_pid" 2>/dev/null || return 0
            sleep 1
        done
    done
}

# The locale of the caller may not exist here (a German LANG to show the German window).
LC_ALL=C.UTF-8 perl scripts/trace-entries.pl <"$work/trace" &
reader_pid=$!
say "running dozewarden.exe ${options[*]} on display $DISPLAY (Ctrl+C ends it)"
[ "$shots" -eq 0 ] || say "screenshots of the warning go to $shot_dir"
# Wine takes the display language from LC_ALL (LANG alone was not enough here): the
# environment's language, LANG=de_DE.UTF-8 for one, reaches the program through it.
WINEDEBUG="-all,+eventlog,fixme+advapi" LC_ALL="${LC_ALL:-${LANG:-C.UTF-8}}" \
    wine "$exe" "${options[@]}" </dev/null >/dev/null 2>"$work/trace" &
program_pid=$!
if [ "$shots" -eq 1 ]; then
    watch_warnings &
    watcher_pid=$!
fi

# Waited for in the background, so that a signal is handled at once.
status=0
wait "$program_pid" || status=$?
program_pid=""
say "dozewarden.exe ended with exit code $status"
clean_up
exit "$status"
