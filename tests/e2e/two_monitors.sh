# The warning on two monitors: Xephyr inside the virtual display gives Wine two side by
# side (1280x1024 primary, 1024x768 to its right). With the default colours and then
# with custom ones, the warning shows on both, each centred on its monitor's work area,
# sized for the DPI (argument 1: 96 or 144), on top, flashing in step; one input hides
# both. The screenshots stay in the artifacts as two_monitors_<dpi>dpi_<colours>.png.
source "$(dirname "$0")/lib.sh"

dpi=${1:-96}
timeout_s=8
warning_s=5
# 6015 x 3360 twips at the DPI, rounded as the program rounds.
width=$(((6015 * dpi + 720) / 1440))
height=$(((3360 * dpi + 720) / 1440))

# --- A Wine session on the two monitors, at the DPI.

leave_two_monitors() {
    if process_alive "$program_pid"; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    stop_monitors
    # Back on the virtual display, as the other tests expect it.
    start_wine "$WINEPREFIX"
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f </dev/null >/dev/null 2>&1 || true
    set_wine_dpi 96 || true
    reset_settings
}

require_display
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
start_monitors || fail "Xephyr did not start"
at_exit=leave_two_monitors
log "two monitors in Xephyr on $DISPLAY (inside $DOZEWARDEN_HOST_DISPLAY)"
start_wine "$WINEPREFIX"
use_xinerama_monitors || fail "could not set UseXRandR"
set_wine_dpi "$dpi" || fail "could not set LogPixels"
# The X11 driver takes UseXRandR when the session starts.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
start_wine "$WINEPREFIX"

monitors_exe="$(dirname "$probe_exe")/monitors.exe"
listing=$(wine "$monitors_exe" </dev/null 2>&1) || fail "monitors.exe: $listing"
echo "$listing" >"$artifacts/monitors.txt"
grep -qx 'count=2' <<<"$listing" || fail "Wine reports not two monitors: $listing"
[ "$(grep -c " dpi=$dpi\$" <<<"$listing")" -eq 2 ] || fail "the monitors are not at $dpi dpi: $listing"
mapfile -t work_areas < <(sed -nE 's/^monitor=.* work=([-0-9,]+) .*/\1/p' <<<"$listing")
pass "two monitors at $dpi dpi, work areas ${work_areas[*]}"

# The pointer rests away from both warnings.
xdotool mousemove 40 40 || fail "xdotool cannot move the pointer in Xephyr"

blue170="#0000AA"
white="#FFFFFF"

# Checks that a window rectangle is the warning's size, centred on a work area.
expect_centred() {
    local rect=$1 area=$2 left top right bottom a_left a_top a_right a_bottom off_x off_y
    IFS=, read -r left top right bottom <<<"$rect"
    IFS=, read -r a_left a_top a_right a_bottom <<<"$area"
    [ $((right - left)) -eq "$width" ] && [ $((bottom - top)) -eq "$height" ] ||
        fail "warning $rect is $((right - left))x$((bottom - top)), expected ${width}x${height}"
    off_x=$((left - a_left - (a_right - a_left - width) / 2))
    off_y=$((top - a_top - (a_bottom - a_top - height) / 2))
    [ "${off_x#-}" -le 1 ] && [ "${off_y#-}" -le 1 ] ||
        fail "warning $rect is not centred on the work area $area"
}

# The phase a warning shows in a screenshot: "load" (top line in its back colour),
# "inverted" (in its text colour), or the colour seen.
phase_of() {
    local shot=$1 rect=$2 top_back=$3 top_text=$4 left top right bottom colour
    IFS=, read -r left top right bottom <<<"$rect"
    colour=$(pixel "$shot" $((left + 3)) $((top + 3)))
    case "$colour" in
        "$top_back") echo load ;;
        "$top_text") echo inverted ;;
        *) echo "$colour" ;;
    esac
}

# Runs the program once with the colours given as NAME=RRGGBB pairs (none: defaults),
# and checks the warning on both monitors. $1 names the case; $2, $3: the top line's
# back and text colours, $4: the body's back colour, as the screenshot shows them.
warn_on_both() {
    local name=$1 top_back=$2 top_text=$3 body_back=$4
    shift 4
    reset_settings
    for pair in "$@"; do
        wine reg add "$settings_key" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f \
            </dev/null >/dev/null 2>&1 || fail "could not store ${pair%%=*}"
    done
    start_program "T:$timeout_s" "I:$warning_s"
    wait_for all-visible $(((timeout_s - warning_s + 4) * 1000)) "the warnings did not appear"
    probe
    expect_value warnings 2
    IFS=';' read -r -a rects <<<"$(probe_value warning_rects)"
    local rect area index
    for index in 0 1; do
        rect=${rects[$index]}
        # Windows are listed topmost first; match each to the monitor it lies on.
        for area in "${work_areas[@]}"; do
            IFS=, read -r a_left _ a_right _ <<<"$area"
            IFS=, read -r left _ _ _ <<<"$rect"
            if [ "$left" -ge "$a_left" ] && [ "$left" -lt "$a_right" ]; then
                expect_centred "$rect" "$area"
                continue 2
            fi
        done
        fail "warning $rect lies on no monitor (${work_areas[*]})"
    done
    [ "${rects[0]}" != "${rects[1]}" ] || fail "both warnings lie at ${rects[0]}"
    expect_value warning_visible '1;1'
    expect_value warning_topmost '1;1'
    IFS=';' read -r -a timers <<<"$(probe_value warning_timers)"
    [ "${timers[0]}" = "${timers[1]}" ] || fail "the warnings count differently: ${timers[*]}"
    pass "$name: on both monitors, centred, ${width}x${height}, on top: ${rects[*]}, '${timers[0]}'"

    # In step: both warnings show the same phase in a screenshot (a shot taken just
    # while the two repaint may catch them one apart; at most one such shot is allowed).
    local seen_load="" seen_inverted="" apart=0 phases="" shot first second
    for shot_number in 1 2 3 4 5 6 7 8 9 10; do
        shot="$artifacts/shot_${name}_$shot_number.png"
        screenshot "$shot"
        first=$(phase_of "$shot" "${rects[0]}" "$top_back" "$top_text")
        second=$(phase_of "$shot" "${rects[1]}" "$top_back" "$top_text")
        phases+="$first/$second "
        if [ "$first" != "$second" ]; then
            apart=$((apart + 1))
        elif [ "$first" = load ]; then
            [ -n "$seen_load" ] || seen_load=$shot
        elif [ "$first" = inverted ]; then
            seen_inverted=$shot
        fi
        [ -n "$seen_load" ] && [ -n "$seen_inverted" ] && [ "$shot_number" -ge 4 ] && break
        sleep 0.15
    done
    [ -n "$seen_load" ] || fail "never saw both top lines in $top_back: $phases"
    [ -n "$seen_inverted" ] || fail "never saw both top lines flash to $top_text: $phases"
    [ "$apart" -le 1 ] || fail "the warnings flash apart: $phases"
    local body_seen
    IFS=, read -r left top _ _ <<<"${rects[1]}"
    body_seen=$(pixel "$seen_load" $((left + 3)) $((top + height / 2)))
    [ "$body_seen" = "$body_back" ] || fail "body of the second warning is $body_seen, expected $body_back"
    cp "$seen_load" "$artifacts/two_monitors_${dpi}dpi_${name}.png"
    pass "$name: flashing in step ($phases), screenshot two_monitors_${dpi}dpi_${name}.png"

    # One input hides both.
    inject move 5 5
    wait_for all-hidden 2500 "an input did not hide both warnings"
    pass "$name: one mouse move hid both"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    xdotool mousemove 40 40
}

warn_on_both default "$blue170" "$white" "$white"
warn_on_both custom "#006400" "#FFFF00" "#202020" \
    TopLineBackColor=006400 TopLineForeColor=FFFF00 BodyBackColor=202020 \
    BodyForeColor=FFD700 BotLineBackColor=4B0082 BotLineForeColor=FFFFFF
