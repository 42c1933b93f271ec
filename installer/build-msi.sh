#!/usr/bin/env bash
# Builds Dozewarden's MSI with wixl, then writes into it with msibuild the two things
# wixl cannot express:
#  - EventMessageFile as REG_EXPAND_SZ: wixl writes Type="expandable" as a plain string;
#    the Registry table marks an expandable string with a leading "#%".
#  - The option properties in SecureCustomProperties, so that an elevated install
#    started from a user's session hands them on to the part that runs as the system.
#
#   build-msi.sh WXS EXE CUSTOM_ACTIONS_DLL VERSION PRODUCT_CODE UPGRADE_CODE OUTPUT
set -euo pipefail

if [ $# -ne 7 ]; then
    echo "usage: $0 WXS EXE CUSTOM_ACTIONS_DLL VERSION PRODUCT_CODE UPGRADE_CODE OUTPUT" >&2
    exit 2
fi
wxs=$(realpath "$1")
exe=$2
custom_actions=$3
version=$4
product_code=$5
upgrade_code=$6
output=$7

option_properties="IDLEACTION;TIMEOUT;WARNING;HIDE"

# wixl looks for the files named in the .wxs in its working directory only.
stage="$output.files"
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/dozewarden.exe"
cp "$custom_actions" "$stage/dozewarden_custom_actions.dll"
msi="$stage/package.msi"

# wixl ignores attributes it does not know with no more than a GLib warning: treat every
# warning as an error, so that nothing is silently left out of the package.
wixl_messages=$(cd "$stage" && wixl -a x64 -D "Version=$version" \
    -D "ProductCode=$product_code" -D "UpgradeCode=$upgrade_code" -o "$msi" "$wxs" 2>&1) ||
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

secure=$(table_value Property SecureCustomProperties 2)
msibuild "$msi" -q "UPDATE Property SET Value = '${secure:+$secure;}$option_properties' WHERE Property = 'SecureCustomProperties'"

# msibuild reports success even when an UPDATE matches no row.
[ "$(table_value Registry EventMessageFile 5)" = '#%[#DozewardenExe]' ] ||
    { echo "$0: EventMessageFile is not expandable in $msi" >&2; exit 1; }
case ";$(table_value Property SecureCustomProperties 2);" in
    *";$option_properties;"*) ;;
    *) echo "$0: SecureCustomProperties lacks $option_properties in $msi" >&2; exit 1 ;;
esac

mv "$msi" "$output"
rm -rf "$stage"
