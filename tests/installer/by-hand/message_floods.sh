#!/usr/bin/env bash
# By hand, not in CI (about eight minutes): under the service the MSI installed
# (IDLEACTION=lock TIMEOUT=20 WARNING=5), with nobody at the machine, another program of
# the session floods the guard for three minutes, first posting WM_QUIT every 20 ms to its
# windows and threads, then (after a new install, for a new idle period) with eight
# threads sending to every window of the guard. Each time the guard keeps running (no
# 1044, no 1051: its sign of life goes on), the lock is tried (1021) within the limit
# plus the warning period plus 10 s of the guard's start, and again each minute (under
# Wine the lock is refused, 1030, and retried), and the quits have their 1008 within the
# first seconds and then one a minute.
#   FLOODER=build/windows/tests/e2e/flooder.exe DOZEWARDEN_MSI_PREFIX=/tmp/prefix \
#       bash tests/installer/by-hand/message_floods.sh \
#       MSI NEXT_MSI MESSAGE_CHECK INSTALLED_PRODUCTS FILE_VERSION ICON_CHECK UPGRADE_CODE
# (the arguments of the other installer tests; see tests/installer/CMakeLists.txt).
# MODES="quit" or MODES="send" runs one flood only.
# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"
flooder="${FLOODER:?FLOODER names tests/e2e/tools/flooder.exe of a build}"

flood_s=180
timeout_s=20
warning_s=5

# Waits up to $2 ms for a line matching $1 in the trace past its first $before lines.
wait_for_new_trace() {
    local pattern=$1 timeout_ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + timeout_ms))
    until tail -n +"$((before + 1))" "$trace" | grep -aqE "$pattern"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no trace line matching '$pattern' within $timeout_ms ms"
        sleep 0.05
    done
}

# One flood against a guard installed afresh: $1 is the flooder's mode and arguments.
flood_run() {
    local mode=$1 started_ms flooder_pid locks
    shift
    before=$(wc -l <"$trace")
    install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=$timeout_s WARNING=$warning_s
    expect_service_state RUNNING
    expect_process_count dozewarden.exe 1
    started_ms=$(now_ms)
    WINEPREFIX="$prefix" wine "$flooder" "$mode" "$@" </dev/null >"$logs/flooder-$mode.txt" 2>&1 &
    flooder_pid=$!
    if [ "$mode" = quit ]; then
        wait_for_new_trace "$(entry_pattern 2 3f0)" 10000 "no 1008 for the quits"
        log "1008 $((($(now_ms) - started_ms) / 1000)) s after the start"
    fi
    wait_for_new_trace "$(entry_pattern 4 3fd)" $(((timeout_s + warning_s + 10) * 1000)) \
        "no lock within the limit, the warning and 10 s during the $mode flood"
    log "lock tried $((($(now_ms) - started_ms) / 1000)) s after the guard's start"
    wait "$flooder_pid" || fail "the flooder failed: $(cat "$logs/flooder-$mode.txt")"
    tail -n +"$((before + 1))" "$trace" >"$logs/trace-$mode.log"
    locks=$(grep -acE "$(entry_pattern 4 3fd)|$(entry_pattern 1 406)" "$logs/trace-$mode.log" || true)
    [ "$(grep -acE "$(entry_pattern 2 414)|$(entry_pattern 2 41b)" "$logs/trace-$mode.log" || true)" -eq 0 ] ||
        fail "the service restarted or replaced the guard during the $mode flood"
    expect_process_count dozewarden.exe 1
    if [ "$mode" = quit ]; then
        local entries
        entries=$(grep -acE "$(entry_pattern 2 3f0)" "$logs/trace-$mode.log" || true)
        [ "$entries" -ge 3 ] && [ "$entries" -le 5 ] ||
            fail "$entries entries 1008 in $flood_s s, expected one at once and then one a minute"
    fi
    pass "$mode flood: $(tr '\n' ' ' <"$logs/flooder-$mode.txt"); the lock tried on time and then $locks lock entries in all"
    install_ok remove /x "$(winepath -w "$msi")"
}

xdotool mousemove 40 40 || true
fresh_prefix
start_trace
# MODES="send" runs one of them only.
for mode in ${MODES:-quit send}; do
    case "$mode" in
        quit) flood_run quit $((flood_s * 1000)) ;;
        send) flood_run send $((flood_s * 1000)) 8 ;;
    esac
done
