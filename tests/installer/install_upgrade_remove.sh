#!/usr/bin/env bash
# The package's life on one machine: a silent install with options, a reinstall and an
# upgrade that each change one option, a repair of a Run value edited by hand, and the
# removal, checked in the registry, on disk, in Programs and Features and in the log.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

fresh_prefix

# A user's own settings, which the package must never touch.
wine reg add "$settings_key" /v IDLESECONDS /t REG_DWORD /d 900 /f </dev/null >/dev/null 2>&1
expect_value "$settings_key" IDLESECONDS "REG_DWORD 0x384"

log "install with every option"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=Lock TIMEOUT=600 WARNING=120 HIDE=true
[ -f "$installed_dir_unix/dozewarden.exe" ] || fail "dozewarden.exe is not in $install_dir_windows"
expect_value "$run_key" Dozewarden \
    "REG_SZ \"$installed_exe_windows\" L:lock T:600 I:120 S:true"
expect_value "$event_source_key" EventMessageFile "REG_EXPAND_SZ $installed_exe_windows"
expect_value "$event_source_key" TypesSupported "REG_DWORD 0x7"
pass "file, Run value and event source are there"

checked=$(run_tool "$message_check_exe" "$installed_exe_windows") ||
    fail "the installed exe's message table does not give the entries' texts:"$'\n'"$checked"
pass "the installed exe's message table gives each entry its text"

msi_version=$(installed_versions)
[[ "$msi_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "expected one product, found '$msi_version'"
read -r file_version product_text <<<"$(run_tool "$file_version_exe" "$installed_exe_windows")"
if [ "$file_version" != "$msi_version.0" ] || [ "$product_text" != "$msi_version" ]; then
    fail "the exe's version $file_version ($product_text) differs from the MSI's $msi_version"
fi
pass "one product, version $msi_version, the same as the exe's"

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
expect_logged install "the Run value's options will be: L:lock T:600 I:120 S:true."
pass "the log says what was given, what was there and what the Run value gets"

log "reinstall changing one option"
install_ok reinstall /i "$(winepath -w "$msi")" REINSTALL=ALL REINSTALLMODE=omus WARNING=30
expect_value "$run_key" Dozewarden \
    "REG_SZ \"$installed_exe_windows\" L:lock T:600 I:30 S:true"
expect_logged reinstall "T:600, kept from the Run value already there (TIMEOUT not given)."
expect_logged reinstall 'I:30, from WARNING="30".'
pass "a reinstall changes the option given and keeps the others"

log "upgrade to the newer package, changing another option"
install_ok upgrade /i "$(winepath -w "$next_msi")" TIMEOUT=900
next_version=$(installed_versions)
[[ "$next_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "expected one product after the upgrade, found '$next_version'"
[ "$next_version" != "$msi_version" ] || fail "the upgrade left version $msi_version installed"
[ -f "$installed_dir_unix/dozewarden.exe" ] || fail "dozewarden.exe is gone after the upgrade"
expect_value "$run_key" Dozewarden \
    "REG_SZ \"$installed_exe_windows\" L:lock T:900 I:30 S:true"
expect_value "$event_source_key" EventMessageFile "REG_EXPAND_SZ $installed_exe_windows"
pass "one product left, version $next_version; the other options kept"

log "repair a Run value edited by hand"
# The program reads L:lock and T:600 (hexadecimal) from it; "I:30<tab>S:true" has three
# fields and is no option, so the warning period and the task list have their defaults.
wine reg add "$run_key" /v Dozewarden /t REG_SZ /f \
    /d "\"$installed_exe_windows\" L:Lock T:&h258 I:30"$'\t'"S:true" </dev/null >/dev/null 2>&1
install_ok repair /i "$(winepath -w "$next_msi")" REINSTALL=ALL REINSTALLMODE=omus
expect_value "$run_key" Dozewarden "REG_SZ \"$installed_exe_windows\" L:lock T:600"
expect_logged repair "I: none: WARNING not given, and the Run value already there has no I: option"
pass "a repair keeps what the program made of the Run value, and nothing else"

log "remove"
install_ok remove /x "$(winepath -w "$next_msi")"
expect_nothing_installed
expect_value "$settings_key" IDLESECONDS "REG_DWORD 0x384"
pass "files, Run value, event source and product are gone; the user's settings are not"
