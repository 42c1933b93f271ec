# WaitForFirstInput: with the stored switch on, a session that nobody touches is never
# counted idle: no warning and no lock, however long; 1000 and 1001 come at the start.
# The first input writes 1060 and starts the count, and the lock follows on time.
source "$(dirname "$0")/lib.sh"

timeout_s=3
warning_s=2
entry() { printf 'fixme:advapi:ReportEventW \\(.*,0x%04x,0x0000,0x%08x,' "$1" "$2"; }

reset_settings
wine reg add "$settings_key" /v WaitForFirstInput /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1 ||
    fail "could not store WaitForFirstInput"
xdotool mousemove 40 40 || fail "xdotool cannot move the pointer"
start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_trace "$(entry 4 1000)" 2000 "start entry"

# Three times the idle limit without input.
if probe --wait visible --timeout $(((timeout_s * 3) * 1000)); then
    fail "the warning came before any input"
fi
[ "$(trace_count 'Call user32.LockWorkStation')" -eq 0 ] || fail "locked before any input"
[ "$(trace_count "$(entry 4 1060)")" -eq 0 ] || fail "entry 1060 before any input"
pass "$((timeout_s * 3)) s without input: no warning, no lock"

inject move 5 5
input_ms=$(now_ms)
wait_for_trace "$(entry 4 1060)" 2000 "no entry 1060 after the first input"
grep -qE 'L"Idle time is counted from .*, the first input since the start' "$trace" ||
    fail "entry 1060 has not the expected text"
pass "entry 1060 at the first input"
wait_for visible $(((timeout_s + 2) * 1000)) "the warning did not come after the first input"
wait_for_trace 'Call user32.LockWorkStation' $(((timeout_s + 3) * 1000)) "no lock after the first input"
locked_ms=$(now_ms)
# Up to a second until a check sees the input, the limit, one check late at most, and Wine's
# own lag under load (0.8 s more seen on a busy machine); a count that started at the
# program's start locks at once, one that started later comes a minute late.
expect_between "lock after the first input" $((locked_ms - input_ms)) $((timeout_s * 1000)) $(((timeout_s + 2) * 1000 + 1500))
