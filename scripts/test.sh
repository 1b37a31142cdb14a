#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: native unit tests (sanitized),
# fuzzers briefly, the Win32 tests and the end-to-end installer runs under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" "$@"
