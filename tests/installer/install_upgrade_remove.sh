#!/usr/bin/env bash
# The package's life on one machine: a silent install with options, a reinstall and an
# upgrade that each change one option, a repair of the guards' command line edited by
# hand, and the removal, checked in the registry, on disk, in Programs and Features, in
# the log and in the running service and guard.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

fresh_prefix

# A user's own settings, which the package must never touch.
wine_helper reg add "$settings_key" /v IDLESECONDS /t REG_DWORD /d 900 /f ||
    fail "could not write the user's own IDLESECONDS"
expect_value "$settings_key" IDLESECONDS "REG_DWORD 0x384"

log "install with every option"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=Lock TIMEOUT=600 WARNING=120 HIDE=true
[ -f "$installed_dir_unix/dozewarden.exe" ] || fail "dozewarden.exe is not in $install_dir_windows"
[ -f "$installed_dir_unix/dozewarden-service.exe" ] || fail "dozewarden-service.exe is not in $install_dir_windows"
expect_no_value "$run_key" Dozewarden
expect_service_options "L:lock T:600 I:120 S:true"
expect_value "$service_key" Start "REG_DWORD 0x2"
expect_value "$service_key" ObjectName "REG_SZ LocalSystem"
expect_value "$event_source_key" EventMessageFile "REG_EXPAND_SZ $installed_exe_windows"
expect_value "$event_source_key" TypesSupported "REG_DWORD 0x7"
# The administrative template in every language of the sources, for administrators to copy.
policy_sources="$installer_root/policy"
cmp -s "$policy_sources/dozewarden.admx" "$installed_dir_unix/PolicyDefinitions/dozewarden.admx" ||
    fail "PolicyDefinitions\\dozewarden.admx is missing or differs from policy/"
for adml in "$policy_sources"/*/dozewarden.adml; do
    language=$(basename "$(dirname "$adml")")
    cmp -s "$adml" "$installed_dir_unix/PolicyDefinitions/$language/dozewarden.adml" ||
        fail "PolicyDefinitions\\$language\\dozewarden.adml is missing or differs from policy/"
done
pass "files, service with the options (no Run value), event source and the template are there"

expect_service_state RUNNING
expect_process_count dozewarden-service.exe 1
expect_process_count dozewarden.exe 1
pass "the service runs and has started one guard"
# The path has a blank: unquoted, Windows would try C:\Program.exe first.
expect_value "$service_key" ImagePath "REG_SZ \"$installed_service_windows\""
pass "the service's ImagePath is quoted"

checked=$(run_tool "$message_check_exe" "$installed_exe_windows") ||
    fail "the installed exe's message table does not give the entries' texts:"$'\n'"$checked"
pass "the installed exe's message table gives each entry its text"

msi_version=$(installed_versions)
[[ "$msi_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "expected one product, found '$msi_version'"
for exe in "$installed_exe_windows" "$installed_service_windows"; do
    read -r file_version product_text <<<"$(run_tool "$file_version_exe" "$exe")"
    if [ "$file_version" != "$msi_version.0" ] || [ "$product_text" != "$msi_version" ]; then
        fail "$exe's version $file_version ($product_text) differs from the MSI's $msi_version"
    fi
done
pass "one product, version $msi_version, the same as the guard's and the service's"

read -r product_code _ product_icon <<<"$(installed_products)"
uninstall_key="$uninstall_root\\$product_code"
expect_value "$uninstall_key" DisplayVersion "REG_SZ $msi_version"
expect_value "$uninstall_key" Publisher "REG_SZ Tallowmere"
expect_value "$uninstall_key" InstallLocation "REG_SZ $install_dir_windows\\"
expect_value "$uninstall_key" Comments \
    "REG_SZ Locks, logs off, reboots or shuts down an idle session."
icon_sizes="16x16x32 32x32x32 48x48x32"
[ "$(run_tool "$icon_check_exe" "$installed_exe_windows")" = "$icon_sizes" ] ||
    fail "the installed exe's icon is not $icon_sizes: $(run_tool "$icon_check_exe" "$installed_exe_windows")"
[ "$product_icon" != "-" ] || fail "the product has no icon"
[ "$(run_tool "$icon_check_exe" --ico "$product_icon")" = "$icon_sizes" ] ||
    fail "the product icon $product_icon is not $icon_sizes"
pass "Programs and Features: version, publisher, folder, comment and the exe's icon ($icon_sizes)"

expect_logged install 'properties given: IDLEACTION="Lock" TIMEOUT="600" WARNING="120" HIDE="true".'
expect_logged install "there is no value Dozewarden under"
expect_logged install 'L:lock, from IDLEACTION="Lock".'
expect_logged install "the guards' options will be: L:lock T:600 I:120 S:true."
pass "the log says what was given, what was there and what the guards get"

log "reinstall changing one option"
install_ok reinstall /i "$(winepath -w "$msi")" REINSTALL=ALL REINSTALLMODE=omus WARNING=30
expect_service_options "L:lock T:600 I:30 S:true"
expect_logged reinstall "T:600, kept from the command line already there (TIMEOUT not given)."
expect_logged reinstall 'I:30, from WARNING="30".'
expect_service_state RUNNING
expect_process_count dozewarden.exe 1
pass "a reinstall changes the option given and keeps the others; one guard runs"

log "upgrade to the newer package, changing another option"
install_ok upgrade /i "$(winepath -w "$next_msi")" TIMEOUT=900
next_version=$(installed_versions)
[[ "$next_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "expected one product after the upgrade, found '$next_version'"
[ "$next_version" != "$msi_version" ] || fail "the upgrade left version $msi_version installed"
[ -f "$installed_dir_unix/dozewarden.exe" ] || fail "dozewarden.exe is gone after the upgrade"
expect_service_options "L:lock T:900 I:30 S:true"
expect_value "$event_source_key" EventMessageFile "REG_EXPAND_SZ $installed_exe_windows"
expect_service_state RUNNING
expect_process_count dozewarden-service.exe 1
expect_process_count dozewarden.exe 1
pass "one product left, version $next_version; the other options kept; one service, one guard"

log "repair a command line edited by hand"
# The program reads L:lock and T:600 (hexadecimal) from it; "I:30<tab>S:true" has three
# fields and is no option, so the warning period and the task list have their defaults.
wine reg add "$guard_command_line_key" /v GuardCommandLine /t REG_SZ /f \
    /d "\"$installed_exe_windows\" L:Lock T:&h258 I:30"$'\t'"S:true" </dev/null >/dev/null 2>&1
install_ok repair /i "$(winepath -w "$next_msi")" REINSTALL=ALL REINSTALLMODE=omus
expect_service_options "L:lock T:600"
expect_logged repair "I: none: WARNING not given, and the command line already there has no I: option"
pass "a repair keeps what the program made of the command line, and nothing else"

log "remove"
install_ok remove /x "$(winepath -w "$next_msi")"
expect_nothing_installed
expect_value "$settings_key" IDLESECONDS "REG_DWORD 0x384"
pass "files, service, guard, event source and product are gone; the user's settings are not"
