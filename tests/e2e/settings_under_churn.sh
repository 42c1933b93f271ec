# A busy registry holds no policy back: with no per-user key, and another program writing
# under HKEY_CURRENT_USER\Software every 250 ms, a computer policy written while the
# program runs takes effect within 8 s of the write. The policy sets IDLESECONDS and a
# TimeOutAction of "Lock" (no action word, it matches exactly): the new settings entry
# comes with the warning that start-up would give, a 1002.
source "$(dirname "$0")/lib.sh"
regwriter_exe=$1

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
settings_entry='ReportEventW \(.*,0x0004,0x0000,0x000003e9,'
settings_warning='ReportEventW \(.*,0x0002,0x0000,0x000003ea,'
busy_key='Software\DozewardenE2E\Busy'

clean_up() {
    reset_settings
    wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || true
    wine reg delete 'HKCU\Software\DozewardenE2E' /f </dev/null >/dev/null 2>&1 || true
}
clean_up
at_exit=clean_up

start_program L:lock T:600 I:2
wait_for_trace "$settings_entry" 3000 "settings entry 1001"
[ "$(trace_count "$settings_warning")" -eq 0 ] || fail "a settings warning at start"

wine "$regwriter_exe" "$busy_key" 20000 250 </dev/null >"$artifacts/regwriter.log" 2>&1 &
other_pids+=($!)
sleep 3  # the writes are well under way

cat >"$artifacts/policy.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Policies\Tallowmere\Dozewarden]
"IDLESECONDS"=dword:0000001e
"TimeOutAction"="Lock"
REG
log "computer policy: IDLESECONDS 30, TimeOutAction Lock, while the registry is busy"
written_ms=$(now_ms)
wine regedit /s "$(winepath -w "$artifacts/policy.reg")" </dev/null >/dev/null 2>&1 ||
    fail "could not write the computer policy"
wait_for_trace 'TimeoutSeconds=30 \(computer policy\)' 8000 "the policy's IDLESECONDS in effect"
pass "IDLESECONDS 30 in effect $(($(now_ms) - written_ms)) ms after the write began"
wait_for_trace "$settings_warning" 2000 "the warning 1002 after the change"
grep -qF '\"Lock\" (computer policy)' "$trace" || fail "the 1002 does not name \"Lock\""
pass "the change brought a 1002 about the action word, as start-up would"
[ "$(trace_count "$settings_entry")" -eq 2 ] || fail "expected two settings entries"
process_alive "$program_pid" || fail "dozewarden.exe is no longer running"
