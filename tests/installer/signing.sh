#!/usr/bin/env bash
# Signing with a certificate made on the spot: the package is built by build-msi.sh as the
# build does, with the certificate in the environment; the MSI, both programs and the
# custom-action DLL inside it must carry a signature that verifies against that
# certificate, and a changed byte must break each one. The release folder made from the
# package is checked and reported as signed. Without a certificate the package is built
# unsigned, and says so once. Needs no Wine.
#
#   bash signing.sh WORK WXS EXE SERVICE_EXE CUSTOM_ACTIONS_DLL ICON VERSION COMMIT PRODUCT_CODE UPGRADE_CODE POLICY_WXS
set -euo pipefail

if [ $# -ne 11 ]; then
    echo "usage: bash $0 WORK WXS EXE SERVICE_EXE CUSTOM_ACTIONS_DLL ICON VERSION COMMIT PRODUCT_CODE UPGRADE_CODE POLICY_WXS" >&2
    exit 2
fi
work=$1
shift
wxs=$1 exe=$2 service_exe=$3 custom_actions=$4 icon=$5 version=$6 commit=$7 product_code=$8
upgrade_code=$9 policy_wxs=${10}
root="$(cd "$(dirname "$0")/../.." && pwd)"

log() { echo "[$(date +%T.%3N)] $*"; }
pass() { log "ok: $*"; }
fail() {
    echo "FAIL: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset DOZEWARDEN_SIGN_PFX DOZEWARDEN_SIGN_PASSWORD DOZEWARDEN_SIGN_TIMESTAMP

build_msi() {
    bash "$root/installer/build-msi.sh" "$wxs" "$exe" "$service_exe" "$custom_actions" "$icon" \
        "$version" "$product_code" "$upgrade_code" "$1" "$policy_wxs" "$root/policy" \
        "$root/LICENSE" "$root/docs/installing.md"
}

# The MSI, then the programs from its cabinet and the custom-action DLL from its Binary
# table, into the folder $2.
unpack() {
    local msi=$1 into=$2
    mkdir -p "$into/cab"
    msiextract -C "$into/cab" "$msi" >/dev/null
    cp "$into/cab/Dozewarden/dozewarden.exe" "$into/cab/Dozewarden/dozewarden-service.exe" "$into/"
    msiinfo extract "$msi" Binary.CustomActions >"$into/dozewarden_custom_actions.dll"
    cp "$msi" "$into/dozewarden.msi"
}
signed_files=(dozewarden.msi dozewarden.exe dozewarden-service.exe dozewarden_custom_actions.dll)

log "unsigned"
mkdir unsigned
build_msi "$work/unsigned/dozewarden.msi" >unsigned/first.out 2>&1 || { cat unsigned/first.out; fail "the unsigned build failed"; }
build_msi "$work/unsigned/again.msi" >unsigned/again.out 2>&1 || { cat unsigned/again.out; fail "the second unsigned build failed"; }
[ "$(grep -c "left unsigned" unsigned/first.out)" -eq 1 ] ||
    fail "the unsigned build did not say once that it is unsigned:"$'\n'"$(cat unsigned/first.out)"
! grep -q "left unsigned" unsigned/again.out || fail "a later unsigned build of the same folder said so again"
unpack unsigned/dozewarden.msi unsigned/files
for file in "${signed_files[@]}"; do
    rm -f unsigned/sig
    ! osslsigncode extract-signature -in "unsigned/files/$file" -out unsigned/sig >/dev/null 2>&1 ||
        fail "$file of the unsigned build has a signature"
done
pass "without a certificate nothing is signed, and the build says so once"

log "a throwaway certificate"
# A root that issues a code-signing certificate, as a publisher's chain does; the PFX's
# password is made now and lives only in this run.
password=$(openssl rand -hex 16)
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Dozewarden test root" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign" >openssl.log 2>&1 || { cat openssl.log; fail "no root"; }
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
    -subj "/CN=Dozewarden test publisher/O=The Dozewarden developers" >>openssl.log 2>&1 ||
    { cat openssl.log; fail "no request"; }
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile signer.ext -out signer.pem >>openssl.log 2>&1 || { cat openssl.log; fail "no certificate"; }
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.pfx \
    -passout "pass:$password" >>openssl.log 2>&1 || { cat openssl.log; fail "no PFX"; }
rm -f ca.key signer.key

log "signed"
mkdir signed
DOZEWARDEN_SIGN_PFX="$work/signer.pfx" DOZEWARDEN_SIGN_PASSWORD="$password" \
    build_msi "$work/signed/dozewarden.msi" >signed/build.out 2>&1 || { cat signed/build.out; fail "the signed build failed"; }
! grep -q "left unsigned" signed/build.out || fail "the signed build says it is unsigned"
! grep -qF "$password" signed/build.out || fail "the build's output shows the password"
unpack signed/dozewarden.msi signed/files
for file in "${signed_files[@]}"; do
    osslsigncode verify -CAfile ca.pem -in "signed/files/$file" >"signed/$file.verify" 2>&1 ||
        { cat "signed/$file.verify"; fail "the signature of $file does not verify"; }
    grep -q "Dozewarden test publisher" "signed/$file.verify" || fail "$file is not signed by the test publisher"
done
pass "the MSI, both programs and the custom-action DLL in it carry signatures that verify"

# A changed byte in what the signature covers: the middle of each file, away from the
# signature itself (at the end of a PE file; a stream of its own in an MSI).
for file in "${signed_files[@]}"; do
    cp "signed/files/$file" "signed/changed-$file"
    size=$(stat -c %s "signed/changed-$file")
    offset=$((size / 3))
    byte=$(od -An -tu1 -j "$offset" -N 1 "signed/changed-$file" | tr -d ' ')
    printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
        dd of="signed/changed-$file" bs=1 seek="$offset" conv=notrunc status=none
    ! osslsigncode verify -CAfile ca.pem -in "signed/changed-$file" >"signed/changed-$file.verify" 2>&1 ||
        fail "$file with a changed byte at $offset still verifies"
done
pass "a changed byte breaks each signature"

log "the release folder of the signed package"
bash "$root/installer/make-release.sh" release signed/dozewarden.msi "$root/policy" "$version" \
    "$commit" "$upgrade_code" "$product_code" "$root/CHANGELOG.md" "$root/LICENSE"
grep -qx "Signature: signed (Authenticode, by .*Dozewarden test publisher.*)" release/release.txt ||
    fail "release.txt does not say that the package is signed: $(grep Signature release/release.txt)"
report=$(bash "$root/scripts/check-release.sh" release ca.pem) || fail "the signed release does not pass its check"
[[ "$report" == *", signed ("* ]] || fail "the release check does not report the release as signed: $report"
pass "$report"
