#!/usr/bin/env bash
# Where an idle second's CPU goes: for dozewarden.exe and the bare poller, each run alone,
#   - client CPU per idle second,
#   - the calls the exe itself makes per idle second (WINEDEBUG=+relay, calls whose return
#     address lies in the exe), and the Linux system calls per idle second (strace -c),
#   - the price of each such call (call-cost.exe: wall, client CPU and server CPU per call),
# and from these the estimated cost of each kind of call per idle second. The wineserver's
# share is only seen through the call prices: its own idle work (a few ms per second with
# no program at all) varies more than one program adds to it.
#   bench/call-trace.sh [--seconds N]     N: length of each measured window (default 10)
# Traces are kept in build/bench/trace/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=10
settle=8  # a traced start-up is slow; only the last N seconds of each run count
[ "${1:-}" = --seconds ] && seconds="$2"

source "$root/bench/build.sh"
source "$root/bench/session.sh"
source "$root/bench/proc-stats.sh"
if [ -z "${DOZEWARDEN_EXE:-}" ] || [ ! -x "$BENCH_BIN/call-cost.exe" ]; then
    bench_build
fi
traces="$BENCH_OUT/trace"
mkdir -p "$traces"
bench_session_start
server="$(bench_wineserver_pid)"

start() {  # NAME [WINEDEBUG] -> pid of the running program
    local name="$1" options=()
    [ "$name" = dozewarden ] && options=("${BENCH_IDLE_OPTIONS[@]}")
    WINEDEBUG="${2:--all}" wine "$(bench_exe "$name")" "${options[@]}" \
        </dev/null >/dev/null 2>"$traces/$name.${3:-log}" &
    echo $!
}

stop() {  # PID
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

us_per_second() {  # NANOS0 NANOS1
    awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { printf "%.0f", (b - a) / 1e3 / s }'
}

# Calls per second made from the exe's own image, by name, from a relay trace.
relay_rates() {  # TRACE EXE
    local base size
    base="$(x86_64-w64-mingw32-objdump -p "$2" | awk '$1 == "ImageBase" { print $2 }')"
    size="$(x86_64-w64-mingw32-objdump -p "$2" | awk '$1 == "SizeOfImage" { print $2 }')"
    local low high
    low="$(printf '%016x' "0x$base")"
    high="$(printf '%016x' $((0x$base + 0x$size)))"
    # Relay lines read "SECONDS.MS:TID:Call dll.Function(arguments) ret=ADDRESS".
    awk -v low="$low" -v high="$high" -v window="$seconds" '
        FNR == NR { if ($0 ~ /^[0-9]+\.[0-9]+:/) last = $0 + 0; next }
        $0 + 0 < last - window || !match($0, /:Call [A-Za-z0-9_]+\.[A-Za-z0-9_@]+\(/) { next }
        {
            name = substr($0, RSTART + 6, RLENGTH - 7)
            if (!match($0, /ret=[0-9a-f]+$/)) next
            ret = sprintf("%16s", substr($0, RSTART + 4)); gsub(/ /, "0", ret)
            if (ret >= low && ret < high) count[name]++
        }
        END { for (name in count) printf "%8.1f %s\n", count[name] / window, name }
    ' "$1" "$1" | sort -rn
}

declare -A rates
for name in dozewarden bare-poll; do
    echo
    echo "== $name.exe, alone, idle =="
    pid="$(start "$name")"
    sleep "$settle"
    c0="$(bench_cpu_nanos "$pid")"
    sleep "$seconds"
    c1="$(bench_cpu_nanos "$pid")"
    echo "client CPU per idle second: $(us_per_second "$c0" "$c1") us"
    if command -v strace >/dev/null; then
        timeout "$seconds" strace -c -f -q -p "$pid" -o "$traces/$name.strace" || true
        echo "system calls per idle second:"
        awk -v s="$seconds" '$NF != "syscall" && $4 ~ /^[0-9]+$/ && $NF != "total" {
            printf "%8.1f %s\n", $4 / s, $NF }' "$traces/$name.strace" | sort -rn
    fi
    stop "$pid"

    pid="$(start "$name" +timestamp,+relay relay)"
    sleep $((settle + seconds))
    stop "$pid"
    rates[$name]="$(relay_rates "$traces/$name.relay" "$(bench_exe "$name")")"
    echo "calls made by the exe per idle second (relay trace):"
    echo "${rates[$name]}"
done

echo
echo "== price of one call (call-cost.exe, 20000 calls each) =="
count=20000
declare -A client_ns server_ns
printf '%-18s %10s %14s %14s\n' call "wall us" "client CPU us" "server CPU us"
startup_server=0
for call in none GetLastInputInfo GetCursorPos GetAsyncKeyState GetTickCount64 SetWindowTextW \
    InvalidateRect; do
    s0="$(bench_cpu_nanos "$server")"
    line="$(wine "$BENCH_BIN/call-cost.exe" "$call" "$count" </dev/null 2>/dev/null | tr -d '\r')"
    s1="$(bench_cpu_nanos "$server")"
    # The run's own start and end cost the server too; the empty case measures that.
    [ "$call" = none ] && startup_server=$((s1 - s0))
    server_ns[$call]=$(( (s1 - s0 - startup_server) / count ))
    [ "${server_ns[$call]}" -lt 0 ] && server_ns[$call]=0  # below what can be seen
    client_ns[$call]="$(sed -n 's/.*thread_cpu_ns_per_call=\([0-9]*\).*/\1/p' <<<"$line")"
    wall="$(sed -n 's/.*wall_ns_per_call=\([0-9]*\).*/\1/p' <<<"$line")"
    [ "$call" = none ] && continue
    awk -v c="$call" -v w="$wall" -v u="${client_ns[$call]}" -v s="${server_ns[$call]}" \
        'BEGIN { printf "%-18s %10.1f %14.1f %14.1f\n", c, w / 1e3, u / 1e3, s / 1e3 }'
done

echo
echo "== estimated cost per idle second: calls per second x price =="
echo "(the timer's wake-up and the message loop around it come on top, alike for both)"
for name in dozewarden bare-poll; do
    echo "$name.exe:"
    printf '  %-18s %8s %14s %14s\n' call "per s" "client us/s" "server us/s"
    while read -r rate call; do
        call="${call#*.}"
        [ -n "${client_ns[$call]:-}" ] || continue
        printf '%s %s %s %s\n' "$call" "$rate" "${client_ns[$call]}" "${server_ns[$call]}"
    done <<<"${rates[$name]}" | awk '
        { u = $2 * $3 / 1e3; s = $2 * $4 / 1e3; tu += u; ts += s
          printf "  %-18s %8.1f %14.1f %14.1f\n", $1, $2, u, s }
        END { printf "  %-18s %8s %14.1f %14.1f\n", "total", "", tu, ts }'
done
