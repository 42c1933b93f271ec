# A refused lock told in the user's language: Wine's LockWorkStation fails with error 120.
# Under a German display language (LC_ALL on the Wine command) and with a message stored in
# the user's key, the body keeps that message and adds below it, in German, that the
# computer was not locked and that it is tried again, with no call, error number or English
# action word; entry 1030 keeps the call and the error, with Windows' English text for it.
source "$(dirname "$0")/lib.sh"

message="Bitte speichern Sie Ihre Arbeit."
reset_settings
at_exit=reset_settings
wine reg add "$settings_key" /v TimeOutWarningMessage /t REG_SZ /d "$message" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store TimeOutWarningMessage"

LC_ALL=de_DE.UTF-8 start_program L:lock T:3 I:2
wait_for visible 6000 "the warning did not appear"
expect_value label1 '!!! ACHTUNG !!!'
expect_value status "$message"
pass "a German warning with the stored message"

failed_entry='ReportEventW \(.*,0x0001,0x0000,0x00000406,' # 1030, error
wait_for_trace "$failed_entry" 5000 "error entry 1030"
# Wine cuts long trace lines short: the start of the text is enough.
english='LockWorkStation returned error 120 \(Call not implemented\.\)'
grep -qE "$english" "$trace" ||
    fail "entry 1030 does not hold the English error text: $(grep -oE 'ReportEventW L"The action[^"]*' "$trace" | head -n 1)"
pass "entry 1030: $(grep -oE "$english" "$trace" | head -n 1)"

expected="$message\\r\\nWindows hat den Computer nicht gesperrt. Jede Minute folgt ein neuer Versuch."
wait_for_value status "$expected" 1500
for word in LockWorkStation 120 lock; do
    [[ "$(probe_value status)" != *"$word"* ]] || fail "the body names '$word'"
done
pass "the body: $(probe_value status)"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
