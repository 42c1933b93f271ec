# A burst of writes loses no later change: another program writes its own value into one
# of the three keys the settings come from (the user's, the user's policy, the computer
# policy) every millisecond for four seconds, while the program watches it; an IDLESECONDS
# of 30 written into that key afterwards is in effect (a new settings entry, naming that
# key's layer) within the watch's ceiling of 4 s.
source "$(dirname "$0")/lib.sh"
regwriter_exe=$1
layer=$2

case "$layer" in
    user) subkey='Software\Tallowmere\dzw' root=HKCU source_word='registry' ;;
    user_policy) subkey='Software\Policies\Tallowmere\Dozewarden' root=HKCU source_word='user policy' ;;
    computer_policy) subkey='Software\Policies\Tallowmere\Dozewarden' root=HKLM source_word='computer policy' ;;
    *) fail "unknown layer $layer" ;;
esac
key="$root\\$subkey"
settings_entry='ReportEventW \(.*,0x0004,0x0000,0x000003e9,'
ceiling_ms=4000

clean_up() {
    reset_settings
    wine reg delete 'HKCU\Software\Policies\Tallowmere\Dozewarden' /f </dev/null >/dev/null 2>&1 || true
    wine reg delete 'HKLM\Software\Policies\Tallowmere\Dozewarden' /f </dev/null >/dev/null 2>&1 || true
}
clean_up
at_exit=clean_up
# The key exists from the start: the burst goes to the key watched itself.
wine reg add "$key" /v Churn /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 ||
    fail "could not make $key"

start_program L:lock T:600 I:2
wait_for_trace "$settings_entry" 3000 "settings entry 1001"

log "a write into $key every millisecond for 4 s"
writer_args=("$subkey" 4000 1)
[ "$root" = HKLM ] && writer_args+=(HKLM)
wine "$regwriter_exe" "${writer_args[@]}" </dev/null >"$artifacts/regwriter.log" 2>&1 ||
    fail "the writer failed: $(cat "$artifacts/regwriter.log")"
log "the writer is done: $(cat "$artifacts/regwriter.log")"
# Whatever the burst set off is over before the value comes.
sleep 2
entries_before=$(trace_count "$settings_entry")

wine reg add "$key" /v IDLESECONDS /t REG_DWORD /d 30 /f </dev/null >/dev/null 2>&1 ||
    fail "could not write IDLESECONDS into $key"
written_ms=$(now_ms)
wait_for_trace "TimeoutSeconds=30 \\($source_word\\)" "$ceiling_ms" \
    "IDLESECONDS 30 from the $source_word after the burst"
pass "IDLESECONDS 30 ($source_word) in effect $(($(now_ms) - written_ms)) ms after the write"
[ "$(trace_count "$settings_entry")" -eq $((entries_before + 1)) ] ||
    fail "expected one new settings entry"
process_alive "$program_pid" || fail "dozewarden.exe is no longer running"
