#!/usr/bin/env bash
# wine-run.sh STATE_DIR PROGRAM [ARGS...]: runs a Windows program in a fresh copy of the template
# prefix (STATE_DIR/template) on the virtual display of STATE_DIR, then ends that prefix's Wine
# and removes it. Optional environment: CW_LOCALE (a Unix locale such as ru_RU.UTF-8),
# CW_DPI (screen density, e.g. 144), CW_KEEP_PREFIX=1 to keep the prefix for a look afterwards,
# CW_OWN_DISPLAY=1 to run on a virtual display of its own (nothing of another test can cover
# its windows, so screenshots and keyboard focus are its own), CW_USER to run as that user (Wine
# names the user's folder after $USER when it makes a prefix, so such a test has a template of
# its own, made once per run like the other).
set -euo pipefail
state=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$state/display" ] || "$here/xvfb.sh" start "$state"
export DISPLAY=$(cat "$state/display")
template=$state/template
if [ -n "${CW_USER:-}" ]; then
  export USER=$CW_USER
  template=$state/template-user-$(printf %s "$CW_USER" | sha1sum | cut -c1-12)
fi
# The template is made once; concurrent tests wait for whoever makes it.
exec 9> "$template.lock"
flock 9
"$here/wine-template.sh" "$template" "$DISPLAY"
flock -u 9
prefix=$(mktemp -d "$state/prefix.XXXXXX")
. "$here/wine-env.sh"
wine_env "$prefix"
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -d "$prefix.display" ]; then
    "$here/xvfb.sh" stop "$prefix.display"
    rm -rf "$prefix.display"
  fi
  [ "${CW_KEEP_PREFIX:-0}" = 1 ] && echo "prefix kept: $prefix" >&2 || rm -rf "$prefix"
}
trap cleanup EXIT
cp -a "$template/." "$prefix/"
if [ "${CW_OWN_DISPLAY:-0}" = 1 ]; then
  "$here/xvfb.sh" start "$prefix.display"
  export DISPLAY=$(cat "$prefix.display/display")
fi
if [ -n "${CW_DPI:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$CW_DPI" /f > /dev/null 2>&1
  wineserver -w
fi
if [ -n "${CW_LOCALE:-}" ]; then export LANG=$CW_LOCALE LC_ALL=$CW_LOCALE; fi
set +e
wine "$@"
rc=$?
set -e
exit $rc
