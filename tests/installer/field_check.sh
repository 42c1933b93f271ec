#!/usr/bin/env bash
# `dozewarden-service.exe check` on a machine with the package installed: every line is
# there, what Wine can show passes, what it cannot is "CANNOT CHECK" and never a pass,
# and the exit code is 0; then each fault that Wine can hold, injected in turn, fails
# its own line and the exit code. `check --json` is one JSON document with the same
# lines, and each run writes its summary entry (1080, or 1081 after a failure).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    fail "no X display: DISPLAY='${DISPLAY:-}' (run through scripts/test.sh, which starts Xvfb)"
fi

fresh_prefix
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=600
expect_service_state RUNNING

check_status=0
# Runs the check with the given options; its output in $check_output, its exit code in
# check_status and its Wine trace (the entry) in $logs/check.trace.
run_check() {
    check_status=0
    check_output=$(WINEDEBUG=-all,+eventlog,fixme+advapi wine "$installed_service_windows" check "$@" \
        </dev/null 2>"$logs/check.trace" | tr -d '\r') || check_status=$?
    echo "$check_output" >>"$logs/check.out"
}

# The verdict of the line whose name is $1.
verdict_of() {
    sed -n "s/^\(PASS\|FAIL\|CANNOT CHECK\) *$(sed 's/[][\.*^$]/\\&/g' <<<"$1"): .*/\1/p" <<<"$check_output"
}

expect_verdict() {
    local name=$1 expected=$2 actual
    actual=$(verdict_of "$name")
    [ "$actual" = "$expected" ] || fail "'$name' is '${actual:-missing}', expected '$expected'"$'\n'"$check_output"
}

expect_entry() {
    local id_hex=$1
    grep -aqE "ReportEventW \(.*,0x0000,0x00000$id_hex," "$logs/check.trace" ||
        fail "no entry 0x$id_hex in the check's trace ($logs/check.trace)"
}

log "check on the installed machine"
run_check
[ "$check_status" -eq 0 ] || fail "check exited $check_status"$'\n'"$check_output"
for name in "service: start type" "service: image path quoted" "installation: dozewarden.exe" \
    "installation: dozewarden-service.exe" "installation: event source" \
    "installation: policy template" "installation: settings in effect"; do
    expect_verdict "$name" PASS
done
expect_verdict "sessions: signs of life and sessions given up" PASS
for name in "service: required privileges" "service: service SID" "service: recovery" \
    "installation: folder permissions" "sessions: one guard each" \
    "protection: the user is refused"; do
    expect_verdict "$name" "CANNOT CHECK"
done
grep -qF "GuardCommandLine=" <<<"$check_output" || fail "the settings in effect are not shown"
expect_entry 438
pass "every line, PASS where Wine shows it, CANNOT CHECK where not, exit 0, entry 1080"

run_check --json
[ "$check_status" -eq 0 ] || fail "check --json exited $check_status"
perl -MJSON::PP -e '
    my $report = decode_json(do { local $/; <STDIN> });
    $report->{result} eq "pass" or die "result $report->{result}\n";
    my @checks = @{ $report->{checks} };
    @checks >= 14 or die scalar(@checks) . " checks\n";
    for (@checks) { $_->{verdict} =~ /^(PASS|FAIL|CANNOT CHECK)$/ or die "verdict $_->{verdict}\n" }
' <<<"$check_output" || fail "check --json is not the report as JSON: $check_output"
pass "check --json is one JSON document"

# Each fault: the command that makes it, the line that must fail, the command that mends it.
installed="$installed_dir_unix"
service_config="wine $(dirname "$message_check_exe")/service_config.exe Dozewarden"
faults=(
    "$service_config start demand|service: start type|$service_config start auto"
    "$service_config path '$installed_service_windows'|service: image path quoted|$service_config path '\"$installed_service_windows\"'"
    "wine reg delete '$event_source_key' /v EventMessageFile /f|installation: event source|wine reg add '$event_source_key' /v EventMessageFile /t REG_SZ /d '$installed_exe_windows' /f"
    "mv \"$installed/PolicyDefinitions/en-US/dozewarden.adml\" \"$installed/held.adml\"|installation: policy template|mv \"$installed/held.adml\" \"$installed/PolicyDefinitions/en-US/dozewarden.adml\""
    "mv \"$installed/dozewarden.exe\" \"$installed/held.exe\"|installation: dozewarden.exe|mv \"$installed/held.exe\" \"$installed/dozewarden.exe\""
    "wine net stop Dozewarden|sessions: signs of life and sessions given up|wine net start Dozewarden"
)
for fault in "${faults[@]}"; do
    IFS='|' read -r make line mend <<<"$fault"
    log "fault: $make"
    eval "$make" </dev/null >/dev/null 2>&1 || fail "could not make the fault: $make"
    run_check
    expect_verdict "$line" FAIL
    [ "$check_status" -ne 0 ] || fail "check exited 0 with '$line' failing"
    expect_entry 439
    eval "$mend" </dev/null >/dev/null 2>&1 || fail "could not mend the fault: $mend"
    pass "$line fails, and so does the check"
done

expect_service_state RUNNING
sleep 3  # the new guard's first check
run_check
[ "$check_status" -eq 0 ] || fail "check exited $check_status after every fault was mended"$'\n'"$check_output"
pass "mended, the check passes again"

# status: the guarded session with its guard and its settings, an idle time that grows
# while nobody touches the machine, and after a forced end the new guard and one restart.
status_of() {
    wine "$installed_service_windows" status "$@" </dev/null 2>>"$logs/status.err" | tr -d '\r'
}
status_field() { sed -n "s/^  $1: *//p" <<<"$status_output"; }
status_output=$(status_of) || fail "status failed: $(cat "$logs/status.err")"
echo "$status_output" >>"$logs/status.out"
grep -qE '^Session 1 \(.+\)$' <<<"$status_output" || fail "status shows no session 1: $status_output"
first_guard=$(status_field guard | sed -n 's/^process \([0-9]*\), started .*; in the last hour 0 restarts, 0 replacements$/\1/p')
[ -n "$first_guard" ] || fail "status shows no guard without restarts: $status_output"
[ "$(status_field action)" = "lock (command line)" ] || fail "status's action: $status_output"
[ "$(status_field limit)" = "600 s (command line)" ] || fail "status's limit: $status_output"
[ "$(status_field warning)" = "60 s (default)" ] || fail "status's warning: $status_output"
first_idle=$(status_field idle | sed -n 's/^\([0-9]*\) s$/\1/p')
[ -n "$first_idle" ] || fail "status shows no idle time: $status_output"
sleep 3
status_output=$(status_of)
second_idle=$(status_field idle | sed -n 's/^\([0-9]*\) s$/\1/p')
[ -n "$second_idle" ] && [ "$second_idle" -ge $((first_idle + 2)) ] ||
    fail "the idle time did not grow: $first_idle s, then '${second_idle}' s"
pass "status shows session 1, guard $first_guard, its settings and sources, idle $first_idle s then $second_idle s"

status_of --json | perl -MJSON::PP -e '
    my $status = decode_json(do { local $/; <STDIN> });
    my ($session) = grep { $_->{id} == 1 } @{ $status->{sessions} } or die "no session 1\n";
    $session->{guard}{processId} > 0 or die "no guard\n";
    $session->{report}{limitSeconds}{source} eq "command line" or die "no limit source\n";
' || fail "status --json is not the same as JSON"
pass "status --json is one JSON document with the same"

end_process_exe="$(dirname "$message_check_exe")/end_process.exe"
run_tool "$end_process_exe" dozewarden.exe 1 >/dev/null || fail "end_process found no guard"
deadline=$(($(date +%s) + 20))
until status_output=$(status_of) &&
    grep -qE "^  guard: +process [0-9]+, started .*; in the last hour 1 restarts, 0 replacements$" <<<"$status_output"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "status shows no new guard after the end: $status_output"
    sleep 0.5
done
new_guard=$(status_field guard | sed -n 's/^process \([0-9]*\),.*/\1/p')
[ "$new_guard" != "$first_guard" ] || fail "status still shows the ended guard $first_guard"
pass "after a forced end status shows the new guard $new_guard and one restart"
