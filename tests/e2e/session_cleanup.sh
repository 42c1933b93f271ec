# Fixture cleanup: ends the end-to-end tests' Wine session.
source "$(dirname "$0")/lib.sh"
wineserver -k </dev/null >/dev/null 2>&1 || true
pass "Wine session of $WINEPREFIX ended"
