#!/usr/bin/env bash
# wine-prefix.sh PREFIX: makes a 32-bit Wine prefix at PREFIX unless it holds one already, then
# puts Wine's own fonts into it (every time, so a prefix made before them gets them too).
# It runs under the environment of every prefix of ours (wine-env.sh).
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$prefix/system.reg" ]; then
  . "$here/wine-env.sh"
  wine_env "$prefix"
  wineboot -i > /dev/null 2>&1
  wineserver -w
  # The menu builder stays out (wine-env.sh), but Wine still starts it at every shortcut save
  # and waits for it to fail to load, some 20 ms a shortcut that no Windows system spends.
  # Without its file the start fails at once.
  rm -f "$prefix/drive_c/windows/system32/winemenubuilder.exe"
  # Wine links the user's Desktop, Documents and the rest to $HOME; plain folders keep every
  # prefix's shortcuts and files inside that prefix.
  for l in "$prefix"/drive_c/users/*/*; do
    if [ -L "$l" ]; then rm -f "$l" && mkdir -p "$l"; fi
  done
fi
"$here/wine-fonts.sh" "$prefix"
