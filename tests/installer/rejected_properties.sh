#!/usr/bin/env bash
# A property value the program could not use, one that would slip further options into
# the guards' command line, a negative idle limit or warning period, an idle limit under a
# minute (a typo of minutes for seconds), or an install folder
# outside Program Files stops the install with a message that names it, and leaves nothing
# behind: neither on a clean machine nor when it comes with an upgrade. An older package
# does not replace a newer one either.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

fresh_prefix

# Each case: the property as given to msiexec, then the start of the message it gives.
cases=(
    "TIMEOUT=abc|TIMEOUT is \"abc\" but must be 0 or a whole number"
    "IDLEACTION=explode|IDLEACTION is \"explode\" but must be lock, logout"
    "HIDE=maybe|HIDE is \"maybe\" but must be true or false"
    "TIMEOUT=60 L:nothing|TIMEOUT is \"60 L:nothing\" but must be 0 or a whole number"
    "WARNING=2147483648|WARNING is \"2147483648\" but must be a whole number"
    "IDLEACTION=[ProductName]|IDLEACTION is \"[ProductName]\" but must be"
    "TIMEOUT=-5|TIMEOUT is \"-5\" but must be 0 or a whole number of seconds from 60 to 2147483647."
    "TIMEOUT=30|TIMEOUT is \"30\" but must be 0 or a whole number of seconds from 60 to 2147483647."
    "WARNING=-1|WARNING is \"-1\" but must be a whole number of seconds from 0 to 2147483647."
    'INSTALLFOLDER=C:\Apps\Dozewarden|INSTALLFOLDER is "C:\Apps\Dozewarden\" but must be a folder inside C:\Program Files\: the service runs the programs in it as LocalSystem'
)

for index in "${!cases[@]}"; do
    property=${cases[$index]%%|*}
    message=${cases[$index]#*|}
    msiexec_step "rejected-$index" /i "$(winepath -w "$msi")" "$property"
    [ "$msiexec_status" -eq "$exit_install_failure" ] ||
        fail "$property: msiexec ended with $msiexec_status, expected $exit_install_failure (1603)"
    grep -aqF "Dozewarden setup stopped and changed nothing: $message" "$logs/rejected-$index.log" ||
        fail "$property: the log has no message '$message' ($logs/rejected-$index.log)"
    expect_nothing_installed
    pass "$property is rejected by name and nothing is installed"
done

log "a rejected upgrade leaves the installed version as it was"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=600
before=$(installed_versions)
msiexec_step rejected-upgrade /i "$(winepath -w "$next_msi")" TIMEOUT=abc
[ "$msiexec_status" -eq "$exit_install_failure" ] ||
    fail "the upgrade with TIMEOUT=abc ended with $msiexec_status, expected $exit_install_failure"
[ "$(installed_versions)" = "$before" ] || fail "installed versions changed: $(installed_versions)"
[ -f "$installed_dir_unix/dozewarden.exe" ] || fail "dozewarden.exe is gone"
expect_service_options "L:lock T:600"
expect_service_state RUNNING
pass "the earlier version, its file and its service are untouched"

log "an older package does not replace the newer one"
install_ok upgrade /i "$(winepath -w "$next_msi")"
after_upgrade=$(installed_versions)
msiexec_step downgrade /i "$(winepath -w "$msi")"
[ "$msiexec_status" -eq "$exit_install_failure" ] ||
    fail "installing the older package ended with $msiexec_status, expected $exit_install_failure"
[ "$(installed_versions)" = "$after_upgrade" ] || fail "installed versions changed: $(installed_versions)"
expect_service_options "L:lock T:600"
pass "the newer version stays"
