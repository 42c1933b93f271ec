# Another program of the session posts to the program's window without pause from the
# start of an idle period until after the limit: the checks' own thread reads no messages,
# and the window's thread takes what the checks hand over between a few dozen messages,
# so the warning still shows and the lock is still tried on time. Called with the
# flooder's exe as the script's argument.
source "$(dirname "$0")/lib.sh"
flooder_exe=${1:?flooder exe}

timeout_s=6
warning_s=3

reset_settings
start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"
wine "$flooder_exe" $(((timeout_s + 6) * 1000)) 6 </dev/null >"$artifacts/flooder.txt" 2>&1 &
flooder_pid=$!
other_pids+=("$flooder_pid")

wait_for visible $(((timeout_s - warning_s + 4) * 1000)) "the warning did not come during the flood"
pass "warning shown during the flood"
wait_for_trace 'Call user32.LockWorkStation' $((warning_s * 1000 + 4000)) "no lock during the flood"
locked_ms=$(now_ms)
process_alive "$flooder_pid" || fail "the flooder ended before the lock: $(cat "$artifacts/flooder.txt")"
# The lock within the limit, two checks and Wine's lag.
expect_between "lock during the flood" $((locked_ms - activity_ms)) $((timeout_s * 1000)) \
    $(((timeout_s + 3) * 1000 + 700))
wait "$flooder_pid" || fail "the flooder failed: $(cat "$artifacts/flooder.txt")"
grep -qE '^posted=[1-9][0-9]{4,}' "$artifacts/flooder.txt" ||
    fail "the flood was too thin to tell: $(cat "$artifacts/flooder.txt")"
pass "locked while another program posted $(sed -n 's/^posted=//p' "$artifacts/flooder.txt") messages"
