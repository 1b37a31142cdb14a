#!/usr/bin/env bash
# demo.sh [--no-build] [--uninstall]: sets up the machine, builds everything, packs the
# Glimmerfold DEMO installer (build/bin/GlimmerfoldDEMO-setup.exe) and runs it under Wine in a
# persistent 32-bit prefix (build/demo-prefix). With a $DISPLAY you click through it yourself;
# without one it runs on a virtual display, waits for the wizard, saves build/demo-screenshot.png,
# then walks the wizard to its end in English, leaving the product installed in the prefix.
# --uninstall removes the installed product again through Wine's list of programs (with a
# $DISPLAY you answer the uninstaller yourself; without one it answers Yes and prints its message).
# Optional environment: CW_BIN_DIR, CW_WIN32_DIR (where the programs were built),
# CW_DEMO_PREFIX, CW_DEMO_SHOT (the screenshot's path).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=1 uninstall=0
for arg in "$@"; do
  case $arg in
  --no-build) build=0 ;;
  --uninstall) uninstall=1 ;;
  *) echo "usage: demo.sh [--no-build] [--uninstall]" >&2; exit 2 ;;
  esac
done
if [ $build = 1 ]; then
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
demo_tool=$win32/tests/e2e/cw_demo.exe
uninstall_hint="demo: to remove it: bash scripts/demo.sh --no-build --uninstall, or
  WINEPREFIX=$prefix wine uninstaller   (the list of programs: Vantorel Glimmerfold DEMO)
  WINEPREFIX=$prefix wine uninstaller --list
  WINEPREFIX=$prefix wine uninstaller --remove \"Glimmerfold DEMO\""
"$bin/cargowrighter-pack" build --stub "$bin/extractor.exe" --manifest "$bin/demo/manifest.txt" \
  --out "$setup.part"
mv -f "$setup.part" "$setup"
echo "demo: installer packed: $setup"

. "$root/scripts/wine-env.sh"
wine_env "$prefix"
# The prefix is made once and kept; Wine's own fonts go in every time.
make_prefix() { "$root/scripts/wine-prefix.sh" "$prefix"; }

if [ $uninstall = 1 ] && [ -n "${DISPLAY:-}" ]; then
  make_prefix
  echo "demo: removing Glimmerfold DEMO through Wine's list of programs on $DISPLAY"
  wine uninstaller --remove "Glimmerfold DEMO"
  wineserver -w
  exit 0
fi
if [ -n "${DISPLAY:-}" ]; then
  make_prefix
  echo "demo: starting the installer on $DISPLAY (prefix $prefix)"
  wine "$setup"
  wineserver -w
  echo "$uninstall_hint"
  exit 0
fi

# No display: a virtual one, a screenshot of the wizard, then everything is ended again.
shot_tool=$win32/tests/e2e/cw_shot.exe
for f in "$shot_tool" "$demo_tool"; do
  [ -f "$f" ] || { echo "demo: $f is missing; run scripts/build.sh" >&2; exit 1; }
done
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
if [ $uninstall = 1 ]; then
  wine "$demo_tool" remove
  exit 0
fi
wine "$setup" > /dev/null 2>&1 &
installer_pid=$!
rm -f "$shot"
if ! wine "$shot_tool" "$title" "$shot" 60000; then
  echo "demo: the installer's window did not appear" >&2
  exit 1
fi
echo "demo: screenshot of the running installer: $shot"
kill "$installer_pid" 2> /dev/null || true
wineserver -k 2> /dev/null || true
installer_pid=""
echo "demo: installing Glimmerfold DEMO in English into the default folder (prefix $prefix)"
# The companion programs it starts keep running until the prefix's server is ended on the way out.
wine "$demo_tool" install "$setup"
echo "demo: installed; the uninstaller is C:\\windows\\UninstallGlimfoldDEMO.exe"
echo "$uninstall_hint"
