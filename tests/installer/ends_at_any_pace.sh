#!/usr/bin/env bash
# No pace of ends holds the action off. Installed with IDLEACTION=lock, a computer policy
# of 20 s with 5 s of warning, and nobody at the machine (under Wine there is no input:
# every idle period begins at the session's first guard, which each phase starts afresh
# by starting the service again):
# - the guard ended by force every 3 s, then every 1 s, from 4 s after the first guard's
#   start (once it made its first check): the action comes within the limit
#   plus the warning plus 10 s (35 s) of the first guard's start, by a guard (1021) or by
#   the service in the guards' place (1056), and 1055 says within a minute that the guard
#   keeps ending;
# - the guard ended every 200 ms from the first guard's start, so that no guard makes a
#   check: the service goes by the policy's limit from the first guard's start, and acts
#   within the same 35 s;
# - the guard ended every 25 s while a hold-off program with a 30 s cap runs: the hold
#   ends at its cap however often the guard ends, and the action comes within the limit,
#   the cap, the warning and 10 s (65 s).
# Under Wine a lock is refused (1030 after 1021), and disconnecting a session does nothing.
# DOZEWARDEN_ENDS_FOR_MS makes each phase's ends last that long (tests/installer/by-hand/
# ends_for_three_minutes.sh), and then checks one 1055 for each minute of them.
ends_for=${DOZEWARDEN_ENDS_FOR_MS:-0}
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi
xdotool mousemove 40 40 || true

fresh_prefix
start_trace

keep_ending_exe="$(dirname "$message_check_exe")/keep_ending.exe"
hold_name_exe="$(dirname "$message_check_exe")/hold_name.exe"
policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
policy() {
    wine reg add "$policy_key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1 ||
        fail "could not write the policy value $1"
}
acted_pattern="$(entry_pattern 4 3fd)|$(entry_pattern 2 420)"
alarm_pattern="$(entry_pattern 2 41f)"

log "install, with a computer policy of 20 s, 5 s of warning and lock"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock
expect_service_state RUNNING
policy IDLESECONDS REG_DWORD 20
policy IdleWarningSeconds REG_DWORD 5
policy TimeOutAction REG_SZ lock

# Starts the service afresh: a new first guard, a new idle period. Sets started_ms.
fresh_start() {
    wine net stop Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net stop failed"
    expect_process_count dozewarden.exe 0
    local starts_before
    starts_before=$(trace_count "$(entry_pattern 4 413)")
    wine net start Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net start failed"
    local deadline=$(($(now_ms) + 10000))
    until [ "$(trace_count "$(entry_pattern 4 413)")" -gt "$starts_before" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "no guard start entry 1043"
        sleep 0.05
    done
    started_ms=$(now_ms)
}

# Ends the guards every $1 ms while it waits up to $2 ms (from the first guard's start)
# for the action and within a minute of the first end for the alarm; the ends begin $4 s
# after the first guard's start (default 4: once it made its first check and report).
ended_every() {
    local every=$1 within=$2 what=$3 delay=${4:-4} acted_before alarms_before ender deadline
    acted_before=$(trace_count "$acted_pattern")
    alarms_before=$(trace_count "$alarm_pattern")
    sleep "$delay"
    local duration=$((within + 5000))
    [ "$ends_for" -gt 0 ] && duration=$ends_for
    wine "$keep_ending_exe" dozewarden.exe 1 "$every" "$duration" </dev/null \
        >"$logs/ended-$every.out" 2>>"$logs/tools.err" &
    ender=$!
    deadline=$((started_ms + within))
    until [ "$(trace_count "$acted_pattern")" -gt "$acted_before" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no 1021 or 1056 within $((within / 1000)) s"
        sleep 0.1
    done
    local acted_s=$((($(now_ms) - started_ms) / 1000))
    deadline=$((started_ms + 62000))
    until [ "$(trace_count "$alarm_pattern")" -gt "$alarms_before" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no 1055 within a minute"
        sleep 0.1
    done
    local alarm_s=$((($(now_ms) - started_ms) / 1000))
    wait "$ender" || true
    if [ "$ends_for" -gt 0 ]; then
        local alarms=$(($(trace_count "$alarm_pattern") - alarms_before))
        [ "$alarms" -ge $((ends_for / 60000)) ] ||
            fail "$what: $alarms entries 1055 in $((ends_for / 1000)) s of ends"
        log "$what: $alarms entries 1055 in $((ends_for / 1000)) s of ends"
    fi
    pass "$what: the action's entry after ${acted_s} s, 1055 after ${alarm_s} s ($(tr -d '\r' <"$logs/ended-$every.out") ends)"
}

log "the guard ended by force every 3 s"
fresh_start
ended_every 3000 35000 "ends every 3 s"
grep -aqE 'The guard in session 1 \(.+\) ended [0-9]+ times within 1 minute, with exit code 1' "$trace" ||
    fail "1055 does not say how often the guard ended and with which code"

log "the guard ended by force every second"
fresh_start
ended_every 1000 35000 "ends every second"

log "the guard ended every 200 ms from its start, before any of them could check"
fresh_start
ended_every 200 35000 "ends from the start" 0

log "the guard ended every 25 s while a hold-off program with a 30 s cap runs"
policy HoldOffPrograms REG_MULTI_SZ player.exe
policy HoldOffLimitSeconds REG_DWORD 30
cp "$(winepath -u "$hold_name_exe" 2>/dev/null || echo "$hold_name_exe")" "$logs/player.exe"
wine "$logs/player.exe" 'Local\Dozewarden.Test.Player' 120 </dev/null >/dev/null 2>>"$logs/tools.err" &
player=$!
fresh_start
acted_before=$(trace_count "$acted_pattern")
hold_ends_for=70000
[ "$ends_for" -gt 0 ] && hold_ends_for=$ends_for
wine "$keep_ending_exe" dozewarden.exe 1 25000 "$hold_ends_for" </dev/null >"$logs/ended-25000.out" 2>>"$logs/tools.err" &
ender=$!
wait_for_trace "$(entry_pattern 4 427)" 30000 "the hold-off entry 1063"
deadline=$((started_ms + 65000))
until [ "$(trace_count "$acted_pattern")" -gt "$acted_before" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "hold-off and ends every 25 s: no 1021 or 1056 within 65 s"
    sleep 0.1
done
acted_s=$((($(now_ms) - started_ms) / 1000))
[ "$acted_s" -ge 45 ] || fail "the action came after ${acted_s} s, before the hold's cap was spent"
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
wait "$ender" || true
pass "hold-off and ends every 25 s: the action's entry after ${acted_s} s"

log "remove"
wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || true
install_ok remove /x "$(winepath -w "$msi")"
expect_nothing_installed
pass "service and guard are gone with the package"
