#!/usr/bin/env bash
# By hand, not in CI (it takes about four minutes): with the service's default longest wait
# (a minute), a guard whose Unix process is stopped is replaced, with entry 1051, within
# two minutes of its last sign of life; so one stopped for three minutes always is.
#   DOZEWARDEN_MSI_PREFIX=/tmp/prefix bash tests/installer/by-hand/stopped_guard.sh \
#       MSI NEXT_MSI MESSAGE_CHECK INSTALLED_PRODUCTS FILE_VERSION ICON_CHECK UPGRADE_CODE
# (the arguments of the other installer tests; see tests/installer/CMakeLists.txt).
# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

xdotool mousemove 40 40 || true
fresh_prefix
start_trace

install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=3600
expect_service_state RUNNING
expect_process_count dozewarden.exe 1
# Past the start allowance, so that the stop lands anywhere between two looks.
sleep 45
stopped=$(prefix_processes dozewarden.exe | head -n 1)
stopped_ms=$(now_ms)
kill -STOP "$stopped"
log "stopped the guard (Unix process $stopped)"
until grep -aq "gave no sign of life" "$trace"; do
    [ $(($(now_ms) - stopped_ms)) -lt 180000 ] || fail "not replaced within three minutes"
    sleep 0.5
done
log "replaced $((($(now_ms) - stopped_ms) / 1000)) s after the stop: $(grep -a "gave no sign of life" "$trace" | head -n 1 | cut -c1-200)"
kill -CONT "$stopped" 2>/dev/null || true
expect_process_count dozewarden.exe 1
install_ok remove /x "$(winepath -w "$msi")"
pass "a guard stopped for three minutes is replaced, with entry 1051"
