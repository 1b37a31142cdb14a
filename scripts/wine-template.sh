#!/usr/bin/env bash
# wine-template.sh DIR [DISPLAY]: a 32-bit Wine prefix made once, copied for every Wine test.
# Mono and Gecko are not wanted (their install prompts would hang a headless run).
set -euo pipefail
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# A template made by an older version of this script (or of the fonts it adds) is made again.
stamp=$(cat "$0" "$here/wine-fonts.sh" | sha1sum | cut -c1-40)
[ "$(cat "$dir/.ready" 2>/dev/null)" = "$stamp" ] && exit 0
rm -rf "$dir"
export WINEPREFIX=$dir WINEARCH=win32 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ -n "${2:-}" ] && export DISPLAY=$2
wineboot -i > /dev/null 2>&1
wineserver -w
# Wine links the user's Desktop, Documents and the rest to $HOME; plain folders keep every
# prefix's shortcuts and files inside that prefix.
for l in "$dir"/drive_c/users/*/*; do
  if [ -L "$l" ]; then rm -f "$l" && mkdir -p "$l"; fi
done
"$here/wine-fonts.sh" "$dir"
echo "$stamp" > "$dir/.ready"
