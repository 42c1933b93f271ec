#!/usr/bin/env bash
# A guard's user gains nothing by ending, stopping or blocking it. Installed with
# IDLEACTION=lock TIMEOUT=20 WARNING=5 and nobody at the machine:
# - ended by force every 12 s, the guards still lock within 25 s of the session's last
#   input (under Wine there is none: the count begins at the session's first guard);
# - a guard whose Unix process is stopped gives no sign of life and is replaced, with an
#   entry (the service's longest wait is set to 2 s here: replaced within 4 s);
# - a program that holds the session's one-guard name keeps no guard from running.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi
# Away from the warning, which moves Wine's last-input tick when it shows under the pointer.
xdotool mousemove 40 40 || true

fresh_prefix

start_trace

# Waits until the deadline (ms) for more than $2 trace lines matching $1.
wait_for_more() {
    local pattern=$1 before=$2 deadline=$3 what=$4
    until [ "$(trace_count "$pattern")" -gt "$before" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what"
        sleep 0.05
    done
}
guard_pid() { prefix_processes dozewarden.exe | head -n 1; }

log "install, and a longest wait of 2 s for the guards' signs of life"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock WARNING=5
expect_service_state RUNNING
# An idle limit of 20 s, which the package refuses: the service reads it at its next start.
wine reg add "$guard_command_line_key" /v GuardCommandLine /t REG_SZ /f \
    /d "\"$installed_exe_windows\" L:lock T:20 I:5" </dev/null >/dev/null 2>&1 ||
    fail "could not write the guards' command line"
wine reg add "$guard_command_line_key" /v SignOfLifeSeconds /t REG_DWORD /d 2 /f \
    </dev/null >/dev/null 2>&1 || fail "could not set SignOfLifeSeconds"
wine net stop Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net stop failed"
expect_process_count dozewarden.exe 0
starts_before=$(trace_count "$(entry_pattern 4 413)")
wine net start Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net start failed"
wait_for_more "$(entry_pattern 4 413)" "$starts_before" $(($(now_ms) + 10000)) "no guard start entry 1043"
first_start_ms=$(now_ms)
expect_process_count dozewarden.exe 1
[ "$(trace_count "$(entry_pattern 2 41d)")" -eq 0 ] ||
    log "note: the service could not set part of its configuration (1053): $(grep -aF "could not set" "$trace" | head -n 1)"
pass "the service runs and started one guard"

log "the guard ended by force every 12 s"
locks_before=$(trace_count "$(entry_pattern 4 3fd)")
for kill_at in 12000 24000; do
    while [ "$(now_ms)" -lt $((first_start_ms + kill_at)) ]; do
        [ "$(trace_count "$(entry_pattern 4 3fd)")" -gt "$locks_before" ] && break 2
        sleep 0.05
    done
    [ "$(trace_count "$(entry_pattern 4 3fd)")" -gt "$locks_before" ] && break
    wine taskkill /f /im dozewarden.exe </dev/null >>"$logs/tools.err" 2>&1 || fail "taskkill failed"
    log "ended the guard at $((($(now_ms) - first_start_ms) / 1000)) s"
done
wait_for_more "$(entry_pattern 4 3fd)" "$locks_before" $((first_start_ms + 25000)) \
    "no lock entry 1021 within 25 s of the first guard's start, though every restart counts from there"
locked_after=$((($(now_ms) - first_start_ms) / 1000))
grep -aqE 'The guard in session 1 \(.+\) ended after [0-9]+ seconds? with exit code [0-9x]+.*counts the idle time from the session.s last input' "$trace" ||
    fail "no restart entry 1044 that says the new guard counts from the last input"
pass "entry 1021 ${locked_after} s after the session's first guard started, through the restarts"

log "a guard whose Unix process is stopped"
sleep 2  # past the start allowance of the guard started last
while [ $(($(now_ms) - first_start_ms)) -lt 26000 ]; do sleep 0.2; done
stopped=$(guard_pid)
[ -n "$stopped" ] || fail "no guard to stop"
replaced_before=$(trace_count "$(entry_pattern 2 41b)")
stopped_ms=$(now_ms)
kill -STOP "$stopped"
# At most two waits of 2 s after its last sign, and the start allowance (20 s).
wait_for_more "$(entry_pattern 2 41b)" "$replaced_before" $((stopped_ms + 30000)) \
    "the stopped guard was not replaced within 30 s (no entry 1051)"
replaced_after=$((($(now_ms) - stopped_ms) / 1000))
kill -CONT "$stopped" 2>/dev/null || true
deadline=$(($(now_ms) + 5000))
until [ -n "$(guard_pid)" ] && [ "$(guard_pid)" != "$stopped" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no new guard after the stopped one was ended"
    sleep 0.05
done
expect_process_count dozewarden.exe 1
grep -aqE 'The guard in session 1 \(.+\) gave no sign of life for 3 seconds or more' "$trace" ||
    fail "entry 1051 does not say how long the guard gave no sign of life"
pass "the stopped guard was replaced after ${replaced_after} s, with entry 1051"

log "a program holds Local\\Dozewarden.Guard before the guards start"
wine net stop Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net stop failed"
expect_process_count dozewarden.exe 0
hold_name_exe="$(dirname "$message_check_exe")/hold_name.exe"
wine "$hold_name_exe" 'Local\Dozewarden.Guard' 60 </dev/null >"$logs/hold_name.out" 2>>"$logs/tools.err" &
holder=$!
deadline=$(($(now_ms) + 10000))
until grep -q holding "$logs/hold_name.out" 2>/dev/null; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "hold_name could not take the name"
    sleep 0.05
done
wine net start Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net start failed"
expect_process_count dozewarden.exe 1
guard=$(guard_pid)
sleep 3
[ "$(guard_pid)" = "$guard" ] || fail "the guard did not keep running while the name is held"
restarts_before=$(trace_count "$(entry_pattern 2 414)")
wine taskkill /f /im dozewarden.exe </dev/null >>"$logs/tools.err" 2>&1 || fail "taskkill failed"
wait_for_more "$(entry_pattern 2 414)" "$restarts_before" $(($(now_ms) + 5000)) \
    "no restart entry 1044 while the name is held"
expect_process_count dozewarden.exe 1
status=0
wine "$installed_exe_windows" L:nothing T:99999 </dev/null >>"$logs/tools.err" 2>&1 || status=$?
[ "$status" -eq 183 ] || fail "a copy started by hand ended with $status, expected 183"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
pass "the service's guards run while another program holds the name; a copy by hand still ends at once"

log "remove"
install_ok remove /x "$(winepath -w "$msi")"
expect_nothing_installed
pass "service and guard are gone with the package"
