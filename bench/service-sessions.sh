#!/usr/bin/env bash
# The service's decisions under load (programs/service-sessions.cpp): its real loop driven
# through its seam by N simulated sessions that log on, whose guards end and are started
# again, that are left disconnected and logged off, after which the computer nobody uses
# is shut down.
#   bench/service-sessions.sh [--sessions "250 500 1000 2000"] [--idle SECONDS]
# For each N and each phase: the CPU of the program (all its live threads, from Linux's
# scheduler) and of the prefix's wineserver (which does the server side of every wait and
# event), in all and per session, and the program's resident memory with its growth per
# session. Build first:
#   cmake --preset windows && cmake --build --preset windows --target service-sessions
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sessions="250 500 1000 2000"
idle=20
while [ $# -gt 0 ]; do
    case "$1" in
        --sessions) sessions=$2; shift 2 ;;
        --idle) idle=$2; shift 2 ;;
        *) echo "usage: $0 [--sessions \"N...\"] [--idle SECONDS]" >&2; exit 2 ;;
    esac
done
exe="${SERVICE_SESSIONS_EXE:-$root/build/windows/bench/service-sessions.exe}"
[ -f "$exe" ] || { echo "$exe is missing: build the windows preset's target service-sessions" >&2; exit 2; }

BENCH_PREFIX="${BENCH_PREFIX:-$root/build/wine/bench-sessions}"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
bench_session_start
server=$(bench_wineserver_pid)

printf '%-24s %6s %11s %11s %11s %9s %9s %10s\n' phase N "prog ms" "us/session" "server ms" \
    "RSS KiB" "+KiB" "KiB/sess"
status=0
for n in $sessions; do
    coproc BENCH { exec wine "$exe" "$n" "$idle" --sync 2>&1; }
    pid=""
    last_nanos=0
    last_server=0
    last_rss=0
    while IFS= read -r line <&"${BENCH[0]}"; do
        line=${line%$'\r'}
        case "$line" in
            "sample "*)
                phase=${line#sample }
                if [ -z "$pid" ]; then
                    pid=$(bench_windows_pid "$BENCH_PID" "$exe" "$n" "$idle" --sync) ||
                        { echo "the bench program's process was not found" >&2; exit 1; }
                fi
                nanos=$(bench_cpu_nanos "$pid")
                server_nanos=$(bench_cpu_nanos "$server")
                rss=$(bench_status_kib "$pid" VmRSS)
                if [ "$phase" != "service started" ]; then
                    awk -v p="$phase" -v n="$n" -v c=$((nanos - last_nanos)) \
                        -v s=$((server_nanos - last_server)) -v r="$rss" -v d=$((rss - last_rss)) \
                        'BEGIN { printf "%-24s %6d %11.1f %11.1f %11.1f %9d %+9d %10.2f\n",
                                 p, n, c / 1e6, c / 1e3 / n, s / 1e6, r, d, d / n }'
                else
                    printf '%-24s %6d %11s %11s %11s %9d\n' "$phase" "$n" "" "" "" "$rss"
                fi
                last_nanos=$nanos
                last_server=$server_nanos
                last_rss=$rss
                echo >&"${BENCH[1]}"
                ;;
            entries:*) echo "  $line" ;;
            timed\ out*) echo "  $line"; status=1 ;;
        esac
    done
    wait "$BENCH_PID" || status=1
done
exit "$status"
