#!/usr/bin/env bash
# Checks which kinds of input move Wine's last-input time (GetLastInputInfo). The
# program skips its 256-key scan while that time stands still, so every key press must
# move it; cursor moves and wheel turns are seen by other means and need not.
#   bench/last-input-check.sh        builds the tool, prints one line per kind of input
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/build.sh"
source "$root/bench/session.sh"

[ -x "$BENCH_BIN/last-input-check.exe" ] || bench_build
tool="$BENCH_BIN/last-input-check.exe"
bench_session_start

check_tool() { wine "$tool" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" | head -n 1; }
failures=0

# One line: what was done, the last-input tick before and after, the cursor after, and
# whether the tick moved as it should.
report() {  # WHAT BEFORE AFTER CURSOR EXPECTED(moves|stays|either)
    local moved=no verdict=ok
    [ "$2" != "$3" ] && moved=yes
    case "$5" in
        moves) [ "$moved" = yes ] || verdict=FAIL ;;
        stays) [ "$moved" = no ] || verdict=FAIL ;;
        *) verdict=info ;;
    esac
    [ "$verdict" = FAIL ] && failures=$((failures + 1))
    printf '%-44s %10s %10s %-6s %-10s %s\n' "$1" "$2" "$3" "$moved" "$4" "$verdict"
}

# Reads, does something, reads again; the something runs as a command line.
around() {  # WHAT EXPECTED COMMAND...
    local what="$1" expected="$2" before after
    shift 2
    before="$(check_tool read)"
    sleep 0.2
    "$@"
    sleep 0.3
    after="$(check_tool read)"
    report "$what" "$(field tick <<<"$before")" "$(field tick <<<"$after")" \
        "$(field cursor <<<"$after")" "$expected"
}

printf '%-44s %10s %10s %-6s %-10s %s\n' "input" "tick-before" "tick-after" "moved" "cursor" \
    "verdict"
xdotool mousemove 700 500
sleep 0.5
around "nothing (1 s apart)" stays sleep 1

same="$(check_tool sendinput)"
report "SendInput Shift, same process" "$(field before_tick <<<"$same")" \
    "$(field after_tick <<<"$same")" "$(grep after_ <<<"$same" | field cursor)" moves
around "SendInput Shift, another process" moves check_tool inject
around "xdotool mousemove, no Wine window under it" either xdotool mousemove 710 510

# A visible Wine window, so that X pointer and key events over it reach Wine.
wine "$tool" hold 8000 </dev/null >/dev/null 2>&1 &
holder=$!
sleep 2
around "xdotool mousemove onto a Wine window" either xdotool mousemove 250 200
around "xdotool mousemove within a Wine window" either xdotool mousemove 260 210
around "xdotool key shift over a Wine window" moves xdotool key shift
wait "$holder" || true

if [ "$failures" -eq 0 ]; then
    echo "last-input check: every key press moved the last-input time (key-scan skip is safe)"
else
    echo "last-input check: $failures case(s) not as required (key-scan skip would miss input)"
    exit 1
fi
