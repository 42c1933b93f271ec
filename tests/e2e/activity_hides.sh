# Activity of one kind (the script's argument) hides the warning at the next check and
# restarts the count:
#   tap     a key pressed and released between two checks
#   wheel   one notch of the vertical wheel
#   hwheel  one notch of the horizontal wheel
#   move    the mouse moved by a few pixels
#   hold    a key pressed and held: the press counts, holding it down does not
source "$(dirname "$0")/lib.sh"
kind=${1:?activity kind}

idle_banner="User pressed a key or moved the mouse"
reset_settings
# The warning comes from the first whole idle second on and would stay for half a minute.
start_program L:lock T:30 I:29
wait_for visible 5000 "the warning did not appear"
computer=$(probe_value computer)
expect_value timer "29 seconds remaining on $computer"

injected_ms=$(now_ms)
case "$kind" in
    tap) inject tap A ;;
    wheel) inject wheel 120 ;;
    hwheel) inject hwheel -120 ;;
    move) inject move 7 3 ;;
    hold)
        wine "$injector_exe" hold A 4500 </dev/null >/dev/null 2>&1 &
        holder_pid=$!
        other_pids+=("$holder_pid")
        ;;
    *) fail "unknown activity kind '$kind'" ;;
esac
case "$kind" in
    tap | wheel | hwheel)
        [ "$(inject_value cursor_before)" = "$(inject_value cursor_after)" ] ||
            fail "the cursor moved: $last_inject"
        ;;
    move)
        [ "$(inject_value cursor_before)" != "$(inject_value cursor_after)" ] ||
            fail "the cursor did not move: $last_inject"
        ;;
esac

wait_for hidden 2500 "the warning stayed up after the $kind"
expect_between "hidden after the $kind" $(($(now_ms) - injected_ms)) 0 1500
activity_ms=$(now_ms)
expect_value topmost 0
expect_value status "$idle_banner"
pass "hidden and no longer topmost"

# The count starts again from the check that saw the activity.
wait_for visible 4000 "the warning did not come back"
expect_between "warning back" $(($(now_ms) - activity_ms)) 1500 2700
expect_value timer "29 seconds remaining on $computer"
if [ "$kind" = hold ]; then
    process_alive "$holder_pid" || fail "the key was released before the warning came back"
    pass "a key held down is no new activity"
fi
pass "the count restarted"
