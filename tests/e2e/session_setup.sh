# Fixture: the Wine prefix every end-to-end test copies for a session of its own, made
# on first use, with a relay trace limited to the session calls and windows unmanaged.
# Made on a display of its own, as the tests' sessions run on theirs.
DOZEWARDEN_E2E_MAKING_TEMPLATE=1
source "$(dirname "$0")/lib.sh"
unset DISPLAY
start_display || fail "Xvfb did not start"
at_exit='wineserver -k </dev/null >/dev/null 2>&1 || true; stop_display'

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
# The server writes the registry to the prefix's files when it ends: only then is the
# prefix ready to be copied.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
grep -qF 'RelayInclude' "$WINEPREFIX/user.reg" || fail "the prefix's user.reg lacks RelayInclude"
pass "Wine prefix ready to copy"
