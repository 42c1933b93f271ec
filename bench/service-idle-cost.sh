#!/usr/bin/env bash
# What the Dozewarden service costs while nothing happens, beside the guard it keeps:
#   bench/service-idle-cost.sh [--seconds N] [--no-check]
# Installs the Windows build's dozewarden-service.exe as the service "Dozewarden" in a
# prefix of its own (build/wine/bench-service), lets it start its guard, then samples both
# processes for N idle seconds (default 60): CPU per idle minute (user + system ticks, and
# the scheduler's nanoseconds of the live threads) and resident memory. The service waits
# on its events and the guard's process handle and should use no CPU at all: the check
# fails when it uses more than 1 ms per idle minute. Build first:
#   cmake --preset windows && cmake --build --preset windows --target dozewarden dozewarden_service
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
check=1
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --no-check) check=0; shift ;;
        *) echo "usage: $0 [--seconds N] [--no-check]" >&2; exit 2 ;;
    esac
done

guard_exe="${DOZEWARDEN_EXE:-$root/build/windows/src/win32/dozewarden.exe}"
service_exe="${DOZEWARDEN_SERVICE_EXE:-$root/build/windows/src/service/dozewarden-service.exe}"
for file in "$guard_exe" "$service_exe"; do
    [ -f "$file" ] || { echo "$file is missing: build the windows preset first" >&2; exit 2; }
done

BENCH_PREFIX="${BENCH_PREFIX:-$root/build/wine/bench-service}"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
bench_session_start
# The service lives on in the prefix's services.exe: stop it before the prefix goes.
trap 'wine net stop Dozewarden </dev/null >/dev/null 2>&1 || true; bench_session_stop' EXIT

install_dir="$WINEPREFIX/drive_c/dozewarden-bench"
mkdir -p "$install_dir"
cp "$guard_exe" "$install_dir/dozewarden.exe"
cp "$service_exe" "$install_dir/dozewarden-service.exe"
wine net stop Dozewarden </dev/null >/dev/null 2>&1 || true
wine sc delete Dozewarden </dev/null >/dev/null 2>&1 || true
# L:nothing with a limit far away: the guard only watches, as on an idle machine.
wine sc create Dozewarden binPath= 'C:\dozewarden-bench\dozewarden-service.exe L:nothing T:100000' \
    </dev/null >/dev/null 2>&1 || { echo "sc create failed" >&2; exit 1; }
wine net start Dozewarden </dev/null >/dev/null 2>&1 || { echo "net start failed" >&2; exit 1; }

find_pid() {  # comm name (15 characters at most)
    local candidate
    for candidate in $(pgrep -x "$1"); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$candidate/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
service_pid=""
guard_pid=""
for _ in $(seq 100); do
    service_pid=$(find_pid dozewarden-serv || true)
    guard_pid=$(find_pid dozewarden.exe || true)
    [ -n "$service_pid" ] && [ -n "$guard_pid" ] && break
    sleep 0.1
done
[ -n "$service_pid" ] && [ -n "$guard_pid" ] || { echo "the service or its guard did not start" >&2; exit 1; }
sleep 5  # start-up is not idle time

ticks_per_second=$(getconf CLK_TCK)
ticks_before=("$(bench_cpu_ticks "$service_pid")" "$(bench_cpu_ticks "$guard_pid")")
nanos_before=("$(bench_cpu_nanos "$service_pid")" "$(bench_cpu_nanos "$guard_pid")")
echo "sampling $seconds idle seconds: service pid $service_pid, guard pid $guard_pid"
sleep "$seconds"
ticks_after=("$(bench_cpu_ticks "$service_pid")" "$(bench_cpu_ticks "$guard_pid")")
nanos_after=("$(bench_cpu_nanos "$service_pid")" "$(bench_cpu_nanos "$guard_pid")")
[ "$(find_pid dozewarden.exe || true)" = "$guard_pid" ] || { echo "the guard was restarted meanwhile" >&2; exit 1; }

names=(service guard)
pids=("$service_pid" "$guard_pid")
service_ms_per_minute=0
printf '%-8s %18s %18s %12s\n' "" "ticks ms/idle min" "sched ms/idle min" "RSS KiB"
for i in 0 1; do
    tick_ms=$(( (ticks_after[i] - ticks_before[i]) * 1000 * 60 / ticks_per_second / seconds ))
    sched_ms=$(( (nanos_after[i] - nanos_before[i]) * 60 / seconds / 1000000 ))
    rss=$(bench_status_kib "${pids[i]}" VmRSS)
    printf '%-8s %18s %18s %12s\n' "${names[i]}" "$tick_ms" "$sched_ms" "$rss"
    [ "$i" -eq 0 ] && service_ms_per_minute=$sched_ms
done

if [ "$check" -eq 1 ] && [ "$service_ms_per_minute" -gt 1 ]; then
    echo "FAIL: the idle service used $service_ms_per_minute ms of CPU per minute (at most 1)" >&2
    exit 1
fi
echo "ok"
