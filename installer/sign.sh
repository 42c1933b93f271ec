#!/usr/bin/env bash
# Signs each file given (the two exes, the custom-action DLL, the MSI) in place with
# Authenticode, by osslsigncode, when the environment names a certificate:
#   DOZEWARDEN_SIGN_PFX        the PKCS#12 file with the publisher's certificate and key
#   DOZEWARDEN_SIGN_PASSWORD   its password (handed to osslsigncode through a private file,
#                              never on a command line)
#   DOZEWARDEN_SIGN_TIMESTAMP  optional: the URL of an RFC 3161 timestamp server, so that
#                              the signatures stay valid after the certificate expires
# Without DOZEWARDEN_SIGN_PFX it leaves the files unsigned and says so once, on the first
# call of a build (the stamp file given with --note-once).
#
#   sign.sh [--note-once STAMP] FILE...
set -euo pipefail

stamp=""
if [ "${1:-}" = "--note-once" ]; then
    stamp=$2
    shift 2
fi

if [ -z "${DOZEWARDEN_SIGN_PFX:-}" ]; then
    if [ -z "$stamp" ] || [ ! -e "$stamp" ]; then
        echo "Dozewarden: no signing certificate (DOZEWARDEN_SIGN_PFX is not set): the programs and the MSI are left unsigned"
        [ -z "$stamp" ] || : >"$stamp"
    fi
    exit 0
fi
[ -f "$DOZEWARDEN_SIGN_PFX" ] || { echo "$0: DOZEWARDEN_SIGN_PFX names no file: $DOZEWARDEN_SIGN_PFX" >&2; exit 1; }
[ -n "$stamp" ] && rm -f "$stamp"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
(umask 077 && printf '%s' "${DOZEWARDEN_SIGN_PASSWORD:-}" >"$work/password")

timestamp=()
[ -z "${DOZEWARDEN_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$DOZEWARDEN_SIGN_TIMESTAMP")

for file in "$@"; do
    osslsigncode sign -pkcs12 "$DOZEWARDEN_SIGN_PFX" -readpass "$work/password" -h sha256 \
        -n Dozewarden "${timestamp[@]}" -in "$file" -out "$work/signed" >"$work/log" 2>&1 ||
        { cat "$work/log" >&2; echo "$0: signing $file failed" >&2; exit 1; }
    mv "$work/signed" "$file"
done
