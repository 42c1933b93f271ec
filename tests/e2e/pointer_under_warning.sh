# The pointer rests where the warning appears, in the middle of the screen. Under Wine,
# the warning's show then moves the session's last-input tick by itself; that is not the
# user's input: the warning stays up and the lock comes on time.
source "$(dirname "$0")/lib.sh"

timeout_s=6
warning_s=3

reset_settings
read -r pointer_x pointer_y <<<"$(screen_centre)"
start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"
tick_before=$(probe_value last_input | cut -d, -f1)

wait_for visible $(((timeout_s - warning_s + 3) * 1000)) "the warning did not appear"
shown_ms=$(now_ms)
expect_warning_timing $((shown_ms - activity_ms)) "$timeout_s" "$warning_s"
read_window_rect
[ "$pointer_x" -gt "$left" ] && [ "$pointer_x" -lt "$right" ] &&
    [ "$pointer_y" -gt "$top" ] && [ "$pointer_y" -lt "$bottom" ] ||
    fail "the pointer at $pointer_x,$pointer_y is not inside the warning at $(probe_value rect)"
pass "the warning is up under the pointer at $pointer_x,$pointer_y"

# Watches until the lock: the warning must not go away.
wine "$probe_exe" --wait hidden --timeout $((warning_s * 1000 + 1500)) </dev/null >"$artifacts/watch.txt" 2>&1 &
watch_pid=$!
other_pids+=("$watch_pid")
lock_entry='ReportEventW \(.*,0x0004,0x0000,0x000003fd,'
wait_for_trace "$lock_entry" $(((warning_s + 3) * 1000)) "lock entry 1021"
entry_ms=$(now_ms)
idle_seconds=$(grep -oE 'L"The computer was declared idle at [^"]+, after [0-9]+' "$trace" | grep -oE '[0-9]+$')
expect_action_timing "lock entry written" $((entry_ms - activity_ms)) "$idle_seconds" "$timeout_s"
watch_status=0
wait "$watch_pid" || watch_status=$?
[ "$watch_status" -eq 1 ] || fail "the warning went away under the resting pointer: $(cat "$artifacts/watch.txt")"
# Nothing else gave input: a moved tick is the show's. Without it this test would no
# longer show what it is for.
tick_after=$(sed -n 's/^last_input=//p' "$artifacts/watch.txt" | cut -d, -f1)
[ -n "$tick_before" ] && [ "$tick_after" != "$tick_before" ] ||
    fail "the last-input tick did not move when the warning showed ($tick_before, then $tick_after)"
pass "the warning stayed up until the lock, though its show moved the last-input tick ($tick_before, then $tick_after)"
