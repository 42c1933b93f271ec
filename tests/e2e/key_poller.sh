# Typing beside another program that reads every key's state in a tight loop, and so
# takes the keys' shared "pressed since the last query" bits first: a key tapped every
# 4 s, with the pointer still, keeps the warning away. Called with the key poller's exe
# as the script's argument.
source "$(dirname "$0")/lib.sh"
keypoller_exe=${1:?key poller exe}

timeout_s=10
warning_s=5
typing_s=20

reset_settings
start_program L:lock "T:$timeout_s" "I:$warning_s"
wine "$keypoller_exe" $(((typing_s + 4) * 1000)) 10 </dev/null >"$artifacts/keypoller.txt" 2>&1 &
poller_pid=$!
other_pids+=("$poller_pid")
wait_for_activity_check 3000 "the first check did not see the cursor as moved"

# Watches the whole time: the warning must not show while the user types.
wine "$probe_exe" --wait visible --timeout $((typing_s * 1000)) </dev/null >"$artifacts/watch.txt" 2>&1 &
watch_pid=$!
other_pids+=("$watch_pid")
start_ms=$(now_ms)
taps=0
while [ $(($(now_ms) - start_ms)) -lt $((typing_s * 1000)) ]; do
    sleep_until $((start_ms + (taps + 1) * 4000))
    [ $(($(now_ms) - start_ms)) -lt $((typing_s * 1000)) ] || break
    inject tap 0x22 # Page Down
    [ "$(inject_value cursor_before)" = "$(inject_value cursor_after)" ] || fail "the cursor moved: $last_inject"
    taps=$((taps + 1))
done
watch_status=0
wait "$watch_pid" || watch_status=$?
[ "$watch_status" -eq 1 ] || fail "the warning showed while the user typed: $(cat "$artifacts/watch.txt")"
[ "$(trace_count 'ReportEventW \(.*,0x000003fd,')" -eq 0 ] || fail "the workstation was locked under the user"
process_alive "$poller_pid" || fail "the key poller ended early: $(cat "$artifacts/keypoller.txt")"
pass "$taps taps in $typing_s s beside the key poller: no warning, no lock entry"

# Without typing the warning comes as ever.
wait_for visible $(((timeout_s - warning_s + 3) * 1000)) "the warning did not come once the typing stopped"
wait "$poller_pid" || fail "the key poller failed: $(cat "$artifacts/keypoller.txt")"
# The poller took every press of the key away from anyone else (keys= lists the code
# of each press it took, an earlier test's among them).
page_downs=$(sed -n 's/^keys=//p' "$artifacts/keypoller.txt" | tr ' ' '\n' | grep -cx 34 || true)
[ "$page_downs" -eq "$taps" ] ||
    fail "the key poller took $page_downs of the $taps presses: $(cat "$artifacts/keypoller.txt")"
pass "warning once the typing stopped; the poller took all $taps presses: $(tr '\n' ' ' <"$artifacts/keypoller.txt")"
