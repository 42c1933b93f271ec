# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# Sourced by the installer test scripts. They run Windows Installer under Wine in a
# prefix of their own (DOZEWARDEN_MSI_PREFIX), made afresh for each script, so that
# nothing an earlier run installed can hide a fault, and on a display of their own, so
# that the scripts run side by side:
#   bash SCRIPT MSI NEXT_MSI MESSAGE_CHECK INSTALLED_PRODUCTS FILE_VERSION ICON_CHECK UPGRADE_CODE
# NEXT_MSI is the same package with a higher version; the four tools are the console
# exes of tests/installer/tools.
set -euo pipefail

if [ $# -ne 7 ]; then
    echo "usage: bash $0 MSI NEXT_MSI MESSAGE_CHECK INSTALLED_PRODUCTS FILE_VERSION ICON_CHECK UPGRADE_CODE" >&2
    exit 2
fi
msi=$1
next_msi=$2
message_check_exe=$3
installed_products_exe=$4
file_version_exe=$5
icon_check_exe=$6
upgrade_code=$7

installer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../scripts/wine-session.sh
source "$installer_root/scripts/wine-session.sh"
export WINEDEBUG=-all

prefix="${DOZEWARDEN_MSI_PREFIX:-$installer_root/build/wine/msi}"
logs="${MSI_TEST_LOGS:-$PWD/artifacts/$(basename "$0" .sh)}"
rm -rf "$logs"
mkdir -p "$logs"

run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Dozewarden'
service_key='HKLM\SYSTEM\CurrentControlSet\Services\Dozewarden'
settings_key='HKCU\software\tallowmere\dzw'
install_dir_windows='C:\Program Files\Dozewarden'
installed_exe_windows="$install_dir_windows\\dozewarden.exe"
installed_service_windows="$install_dir_windows\\dozewarden-service.exe"

# msiexec's exit code as the shell sees it: Wine passes on only its low 8 bits.
exit_install_failure=$((1603 % 256))

log() { echo "[$(date +%T.%3N)] $*"; }
# A command that ends the script through set -e says which it was.
set -E
trap 'echo "FAIL: $(basename "$0") line $LINENO: \"$BASH_COMMAND\" ended with $?"' ERR

# Runs one of Wine's own helpers (reg, net, ...), which now and then fail to start on a
# loaded machine, up to three times; its status is that of the last try.
wine_helper() {
    local try status=0
    for try in 1 2 3; do
        status=0
        wine "$@" </dev/null >/dev/null 2>&1 || status=$?
        [ "$status" -eq 0 ] && return 0
        sleep 0.5
    done
    return "$status"
}
pass() { log "ok: $*"; }
fail() {
    echo "FAIL: $*"
    echo "--- msiexec logs: $logs"
    exit 1
}

fresh_prefix() {
    WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$prefix" wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$prefix"
    unset DISPLAY DOZEWARDEN_XVFB_PID
    start_display || fail "Xvfb did not start"
    # A new display has its pointer in the middle, where the warning shows; a warning that
    # comes up under a resting pointer moves Wine's last-input time and hides itself again.
    xdotool mousemove 40 40 >/dev/null 2>&1 || true
    # The server of this prefix and the display started here; nothing else.
    trap 'stop_wine; stop_display' EXIT
    start_wine "$prefix"
    installed_dir_unix="$prefix/drive_c/Program Files/Dozewarden"
}

msiexec_status=0
# Runs msiexec with the given arguments and a verbose log named after the step; its exit
# code is left in msiexec_status.
msiexec_step() {
    local step=$1
    shift
    msiexec_status=0
    wine msiexec "$@" /qn /l*v "$(winepath -w "$logs/$step.log")" </dev/null \
        >"$logs/$step.out" 2>&1 || msiexec_status=$?
    log "msiexec $* -> $msiexec_status"
}

install_ok() {
    local step=$1
    shift
    msiexec_step "$step" "$@"
    [ "$msiexec_status" -eq 0 ] || fail "msiexec $* ended with $msiexec_status (log $logs/$step.log)"
}

# "TYPE DATA" of a registry value, or nothing (and status 1) when it is not there.
registry_value() {
    local key=$1 name=$2 output
    output=$(wine reg query "$key" /v "$name" </dev/null 2>/dev/null | tr -d '\r') || return 1
    sed -n "s/^    $name    \(REG_[A-Z_]*\)    \(.*\)\$/\1 \2/p" <<<"$output"
}

expect_value() {
    local key=$1 name=$2 expected=$3 actual
    actual=$(registry_value "$key" "$name") || actual="(missing)"
    [ "$actual" = "$expected" ] || fail "$key\\$name is '$actual', expected '$expected'"
}

# The install log says this, in the custom action's words.
expect_logged() {
    local step=$1 text=$2
    grep -aqF "Dozewarden setup: $text" "$logs/$step.log" ||
        fail "the log of $step lacks 'Dozewarden setup: $text' ($logs/$step.log)"
}

expect_no_key() {
    wine reg query "$1" </dev/null >/dev/null 2>&1 && fail "$1 is still there"
    return 0
}

expect_no_value() {
    local key=$1 name=$2
    registry_value "$key" "$name" >/dev/null && fail "$key\\$name is still there"
    return 0
}

# Runs one of the test's console tools; Wine's own messages go to a file of the logs.
run_tool() {
    wine "$@" </dev/null 2>>"$logs/tools.err" | tr -d '\r'
}

# The installed products of the package's upgrade code, one "code version icon" line each.
installed_products() {
    run_tool "$installed_products_exe" "{$upgrade_code}"
}

# The versions of the installed products, blank-separated.
installed_versions() {
    installed_products | awk '{ print $2 }' | paste -sd' '
}

expect_products() {
    local expected=$1 actual
    actual=$(installed_versions)
    [ "$actual" = "$expected" ] || fail "installed versions are '$actual', expected '$expected'"
}

# The options of the guards' command line that the service keeps, blanks squeezed.
guard_command_line_key="$service_key\\Parameters"
service_options() {
    local command_line
    command_line=$(registry_value "$guard_command_line_key" GuardCommandLine) || return 1
    command_line=${command_line#"REG_SZ \"$installed_exe_windows\""}
    local words
    read -r -a words <<<"$command_line"
    echo "${words[*]}"
}

# The package refuses an idle limit under a minute (TIMEOUT 1 to 59). A test that needs a
# shorter one writes the guards' command line as an administrator may, with the options
# given ("L:lock T:3 I:1"), and starts the service again, which reads it at its start.
set_guard_options() {
    wine reg add "$guard_command_line_key" /v GuardCommandLine /t REG_SZ /f \
        /d "\"$installed_exe_windows\" $1" </dev/null >/dev/null 2>&1 ||
        fail "could not write the guards' command line"
    wine net stop Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net stop failed"
    wine net start Dozewarden </dev/null >>"$logs/tools.err" 2>&1 || fail "net start failed"
}

expect_service_options() {
    local expected=$1 actual
    actual=$(service_options) || actual="(no service)"
    [ "$actual" = "$expected" ] || fail "the service's options are '$actual', expected '$expected'"
}

# The state word of `sc query` (RUNNING, STOPPED, ...), or nothing for no such service.
service_state() {
    wine sc query Dozewarden </dev/null 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p'
}

expect_service_state() {
    local expected=$1 actual state_wait
    # The service control manager may still be starting or stopping it.
    for state_wait in $(seq 50); do
        actual=$(service_state)
        [ "$actual" = "$expected" ] && return 0
        sleep 0.1
    done
    fail "the service is '${actual:-not there}', expected '$expected'"
}

# Process ids of this prefix's Windows processes whose program is the file $1 (Wine shows
# a process's Windows path as its first argument).
prefix_processes() {
    local name=$1 pid program
    for pid in $(pgrep -f -- "$name" || true); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" ||
            continue
        program=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1)
        [[ "${program,,}" == *"\\${name,,}" ]] && echo "$pid"
    done
    return 0
}

# Waits up to 10 s for exactly $2 processes of this prefix named $1.
expect_process_count() {
    local name=$1 expected=$2 count count_wait
    for count_wait in $(seq 100); do
        count=$(prefix_processes "$name" | wc -l)
        [ "$count" -eq "$expected" ] && return 0
        sleep 0.1
    done
    fail "$count processes named $name run, expected $expected"
}

# Nothing of the package is on the machine.
expect_nothing_installed() {
    [ ! -e "$installed_dir_unix" ] || fail "$install_dir_windows is still there: $(ls "$installed_dir_unix")"
    expect_no_value "$run_key" Dozewarden
    expect_no_key "$event_source_key"
    expect_no_key "$service_key"
    expect_process_count dozewarden-service.exe 0
    expect_process_count dozewarden.exe 0
    expect_products ""
}

# The event log entries as Wine's trace shows them (ReportEventW with its arguments), for
# the scripts that follow what the service and its guards write. The services, and so the
# service and its guards, write their trace to the stderr of the session's first process:
# start_trace starts the session again with the event-log channel on, into $trace.
start_trace() {
    trace="$logs/trace.log"
    WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$prefix" wineserver -w </dev/null >/dev/null 2>&1 || true
    WINEDEBUG=-all,+eventlog,fixme+advapi wineserver -p </dev/null >/dev/null 2>&1 || true
    WINEDEBUG=-all,+eventlog,fixme+advapi wine cmd /c exit </dev/null >"$trace" 2>&1 || true
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $2 ms for a trace line matching the extended regular expression $1.
wait_for_trace() {
    local pattern=$1 timeout_ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + timeout_ms))
    until grep -aqE "$pattern" "$trace"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "$what: no trace line matching '$pattern' within $timeout_ms ms"
        sleep 0.05
    done
}

trace_count() { grep -acE "$1" "$trace" || true; }

# The entry of the given type (1 error, 2 warning, 4 information) and id (hexadecimal, as
# Wine's trace shows it).
entry_pattern() { echo "ReportEventW \\(.*,0x000$1,0x0000,0x00000$2,"; }
