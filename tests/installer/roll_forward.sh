#!/usr/bin/env bash
# Rolling forward and the refused step back: the package built as version N is installed
# with options, a user's own settings and a computer policy; then the package built from
# the same sources as version N+1. Every installed file must be N+1's, the options, the
# settings and the policy kept, the service must run N+1 and one product be listed. Then
# N's package over N+1 must be refused with its message and change nothing.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

policy_key='HKLM\Software\Policies\Tallowmere\Dozewarden'
version_of() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" { print $2 }'; }
version=$(version_of "$msi")
next_version=$(version_of "$next_msi")
[ "${next_version##*.}" -eq $((${version##*.} + 1)) ] ||
    fail "the packages are $version and $next_version, not N and N+1"

# Each package's files as its cabinet holds them: "SHA-256  name" lines, sorted.
unpacked_sums() {
    local folder=$1
    (cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum)
}
unpack() {
    local package=$1 into=$2
    rm -rf "$into"
    mkdir -p "$into"
    msiextract -C "$into" "$package" >/dev/null
    unpacked_sums "$into/Dozewarden"
}
sums=$(unpack "$msi" "$logs/unpacked-$version")
next_sums=$(unpack "$next_msi" "$logs/unpacked-$next_version")
# The programs differ from build to build; the template and the documents are the same.
[ "$sums" != "$next_sums" ] || fail "the packages $version and $next_version install the same bytes"

expect_installed_files() {
    local expected_sums=$1 expected_version=$2 installed exe
    installed=$(unpacked_sums "$installed_dir_unix")
    [ "$installed" = "$expected_sums" ] ||
        fail "the installed files are not those of $expected_version:"$'\n'"$(diff <(echo "$expected_sums") <(echo "$installed"))"
    for exe in "$installed_exe_windows" "$installed_service_windows"; do
        read -r file_version product_text <<<"$(run_tool "$file_version_exe" "$exe")"
        [ "$file_version" = "$expected_version.0" ] && [ "$product_text" = "$expected_version" ] ||
            fail "$exe is version $file_version ($product_text), expected $expected_version"
    done
}

fresh_prefix
wine reg add "$settings_key" /v IDLESECONDS /t REG_DWORD /d 900 /f </dev/null >/dev/null 2>&1
# A typo's 5 seconds, which the service raises to a minute with a warning.
wine reg add "$policy_key" /v DisconnectedSeconds /t REG_DWORD /d 5 /f </dev/null >/dev/null 2>&1

log "install $version"
install_ok install /i "$(winepath -w "$msi")" IDLEACTION=lock TIMEOUT=600 WARNING=120
expect_installed_files "$sums" "$version"
expect_products "$version"
read -r product_code _ <<<"$(installed_products)"
uninstall_key="$uninstall_root\\$product_code"
expect_value "$uninstall_key" DisplayVersion "REG_SZ $version"
expect_value "$uninstall_key" HelpLink "REG_SZ $install_dir_windows\\installing.md"
expect_value "$uninstall_key" URLInfoAbout "REG_SZ $install_dir_windows\\installing.md"
# The estimated size in KiB, ARPSIZE: Windows shows it as EstimatedSize; Wine writes it
# into the value Size and leaves EstimatedSize at its own 0 (docs/dev/wine-notes.md).
arp_size=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ARPSIZE" { print $2 }')
[ "${arp_size:-0}" -gt 100 ] || fail "the package's ARPSIZE is '$arp_size', expected the files' size in KiB"
size=$(registry_value "$uninstall_key" Size) || size="(missing)"
estimated=$(registry_value "$uninstall_key" EstimatedSize) || estimated="(missing)"
if [ "$size" != "REG_SZ $arp_size" ] && [ "$size" != "REG_DWORD $(printf '0x%x' "$arp_size")" ] &&
    [ "$estimated" != "REG_DWORD $(printf '0x%x' "$arp_size")" ]; then
    fail "neither Size ('$size') nor EstimatedSize ('$estimated') is the package's $arp_size KiB"
fi
pass "$version installed: its files and versions; help link, about link and size ($arp_size KiB)"

log "upgrade to $next_version"
install_ok upgrade /i "$(winepath -w "$next_msi")"
expect_installed_files "$next_sums" "$next_version"
expect_products "$next_version"
expect_service_options "L:lock T:600 I:120"
expect_value "$settings_key" IDLESECONDS "REG_DWORD 0x384"
expect_value "$policy_key" DisconnectedSeconds "REG_DWORD 0x5"
expect_service_state RUNNING
expect_process_count dozewarden-service.exe 1
pass "every file is $next_version's, one product, options, settings and policy kept"

# The service that runs names its build when it starts.
start_trace
escaped_version=${next_version//./\\.}
wait_for_trace "L\"The Dozewarden service $escaped_version \\(commit [0-9a-f]+\\) has started" 20000 \
    "the service's start entry naming $next_version"
wait_for_trace "The DisconnectedSeconds 5 \\(computer policy\\) is below the least value of 60 seconds" \
    20000 "the service's warning 1071 about DisconnectedSeconds=5"
# (Wine's trace cuts the guard's settings entry short before its last paragraph, which
# names the build: the guard is known to be N+1's by its file alone.)
expect_process_count dozewarden.exe 1
pass "the service runs $next_version and says so in its start entry, warns of DisconnectedSeconds=5 and takes 60; its guard runs"

log "the older $version over $next_version"
msiexec_step downgrade /i "$(winepath -w "$msi")" IDLEACTION=logout
[ "$msiexec_status" -eq "$exit_install_failure" ] ||
    fail "installing $version over $next_version ended with $msiexec_status, expected $exit_install_failure"
# The refusal is the launch condition on WIX_DOWNGRADE_DETECTED, which FindRelatedProducts
# set; Windows writes its message into the log, Wine only fails (docs/dev/wine-notes.md).
grep -aqF "WIX_DOWNGRADE_DETECTED = {" "$logs/downgrade.log" ||
    fail "the refused downgrade did not find the newer product ($logs/downgrade.log)"
msiinfo export "$msi" LaunchCondition | tr -d '\r' |
    grep -qxF $'NOT WIX_DOWNGRADE_DETECTED\tA newer version of Dozewarden is already installed. To go back to this older version, remove the installed one first; the settings stay.' ||
    fail "the package lacks the launch condition that refuses a downgrade with its message"
expect_installed_files "$next_sums" "$next_version"
expect_products "$next_version"
expect_service_options "L:lock T:600 I:120"
expect_service_state RUNNING
pass "the older package is refused with its message and changes nothing"

log "the same version again repairs"
rm -f "$installed_dir_unix/LICENSE.txt"
install_ok repair /i "$(winepath -w "$next_msi")" REINSTALL=ALL REINSTALLMODE=omus
expect_installed_files "$next_sums" "$next_version"
expect_products "$next_version"
pass "a reinstall of $next_version puts back a removed file"
