# The warning window with the default action: hidden while the user is active, then
# shown on time, on top, with its texts and a countdown that goes down; on screen the
# default colours, with the top and bottom lines flashing.
source "$(dirname "$0")/lib.sh"

timeout_s=8
warning_s=5
blue170="#0000AA"
red170="#AA0000"
white="#FFFFFF"

reset_settings
start_program "T:$timeout_s" "I:$warning_s"

wait_for "status=Logoff after idle $timeout_s seconds." 3000 "the load text is missing"
expect_value visible 0
expect_value topmost 0
expect_value title Dozewarden
expect_value label1 '!!! WARNING !!!'
pass "loaded hidden, with the load text"
wait_for_trace 'fixme:advapi:ReportEventW \(.*,0x0004,0x0000,0x000003e8,' 1000 "start entry"
start_text='L"Dozewarden has started.\r\n\r\nUser will be logged off after '$timeout_s' seconds of idle time."'
grep -qF "$start_text" "$trace" || fail "start entry text is not $start_text"
pass "start entry 1000 written"

wait_for_activity_check 3000 "the first check did not see the cursor as moved"
expect_value visible 0
wait_for visible $(((timeout_s - warning_s + 3) * 1000)) "the warning did not appear"
shown_ms=$(now_ms)
expect_warning_timing $((shown_ms - activity_ms)) "$timeout_s" "$warning_s"
computer=$(probe_value computer)
[ -n "$computer" ] || fail "no computer name"
expect_value topmost 1
expect_value title Dozewarden
expect_value label1 '!!! WARNING !!!'
expect_value status 'You will be logged out when the timer expires.'
expect_value timer "$warning_s seconds remaining on $computer"
[ "$(probe_value foreground)" != DozewardenWarning ] || fail "the warning took the keyboard focus"
pass "visible, topmost, without the focus, texts: $(probe_value timer)"

read_window_rect
# 6015 x 3360 twips at 96 dots per inch, in the middle of the screen.
if [ "$width" -ne 401 ] || [ "$height" -ne 224 ]; then
    fail "window is ${width}x${height}, expected 401x224"
fi
read -r screen_w screen_h <<<"$(xdpyinfo | sed -nE 's/^ *dimensions: *([0-9]+)x([0-9]+) pixels.*/\1 \2/p')"
off_x=$((left - (screen_w - width) / 2))
off_y=$((top - (screen_h - height) / 2))
if [ "${off_x#-}" -gt 1 ] || [ "${off_y#-}" -gt 1 ]; then
    fail "window at $left,$top is not centred on ${screen_w}x${screen_h}"
fi
pass "window ${width}x${height} centred at $left,$top"

wait_for timer-change 2000 "the countdown did not go on"
expect_between "countdown step" $(($(now_ms) - shown_ms)) 600 1400
expect_value timer "$((warning_s - 1)) seconds remaining on $computer"
expect_value visible 1
pass "countdown: $(probe_value timer)"

# --- On screen: colours and flashing.

# Names the flash phase a screenshot shows: "load" (the configured colours), "inverted",
# or what was seen instead.
shot_phase() {
    local shot=$1 top_back bottom_back top_colours bottom_colours body_colours
    top_back=$(pixel "$shot" $((left + 3)) $((top + 3)))
    bottom_back=$(pixel "$shot" $((left + 3)) $((bottom - 4)))
    top_colours=$(region_colours "$shot" "$top_line")
    bottom_colours=$(region_colours "$shot" "$bottom_line")
    body_colours=$(region_colours "$shot" "$body")
    local seen="top $top_back [$top_colours] body [$body_colours] bottom $bottom_back [$bottom_colours]"
    if [ "$body_colours" != "$white $red170" ]; then
        echo "body-wrong: $seen"
    elif [ "$top_back $top_colours" = "$blue170 $blue170 $white" ] &&
        [ "$bottom_back $bottom_colours" = "$red170 $red170 $white" ]; then
        echo load
    elif [ "$top_back $top_colours" = "$white $white $blue170" ] &&
        [ "$bottom_back $bottom_colours" = "$white $white $red170" ]; then
        echo inverted
    else
        echo "other: $seen"
    fi
}

seen_load=""
seen_inverted=""
phases=""
for shot_number in 1 2 3 4 5 6 7 8; do
    shot="$artifacts/shot$shot_number.png"
    screenshot "$shot"
    phase=$(shot_phase "$shot")
    phases+="$phase; "
    case "$phase" in
        load) seen_load=$shot ;;
        inverted) seen_inverted=$shot ;;
        body-wrong*) fail "body colours in $shot: $phase" ;;
    esac
    [ -n "$seen_load" ] && [ -n "$seen_inverted" ] && break
    sleep 0.15  # with the screenshot itself about 250 ms apart
done
[ -n "$seen_load" ] || fail "never saw white on blue 170 / white on red 170: $phases"
[ -n "$seen_inverted" ] || fail "the top and bottom lines do not flash: $phases"
pass "colours: white on blue 170 top, red 170 on white body, white on red 170 bottom;" \
    "flashing inverts top and bottom ($phases)"

wait_for "timer=2 seconds remaining on $computer" 3000 "the countdown did not reach 2"
expect_value visible 1
expect_value topmost 1
pass "still up, on top: $(probe_value timer)"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
[ "$(trace_count 'Call user32.ExitWindowsEx')" -eq 0 ] || fail "logged off before the test ended"
