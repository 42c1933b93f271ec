# IgnoreInjectedInput: with the stored switch on, key taps and moves that a program
# sends (the injector's SendInput) neither hide the warning nor restart the count, and
# an entry 1062 says they were ignored; the X server's input (xdotool, as a keyboard and
# mouse would give it) hides it. With the switch off, SendInput hides it as ever.
source "$(dirname "$0")/lib.sh"

entry_1062='fixme:advapi:ReportEventW \(.*,0x0004,0x0000,0x00000426,'

reset_settings
wine reg add "$settings_key" /v IgnoreInjectedInput /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1 ||
    fail "could not store IgnoreInjectedInput"
# The pointer rests away from the warning.
xdotool mousemove 40 40 || fail "xdotool cannot move the pointer"
start_program L:lock T:40 I:36
wait_for visible 8000 "the warning did not appear"
computer=$(probe_value computer)
first_timer=$(probe_value timer)
pass "warning up: $first_timer"

inject tap A
inject move 7 3
[ "$(inject_value cursor_before)" != "$(inject_value cursor_after)" ] ||
    fail "the injected move did not move the cursor: $last_inject"
sleep 2.2
probe
expect_value visible 1
remaining=$(sed -nE 's/^([0-9-]+) seconds remaining.*/\1/p' <<<"$(probe_value timer)")
first=$(sed -nE 's/^([0-9-]+) seconds remaining.*/\1/p' <<<"$first_timer")
[ -n "$remaining" ] && [ "$remaining" -lt "$first" ] ||
    fail "the count did not go on: '$first_timer', then '$(probe_value timer)'"
wait_for_trace "$entry_1062" 2000 "no entry 1062 for the ignored input"
pass "SendInput tap and move ignored: still up, '$(probe_value timer)'; entry 1062 written"

# A move of the X pointer onto the warning is the mouse's.
read_window_rect
centre_x=$((left + width / 2))
centre_y=$((top + height / 2))
xdotool mousemove "$centre_x" "$centre_y"
wait_for hidden 2500 "the pointer's move did not hide the warning"
pass "xdotool's move hid the warning"

# A key of the X keyboard is the keyboard's. Wine takes X key events only for a window
# of its own that has the X focus (the warning never takes it): a notepad gets it.
wine notepad </dev/null >/dev/null 2>&1 &
other_pids+=($!)
at_exit='wine taskkill /f /im notepad.exe </dev/null >/dev/null 2>&1 || true' 
notepad_window=""
for _ in $(seq 50); do
    notepad_window=$(xwininfo -root -tree | awk '/"Untitled - Notepad"/ {print $1; exit}')
    [ -n "$notepad_window" ] && break
    sleep 0.1
done
[ -n "$notepad_window" ] || fail "notepad's window did not appear"
wait_for visible 8000 "the warning did not come back"
xdotool windowfocus "$notepad_window" || fail "xdotool could not focus notepad"
# Giving the focus is no input: the warning stays up over a check.
sleep 1.5
probe
expect_value visible 1
xdotool key space
wait_for hidden 2500 "xdotool's key did not hide the warning"
pass "xdotool's key (into notepad) hid the warning"
[ "$(trace_count "$entry_1062")" -eq 1 ] || fail "entry 1062 written $(trace_count "$entry_1062") times"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# Off: SendInput is activity as ever.
reset_settings
xdotool mousemove 40 40
start_program L:lock T:40 I:36
wait_for visible 8000 "the warning did not appear"
inject tap A
wait_for hidden 2500 "with the switch off a SendInput tap did not hide the warning"
[ "$(trace_count "$entry_1062")" -eq 0 ] || fail "entry 1062 without the switch"
pass "switch off: SendInput hid the warning"
