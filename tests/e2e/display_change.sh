# Displays that change while the program runs are measured again before the next
# warning: on one Xephyr screen that follows resolution changes, the first warning is
# centred on 1280x1024; a program lowers the resolution to 800x600 (where that window
# would stand partly off-screen), Wine tells every window (WM_DISPLAYCHANGE), and the
# next warning is centred on 800x600. The screenshot stays as display_change_800x600.png.
source "$(dirname "$0")/lib.sh"

leave_the_screen() {
    if process_alive "$program_pid"; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    stop_monitors
    start_wine "$WINEPREFIX"
    reset_settings
}

require_display
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
start_monitors --resizeable 1280x1024 || fail "Xephyr did not start"
at_exit=leave_the_screen
start_wine "$WINEPREFIX"
monitors_exe="$(dirname "$probe_exe")/monitors.exe"

# Checks that the last probe's warning is 401x224 and centred on WIDTHxHEIGHT.
expect_centred_on() {
    local screen_w=$1 screen_h=$2
    read_window_rect
    [ "$width" -eq 401 ] && [ "$height" -eq 224 ] || fail "warning is ${width}x${height}"
    [ "$left" -eq $(((screen_w - width) / 2)) ] && [ "$top" -eq $(((screen_h - height) / 2)) ] ||
        fail "warning at $left,$top is not centred on ${screen_w}x${screen_h}"
    pass "warning ${width}x${height} at $left,$top, centred on ${screen_w}x${screen_h}"
}

listing=$(wine "$monitors_exe" </dev/null 2>&1)
grep -q '^monitor=0,0,1280,1024 ' <<<"$listing" || fail "not one 1280x1024 monitor: $listing"
xdotool mousemove 40 40 || fail "xdotool cannot move the pointer in Xephyr"
reset_settings
start_program L:lock T:8 I:5
wait_for visible 8000 "the first warning did not appear"
expect_centred_on 1280 1024
inject move 3 3
wait_for hidden 2500 "the move did not hide the warning"

listing=$(wine "$monitors_exe" --set 800 600 </dev/null 2>&1)
grep -qx 'set=0' <<<"$listing" || fail "the resolution was not changed: $listing"
grep -q '^monitor=0,0,800,600 ' <<<"$listing" || fail "not one 800x600 monitor: $listing"
pass "resolution now 800x600"
wait_for visible 8000 "the next warning did not appear"
expect_centred_on 800 600
screenshot "$artifacts/display_change_800x600.png"
