#!/usr/bin/env bash
# kill-sweep.sh [OUT_DIR]: installations killed at many points, and a product of 60,000 files,
# under Wine. Packs the demo product with CW_SWEEP_FILES small files (default 6000) and, for each
# kill point of CW_KILL_POINTS (data-file numbers, default "0 1 10 100 400 1000 2500 4000 5500
# 5990"), runs the end-to-end scenario Install.KilledWhileExtractingThenInstalledAgainAndRemovedWhole
# in a fresh prefix: the installer is ended (TerminateProcess) once that file exists, the record
# it left is checked, the product installed again and removed, and nothing may be left. Then packs
# CW_BIG_FILES files (default 60000) and times one whole installation and removal of them
# (CW_BIG_FILES=0 skips it). One line per run in OUT_DIR/sweep.txt. Slow (some minutes): not part
# of the test run. Needs scripts/build.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build/kill-sweep}" && cd "${1:-build/kill-sweep}" && pwd)
bin=${CW_BIN_DIR:-$root/build/bin}
win32=${CW_WIN32_DIR:-$root/build/win32}
tests=$win32/tests/e2e/cw_e2e_tests.exe
for f in "$bin/cargowrighter-pack" "$bin/extractor.exe" "$bin/demo/manifest.txt" "$tests"; do
  [ -f "$f" ] || { echo "kill-sweep: $f is missing; run scripts/build.sh" >&2; exit 1; }
done
files=${CW_SWEEP_FILES:-6000}
big=${CW_BIG_FILES:-60000}
pack() {  # pack NAME COUNT
  python3 - "$bin/cargowrighter-pack" "$bin/extractor.exe" "$bin/demo/manifest.txt" "$out" "$2" "$1" <<'PY'
import sys
sys.path.insert(0, "tests/e2e")
import make_installers
pack, stub, manifest, out, count, name = sys.argv[1:]
make_installers.pack_many(pack, stub, manifest, out, int(count), name)
PY
}
trap '"$root/scripts/xvfb.sh" stop "$out/wine" 2>/dev/null || true' EXIT
sweep=$out/sweep.txt
: > "$sweep"
pack sweep "$files"
run() {  # run LABEL INSTALLER COUNT KILL_AT
  local log=$out/run-$1.log
  if CW_E2E_DIR=$out CW_DEMO_MANIFEST=$bin/demo/manifest.txt CW_OWN_DISPLAY=1 \
     CW_MANY_INSTALLER=$2 CW_MANY_FILES=$3 CW_KILL_AT=$4 CW_SOURCE_DIR=$root CW_BIN_DIR=$bin \
     CW_ARTIFACTS=$out/artifacts \
     "$root/scripts/wine-run.sh" "$out/wine" "$tests" \
       --gtest_filter=Install.KilledWhileExtractingThenInstalledAgainAndRemovedWhole > "$log" 2>&1
  then result=passed; else result=FAILED; fi
  printf '%-22s %s %s\n' "$1" "$result" "$(grep -h 'files: installed' "$log" || true)" | tee -a "$sweep"
}
for k in ${CW_KILL_POINTS:-0 1 10 100 400 1000 2500 4000 5500 5990}; do
  [ "$k" -lt "$files" ] || continue
  run "killed-at-$k" sweep.exe "$files" "$k"
done
if [ "$big" -gt 0 ]; then
  pack big "$big"
  run "whole-$big" big.exe "$big" none
fi
echo "kill-sweep: results in $sweep (logs beside it)"
