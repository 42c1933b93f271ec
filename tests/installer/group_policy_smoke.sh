#!/usr/bin/env bash
# The smoke test of docs/group-policy.md ("Test on one machine"), step by step: the
# package installed, a short local computer policy set (under Wine, which has no Group
# Policy engine, its values written where the policy writes them), and the entries the
# page names: the service's 1041 and 1043, the guard's 1000 and 1001, a 1001 "changed while
# running" with the computer policy as the source, 1021 at the idle limit, and a 1001 with
# the defaults again once the policy is Not Configured.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi

fresh_prefix
start_trace

log "step 1: install the package"
install_ok install /i "$(winepath -w "$msi")"
wait_for_trace "$(entry_pattern 4 411)" 5000 "the service's 1041"
wait_for_trace "$(entry_pattern 4 413)" 5000 "the service's 1043"
wait_for_trace "$(entry_pattern 4 3e8)" 5000 "the guard's 1000"
wait_for_trace "$(entry_pattern 4 3e9)" 5000 "the guard's 1001"
guard_started_ms=$(now_ms)
grep -aqF 'TimeoutSeconds=300 (default)' "$trace" || fail "the first 1001 does not show the default idle limit"
pass "1041, 1043, 1000 and 1001 with the defaults"

log "step 2: the template, from the install folder to %SystemRoot%\\PolicyDefinitions"
definitions="$prefix/drive_c/windows/PolicyDefinitions"
mkdir -p "$definitions"
cp -r "$installed_dir_unix/PolicyDefinitions/." "$definitions/"
[ -f "$definitions/dozewarden.admx" ] && [ -f "$definitions/en-US/dozewarden.adml" ] ||
    fail "the installed folder has no template to copy"
grep -q 'minValue="60"' "$definitions/dozewarden.admx" || fail "the template's idle limit has no floor of 60"
pass "the template is in PolicyDefinitions"

log "steps 3 and 4: a local computer policy of 60 s, 15 s of warning, lock"
policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
changes_before=$(trace_count 'Dozewarden settings changed while running')
for value in "IDLESECONDS REG_DWORD 60" "IdleWarningSeconds REG_DWORD 15" "TimeOutAction REG_SZ lock"; do
    read -r name type data <<<"$value"
    wine reg add "$policy_key" /v "$name" /t "$type" /d "$data" /f </dev/null >/dev/null 2>&1 ||
        fail "could not write $name"
done
wine reg add "$policy_key" /v TimeOutWarningMessage /t REG_SZ /f \
    /d "Your workstation will be locked when the timer expires." </dev/null >/dev/null 2>&1 ||
    fail "could not write TimeOutWarningMessage"
deadline=$(($(now_ms) + 10000))
until [ "$(trace_count 'Dozewarden settings changed while running')" -gt "$changes_before" ] &&
    grep -aqF 'TimeoutAction=\"lock\" (computer policy)' "$trace"; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no 1001 'changed while running' with the computer policy within 10 s"
    sleep 0.1
done
for line in 'TimeoutSeconds=60 (computer policy)' 'WarningSeconds=15 (computer policy)' \
    'TimeoutAction=\"lock\" (computer policy)'; do
    grep -aqF "$line" "$trace" || fail "the new 1001 lacks $line"
done
expect_value "$policy_key" IDLESECONDS "REG_DWORD 0x3c"
pass "a new 1001 shows the idle limit, the warning period and the action from the computer policy"

log "step 5: nobody at the machine; the warning from 45 s, 1021 at the limit"
# A picture of the warning 50 s into the idle period, for a look (the page says it counts
# down from 15 at 45 s).
until [ $(($(now_ms) - guard_started_ms)) -ge 50000 ]; do sleep 0.2; done
import -window root "$logs/warning.png" 2>/dev/null && log "the warning: $logs/warning.png"
wait_for_trace "$(entry_pattern 4 3fd)" 80000 "the lock entry 1021"
idle_ms=$(($(now_ms) - guard_started_ms))
# The guard counts from its first check, about when it wrote 1000 and 1001.
[ "$idle_ms" -ge 50000 ] || fail "1021 came $idle_ms ms after the guard's start, before the 60 s limit"
grep -aqE 'The computer was declared idle at .+, after 6[0-9]\. The workstation will now be LOCKED\.' "$trace" ||
    fail "1021 does not say the session was declared idle after 60 seconds"
pass "1021 about $((idle_ms / 1000)) s after the guard started"

log "step 6: the policy back to Not Configured"
changes_before=$(trace_count 'Dozewarden settings changed while running')
wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || fail "could not remove the policy values"
deadline=$(($(now_ms) + 10000))
until [ "$(trace_count 'Dozewarden settings changed while running')" -gt "$changes_before" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "no new 1001 within 10 s of removing the policy"
    sleep 0.1
done
grep -a 'Dozewarden settings changed while running' "$trace" | tail -n 1 |
    grep -aqF 'TimeoutSeconds=300 (default)' || fail "the last 1001 does not show the default idle limit again"
pass "a new 1001 with the defaults again"

install_ok remove /x "$(winepath -w "$msi")"
expect_nothing_installed
pass "removed"
