# HoldOffPrograms: a listed program runs in the session (a copy of the injector named
# render.exe, waiting), with HoldOffLimitSeconds 20 and a 10 s idle limit: from the moment
# the warning would come (5 s) the idle time stands still for 20 s, and the lock comes at
# about 30 s of idle time. In the next idle period the program starts again after 2 s and
# ends during the hold: the count goes on from where it stood, and the lock comes that
# much sooner.
source "$(dirname "$0")/lib.sh"

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
timeout_s=10
warning_s=5
limit_s=20
lock_entry='ReportEventW \(.*,0x0004,0x0000,0x000003fd,'
began_entry='ReportEventW \(.*,0x0004,0x0000,0x00000427,'   # 1063
ended_entry='ReportEventW \(.*,0x0004,0x0000,0x00000428,'   # 1064
capped_entry='ReportEventW \(.*,0x0004,0x0000,0x00000429,'  # 1065

remove_policy() {
    reset_settings
    wine reg delete "$policy_key" /f </dev/null >/dev/null 2>&1 || true
}
remove_policy
at_exit=remove_policy
wine reg add "$policy_key" /v HoldOffPrograms /t REG_MULTI_SZ /d 'bake.exe\0render.exe' /f \
    </dev/null >/dev/null 2>&1 || fail "could not store HoldOffPrograms"
wine reg add "$policy_key" /v HoldOffLimitSeconds /t REG_DWORD /d "$limit_s" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store HoldOffLimitSeconds"

cp "$injector_exe" "$artifacts/render.exe"
# Starts render.exe and waits until it runs in the session: it says where the cursor is
# as soon as it has started. On a loaded machine Wine now and then starts a program late
# or not at all; a hold measured against a program that is not there yet, or is gone,
# would measure Wine. One more try tells a failed start from a render.exe that cannot run.
start_render() {
    local attempt deadline
    for attempt in 1 2; do
        wine "$artifacts/render.exe" wait 120000 </dev/null >"$artifacts/render.out" 2>&1 &
        render_pid=$!
        other_pids+=("$render_pid")
        deadline=$(($(now_ms) + 3000))
        until grep -q '^cursor_before=' "$artifacts/render.out"; do
            process_alive "$render_pid" && [ "$(now_ms)" -lt "$deadline" ] || break
            sleep 0.05
        done
        if grep -q '^cursor_before=' "$artifacts/render.out" && process_alive "$render_pid"; then
            return 0
        fi
        log "render.exe did not start (try $attempt): $(tr '\n' ' ' <"$artifacts/render.out")"
        kill "$render_pid" 2>/dev/null || true
    done
    fail "render.exe did not start"
}

# The test ends render.exe itself; one that ended before would make the hold's end
# Wine's doing.
end_render() {
    process_alive "$render_pid" ||
        fail "render.exe ended by itself before the test ended it: $(tr '\n' ' ' <"$artifacts/render.out")"
    kill -9 "$render_pid"
    wait_gone "$render_pid" 3000 "render.exe"
}
start_render

start_program L:lock "T:$timeout_s" "I:$warning_s"
wait_for_activity_check 3000 "the first check did not see the cursor as moved"
wait_for_trace "$began_entry" $(((timeout_s - warning_s + 3) * 1000)) "entry 1063"
grep -qE 'ReportEventW L"The program \\"render\.exe\\" of HoldOffPrograms runs in this session' "$trace" ||
    fail "entry 1063 does not name render.exe"
expect_between "hold began" $(($(now_ms) - activity_ms)) $(((timeout_s - warning_s) * 1000)) \
    $(((timeout_s - warning_s + 2) * 1000 + 700))
probe
expect_value visible 0
wait_for_trace "$capped_entry" $((limit_s * 1000 + 3000)) "entry 1065"
wait_for_trace "$lock_entry" $((timeout_s * 1000)) "lock entry"
expect_between "locked with the program running" $(($(now_ms) - activity_ms)) \
    $(((timeout_s + limit_s) * 1000)) $(((timeout_s + limit_s + 2) * 1000 + 700))
[ "$(trace_count "$ended_entry")" -eq 0 ] || fail "an entry 1064 although the hold reached its limit"

log "the user comes back; the program ends, starts again in the next idle period and ends during its hold"
end_render
inject tap A
wait_for_activity_check 2500 "the user's return did not count"
sleep 2
start_render
until [ "$(trace_count "$began_entry")" -ge 2 ]; do
    [ $(($(now_ms) - activity_ms)) -lt $(((timeout_s - warning_s + 3) * 1000)) ] || fail "no second entry 1063"
    sleep 0.05
done
sleep_until $((activity_ms + (timeout_s - warning_s + 6) * 1000))
end_render
until [ "$(trace_count "$ended_entry")" -ge 1 ]; do
    [ $(($(now_ms) - activity_ms)) -lt $(((timeout_s + limit_s) * 1000)) ] || fail "no entry 1064"
    sleep 0.05
done
grep -qE 'ReportEventW L"The hold of HoldOffPrograms ended after [0-9]+ seconds: no listed program runs' "$trace" ||
    fail "entry 1064 does not say that the program ended"
until [ "$(trace_count "$lock_entry")" -ge 2 ]; do
    [ $(($(now_ms) - activity_ms)) -lt $(((timeout_s + limit_s + 3) * 1000)) ] || fail "no second lock entry"
    sleep 0.05
done
# Held for 6 to 11 s (the processes are looked at every 5 s during a hold): the lock
# comes 6 to 11 s after the idle limit, not the limit's 20.
expect_between "locked after the program ended" $(($(now_ms) - activity_ms)) \
    $(((timeout_s + 5) * 1000)) $(((timeout_s + 12) * 1000 + 700))
[ "$(trace_count "$capped_entry")" -eq 1 ] || fail "a second entry 1065"
