# A change of the settings is no input: with nobody at the machine, IgnoreInjectedInput
# turned on while the warning shows (the input is then read through hooks, from another
# source) leaves the warning up, the count going on, and the lock on time; an injected
# tap after the switch is ignored, as the switch asks.
source "$(dirname "$0")/lib.sh"

timeout_s=9
warning_s=7
lock_entry='ReportEventW \(.*,0x0004,0x0000,0x000003fd,'
settings_entry='ReportEventW \(.*,0x0004,0x0000,0x000003e9,'

reset_settings
at_exit=reset_settings
xdotool mousemove 40 40 || fail "xdotool cannot move the pointer"
start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"
wait_for visible 4000 "the warning did not appear"
pass "warning up: $(probe_value timer)"

wine reg add "$settings_key" /v IgnoreInjectedInput /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1 ||
    fail "could not store IgnoreInjectedInput"
# Wine's trace shows only the start of the entry's text, not the switch's line near its end.
deadline=$(($(now_ms) + 4000))
until [ "$(trace_count "$settings_entry")" -ge 2 ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no new settings entry within 4 s of the switch"
    sleep 0.05
done
probe
expect_value visible 1
pass "IgnoreInjectedInput on, the warning still up: $(probe_value timer)"
# The filter is in effect: a tap that a program sends changes nothing either.
inject tap A
sleep 1.2
probe
expect_value visible 1
pass "an injected tap ignored: $(probe_value timer)"

wait_for_trace "$lock_entry" $(((timeout_s + 3) * 1000)) "lock entry"
locked_ms=$(now_ms)
idle_seconds=$(grep -oE 'after [0-9]+\. The workstation will now be LOCKED\.' "$trace" | head -n 1 |
    grep -oE '[0-9]+') || fail "lock entry text"
expect_action_timing "locked" $((locked_ms - activity_ms)) "$idle_seconds" "$timeout_s"
pass "the lock came on time, after $idle_seconds idle seconds"
