#!/usr/bin/env bash
# bench-install.sh [OUT_DIR]: the whole-installation benchmark under Wine. Generates a large
# product (50 files, 200 MB; override with CW_BENCH_FILES and CW_BENCH_MB), packs it, and runs
# build/win32/tests/e2e/cw_bench.exe in a fresh prefix: it prints the time of a plain big-buffer
# inflater of ours (run before and after the installer, averaged), the installer's whole time and
# its extraction alone, their ratios to the reference, the longest wait of a message to the
# window during the extraction, and the installer's peak memory. The machine is shared: run it
# two or three times and read the lowest ratio as the one the least disturbed.
# Not part of the test run. Needs scripts/build.sh to have run. Optional environment:
# CW_BIN_DIR, CW_WIN32_DIR (where the programs were built).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build/bench-install}" && cd "${1:-build/bench-install}" && pwd)
bin=${CW_BIN_DIR:-$root/build/bin}
win32=${CW_WIN32_DIR:-$root/build/win32}
bench=$win32/tests/e2e/cw_bench.exe
for f in "$bin/cargowrighter-pack" "$bin/extractor.exe" "$bench"; do
  [ -f "$f" ] || { echo "bench-install: $f is missing; run scripts/build.sh" >&2; exit 1; }
done
python3 tests/e2e/bench/make_product.py "$out/product" "${CW_BENCH_FILES:-50}" "${CW_BENCH_MB:-200}"
"$bin/cargowrighter-pack" build --stub "$bin/extractor.exe" --manifest "$out/product/manifest.txt" \
  --out "$out/setup.exe.part"
mv -f "$out/setup.exe.part" "$out/setup.exe"
trap '"$root/scripts/xvfb.sh" stop "$out/wine"' EXIT
"$root/scripts/wine-run.sh" "$out/wine" "$bench" "$out/setup.exe"
