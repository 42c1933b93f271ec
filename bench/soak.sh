#!/usr/bin/env bash
# Soak: thousands of warning cycles and refused actions through the real guard under
# Wine (bench/programs/soak.cpp), sampling the process's handles, GDI and USER objects
# and memory on the way. A benchmark, not a test: run it by hand.
#   bench/soak.sh [--cycles N] [--every N]
#     --cycles N   warning cycles (default 5000)
#     --every N    cycles between two samples (default 250)
# Prints one row per sample, then the verdict: after the first sample taken after a
# cycle (the first warning creates the brushes and the paint objects it keeps), the
# handle, GDI and window counts must not change, and resident memory must not grow by
# more than 256 KiB. Exit code 0 when all stay flat, 1 otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cycles=5000
every=250
while [ $# -gt 0 ]; do
    case "$1" in
        --cycles) cycles="$2"; shift ;;
        --every) every="$2"; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
rss_slack_kib=256

source "$root/bench/build.sh"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
bench_build_soak
bench_session_start

coproc SOAK { exec wine "$SOAK_EXE" "$cycles" "$every" </dev/null 2>&1; }
# Bash forgets both once the program has ended.
started_pid=$SOAK_PID
exec {soak_out}<&"${SOAK[0]}"
soak_pid=""
samples=()
summary=""
printf '%7s %8s %9s %6s %8s %10s %11s %10s %11s\n' cycle handles "(count)" gdi "(count)" \
    windows "VmRSS KiB" "RssAnon" "(wset KiB)"
while IFS= read -r line <&"$soak_out"; do
    line="${line%$'\r'}"
    case "$line" in
        cycle=*)
            [ -n "$soak_pid" ] || soak_pid="$(bench_windows_pid "$started_pid" soak.exe)" || {
                echo "soak.exe is not running" >&2
                exit 1
            }
            declare -A field=()
            for pair in $line; do field[${pair%%=*}]="${pair#*=}"; done
            rss="$(bench_status_kib "$soak_pid" VmRSS)"
            anon="$(bench_status_kib "$soak_pid" RssAnon)"
            printf '%7s %8s %9s %6s %8s %10s %11s %10s %11s\n' "${field[cycle]}" \
                "${field[handles_listed]}" "(${field[handles]})" "${field[gdi_cells]}" \
                "(${field[gdi]})" "${field[windows]}" "$rss" "$anon" "(${field[working_set_kib]})"
            samples+=("${field[cycle]} ${field[handles_listed]} ${field[gdi_cells]} ${field[windows]} $rss")
            ;;
        done*) summary="$line" ;;
        *) echo "$line" ;;
    esac
done
status=0
wait "$started_pid" || status=$?
if [ "$status" -ne 0 ] || [ -z "$summary" ]; then
    echo "soak.exe failed (exit code $status)" >&2
    exit 1
fi
echo
echo "$summary"
cat <<TEXT
handles: this process's entries in the system handle list (NtQuerySystemInformation); in
brackets GetProcessHandleCount. gdi: used cells of the process's GDI handle table (the PEB's
GdiSharedHandleTable, stock objects included); in brackets GetGuiResources(GR_GDIOBJECTS).
windows: the thread's windows and child controls (what GR_USEROBJECTS would count of this
program). VmRSS and RssAnon: /proc/PID/status of the Linux process that runs soak.exe; in
brackets the working set that K32GetProcessMemoryInfo reports.
TEXT

[ "${#samples[@]}" -ge 3 ] || { echo "too few samples: use more cycles or a smaller --every" >&2; exit 1; }
read -r _ handles0 gdi0 windows0 rss0 <<<"${samples[1]}"
read -r last_cycle handles1 gdi1 windows1 rss1 <<<"${samples[-1]}"
changed() {  # COLUMN BASE: 1 when any sample from the second on differs from BASE
    local sample values
    for sample in "${samples[@]:1}"; do
        read -r -a values <<<"$sample"
        [ "${values[$1]}" = "$2" ] || { echo 1; return; }
    done
    echo 0
}
missed=0
verdict() {  # OK? TEXT
    if [ "$1" = 1 ]; then echo "  pass  $2"; else echo "  FAIL  $2"; missed=1; fi
}
echo
echo "from cycle $every to cycle $last_cycle:"
verdict $((1 - $(changed 1 "$handles0"))) "handles stay at $handles0 (last $handles1)"
verdict $((1 - $(changed 2 "$gdi0"))) "GDI objects stay at $gdi0 (last $gdi1)"
verdict $((1 - $(changed 3 "$windows0"))) "windows stay at $windows0 (last $windows1)"
verdict $((rss1 - rss0 <= rss_slack_kib)) \
    "resident memory $rss0 KiB, then $rss1 KiB: grows by at most $rss_slack_kib KiB"
exit "$missed"
