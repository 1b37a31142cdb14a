#!/usr/bin/env bash
# wine-fonts.sh PREFIX: puts Wine's own fonts (Debian's fonts-wine: MS Sans Serif, Tahoma and the
# rest) into the prefix's C:\windows\Fonts. This Wine does not look for them in its data folder;
# without them every face the wizard asks for falls back to DejaVu Sans, about a fifth wider
# than Windows draws it.
set -euo pipefail
fonts=/usr/share/wine/fonts
if [ ! -f "$fonts/sserife.fon" ] || [ ! -f "$fonts/tahoma.ttf" ]; then
  echo "wine-fonts: Wine's fonts are missing from $fonts; scripts/setup.sh installs fonts-wine" >&2
  exit 1
fi
mkdir -p "$1/drive_c/windows/Fonts"
cp -f "$fonts"/* "$1/drive_c/windows/Fonts/"
