#!/usr/bin/env bash
# Puts Wine's own fonts (package fonts-wine: Tahoma, "MS Sans Serif", the system fonts)
# into a prefix's Fonts folder, where Wine finds them: Debian's Wine looks for them
# beside its data folder, not where the package puts them, and would draw every Windows
# face in whatever fontconfig offers. Nothing to do when they are there already.
#   wine-fonts.sh PREFIX
set -euo pipefail
fonts="$1/drive_c/windows/Fonts"
source_dir=/usr/share/wine/fonts
[ -d "$source_dir" ] && [ -d "$fonts" ] || exit 0
[ -e "$fonts/tahoma.ttf" ] && exit 0
for font in "$source_dir"/*; do
    [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/"
done
