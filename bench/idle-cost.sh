#!/usr/bin/env bash
# What dozewarden.exe costs while nobody touches the computer, next to reference programs
# that do the least such a program can do. A benchmark, not a test: run it by hand.
#   bench/idle-cost.sh [--seconds N] [--no-check] [--trace]
#     --seconds N   length of the measured idle period (default 60)
#     --no-check    skip the last-input check (bench/last-input-check.sh) run first
#     --trace       afterwards, count the calls made per idle second (bench/call-trace.sh)
# All programs run side by side in the prefix build/wine/bench on a virtual display.
# Prints per program: CPU per idle minute, resident memory, exe size; then the targets.
# Exit code 0 when every target is met, 1 when one is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
settle=5  # start-up work is not idle cost: measuring begins this long after the start
floor=20  # seconds of wineserver time measured before the programs start
check=1
trace=0
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift ;;
        --no-check) check=0 ;;
        --trace) trace=1 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

source "$root/bench/build.sh"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
bench_build
export DOZEWARDEN_EXE  # the other bench scripts measure the same build

check_result="not run"
check_ok=1
if [ "$check" = 1 ]; then
    if "$root/bench/last-input-check.sh"; then
        check_result="key presses move the last-input time"
    else
        check_result="FAILED: see above"
        check_ok=0
    fi
    echo
fi

bench_session_start
# The cursor stays where it is from here on: the idle period has no input at all.
xdotool mousemove 1270 790
server="$(bench_wineserver_pid)"
# The server's own idle work, before any program runs, for comparison.
sleep "$settle"
floor0="$(bench_cpu_nanos "$server")"
sleep "$floor"
floor1="$(bench_cpu_nanos "$server")"

names=(dozewarden bare-poll bare-keys bare-window)
declare -A exe pid
started=()
for name in "${names[@]}"; do exe[$name]="$(bench_exe "$name")"; done

for name in "${names[@]}"; do
    arguments=()
    [ "$name" = dozewarden ] && arguments=("${BENCH_IDLE_OPTIONS[@]}")
    wine "${exe[$name]}" "${arguments[@]}" </dev/null >/dev/null 2>&1 &
    pid[$name]=$!
    started+=("$!")
done
sleep "$settle"
for name in "${names[@]}"; do
    pid[$name]="$(bench_windows_pid "${pid[$name]}" "$(basename "${exe[$name]}")")" || {
        echo "$name did not keep running" >&2
        exit 1
    }
done
helpers="$(bench_helper_pids "${pid[@]}" "$server")"

declare -A ticks0 nanos0 ticks1 nanos1
sample() {  # 0 or 1: fills ticks0 and nanos0, or ticks1 and nanos1
    local -n ticks="ticks$1" nanos="nanos$1"
    local name pids=()
    for name in "${names[@]}" wineserver helpers; do
        case "$name" in
            wineserver) pids=("$server") ;;
            helpers) read -r -d '' -a pids <<<"$helpers" || true ;;
            *) pids=("${pid[$name]}") ;;
        esac
        ticks["$name"]="$(bench_cpu_ticks "${pids[@]}")"
        nanos["$name"]="$(bench_cpu_nanos "${pids[@]}")"
    done
}
echo "measuring $seconds s of idle time (display $DISPLAY, prefix $WINEPREFIX)"
sample 0
sleep "$seconds"
sample 1

hz="$(getconf CLK_TCK)"
per_minute() {  # TICKS0 TICKS1 NANOS0 NANOS1 [SECONDS] -> "sched-ms stat-ms" per idle minute
    awk -v t0="$1" -v t1="$2" -v n0="$3" -v n1="$4" -v hz="$hz" -v s="${5:-$seconds}" \
        'BEGIN { printf "%.1f %.0f", (n1 - n0) / 1e6 * 60 / s, (t1 - t0) * 1000 / hz * 60 / s }'
}

declare -A cpu rss
printf '\n%-26s %11s %15s %10s %12s %8s\n' program "CPU ms/min" "(stat ms/min)" "VmRSS KiB" \
    "RssAnon KiB" "exe KiB"
for name in "${names[@]}" wineserver helpers; do
    read -r sched_ms stat_ms <<<"$(per_minute "${ticks0[$name]}" "${ticks1[$name]}" \
        "${nanos0[$name]}" "${nanos1[$name]}")"
    cpu[$name]="$sched_ms"
    case "$name" in
        wineserver) label="wineserver (shared)"; memory=(- -); size=- ;;
        helpers) label="Wine services (shared)"; memory=(- -); size=- ;;
        *)
            label="$name.exe"
            rss[$name]="$(bench_status_kib "${pid[$name]}" VmRSS)"
            memory=("${rss[$name]}" "$(bench_status_kib "${pid[$name]}" RssAnon)")
            size=$(( $(stat -c %s "${exe[$name]}") / 1024 ))
            ;;
    esac
    printf '%-26s %11s %15s %10s %12s %8s\n' "$label" "$sched_ms" "($stat_ms)" "${memory[@]}" \
        "$size"
done
read -r sched_ms stat_ms <<<"$(per_minute 0 0 "$floor0" "$floor1" "$floor")"
printf '%-26s %11s %15s\n' "wineserver, no program" "$sched_ms" "(-)"
cat <<TEXT
CPU: run time of all threads of the Linux process that runs the exe (/proc/PID/task/*/schedstat,
in ns) over $seconds idle seconds, per minute; the targets use it. In brackets the same from
user + system time in /proc/PID/stat, which counts in steps of $((1000 / hz)) ms: too coarse for
a few ms. Memory: /proc/PID/status at the end. The wineserver and Wine's services serve all
programs of the prefix; "no program" is the server alone for $floor s before they started.
TEXT

missed=0
verdict() {  # OK? TEXT
    if [ "$1" = 1 ]; then echo "  pass  $2"; else echo "  FAIL  $2"; missed=1; fi
}
echo
echo "targets:"
poll_cpu="${cpu[bare-poll]}"
cpu_ok="$(awk -v a="${cpu[dozewarden]}" -v b="$poll_cpu" 'BEGIN { print (a <= 1.5 * b) ? 1 : 0 }')"
verdict "$cpu_ok" "CPU ${cpu[dozewarden]} ms/min <= 1.5 x bare poller ($poll_cpu ms/min)"
limit=$(( rss[bare-window] + 1024 ))
verdict $(( rss[dozewarden] <= limit )) \
    "memory ${rss[dozewarden]} KiB <= bare window ${rss[bare-window]} KiB + 1024 KiB"
size=$(stat -c %s "$DOZEWARDEN_EXE")
imports="$(bench_imported_dlls "$DOZEWARDEN_EXE")"
foreign="$(grep -viE '^(kernel32|user32|gdi32|advapi32|msvcrt)\.dll$|^api-ms-win-' <<<"$imports" || true)"
verdict $(( size <= 600 * 1024 )) "size $((size / 1024)) KiB ($size bytes) <= 600 KiB"
verdict "$([ -z "$foreign" ] && echo 1 || echo 0)" \
    "imports only Windows' own DLLs: $(tr '\n' ' ' <<<"$imports")${foreign:+(not allowed: $(tr '\n' ' ' <<<"$foreign"))}"
verdict "$check_ok" "last-input check: $check_result"

for name in "${names[@]}"; do kill "${pid[$name]}" 2>/dev/null || true; done
wait "${started[@]}" 2>/dev/null || true

if [ "$trace" = 1 ]; then
    echo
    "$root/bench/call-trace.sh"
fi
exit "$missed"
