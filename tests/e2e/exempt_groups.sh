# ExemptGroups: with the computer policy naming Guests (which Wine's token does not hold)
# and Users (which it holds), the guard never warns nor acts, and its status line says
# why (so does the end of its settings entry, which Wine's trace cuts short; the Win32
# tests read it whole). Removing the policy value ends the exemption within a few
# seconds: the user has been idle longer than the limit by then, so it locks at once.
source "$(dirname "$0")/lib.sh"

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
timeout_s=4
warning_s=2
lock_entry='ReportEventW \(.*,0x0004,0x0000,0x000003fd,'
settings_entry='ReportEventW \(.*,0x0004,0x0000,0x000003e9,'

remove_policy() {
    reset_settings
    wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || true
}
remove_policy
at_exit=remove_policy
wine reg add "$policy_key" /v ExemptGroups /t REG_MULTI_SZ /d 'S-1-5-32-546\0S-1-5-32-545' /f \
    </dev/null >/dev/null 2>&1 || fail "could not store ExemptGroups"

start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_trace "$settings_entry" 3000 "settings entry 1001"
# The first check's activity writes the exemption's status line too.
wait_for "status=This session is exempt (ExemptGroups): its user is a member of S-1-5-32-545." \
    3000 "the status line does not say that the session is exempt"
activity_ms=$(now_ms)
pass "status: $(probe_value status)"

# Three times the idle limit: never a warning, never an entry beyond 1000 and 1001.
deadline=$((activity_ms + timeout_s * 3000))
while [ "$(now_ms)" -lt "$deadline" ]; do
    probe
    expect_value visible 0
    sleep 0.5
done
[ "$(trace_count 'fixme:advapi:ReportEventW')" -eq 2 ] || fail "entries besides 1000 and 1001"
process_alive "$program_pid" || fail "dozewarden.exe is no longer running"
pass "no warning and no action in $((timeout_s * 3)) idle seconds"

log "the policy value goes"
removed_ms=$(now_ms)
wine reg delete "$policy_key" /v ExemptGroups /f </dev/null >/dev/null 2>&1 ||
    fail "could not remove ExemptGroups"
wait_for_trace 'settings changed while running; now in effect in session' 5000 "a new settings entry"
wait_for_trace "$lock_entry" 5000 "lock entry after the exemption ended"
expect_between "locked after the value went" $(($(now_ms) - removed_ms)) 500 4500
