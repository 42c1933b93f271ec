#!/usr/bin/env bash
# Checks the release folder the Windows build made (default build/windows/release): the
# MSI with the project's version and upgrade code, the template and every language folder
# of policy/ as they are in the sources, and release.txt naming the version, the upgrade
# code and a correct SHA-256 of every file in the folder.
#
#   scripts/check-release.sh [RELEASE_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
release=${1:-$root/build/windows/release}
text="$release/release.txt"

fail() {
    echo "check-release: $*" >&2
    exit 1
}

[ -f "$text" ] || fail "$text is missing"
version=$(sed -n 's/^project(Dozewarden VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
upgrade_code=$(sed -n 's/^ *set(upgrade_code \([0-9A-F-]*\))/\1/p' "$root/installer/Msi.cmake")
[ -n "$version" ] && [ -n "$upgrade_code" ] || fail "cannot read the version or the upgrade code"
grep -qxF "Version: $version" "$text" || fail "release.txt does not give the version $version"
grep -qxF "UpgradeCode: {$upgrade_code}" "$text" || fail "release.txt does not give the upgrade code {$upgrade_code}"

# The package itself says the same.
property() {
    msiinfo export "$release/dozewarden.msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'
}
[ "$(property ProductVersion)" = "$version" ] || fail "the MSI's ProductVersion is '$(property ProductVersion)', not $version"
[ "$(property UpgradeCode)" = "{$upgrade_code}" ] || fail "the MSI's UpgradeCode is '$(property UpgradeCode)'"
grep -qxF "ProductCode: $(property ProductCode)" "$text" || fail "release.txt does not give the MSI's ProductCode $(property ProductCode)"

# The template as in the sources, in every language.
cmp -s "$root/policy/dozewarden.admx" "$release/dozewarden.admx" || fail "dozewarden.admx differs from policy/"
languages=0
for adml in "$root"/policy/*/dozewarden.adml; do
    language=$(basename "$(dirname "$adml")")
    cmp -s "$adml" "$release/$language/dozewarden.adml" || fail "$language/dozewarden.adml is missing or differs from policy/"
    languages=$((languages + 1))
done
[ "$languages" -gt 0 ] || fail "policy/ has no language folder"

# Every file of the folder has its checksum in release.txt, and each one is right.
listed=$(grep -E '^[0-9a-f]{64}  ' "$text" | cut -c67- | sort)
present=$(cd "$release" && find . -type f ! -name release.txt | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "release.txt lists$(printf ' %s' $listed), the folder holds$(printf ' %s' $present)"
(cd "$release" && grep -E '^[0-9a-f]{64}  ' release.txt | sha256sum -c --quiet --strict -) ||
    fail "a checksum in release.txt is wrong"
echo "check-release: $release holds Dozewarden $version (upgrade code {$upgrade_code}), the template in $languages language(s) and their checksums"
