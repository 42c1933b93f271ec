# The timeout action named by the script's argument (lock, logout, reboot, shutdown,
# disconnect or nothing) runs once, on time: its warning text, its event-log entry, its
# session call and what becomes of the program and of another program of the Wine
# session. Wine refuses the lock: the error entry follows, nothing more is written while
# the retry is a minute away, and the next idle period locks and reports again. Wine's
# disconnect does nothing and reports success: the warning goes, and the program and the
# session go on.
source "$(dirname "$0")/lib.sh"
action=${1:?action word}

timeout_s=3
warning_s=1
case "$action" in
    lock)
        warning_s=2
        message="Your workstation will be locked when the timer expires."
        event_id=000003fd # 1021
        ending=". The workstation will now be LOCKED."
        call='Call user32\.LockWorkStation\(\)'
        ;;
    logout)
        message="You will be logged out when the timer expires."
        event_id=000003fc # 1020
        ending=". The user will now be LOGGED OFF."
        call='Call user32\.ExitWindowsEx\(00000004,ffffffff\)'
        ;;
    reboot)
        message="This workstation will be rebooted when the timer expires."
        event_id=000003fe # 1022
        ending=". This workstation is being rebooted."
        call='Call user32\.ExitWindowsEx\(00000007,ffffffff\)'
        ;;
    shutdown)
        message="This workstation will be shut down when the timer expires."
        event_id=000003ff # 1023
        ending=". This workstation is being shutdown."
        call='Call user32\.ExitWindowsEx\(00000005,ffffffff\)'
        ;;
    disconnect)
        message="Your session will be disconnected when the timer expires."
        event_id=00000400 # 1024
        ending=". The session will now be DISCONNECTED."
        # Server handle 0 (the local server), the program's own session, no waiting.
        call='Call wtsapi32\.WTSDisconnectSession\(0+,0*1,0+\)'
        ;;
    nothing)
        message="Timeout approaching! Do-Nothing has been configured, though."
        ;;
    *) fail "unknown action '$action'" ;;
esac
any_action_entry='ReportEventW \(.*,0x0004,0x0000,0x0000(03f[c-f]|0400),'
any_session_call='Call (user32\.ExitWindowsEx|user32\.LockWorkStation|wtsapi32\.WTSDisconnectSession)'

reset_settings
start_bystander
start_program "L:$action" "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"

wait_for visible 5000 "the warning did not appear"
expect_warning_timing $(($(now_ms) - activity_ms)) "$timeout_s" "$warning_s"
expect_value status "$message"
expect_value timer "$warning_s seconds remaining on $(probe_value computer)"
pass "warning: $message"

if [ "$action" = nothing ]; then
    wait_gone "$program_pid" $(((timeout_s + 3) * 1000)) "dozewarden.exe"
    # On the check one or two after the limit; see expect_action_timing.
    expect_between "program ended" $(($(now_ms) - activity_ms)) \
        $((timeout_s * 1000 + 500)) $(((timeout_s + 2) * 1000 + 700))
    program_pid=""
    sleep 0.3 # time for anything the program might still have caused
    [ "$(trace_count "$any_action_entry")" -eq 0 ] || fail "an action entry was written"
    [ "$(trace_count "$any_session_call")" -eq 0 ] || fail "a session call was made"
    probe
    expect_value found 0
    process_alive "$bystander_pid" || fail "the other program of the session has ended"
    pass "ended without an entry or a session call; the session goes on"
    exit 0
fi

wait_for_trace "ReportEventW \(.*,0x0004,0x0000,0x$event_id," $(((timeout_s + 3) * 1000)) "entry $event_id"
entry_ms=$(now_ms)
entry_text="trace:eventlog:ReportEventW L\"The computer was declared idle at [^\"]+, after [0-9]+${ending//./\\.}\""
grep -qE "$entry_text" "$trace" || fail "entry text does not match: $entry_text"
idle_seconds=$(grep -oE "$entry_text" "$trace" | grep -oE 'after [0-9]+' | grep -oE '[0-9]+')
expect_action_timing "action entry written" $((entry_ms - activity_ms)) "$idle_seconds" "$timeout_s"
pass "entry 0x$event_id: $(grep -oE "$entry_text" "$trace")"
wait_for_trace "$call" 2000 "session call"
[ "$(trace_line "$entry_text")" -lt "$(trace_line "$call")" ] || fail "the session call came before the entry"
pass "then $(grep -oE "$call" "$trace" | head -n 1)"

if [ "$action" = lock ]; then
    # The relay trace is limited to the session calls (RelayInclude of the prefix).
    [ "$(trace_count 'Call user32\.GetAsyncKeyState')" -eq 0 ] || fail "the relay trace is not limited"
    # LockWorkStation is a stub under Wine that fails with error 120: an error entry
    # follows the call, and the status line says so.
    failed_entry='ReportEventW \(.*,0x0001,0x0000,0x00000406,' # 1030, error
    # Wine cuts long trace lines short: the start of the text is enough.
    failed_text=':eventlog:ReportEventW L"The action \\"lock\\" failed: LockWorkStation returned error 120 \('
    wait_for_trace "$failed_entry" 2000 "error entry 1030"
    grep -qE "$failed_text" "$trace" || fail "entry 1030 does not name LockWorkStation and error 120"
    [ "$(trace_line "$call")" -lt "$(trace_line "$failed_entry")" ] || fail "entry 1030 came before the call"
    pass "then entry 1030: $(grep -oE "$failed_text[^\"]*" "$trace" | head -n 1)"
    # The message stays, and the line below it says in plain words what was refused.
    wait_for_value status "$message\\r\\nWindows did not lock the workstation. Trying again every minute." 1500
    expect_value visible 1
    pass "status: $(probe_value status)"

    # The next attempt is a minute away: for 10 s after the entry the program keeps
    # watching, with the warning up, and writes nothing more.
    sleep_until $((entry_ms + 10000))
    process_alive "$program_pid" || fail "dozewarden.exe ended after the failed lock"
    probe
    expect_value visible 1
    [ "$(trace_count "$any_action_entry")" -eq 1 ] || fail "the action entry was written again"
    [ "$(trace_count "$any_session_call")" -eq 1 ] || fail "the lock was tried again within 10 s"
    [ "$(trace_count 'fixme:advapi:ReportEventW')" -eq 4 ] || fail "entries besides 1000, 1001, 1021 and 1030"
    pass "10 s after the entry: still running and warning, entries 1000, 1001, 1021, 1030 only"

    # The user's return ends the idle period; the next one locks, fails and reports again.
    inject tap A
    wait_for_activity_check 2500 "the user's return did not hide the warning"
    # The check writes the status line before it hides the warning (on every monitor):
    # a probe between the two sees the new text on a warning still up.
    wait_for hidden 500 "the warning stayed up after the user's return"
    pass "the user's return hides the warning"
    until [ "$(trace_count "$any_action_entry")" -ge 2 ]; do
        [ $(($(now_ms) - activity_ms)) -lt $(((timeout_s + 3) * 1000)) ] || fail "no second action entry"
        sleep 0.05
    done
    idle_seconds=$(grep -oE "$entry_text" "$trace" | tail -n 1 | grep -oE 'after [0-9]+' | grep -oE '[0-9]+')
    expect_action_timing "second action entry" $(($(now_ms) - activity_ms)) "$idle_seconds" "$timeout_s"
    until [ "$(trace_count "$failed_entry")" -ge 2 ]; do
        [ $(($(now_ms) - activity_ms)) -lt $(((timeout_s + 4) * 1000)) ] || fail "no second entry 1030"
        sleep 0.05
    done
    [ "$(trace_count "$any_session_call")" -eq 2 ] || fail "not one lock per idle period"
    pass "the next idle period writes 1021 and 1030 again"
    exit 0
fi

if [ "$action" = disconnect ]; then
    # The session goes on, and so does the program. Nobody sees a disconnected session,
    # so the warning goes, and nothing more happens until the user connects again (which
    # Windows announces and Wine cannot show; the Win32 tests drive the next period).
    wait_for hidden 1500 "the warning stayed up after the disconnect"
    sleep 3
    process_alive "$program_pid" || fail "dozewarden.exe ended after the disconnect"
    process_alive "$bystander_pid" || fail "the other program of the session ended"
    [ "$(trace_count 'ReportEventW \([^,]*,0x0001,')" -eq 0 ] || fail "an error entry after the disconnect"
    [ "$(trace_count "$any_session_call")" -eq 1 ] || fail "more than one disconnect"
    probe
    expect_value visible 0
    pass "the warning is gone; the program and the session go on"
    exit 0
fi

# Logging off, rebooting and shutting down end every program of the Wine session.
wait_gone "$program_pid" 8000 "dozewarden.exe after $action"
program_pid=""
wait_gone "$bystander_pid" 8000 "the other program of the session after $action"
bystander_pid=""
[ "$(trace_count "$any_action_entry")" -eq 1 ] || fail "more than one action entry"
pass "the session has ended: dozewarden.exe and the other program are gone"
restart_wine_session
