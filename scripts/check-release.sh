#!/usr/bin/env bash
# Checks the release folder the Windows build made (default build/windows/release): the MSI
# named with its version, of the project's major.minor and upgrade code; the template and
# every language folder of policy/ as they are in the sources; CHANGELOG.md with the
# changelog's current section and LICENSE as in the sources; release.txt naming the
# version, the commit, the codes and every file the MSI installs; and SHA256SUMS, which
# `sha256sum -c --strict` accepts, covering every other file. Says whether the release is
# signed (and checks each signature where it is; CA_FILE, a PEM of the certificate that
# issued it, lets osslsigncode check the chain too).
#
#   scripts/check-release.sh [RELEASE_DIR [CA_FILE]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
release=${1:-$root/build/windows/release}
ca_file=${2:-}
text="$release/release.txt"

fail() {
    echo "check-release: $*" >&2
    exit 1
}

[ -f "$text" ] || fail "$text is missing"
[ -f "$release/SHA256SUMS" ] || fail "$release/SHA256SUMS is missing"
major_minor=$(sed -n 's/^project(Dozewarden VERSION \([0-9]*\.[0-9]*\) .*/\1/p' "$root/CMakeLists.txt")
upgrade_code=$(sed -n 's/^ *set(upgrade_code \([0-9A-F-]*\))/\1/p' "$root/installer/Msi.cmake")
[ -n "$major_minor" ] && [ -n "$upgrade_code" ] || fail "cannot read the version or the upgrade code"

# Exactly one package, named with its version.
mapfile -t packages < <(cd "$release" && ls dozewarden-*.msi 2>/dev/null)
[ ${#packages[@]} -eq 1 ] || fail "expected one dozewarden-VERSION.msi, found: ${packages[*]:-none}"
msi="$release/${packages[0]}"
version=${packages[0]#dozewarden-}
version=${version%.msi}
[[ "$version" =~ ^${major_minor//./\\.}\.[0-9]+$ ]] || fail "${packages[0]} is not of version $major_minor.N"

property() {
    msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'
}
[ "$(property ProductVersion)" = "$version" ] || fail "the MSI's ProductVersion is '$(property ProductVersion)', not $version"
[ "$(property UpgradeCode)" = "{$upgrade_code}" ] || fail "the MSI's UpgradeCode is '$(property UpgradeCode)'"
grep -qxF "Version: $version" "$text" || fail "release.txt does not give the version $version"
grep -qE '^Commit: ([0-9a-f]{7,40}|unknown)$' "$text" || fail "release.txt does not name the commit"
grep -qxF "UpgradeCode: {$upgrade_code}" "$text" || fail "release.txt does not give the upgrade code {$upgrade_code}"
grep -qxF "ProductCode: $(property ProductCode)" "$text" || fail "release.txt does not give the MSI's ProductCode $(property ProductCode)"
# Both programs are listed with the package's version.
for program in dozewarden.exe dozewarden-service.exe; do
    grep -qE "^  $program  $version\.0  [0-9a-f]{64}$" "$text" ||
        fail "release.txt does not list $program with version $version.0 and its SHA-256"
done
listed_files=$(grep -cE '^  [^ ].*  [0-9a-f]{64}$' "$text")
packed_files=$(msiinfo export "$msi" File | tr -d '\r' | tail -n +4 | grep -c .)
[ "$listed_files" -eq "$packed_files" ] || fail "release.txt lists $listed_files installed files, the MSI holds $packed_files"

# The template as in the sources, in every language.
cmp -s "$root/policy/dozewarden.admx" "$release/dozewarden.admx" || fail "dozewarden.admx differs from policy/"
languages=0
for adml in "$root"/policy/*/dozewarden.adml; do
    language=$(basename "$(dirname "$adml")")
    cmp -s "$adml" "$release/$language/dozewarden.adml" || fail "$language/dozewarden.adml is missing or differs from policy/"
    languages=$((languages + 1))
done
[ "$languages" -gt 0 ] || fail "policy/ has no language folder"

# The licence, and the changelog's current section.
cmp -s "$root/LICENSE" "$release/LICENSE" || fail "LICENSE is missing or differs from the sources'"
[ -f "$release/CHANGELOG.md" ] || fail "CHANGELOG.md is missing"
[ "$(grep -c '^## ' "$release/CHANGELOG.md")" -eq 1 ] || fail "CHANGELOG.md holds other than one section"
[ "$(head -n 1 "$release/CHANGELOG.md")" = "$(grep -m 1 '^## ' "$root/CHANGELOG.md")" ] ||
    fail "CHANGELOG.md is not the changelog's current section"

# SHA256SUMS: every other file, each sum right.
listed=$(sed -E 's/^[0-9a-f]{64}  //' "$release/SHA256SUMS" | sort)
present=$(cd "$release" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists$(printf ' %s' $listed), the folder holds$(printf ' %s' $present)"
(cd "$release" && sha256sum -c --quiet --strict SHA256SUMS) || fail "a checksum in SHA256SUMS is wrong"

# Signed or not: the MSI, and each program in it, carries an Authenticode signature or none.
signature=$(sed -n 's/^Signature: //p' "$text")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Whether a file carries a signature at all (osslsigncode writes it out, so into scratch).
has_signature() {
    rm -f "$scratch/signature"
    osslsigncode extract-signature -in "$1" -out "$scratch/signature" >/dev/null 2>&1
}
if has_signature "$msi"; then
    [[ "$signature" == signed* ]] || fail "the MSI is signed, but release.txt says '$signature'"
    verify=(osslsigncode verify)
    [ -z "$ca_file" ] || verify+=(-CAfile "$ca_file")
    unpacked="$scratch/unpacked"
    mkdir -p "$unpacked"
    msiextract -C "$unpacked" "$msi" >/dev/null
    for file in "$msi" "$(find "$unpacked" -name dozewarden.exe)" "$(find "$unpacked" -name dozewarden-service.exe)"; do
        if [ -n "$ca_file" ]; then
            "${verify[@]}" -in "$file" >/dev/null 2>&1 || fail "the signature of $(basename "$file") does not verify"
        else
            has_signature "$file" || fail "$(basename "$file") in the MSI is not signed"
        fi
    done
    signed=$signature
else
    [ "$signature" = "not signed" ] || fail "the MSI is not signed, but release.txt says '$signature'"
    signed="NOT signed"
fi
echo "check-release: $release holds Dozewarden $version (upgrade code {$upgrade_code}), $signed, the template in $languages language(s), CHANGELOG.md, LICENSE and SHA256SUMS"
