# A value stored under the program's registry key wins over the command-line option:
# IDLESECONDS 4 (a 32-bit number) with T:600 locks within seconds; a stored caption and
# a stored body text colour (red, green, blue digits) replace the defaults.
source "$(dirname "$0")/lib.sh"

stored_timeout_s=4
warning_s=2
caption="Stored caption"
reset_settings
at_exit=reset_settings
wine reg add "$settings_key" /v IDLESECONDS /t REG_DWORD /d "$stored_timeout_s" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store IDLESECONDS"
wine reg add "$settings_key" /v TimeOutWarningCaption /t REG_SZ /d "$caption" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store TimeOutWarningCaption"
wine reg add "$settings_key" /v BodyForeColor /t REG_SZ /d 0000ff /f \
    </dev/null >/dev/null 2>&1 || fail "could not store BodyForeColor"

start_program L:lock T:600 "I:$warning_s"
wait_for "status=Logoff after idle $stored_timeout_s seconds." 3000 "the load text does not name the stored limit"
wait_for_trace "User will be logged off after $stored_timeout_s seconds of idle time" 1000 "start entry"
pass "start-up took the stored limit"
# The settings entry names where each setting came from.
wait_for_trace 'ReportEventW \(.*,0x0004,0x0000,0x000003e9,' 1000 "settings entry 1001"
for line in "TimeoutSeconds=$stored_timeout_s (registry)" "WarningSeconds=$warning_s (command line)" \
    'TimeoutAction=\"lock\" (command line)'; do
    grep -qF "$line" "$trace" || fail "settings entry lacks: $line"
done
pass "settings entry 1001 names the sources"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"

wait_for visible 6000 "the warning did not appear"
expect_warning_timing $(($(now_ms) - activity_ms)) "$stored_timeout_s" "$warning_s"
expect_value label1 "$caption"
expect_value timer "$warning_s seconds remaining on $(probe_value computer)"
pass "warning: $caption, $(probe_value timer)"
read_window_rect
screenshot "$artifacts/shot.png"
body_colours=$(region_colours "$artifacts/shot.png" "$body")
[ "$body_colours" = "#FFFFFF #0000FF" ] || fail "body colours (back, text) are $body_colours, expected pure blue on white"
pass "body text in the stored colour: $body_colours"

wait_for_trace 'ReportEventW \(.*,0x0004,0x0000,0x000003fd,' 5000 "lock entry"
locked_ms=$(now_ms)
idle_seconds=$(grep -oE 'after [0-9]+\. The workstation will now be LOCKED\.' "$trace" | grep -oE '[0-9]+') ||
    fail "lock entry text"
expect_action_timing "locked" $((locked_ms - activity_ms)) "$idle_seconds" "$stored_timeout_s"
wait_for_trace 'Call user32\.LockWorkStation\(\)' 2000 "LockWorkStation call"
pass "locked after the stored limit, not after 600 seconds"
