#!/usr/bin/env bash
# Screenshots of the warning in every language the window speaks, at 96 and 192 DPI,
# and of two texts an administrator may type in a right-to-left script (Arabic in an
# English window, Hebrew in a window read from the right), as PNG files in
# build/screenshots (the folder is made afresh). With --docs, the few that
# docs/languages.md shows are copied to docs/images as well.
#   scripts/screenshots.sh [--docs] [DPI...]
# Without a display it starts a virtual one (Xvfb); the Wine prefix is build/wine/shots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

docs=0
if [ "${1:-}" = --docs ]; then
    docs=1
    shift
fi
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 192)

cmake --preset windows >/dev/null
cmake --build --preset windows --target showcase >/dev/null
showcase="$root/build/windows/tests/e2e/showcase.exe"

# shellcheck source=./wine-session.sh
source scripts/wine-session.sh
start_display
start_wine "$root/build/wine/shots"
trap 'stop_wine; stop_display' EXIT

out="$root/build/screenshots"
rm -rf "$out"
mkdir -p "$out"
wine "$showcase" "$(winepath -w "$out")" "${dpis[@]}" </dev/null | tr -d '\r' | while read -r shot; do
    bmp="$(winepath -u "$shot")"
    convert "$bmp" "${bmp%.bmp}.png"
    rm -f "$bmp"
    echo "${bmp%.bmp}.png"
done

if [ "$docs" -eq 1 ]; then
    mkdir -p docs/images
    for shot in en-96 de-96 ja-192 ar-typed-96 he-typed-96; do
        [ -f "$out/warning-$shot.png" ] && cp "$out/warning-$shot.png" "docs/images/"
    done
fi
