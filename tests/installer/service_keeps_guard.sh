#!/usr/bin/env bash
# The installed service keeps a guard running: after the install one guard runs in the
# session; ended by force (taskkill /f, as any user can end their own processes), a new
# one follows within a few seconds and an entry names the session and its user; stopping
# the service ends its guard, starting it brings one back, and removing the package
# leaves no process behind.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# The guards open a window: without an X display each ends at once.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi

fresh_prefix

# Wine's services, and so the service and its guards, write their trace to the stderr of
# the session's first process: start the session again with the event-log channels.
trace="$logs/trace.log"
WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver -w </dev/null >/dev/null 2>&1 || true
export WINEDEBUG=-all,+eventlog,fixme+advapi
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >"$trace" 2>&1 || true
export WINEDEBUG=-all

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $2 ms for a trace line matching the extended regular expression $1.
wait_for_trace() {
    local pattern=$1 timeout_ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + timeout_ms))
    until grep -aqE "$pattern" "$trace"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no trace line matching '$pattern' within $timeout_ms ms"
        sleep 0.05
    done
}

trace_count() { grep -acE "$1" "$trace" || true; }

# The entry with the given id (hexadecimal, as Wine's trace shows it) and type.
entry_pattern() { echo "ReportEventW \\(.*,0x000$1,0x0000,0x00000$2,"; }

log "install"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=600
expect_service_state RUNNING
expect_process_count dozewarden.exe 1
guard=$(prefix_processes dozewarden.exe)
wait_for_trace "$(entry_pattern 4 411)" 5000 "service start entry 1041"
grep -aqF 'with the command line \"C:\\Program Files\\Dozewarden\\dozewarden.exe\"  L:lock T:600.' "$trace" ||
    grep -aqF 'with the command line \"C:\\Program Files\\Dozewarden\\dozewarden.exe\" L:lock T:600.' "$trace" ||
    fail "the service's start entry does not name the guards' command line"
wait_for_trace "$(entry_pattern 4 413)" 5000 "guard start entry 1043"
grep -aqE 'A guard was started in session 1 \(.+\), process [0-9]+\.' "$trace" ||
    fail "the guard start entry does not name the session and the user"
wait_for_trace 'TimeoutSeconds=600 \(command line\)' 5000 "the guard's settings entry"
pass "the service runs and started one guard with the options (process $guard)"

for round in 1 2; do
    log "taskkill /f /im dozewarden.exe, round $round"
    restarts_before=$(trace_count "$(entry_pattern 2 414)")
    killed_ms=$(now_ms)
    wine taskkill /f /im dozewarden.exe </dev/null >>"$logs/tools.err" 2>&1 || fail "taskkill failed"
    deadline=$((killed_ms + 5000))
    while :; do
        new_guard=$(prefix_processes dozewarden.exe)
        [ -n "$new_guard" ] && [ "$new_guard" != "$guard" ] && break
        [ "$(now_ms)" -lt "$deadline" ] || fail "no new guard within 5 s of taskkill"
        sleep 0.05
    done
    restarted_ms=$(now_ms)
    deadline=$((killed_ms + 5000))
    until [ "$(trace_count "$(entry_pattern 2 414)")" -gt "$restarts_before" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "no restart entry 1044 within 5 s of taskkill"
        sleep 0.05
    done
    grep -aE 'The guard in session 1 \(.+\) ended after [0-9]+ seconds? with exit code [0-9x]+' "$trace" |
        tail -n 1 | grep -aqF "A new guard was started, process" ||
        fail "the restart entry does not name the session, the user and the new guard"
    expect_process_count dozewarden.exe 1
    pass "a new guard (process $new_guard) $((restarted_ms - killed_ms)) ms after taskkill, and entry 1044"
    guard=$new_guard
done

log "a second guard started by hand"
started_ms=$(now_ms)
status=0
wine "$installed_exe_windows" L:nothing T:99999 </dev/null >>"$logs/tools.err" 2>&1 || status=$?
[ "$status" -eq 183 ] || fail "the second guard ended with $status, expected 183 (another guard runs)"
[ $(($(now_ms) - started_ms)) -lt 5000 ] || fail "the second guard took $(($(now_ms) - started_ms)) ms to end"
[ "$(prefix_processes dozewarden.exe)" = "$guard" ] || fail "the service's guard did not stay alone"
pass "a second dozewarden.exe ends at once with 183; the service's guard runs on"

log "a guard ended from outside with the code of \"nothing\", while computer policy sets lock"
# Beside the other tools of these tests.
end_process_exe="$(dirname "$message_check_exe")/end_process.exe"
policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
wine reg add "$policy_key" /v TimeOutAction /t REG_SZ /d lock /f </dev/null >/dev/null 2>&1 ||
    fail "could not set the computer policy"
restarts_before=$(trace_count "$(entry_pattern 2 414)")
run_tool "$end_process_exe" dozewarden.exe 0x2000D001 >/dev/null || fail "end_process found no guard"
deadline=$(($(now_ms) + 5000))
until [ "$(trace_count "$(entry_pattern 2 414)")" -gt "$restarts_before" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no restart entry 1044 within 5 s of the forged end"
    sleep 0.05
done
grep -aqF 'the code of the action \"nothing\", but policy sets another action: it was ended from outside with that code.' "$trace" ||
    fail "entry 1044 does not say that the code was forged"
expect_process_count dozewarden.exe 1
guard=$(prefix_processes dozewarden.exe)
wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || true
pass "the forged \"nothing\" is restarted like any other end, and entry 1044 says so"

log "net stop, net start"
wine net stop Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net stop failed"
expect_service_state STOPPED
expect_process_count dozewarden.exe 0
wait_for_trace "$(entry_pattern 4 412)" 5000 "service stop entry 1042"
pass "stopping the service ended its guard"
wine net start Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net start failed"
expect_service_state RUNNING
expect_process_count dozewarden.exe 1
pass "starting it again started a guard"

log "the action \"nothing\" ends the guard for good"
install_ok nothing /i "$(winepath -w "$msi")" REINSTALL=ALL REINSTALLMODE=omus \
    IDLEACTION=nothing WARNING=1
expect_service_options "L:nothing T:600 I:1"
# An idle limit of 3 s, which the package refuses, as an administrator may still write it.
set_guard_options "L:nothing T:3 I:1"
expect_service_options "L:nothing T:3 I:1"
wait_for_trace "$(entry_pattern 4 415)" 15000 "entry 1045 (not restarted)"
grep -aqE 'The guard in session 1 \(.+\) ran the action \\"nothing\\" after [0-9]+ seconds? and ended' "$trace" ||
    fail "entry 1045 does not name the session, the user and the action"
expect_process_count dozewarden.exe 0
sleep 3
expect_process_count dozewarden.exe 0
expect_service_state RUNNING
pass "the guard that ran \"nothing\" is not started again; the service runs on"

log "remove"
install_ok remove /x "$(winepath -w "$msi")"
expect_nothing_installed
pass "service and guard are gone with the package"
