#!/usr/bin/env bash
# wine-template.sh DIR [DISPLAY]: a 32-bit Wine prefix made once, copied for every Wine test.
set -euo pipefail
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# A template made by an older version of these scripts (or of the fonts they add) is made again.
stamp=$(cat "$0" "$here/wine-prefix.sh" "$here/wine-env.sh" "$here/wine-fonts.sh" | sha1sum | cut -c1-40)
[ "$(cat "$dir/.ready" 2>/dev/null)" = "$stamp" ] && exit 0
rm -rf "$dir"
[ -n "${2:-}" ] && export DISPLAY=$2
"$here/wine-prefix.sh" "$dir"
echo "$stamp" > "$dir/.ready"
