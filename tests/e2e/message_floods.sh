# Another program of the session attacks the guard with messages from the start of an
# idle period until after the limit, nobody at the machine: "quit" posts WM_QUIT every
# 20 ms to every window of the guard and to each of its threads; "send" has eight threads
# send messages without pause to every window of the guard (the hidden one, the warnings
# and their lines). The guard keeps running, the lock comes on time, and the attack has
# its entry at once (quit: 1008). Called with the flooder's exe and the mode.
source "$(dirname "$0")/lib.sh"
flooder_exe=${1:?flooder exe}
mode=${2:?quit or send}

timeout_s=20
warning_s=5
lock_trace='Call user32.LockWorkStation'
quits_entry='ReportEventW \(.*,0x0002,0x0000,0x000003f0,'  # 1008, warning
late_entry='ReportEventW \(.*,0x0002,0x0000,0x000003f1,'   # 1009, warning

reset_settings
start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"
flood_ms=$(((timeout_s + 4) * 1000))
case "$mode" in
    quit) flood_args=(quit "$flood_ms") ;;
    send) flood_args=(send "$flood_ms" 8) ;;
    *) fail "unknown mode $mode" ;;
esac
flood_started_ms=$(now_ms)
wine "$flooder_exe" "${flood_args[@]}" </dev/null >"$artifacts/flooder.txt" 2>&1 &
flooder_pid=$!
other_pids+=("$flooder_pid")

if [ "$mode" = quit ]; then
    # The first quit is reported at once; the flooder finds the window within a second.
    wait_for_trace "$quits_entry" 5000 "no entry 1008 for the quits"
    pass "the quits have their entry $(($(now_ms) - flood_started_ms)) ms into the flood"
fi
wait_for_trace "$lock_trace" $(((timeout_s + warning_s + 10) * 1000)) "no lock during the flood"
locked_ms=$(now_ms)
process_alive "$program_pid" || fail "dozewarden.exe ended during the flood"
process_alive "$flooder_pid" || fail "the flooder ended before the lock: $(cat "$artifacts/flooder.txt")"
# The lock within the limit, a check and Wine's lag under the flood.
expect_between "lock during the $mode flood" $((locked_ms - activity_ms)) $((timeout_s * 1000)) \
    $(((timeout_s + 4) * 1000))
wait "$flooder_pid" || fail "the flooder failed: $(cat "$artifacts/flooder.txt")"
process_alive "$program_pid" || fail "dozewarden.exe ended during the flood"
count=$(tr -d '\r' <"$artifacts/flooder.txt" | sed -nE 's/^(sent|quits)=//p')
[ "${count:-0}" -ge 100 ] || fail "the flood was too thin to tell: $(cat "$artifacts/flooder.txt")"
if [ "$mode" = quit ]; then
    # Within the first minute of the flood the first entry is the only one.
    [ "$(trace_count "$quits_entry")" -eq 1 ] || fail "$(trace_count "$quits_entry") entries 1008 within a minute"
    grep -qE 'Another program told the guard to end [0-9]+ time' "$trace" ||
        fail "the 1008 entry does not say how many quits came"
fi
late="no"
[ "$(trace_count "$late_entry")" -eq 0 ] || late="yes (1009)"
pass "locked on time and still running while another program sent $count messages ($mode); warning late: $late"
