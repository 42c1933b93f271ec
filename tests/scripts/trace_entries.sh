#!/usr/bin/env bash
# scripts/trace-entries.pl, which shows scripts/run.sh's users the program's event-log
# entries, against a trace in Wine's own format: entries in order with id, type and every
# line of their text, Wine's escapes undone, a text Wine cut short marked as such, the one
# line after the lock entry, warning and error entries (on Wine's warn and err classes)
# printed as they come, other debug lines dropped and Wine's own messages kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

trace=$(cat <<'TRACE'
0114:fixme:advapi:RegisterEventSourceW ((null),L"Dozewarden"): stub
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0004,0x0000,0x000003e8,0000000000000000,0x0001,0x00000000,000000000021F628,0000000000000000): stub
0114:trace:eventlog:ReportEventW L"Dozewarden has started.\r\n\r\nUser will be logged off after 6 seconds of idle time."
0114:fixme:advapi:DeregisterEventSource (00000000CAFE4242) stub
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0004,0x0000,0x000003e9,0000000000000000,0x0001,0x00000000,000000000021F628,0000000000000000): stub
0114:trace:eventlog:ReportEventW L"Dozewarden settings in effect:\r\n\r\nTimeoutAction=\"lock\" (command line)\r\nWarningCaption=\"Caf\00e9 \d83d\de00 \\ \t\" (reg"...
0114:err:module:something Wine says
wine: Unhandled page fault on read access to 0000000000000000
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0004,0x0000,0x000003fd,0000000000000000,0x0001,0x00000000,000000000021F188,0000000000000000): stub
0114:trace:eventlog:ReportEventW L"The computer was declared idle at 1/2/2026 10:44:29 AM, after 6. The workstation will now be LOCKED."
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0001,0x0000,0x00000406,0000000000000000,0x0001,0x00000000,000000000021F188,0000000000000000): stub
0114:err:eventlog:ReportEventW L"The action \"lock\" failed: LockWorkStation returned error 120 (Call not implemented.)."
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0002,0x0000,0x000003ea,0000000000000000,0x0001,0x00000000,000000000021F188,0000000000000000): stub
0114:warn:eventlog:ReportEventW L"The action \"Lock\" (computer policy) is none of the words"
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0001,0x0000,0xc00003f4,0000000000000000,0x0002,0x00000000,000000000021F188,0000000000000000): stub
0114:trace:eventlog:ReportEventW L"first"
0114:trace:eventlog:ReportEventW L"second"
0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0020,0x0000,0x000003f5,0000000000000000,0x0000,0x00000000,0000000000000000,0000000000000000): stub
TRACE
)

expected=$(cat <<'EXPECTED'
TIME   1000  information  Dozewarden has started.
                              User will be logged off after 6 seconds of idle time.
TIME   1001  information  Dozewarden settings in effect:
                              TimeoutAction="lock" (command line)
                              WarningCaption="Café 😀 \ 	" (reg
                              (Wine's trace shows only the start of this text)
wine: Unhandled page fault on read access to 0000000000000000
TIME   1021  information  The computer was declared idle at 1/2/2026 10:44:29 AM, after 6. The workstation will now be LOCKED.
                              Under Wine a lock is refused (entry 1030 follows): the session stays open, and the warning counts on below zero and the lock is tried again every minute until the program ends (Ctrl+C).
TIME   1030  error        The action "lock" failed: LockWorkStation returned error 120 (Call not implemented.).
TIME   1002  warning      The action "Lock" (computer policy) is none of the words
TIME   1012  error        first
                              second
TIME   1013  type 0x0020  (no text)
EXPECTED
)

actual=$(perl "$root/scripts/trace-entries.pl" <<<"$trace" | sed -E 's/^[0-9]{2}:[0-9]{2}:[0-9]{2} /TIME /')
if [ "$actual" != "$expected" ]; then
    echo "FAIL: the entries printed differ from the expected ones"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
echo "ok: every entry printed as expected"
