#!/usr/bin/env bash
# Puts together the folder an administrator downloads: the MSI, the administrative
# template with every language folder of policy/ that holds the ADML, and release.txt with
# the version, the upgrade code, this version's product code and the SHA-256 of each file.
# scripts/check-release.sh checks the result.
#
#   make-release.sh OUTPUT_DIR MSI POLICY_DIR VERSION UPGRADE_CODE PRODUCT_CODE
set -euo pipefail

if [ $# -ne 6 ]; then
    echo "usage: $0 OUTPUT_DIR MSI POLICY_DIR VERSION UPGRADE_CODE PRODUCT_CODE" >&2
    exit 2
fi
output=$1
msi=$2
policy=$3
version=$4
upgrade_code=$5
product_code=$6

# Made afresh, so that a language folder removed from policy/ does not stay behind.
rm -rf "$output"
mkdir -p "$output"
cp "$msi" "$output/dozewarden.msi"
cp "$policy/dozewarden.admx" "$output/"
files=(dozewarden.msi dozewarden.admx)
for adml in "$policy"/*/dozewarden.adml; do
    [ -f "$adml" ] || continue
    language=$(basename "$(dirname "$adml")")
    mkdir -p "$output/$language"
    cp "$adml" "$output/$language/"
    files+=("$language/dozewarden.adml")
done

# Lines of "hash  path" are what sha256sum -c reads; the other lines it skips.
{
    echo "Dozewarden $version"
    echo "Version: $version"
    echo "UpgradeCode: {$upgrade_code}"
    echo "ProductCode: {$product_code}"
    echo
    echo "SHA-256 of each file (check with sha256sum -c release.txt, or Get-FileHash on Windows):"
    (cd "$output" && sha256sum "${files[@]}")
} >"$output/release.txt.new"
mv "$output/release.txt.new" "$output/release.txt"
