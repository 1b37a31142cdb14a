#!/usr/bin/env bash
# demo.sh [--no-build]: sets up the machine, builds everything, packs the Glimmerfold DEMO
# installer (build/bin/GlimmerfoldDEMO-setup.exe) and runs it under Wine in a persistent 32-bit
# prefix (build/demo-prefix). With a $DISPLAY you click through it yourself; without one it runs
# on a virtual display, waits for the wizard, saves build/demo-screenshot.png and ends it.
# Optional environment: CW_BIN_DIR, CW_WIN32_DIR (where the programs were built),
# CW_DEMO_PREFIX, CW_DEMO_SHOT (the screenshot's path).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" != --no-build ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
fi
bin=${CW_BIN_DIR:-$root/build/bin}
win32=${CW_WIN32_DIR:-$root/build/win32}
prefix=${CW_DEMO_PREFIX:-$root/build/demo-prefix}
shot=${CW_DEMO_SHOT:-$root/build/demo-screenshot.png}
setup=$bin/GlimmerfoldDEMO-setup.exe
title="Glimmerfold Installation version 3.2 DEMO"

for f in "$bin/cargowrighter-pack" "$bin/extractor.exe" "$bin/demo/manifest.txt"; do
  [ -f "$f" ] || { echo "demo: $f is missing; run scripts/build.sh" >&2; exit 1; }
done
"$bin/cargowrighter-pack" build --stub "$bin/extractor.exe" --manifest "$bin/demo/manifest.txt" \
  --out "$setup.part"
mv -f "$setup.part" "$setup"
echo "demo: installer packed: $setup"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is made once. Wine links the user's Desktop and other folders to $HOME; plain
# folders keep the demo's shortcuts inside the prefix. Wine's own fonts go in every time, so a
# prefix made before them gets them too.
make_prefix() {
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i > /dev/null 2>&1
    wineserver -w
    for l in "$prefix"/drive_c/users/*/*; do
      if [ -L "$l" ]; then rm -f "$l" && mkdir -p "$l"; fi
    done
  fi
  "$root/scripts/wine-fonts.sh" "$prefix"
}

if [ -n "${DISPLAY:-}" ]; then
  make_prefix
  echo "demo: starting the installer on $DISPLAY (prefix $prefix)"
  wine "$setup"
  wineserver -w
  exit 0
fi

# No display: a virtual one, a screenshot of the wizard, then everything is ended again.
shot_tool=$win32/tests/e2e/cw_shot.exe
[ -f "$shot_tool" ] || { echo "demo: $shot_tool is missing; run scripts/build.sh" >&2; exit 1; }
state=$prefix.xvfb
"$root/scripts/xvfb.sh" start "$state"
export DISPLAY=$(cat "$state/display")
installer_pid=""
finish() {
  [ -n "$installer_pid" ] && kill "$installer_pid" 2> /dev/null || true
  wineserver -k 2> /dev/null || true
  "$root/scripts/xvfb.sh" stop "$state"
}
trap finish EXIT
make_prefix
wine "$setup" > /dev/null 2>&1 &
installer_pid=$!
rm -f "$shot"
if ! wine "$shot_tool" "$title" "$shot" 60000; then
  echo "demo: the installer's window did not appear" >&2
  exit 1
fi
echo "demo: screenshot of the running installer: $shot"
