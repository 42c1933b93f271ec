#!/usr/bin/env bash
# IgnoreInjectedInput in the computer policy holds for the service's guards: installed
# with a computer policy of 20 s, 5 s of warning, lock and the switch on (the MSI takes no
# limit under a minute), a program that sends a key
# tap every 5 s (SendInput) and one that moves the cursor (SetCursorPos, as a software
# jiggler does) keep nothing unlocked: the lock comes within the limit and the warning
# period, entry 1062 says the input was ignored, and no 1005 (input the hooks did not
# see) is written.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi
# Away from the warning, which moves Wine's last-input tick when it shows under the pointer.
xdotool mousemove 40 40 || true
injector_exe="$(dirname "$message_check_exe")/../e2e/injector.exe"
[ -f "$injector_exe" ] || fail "no injector at $injector_exe"

fresh_prefix
start_trace

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
for value in "IgnoreInjectedInput REG_DWORD 1" "IDLESECONDS REG_DWORD 20" \
    "IdleWarningSeconds REG_DWORD 5" "TimeOutAction REG_SZ lock"; do
    read -r name type data <<<"$value"
    wine reg add "$policy_key" /v "$name" /t "$type" /d "$data" /f </dev/null >/dev/null 2>&1 ||
        fail "could not set the computer policy's $name"
done

log "install with the switch on in the computer policy"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock
expect_service_state RUNNING
wait_for_trace "$(entry_pattern 4 413)" 10000 "guard start entry 1043"
# Wine's trace cuts the settings entry short, before the switch's line: its start is enough.
wait_for_trace "$(entry_pattern 4 3e9)" 10000 "the guard's settings entry 1001"
started_ms=$(now_ms)
pass "the service started a guard that ignores injected input"

log "a key tap by SendInput and a cursor jiggle by SetCursorPos every 5 s"
locked=""
jiggle=0
while [ $(($(now_ms) - started_ms)) -lt 40000 ]; do
    wine "$injector_exe" tap A </dev/null >>"$logs/tools.err" 2>&1 || true
    jiggle=$((1 - jiggle))
    wine "$injector_exe" setcursor $((60 + jiggle * 5)) 60 </dev/null >>"$logs/tools.err" 2>&1 || true
    if grep -aqE "$(entry_pattern 4 3fd)" "$trace"; then
        locked=$(($(now_ms) - started_ms))
        break
    fi
    sleep 5
done
[ -n "$locked" ] || fail "no lock entry 1021 within 40 s while SendInput and SetCursorPos went on"
[ "$locked" -le 32000 ] || fail "the lock came $locked ms after the guard's start, past 20 + 5 + 7 s"
grep -aqE "$(entry_pattern 4 426)" "$trace" || fail "no entry 1062 for the ignored input"
[ "$(trace_count "$(entry_pattern 2 3ed)")" -eq 0 ] ||
    fail "entry 1005: the guard's hooks did not see the injected input"
pass "locked $locked ms after the guard's start; 1062 written, no 1005"

install_ok remove /x "$(winepath -w "$msi")"
expect_nothing_installed
