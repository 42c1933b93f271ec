#!/usr/bin/env bash
# Puts together the folder an administrator downloads:
#   dozewarden-VERSION.msi   the package
#   dozewarden.admx, LANGUAGE/dozewarden.adml
#                            the administrative template, in every language of policy/
#   CHANGELOG.md             the section of CHANGELOG.md about this version
#   LICENSE                  the licence
#   release.txt              the version, the commit, the upgrade and product codes, whether
#                            the package is signed, and the files the MSI installs with
#                            their versions and SHA-256
#   SHA256SUMS               the SHA-256 of every other file, as `sha256sum -c --strict`
#                            (and Get-FileHash on Windows) reads them
# scripts/check-release.sh checks the result.
#
#   make-release.sh OUTPUT_DIR MSI POLICY_DIR VERSION COMMIT UPGRADE_CODE PRODUCT_CODE CHANGELOG LICENSE
set -euo pipefail

if [ $# -ne 9 ]; then
    echo "usage: $0 OUTPUT_DIR MSI POLICY_DIR VERSION COMMIT UPGRADE_CODE PRODUCT_CODE CHANGELOG LICENSE" >&2
    exit 2
fi
output=$1
msi=$(realpath "$2")
policy=$3
version=$4
commit=$5
upgrade_code=$6
product_code=$7
changelog=$8
license=$9

# Made afresh, so that a language folder removed from policy/ or an older package does not
# stay behind.
rm -rf "$output"
mkdir -p "$output"
msi_name="dozewarden-$version.msi"
cp "$msi" "$output/$msi_name"
cp "$policy/dozewarden.admx" "$output/"
for adml in "$policy"/*/dozewarden.adml; do
    [ -f "$adml" ] || continue
    language=$(basename "$(dirname "$adml")")
    mkdir -p "$output/$language"
    cp "$adml" "$output/$language/"
done
cp "$license" "$output/LICENSE"

# The changelog's first section: from the first "## " heading to the next one.
awk '/^## / { if (seen) exit; seen = 1 } seen' "$changelog" >"$output/CHANGELOG.md"
[ -s "$output/CHANGELOG.md" ] || { echo "$0: $changelog has no section" >&2; exit 1; }

# The files the package installs: each file's version from its File row (empty for the
# files without one) and the SHA-256 of the file as unpacked from the cabinet.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
msiinfo export "$msi" File | tr -d '\r' | tail -n +4 >"$work/files"
msiinfo export "$msi" Component | tr -d '\r' | tail -n +4 >"$work/components"
msiinfo export "$msi" Directory | tr -d '\r' | tail -n +4 >"$work/directories"
(cd "$work" && mkdir cab && msiextract -C cab "$msi" >/dev/null)

# The folder of a directory row, as installed: "Dozewarden\PolicyDefinitions\de-DE".
install_path() {
    local directory=$1 path="" parent name
    while [ -n "$directory" ] && [ "$directory" != INSTALLFOLDER ]; do
        parent=$(awk -F'\t' -v d="$directory" '$1 == d { print $2 }' "$work/directories")
        name=$(awk -F'\t' -v d="$directory" '$1 == d { print $3 }' "$work/directories")
        name=${name#*|}
        path="$name${path:+\\$path}"
        directory=$parent
    done
    echo "$path"
}

signature="not signed"
if osslsigncode extract-signature -in "$msi" -out "$work/signature" >/dev/null 2>&1; then
    # The signer: the first certificate that its subject did not issue itself (the
    # others are the chain up to a root).
    signer=$(openssl pkcs7 -inform DER -in "$work/signature" -print_certs -noout 2>/dev/null |
        awk '/^subject=/ { subject = substr($0, 9) } /^issuer=/ { if (substr($0, 8) != subject) { print subject; exit } }')
    signature="signed (Authenticode${signer:+, by $signer})"
fi

{
    echo "Dozewarden $version"
    echo "Version: $version"
    echo "Commit: $commit"
    echo "UpgradeCode: {$upgrade_code}"
    echo "ProductCode: {$product_code}"
    echo "Package: $msi_name"
    echo "Signature: $signature"
    echo
    echo "Files the package installs under C:\\Program Files\\Dozewarden (path, file version or -, SHA-256):"
    # Fields separated by "|" (no file name holds one): tabs would run together where a
    # file has no version.
    awk -F'\t' '{ print $1 "|" $2 "|" $3 "|" ($5 == "" ? "-" : $5) }' "$work/files" |
    while IFS='|' read -r file component name file_version; do
        name=${name#*|}
        directory=$(awk -F'\t' -v c="$component" '$1 == c { print $3 }' "$work/components")
        folder=$(install_path "$directory")
        relative="${folder:+$folder\\}$name"
        unpacked=$(find "$work/cab" -type f -path "*/${relative//\\//}" | head -n 1)
        [ -n "$unpacked" ] || { echo "$0: $relative ($file) is not in the package's cabinet" >&2; exit 1; }
        printf '%s  %s  %s\n' "$relative" "$file_version" "$(sha256sum "$unpacked" | cut -d' ' -f1)"
    done | LC_ALL=C sort | sed 's/^/  /'
    echo
    echo "The SHA-256 of every file of this folder is in SHA256SUMS: check them with"
    echo "sha256sum -c --strict SHA256SUMS, or compare Get-FileHash on Windows."
} >"$output/release.txt"

(cd "$output" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
    xargs -d '\n' sha256sum) >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$output/SHA256SUMS"
