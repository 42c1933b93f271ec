# Fixture: the end-to-end tests' Wine prefix, created on first use, with a fresh
# wineserver for this run's display and a relay trace limited to the session calls.
source "$(dirname "$0")/lib.sh"
require_display

# A server left from an earlier, interrupted run may use another display.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
log "Wine prefix $WINEPREFIX on display $DISPLAY"
start_wine "$WINEPREFIX"
[ -f "$WINEPREFIX/system.reg" ] || fail "the Wine prefix $WINEPREFIX could not be created"

relay_include='user32.ExitWindowsEx;user32.LockWorkStation;wtsapi32.WTSDisconnectSession'
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d "$relay_include" /f \
    </dev/null >/dev/null 2>&1 || fail "could not set RelayInclude"
stored=$(wine reg query 'HKCU\Software\Wine\Debug' /v RelayInclude </dev/null 2>/dev/null | tr -d '\r')
grep -qF "$relay_include" <<<"$stored" || fail "RelayInclude reads back as: $stored"
pass "RelayInclude=$relay_include"

# Xvfb has no window manager. Wine treats an active window as managed and, when it is
# hidden, waits up to 2 s for a window manager to withdraw it, which holds up the
# program's next check; unmanaged windows are hidden at once, as on Windows.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1 || fail "could not set Managed"

reset_settings
wine_ready
# The first check of each run counts the cursor as moved only when it is away from (0, 0).
inject move 1 1
[ "$(inject_value cursor_after)" != "0,0" ] || fail "the cursor stays at (0, 0)"
pass "Wine session ready"
