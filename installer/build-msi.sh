#!/usr/bin/env bash
# Builds Dozewarden's MSI with wixl, then writes into it with msibuild the things wixl
# cannot express:
#  - EventMessageFile as REG_EXPAND_SZ: wixl writes Type="expandable" as a plain string;
#    the Registry table marks an expandable string with a leading "#%".
#  - The option properties in SecureCustomProperties, so that an elevated install
#    started from a user's session hands them on to the part that runs as the system.
#  - Each exe's file version and language in its File row (wixl leaves them empty), so
#    that Windows Installer compares versions when it replaces the file. A versioned file
#    has no row in MsiFileHash, which is for unversioned files only.
#  - ARPSIZE, the estimated size Programs and Features shows, in KiB of the files.
#  - The service's security descriptor (MsiLockPermissionsEx) and its recovery
#    (MsiServiceConfigFailureActions, applied by MsiConfigureServices).
#
# POLICY_WXS is the WiX source of the administrative template's files (made by Msi.cmake),
# which it names as they are in POLICY_DIR, under policy/. LICENSE is installed as
# LICENSE.txt, HELP (docs/installing.md) as installing.md, the page Programs and
# Features links to.
#
# The staged exes and DLL are signed before they are packed, and the MSI after
# (installer/sign.sh: only when the environment names a certificate).
#
#   build-msi.sh WXS EXE SERVICE_EXE CUSTOM_ACTIONS_DLL ICON VERSION PRODUCT_CODE UPGRADE_CODE OUTPUT POLICY_WXS POLICY_DIR LICENSE HELP
set -euo pipefail

if [ $# -ne 13 ]; then
    echo "usage: $0 WXS EXE SERVICE_EXE CUSTOM_ACTIONS_DLL ICON VERSION PRODUCT_CODE UPGRADE_CODE OUTPUT POLICY_WXS POLICY_DIR LICENSE HELP" >&2
    exit 2
fi
wxs=$(realpath "$1")
exe=$2
service_exe=$3
custom_actions=$4
icon=$5
version=$6
product_code=$7
upgrade_code=$8
output=$9
policy_wxs=$(realpath "${10}")
policy_dir=${11}
license=${12}
help=${13}
sign="$(dirname "$0")/sign.sh"
# Said once per build folder when there is no certificate.
unsigned_note="$(dirname "$output")/.unsigned-noted"

option_properties="IDLEACTION;TIMEOUT;WARNING;HIDE"

# wixl looks for the files named in the .wxs in its working directory only.
stage="$output.files"
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/dozewarden.exe"
cp "$service_exe" "$stage/dozewarden-service.exe"
cp "$custom_actions" "$stage/dozewarden_custom_actions.dll"
cp "$icon" "$stage/dozewarden.ico"
cp "$license" "$stage/LICENSE.txt"
cp "$help" "$stage/installing.md"
bash "$sign" --note-once "$unsigned_note" "$stage/dozewarden.exe" "$stage/dozewarden-service.exe" \
    "$stage/dozewarden_custom_actions.dll"
# The template and its language folders (only the folders that hold the ADML).
mkdir -p "$stage/policy"
cp "$policy_dir/dozewarden.admx" "$stage/policy/"
for adml in "$policy_dir"/*/dozewarden.adml; do
    [ -f "$adml" ] || continue
    language=$(basename "$(dirname "$adml")")
    mkdir -p "$stage/policy/$language"
    cp "$adml" "$stage/policy/$language/"
done
msi="$stage/package.msi"

# The file version of a PE file, "major.minor.build.revision": the four 16-bit parts of the
# VS_FIXEDFILEINFO after its signature 0xFEEF04BD (the last one found: the resources come
# after the code). Fails when there is none.
file_version() {
    local offset parts
    offset=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$1" | tail -n 1 | cut -d: -f1)
    [ -n "$offset" ] || return 1
    # dwFileVersionMS (minor, then major, as little-endian words), then dwFileVersionLS.
    read -r -a parts <<<"$(od -An -tu2 -j $((offset + 8)) -N 8 "$1")"
    [ ${#parts[@]} -eq 4 ] || return 1
    echo "${parts[1]}.${parts[0]}.${parts[3]}.${parts[2]}"
}
exe_version=$(file_version "$exe") || { echo "$0: $exe has no version information" >&2; exit 1; }
service_version=$(file_version "$service_exe") ||
    { echo "$0: $service_exe has no version information" >&2; exit 1; }
# Both programs are of the package's version, so that an upgrade replaces each of them.
for found in "$exe_version" "$service_version"; do
    [ "$found" = "$version.0" ] ||
        { echo "$0: a program's file version is $found, the package's version $version" >&2; exit 1; }
done
# The installed files' size in KiB, rounded up.
size_kib=$(( ($(cat "$stage"/*.exe "$stage/LICENSE.txt" "$stage/installing.md" "$stage"/policy/*.admx \
    "$stage"/policy/*/*.adml | wc -c) + 1023) / 1024 ))

# wixl ignores attributes it does not know with no more than a GLib warning: treat every
# warning as an error, so that nothing is silently left out of the package.
wixl_messages=$(cd "$stage" && wixl -a x64 -D "Version=$version" \
    -D "ProductCode=$product_code" -D "UpgradeCode=$upgrade_code" -o "$msi" "$wxs" "$policy_wxs" 2>&1) ||
    { echo "$wixl_messages" >&2; exit 1; }
if [ -n "$wixl_messages" ]; then
    echo "$wixl_messages" >&2
    echo "$0: wixl reported problems in $wxs" >&2
    exit 1
fi

# A row of an exported table, without the carriage return msiinfo ends lines with.
table_value() {
    local table=$1 key=$2 column=$3
    msiinfo export "$msi" "$table" | tr -d '\r' |
        awk -F'\t' -v key="$key" -v column="$column" '$1 == key { print $column }'
}

msibuild "$msi" -q "UPDATE Registry SET Value = '#%[#DozewardenExe]' WHERE Registry = 'EventMessageFile'"

for row in "DozewardenExe $exe_version" "DozewardenServiceExe $service_version"; do
    read -r file file_version_found <<<"$row"
    msibuild "$msi" -q "UPDATE File SET Version = '$file_version_found', Language = '1033' WHERE File = '$file'"
    msibuild "$msi" -q "DELETE FROM MsiFileHash WHERE File_ = '$file'"
done
msibuild "$msi" -q "INSERT INTO Property (Property, Value) VALUES ('ARPSIZE', '$size_kib')"

secure=$(table_value Property SecureCustomProperties 2)
msibuild "$msi" -q "UPDATE Property SET Value = '${secure:+$secure;}$option_properties' WHERE Property = 'SecureCustomProperties'"

# The service's security descriptor, in place of the default one: the system and
# administrators have full control; interactive, service and authenticated users may
# only read its configuration and status (CC LC SW LO RC), so no standard user can
# stop, pause, reconfigure or delete it, nor send it controls of its own. Windows
# Installer 5.0 applies it when it installs the service.
service_sddl='D:(A;;CCLCSWRPWPDTLOCRSDRCWDWO;;;SY)(A;;CCLCSWRPWPDTLOCRSDRCWDWO;;;BA)(A;;CCLCSWLORC;;;IU)(A;;CCLCSWLORC;;;SU)(A;;CCLCSWLORC;;;AU)'
msibuild "$msi" -q "CREATE TABLE \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\` CHAR(72) NOT NULL, \`LockObject\` CHAR(72) NOT NULL, \`Table\` CHAR(32) NOT NULL, \`SDDLText\` LONGCHAR NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`MsiLockPermissionsEx\`)"
msibuild "$msi" -q "INSERT INTO \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\`, \`LockObject\`, \`Table\`, \`SDDLText\`) VALUES ('ServiceSecurity', 'DozewardenService', 'ServiceInstall', '$service_sddl')"
# Should the service itself ever end without being stopped, the service control manager
# starts it again after 5 seconds, every time (the failure count is reset after a day).
msibuild "$msi" -q "CREATE TABLE \`MsiServiceConfigFailureActions\` (\`MsiServiceConfigFailureActions\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL, \`Event\` SHORT NOT NULL, \`ResetPeriod\` LONG, \`RebootMessage\` CHAR(255), \`Command\` CHAR(255), \`Actions\` CHAR(255), \`DelayActions\` CHAR(255), \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`MsiServiceConfigFailureActions\`)"
msibuild "$msi" -q "INSERT INTO \`MsiServiceConfigFailureActions\` (\`MsiServiceConfigFailureActions\`, \`Name\`, \`Event\`, \`ResetPeriod\`, \`Actions\`, \`DelayActions\`, \`Component_\`) VALUES ('ServiceRecovery', 'Dozewarden', 1, 86400, '1[~]1[~]1', '5000[~]5000[~]5000', 'Service')"
# The action that applies the table, right after the service is installed.
msibuild "$msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('MsiConfigureServices', 'VersionMsi >= \"5.00\"', 5850)"

# msibuild reports success even when an UPDATE matches no row.
[ "$(table_value Registry EventMessageFile 5)" = '#%[#DozewardenExe]' ] ||
    { echo "$0: EventMessageFile is not expandable in $msi" >&2; exit 1; }
for row in "DozewardenExe $exe_version" "DozewardenServiceExe $service_version"; do
    read -r file file_version_found <<<"$row"
    [ "$(table_value File "$file" 5)" = "$file_version_found" ] ||
        { echo "$0: the File row $file lacks its version $file_version_found in $msi" >&2; exit 1; }
    [ -z "$(table_value MsiFileHash "$file" 1)" ] ||
        { echo "$0: $file still has a file hash in $msi" >&2; exit 1; }
done
[ "$(table_value Property ARPSIZE 2)" = "$size_kib" ] ||
    { echo "$0: ARPSIZE is not in $msi" >&2; exit 1; }
case ";$(table_value Property SecureCustomProperties 2);" in
    *";$option_properties;"*) ;;
    *) echo "$0: SecureCustomProperties lacks $option_properties in $msi" >&2; exit 1 ;;
esac

[ "$(table_value MsiLockPermissionsEx ServiceSecurity 4)" = "$service_sddl" ] ||
    { echo "$0: the service's security descriptor is not in $msi" >&2; exit 1; }
[ -n "$(table_value MsiServiceConfigFailureActions ServiceRecovery 2)" ] &&
    [ "$(table_value InstallExecuteSequence MsiConfigureServices 3)" = 5850 ] ||
    { echo "$0: the service's recovery actions are not in $msi" >&2; exit 1; }

bash "$sign" --note-once "$unsigned_note" "$msi"
mv "$msi" "$output"
rm -rf "$stage"
