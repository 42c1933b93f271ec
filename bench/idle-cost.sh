#!/usr/bin/env bash
# What dozewarden.exe costs while nobody touches the computer, next to reference programs
# that do the least such a program can do. A benchmark, not a test: run it by hand.
#   bench/idle-cost.sh [--seconds N] [--no-check] [--trace]
#     --seconds N   length of the measured idle period (default 240, at most 550: the
#                   T:600 I:30 guard warns after 570 idle seconds)
#     --no-check    skip the last-input check (bench/last-input-check.sh) run first
#     --trace       afterwards, count the calls made per idle second (bench/call-trace.sh)
# All programs run at once, side by side, on one virtual display: the program with T:600 I:30
# (an idle limit as deployed), the bare poller, the bare poller with the key scan and the
# bare window in the prefix build/wine/bench; the program with T:100000 I:10 (a limit that
# is never near), a bare poller and a bare window in build/wine/bench-2 (one guard per
# session, so the second needs a Wine session of its own); and in build/wine/bench-3 the
# program after a lock that worked (L:lock T:5 I:2, locked before the measuring begins:
# bench/programs/locked-guard.cpp lets Wine's refusing LockWorkStation succeed) beside a
# bare window. Prints per program: client CPU
# and voluntary context switches per idle minute, resident memory, exe size; the ratios of
# each guard to the bare window and the bare poller of its session; then the targets.
# Exit code 0 when every target is met, 1 when one is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=240
settle=10  # start-up work is not idle cost: measuring begins this long after the start
floor=20   # seconds of wineserver time measured before the programs start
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
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 10 ] || [ "$seconds" -gt 550 ]; then
    echo "--seconds takes 10 to 550: beyond that the T:600 I:30 guard is no longer idle" >&2
    exit 2
fi

source "$root/bench/build.sh"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
bench_build
bench_build_locked_guard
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

# Who runs: a name, its exe, its options and its Wine session. Only one guard runs in a
# session, so the second guard has a session (prefix and server) of its own, with its own
# bare poller and bare window to compare with. L:nothing: were a limit ever reached, the
# session would be left alone.
names=(guard-600 bare-poll bare-keys bare-window guard-100000 bare-poll-2 bare-window-2
       guard-locked bare-window-3)
guards=(guard-600 guard-100000 guard-locked)
declare -A exe arguments label session window_of poller_of
exe=([guard-600]="$DOZEWARDEN_EXE" [guard-100000]="$DOZEWARDEN_EXE"
     [bare-poll]="$(bench_exe bare-poll)" [bare-poll-2]="$(bench_exe bare-poll)"
     [bare-keys]="$(bench_exe bare-keys)"
     [bare-window]="$(bench_exe bare-window)" [bare-window-2]="$(bench_exe bare-window)"
     [guard-locked]="$LOCKED_GUARD_EXE" [bare-window-3]="$(bench_exe bare-window)")
arguments=([guard-600]="L:nothing T:600 I:30" [guard-100000]="L:nothing T:100000 I:10"
           [guard-locked]="L:lock T:5 I:2")
label=([guard-600]="dozewarden T:600 I:30" [guard-100000]="dozewarden T:100000 I:10"
       [bare-poll]="bare-poll.exe" [bare-keys]="bare-keys.exe" [bare-window]="bare-window.exe"
       [bare-poll-2]="bare-poll.exe" [bare-window-2]="bare-window.exe"
       [guard-locked]="dozewarden after a lock" [bare-window-3]="bare-window.exe")
session=([guard-600]=1 [bare-poll]=1 [bare-keys]=1 [bare-window]=1
         [guard-100000]=2 [bare-poll-2]=2 [bare-window-2]=2
         [guard-locked]=3 [bare-window-3]=3)
window_of=([guard-600]=bare-window [guard-100000]=bare-window-2 [guard-locked]=bare-window-3)
poller_of=([guard-600]=bare-poll [guard-100000]=bare-poll-2)
sessions=(1 2 3)
declare -A prefix
prefix=([1]="$BENCH_PREFIX" [2]="$BENCH_PREFIX-2" [3]="$BENCH_PREFIX-3")

bench_session_start "${prefix[2]}" "${prefix[3]}"
# The cursor stays where it is from here on: the idle period has no input at all.
xdotool mousemove 1270 790
declare -A server
for s in "${sessions[@]}"; do server[$s]="$(WINEPREFIX="${prefix[$s]}" bench_wineserver_pid)"; done
# The servers' own idle work, before any program runs, for comparison.
sleep 5
declare -A floor_nanos0 floor_switches0
for s in "${sessions[@]}"; do
    floor_nanos0[$s]="$(bench_cpu_nanos "${server[$s]}")"
    floor_switches0[$s]="$(bench_voluntary_switches "${server[$s]}")"
done
sleep "$floor"
declare -A floor_cpu floor_wakeups
for s in "${sessions[@]}"; do
    floor_cpu[$s]="$(( $(bench_cpu_nanos "${server[$s]}") - floor_nanos0[$s] ))"
    floor_wakeups[$s]="$(( $(bench_voluntary_switches "${server[$s]}") - floor_switches0[$s] ))"
done

declare -A pid
started=()
for name in "${names[@]}"; do
    read -r -a options <<<"${arguments[$name]:-}"
    WINEPREFIX="${prefix[${session[$name]}]}" wine "${exe[$name]}" "${options[@]}" \
        </dev/null >/dev/null 2>&1 &
    pid[$name]=$!
    started+=("$!")
done
sleep "$settle"
for name in "${names[@]}"; do
    read -r -a options <<<"${arguments[$name]:-}"
    pid[$name]="$(WINEPREFIX="${prefix[${session[$name]}]}" bench_windows_pid "${pid[$name]}" \
        "${exe[$name]}" "${options[@]}")" || {
        echo "${label[$name]} (session ${session[$name]}) did not keep running" >&2
        exit 1
    }
done
declare -A helpers
for s in "${sessions[@]}"; do
    helpers[$s]="$(WINEPREFIX="${prefix[$s]}" bench_helper_pids "${pid[@]}" "${server[$s]}")"
done
shared=(wineserver-1 helpers-1 wineserver-2 helpers-2 wineserver-3 helpers-3)

pids_of() {  # NAME -> the Linux processes measured under that name
    case "$1" in
        wineserver-*) echo "${server[${1#wineserver-}]}" ;;
        helpers-*) echo "${helpers[${1#helpers-}]}" ;;
        *) echo "${pid[$1]}" ;;
    esac
}

declare -A ticks0 nanos0 switches0 threads0 ticks1 nanos1 switches1 threads1
sample() {  # 0 or 1: fills ticks0, nanos0, switches0, threads0, or the same with 1
    local -n ticks="ticks$1" nanos="nanos$1" switches="switches$1" threads="threads$1"
    local name pids
    for name in "${names[@]}" "${shared[@]}"; do
        read -r -d '' -a pids <<<"$(pids_of "$name")" || true
        ticks["$name"]="$(bench_cpu_ticks "${pids[@]}")"
        nanos["$name"]="$(bench_cpu_nanos "${pids[@]}")"
        switches["$name"]="$(bench_voluntary_switches "${pids[@]}")"
        threads["$name"]="$(bench_thread_ids "${pids[@]}")"
    done
}
echo "measuring $seconds s of idle time (display $DISPLAY, prefixes ${prefix[*]})"
sample 0
sleep "$seconds"
sample 1

hz="$(getconf CLK_TCK)"
per_minute() {  # BEFORE AFTER SCALE [SECONDS] -> (AFTER - BEFORE) / SCALE per idle minute
    awk -v a="$1" -v b="$2" -v scale="$3" -v s="${4:-$seconds}" \
        'BEGIN { printf "%.1f", (b - a) / scale * 60 / s }'
}

declare -A cpu wakeups rss
changed_threads=()
printf '\n%-26s %3s %8s %11s %14s %12s %8s %10s %8s\n' program "ses" "pid" "CPU ms/min" \
    "(stat ms/min)" "vol. cs/min" "threads" "VmRSS KiB" "exe KiB"
for name in "${names[@]}" "${shared[@]}"; do
    cpu[$name]="$(per_minute "${nanos0[$name]}" "${nanos1[$name]}" 1e6)"
    stat_ms="$(per_minute "${ticks0[$name]}" "${ticks1[$name]}" "$(awk -v hz="$hz" \
        'BEGIN { print hz / 1000 }')")"
    wakeups[$name]="$(per_minute "${switches0[$name]}" "${switches1[$name]}" 1)"
    [ "${threads0[$name]}" = "${threads1[$name]}" ] || changed_threads+=("$name")
    thread_count="$(wc -w <<<"${threads1[$name]}")"
    case "$name" in
        wineserver-*)
            shown="wineserver (shared)"; ses="${name#wineserver-}"; process="${server[$ses]}"
            memory=-; size=- ;;
        helpers-*)
            shown="Wine services (shared)"; ses="${name#helpers-}"; process=-; memory=-; size=- ;;
        *)
            shown="${label[$name]}"
            ses="${session[$name]}"
            process="${pid[$name]}"
            rss[$name]="$(bench_status_kib "${pid[$name]}" VmRSS)"
            memory="${rss[$name]}"
            size=$(( $(stat -c %s "${exe[$name]}") / 1024 ))
            ;;
    esac
    printf '%-26s %3s %8s %11s %14s %12s %8s %10s %8s\n' "$shown" "$ses" "$process" \
        "${cpu[$name]}" "($stat_ms)" "${wakeups[$name]}" "$thread_count" "$memory" "$size"
done
for s in "${sessions[@]}"; do
    printf '%-26s %3s %8s %11s %14s %12s\n' "wineserver, no program" "$s" "${server[$s]}" \
        "$(per_minute 0 "${floor_cpu[$s]}" 1e6 "$floor")" "(-)" \
        "$(per_minute 0 "${floor_wakeups[$s]}" 1 "$floor")"
done

ratio() {  # A B -> A / B
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}
printf '\n%-26s %15s %15s %15s %15s\n' "ratio (same session)" "CPU/window" \
    "wake-ups/window" "CPU/poller" "wake-ups/poller"
for name in "${guards[@]}"; do
    window="${window_of[$name]}"
    poller="${poller_of[$name]:-}"
    printf '%-26s %15s %15s %15s %15s\n' "${label[$name]}" \
        "$(ratio "${cpu[$name]}" "${cpu[$window]}")" \
        "$(ratio "${wakeups[$name]}" "${wakeups[$window]}")" \
        "$([ -n "$poller" ] && ratio "${cpu[$name]}" "${cpu[$poller]}" || echo -)" \
        "$([ -n "$poller" ] && ratio "${wakeups[$name]}" "${wakeups[$poller]}" || echo -)"
done
cat <<TEXT

CPU: run time of all threads of the Linux process that runs the exe (the one whose name is
the exe's; /proc/PID/task/*/schedstat, first field, in ns) over $seconds idle seconds, per
minute; the targets use it. In brackets the same from user + system time in /proc/PID/stat,
which counts in steps of $((1000 / hz)) ms. vol. cs: voluntary context switches of all its
threads (/proc/PID/task/*/status), that is how often it went to sleep and so woke up again.
Memory: /proc/PID/status at the end. ses: the Wine session (prefix and server) it runs in;
a ratio compares a guard with the bare programs of its own session. The wineserver and
Wine's services serve all programs of their session; "no program" is the server alone for
$floor s before the programs started. A ratio shows "-" when the bare program measured 0.
TEXT
if [ ${#changed_threads[@]} -gt 0 ]; then
    echo "Threads came or went during the measurement in: ${changed_threads[*]}; the time and"
    echo "switches of a thread that ended are not counted (/proc keeps no figures for it)."
fi

missed=0
verdict() {  # OK? TEXT
    if [ "$1" = 1 ]; then echo "  pass  $2"; else echo "  FAIL  $2"; missed=1; fi
}
at_most() {  # A FACTOR B -> 1 when A <= FACTOR x B
    awk -v a="$1" -v f="$2" -v b="$3" 'BEGIN { print (a <= f * b) ? 1 : 0 }'
}
# A bare window that Wine never wakes measures 0, and nothing that looks at the session at
# all is 1.25 times 0: against the window, a guard may also be within SLACK of it (one
# check a minute and the few wake-ups Wine adds to it).
at_most_or_within() {  # A FACTOR B SLACK -> 1 when A <= FACTOR x B or A <= B + SLACK
    awk -v a="$1" -v f="$2" -v b="$3" -v s="$4" 'BEGIN { print (a <= f * b || a <= b + s) ? 1 : 0 }'
}
echo
echo "targets:"
for name in "${guards[@]}"; do
    window="${window_of[$name]}"
    poller="${poller_of[$name]:-}"
    verdict "$(at_most_or_within "${cpu[$name]}" 1.25 "${cpu[$window]}" 1)" \
        "${label[$name]}: CPU ${cpu[$name]} ms/min <= 1.25 x bare window (${cpu[$window]}) or + 1 ms/min"
    verdict "$(at_most_or_within "${wakeups[$name]}" 1.25 "${wakeups[$window]}" 10)" \
        "${label[$name]}: wake-ups ${wakeups[$name]}/min <= 1.25 x bare window (${wakeups[$window]}) or + 10/min"
    if [ -n "$poller" ]; then
        verdict "$(at_most "${cpu[$name]}" 1.1 "${cpu[$poller]}")" \
            "${label[$name]}: CPU ${cpu[$name]} ms/min <= 1.1 x bare poller (${cpu[$poller]})"
    fi
    # The guard after a lock has shown its warning (its windows and fonts are made);
    # its memory is compared with the idle guard's.
    if [ "$name" = guard-locked ]; then
        limit=$(( ${rss[guard-100000]} + 1024 ))
        verdict $(( rss[$name] <= limit )) \
            "${label[$name]}: memory ${rss[$name]} KiB <= idle guard T:100000 ${rss[guard-100000]} KiB + 1024 KiB"
    else
        limit=$(( rss[$window] + 1024 ))
        verdict $(( rss[$name] <= limit )) \
            "${label[$name]}: memory ${rss[$name]} KiB <= bare window ${rss[$window]} KiB + 1024 KiB"
    fi
done
# Behind the lock screen the guard costs what the idle guard costs.
verdict "$(at_most_or_within "${cpu[guard-locked]}" 1.25 "${cpu[guard-100000]}" 1)" \
    "after a lock: CPU ${cpu[guard-locked]} ms/min <= 1.25 x idle guard T:100000 (${cpu[guard-100000]}) or + 1 ms/min"
verdict "$(at_most_or_within "${wakeups[guard-locked]}" 1.25 "${wakeups[guard-100000]}" 10)" \
    "after a lock: wake-ups ${wakeups[guard-locked]}/min <= 1.25 x idle guard T:100000 (${wakeups[guard-100000]}) or + 10/min"
size=$(stat -c %s "$DOZEWARDEN_EXE")
imports="$(bench_imported_dlls "$DOZEWARDEN_EXE")"
foreign="$(grep -viE '^(kernel32|user32|gdi32|advapi32|wtsapi32|msvcrt)\.dll$|^api-ms-win-' <<<"$imports" || true)"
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
