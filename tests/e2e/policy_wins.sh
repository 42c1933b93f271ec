# Computer policy has the last word: with IDLESECONDS 20 under the computer's policy key
# and 2147483647 under the user's own key (and T:600 on the command line), the settings
# entry shows 20 "(computer policy)" and the lock comes after 20 idle seconds. Writing the
# policy key while the program runs changes the limit without a restart: a new settings
# entry says so, and the next idle period locks after the new limit.
source "$(dirname "$0")/lib.sh"

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
user_policy_key='HKCU\Software\Policies\Tallowmere\Dozewarden'
policy_timeout_s=20
changed_timeout_s=4
warning_s=2
lock_entry='ReportEventW \(.*,0x0004,0x0000,0x000003fd,'
settings_entry='ReportEventW \(.*,0x0004,0x0000,0x000003e9,'

remove_policy() {
    reset_settings
    for key in "$policy_key" "$user_policy_key"; do
        wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
    done
}
remove_policy
at_exit=remove_policy

wine reg add "$settings_key" /v IDLESECONDS /t REG_DWORD /d 2147483647 /f \
    </dev/null >/dev/null 2>&1 || fail "could not store the user's IDLESECONDS"
wine reg add "$policy_key" /v IDLESECONDS /t REG_DWORD /d "$policy_timeout_s" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store the computer policy's IDLESECONDS"

start_program L:lock T:600 "I:$warning_s"
wait_for_trace "$settings_entry" 3000 "settings entry 1001"
grep -qE 'Dozewarden settings in effect in session [0-9]+, each with its source' "$trace" ||
    fail "the settings entry does not name the session"
for line in "TimeoutSeconds=$policy_timeout_s (computer policy)" \
    "WarningSeconds=$warning_s (command line)" 'TimeoutAction=\"lock\" (command line)'; do
    grep -qF "$line" "$trace" || fail "settings entry lacks: $line"
done
pass "settings entry 1001: TimeoutSeconds=$policy_timeout_s (computer policy)"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"

wait_for_trace "$lock_entry" $(((policy_timeout_s + 3) * 1000)) "lock entry"
locked_ms=$(now_ms)
idle_seconds=$(grep -oE 'after [0-9]+\. The workstation will now be LOCKED\.' "$trace" | head -n 1 |
    grep -oE '[0-9]+') || fail "lock entry text"
expect_action_timing "locked" $((locked_ms - activity_ms)) "$idle_seconds" "$policy_timeout_s"

log "the policy changes to IDLESECONDS $changed_timeout_s while the program runs"
changed_ms=$(now_ms)
wine reg add "$policy_key" /v IDLESECONDS /t REG_DWORD /d "$changed_timeout_s" /f \
    </dev/null >/dev/null 2>&1 || fail "could not change the computer policy's IDLESECONDS"
wait_for_trace 'settings changed while running; now in effect in session' 5000 "a new settings entry"
pass "new settings entry $(($(now_ms) - changed_ms)) ms after the policy changed"
[ "$(trace_count "$settings_entry")" -eq 2 ] || fail "expected two settings entries"
grep -qF "TimeoutSeconds=$changed_timeout_s (computer policy)" "$trace" ||
    fail "the new settings entry lacks TimeoutSeconds=$changed_timeout_s (computer policy)"
process_alive "$program_pid" || fail "dozewarden.exe is no longer running"

inject tap A
wait_for hidden 2500 "the user's return did not hide the warning"
activity_ms=$(now_ms)
deadline=$((activity_ms + (changed_timeout_s + 3) * 1000))
until [ "$(trace_count "$lock_entry")" -ge 2 ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no second lock entry within $((changed_timeout_s + 3)) s"
    sleep 0.05
done
expect_between "locked again" $(($(now_ms) - activity_ms)) \
    $(((changed_timeout_s - 1) * 1000)) $(((changed_timeout_s + 2) * 1000 + 700))
pass "the next idle period locks after the new limit, with no restart"
