#!/usr/bin/env bash
# Builds every tree: the Windows programs (mingw-w64), the native release tools, the sanitized
# native tests and, where clang is present, the fuzzers. Finished programs land in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quiet() { "$@" > /dev/null; }

quiet cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build build/win32
quiet cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/native
fuzz_dir=""
if command -v clang++ > /dev/null; then
  quiet cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCW_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCW_BIN_DIR="$root/build/fuzz/bin"
  cmake --build build/fuzz
  fuzz_dir="$root/build/fuzz"
fi
quiet cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCW_SANITIZE=ON \
  -DCW_WIN32_DIR="$root/build/win32" -DCW_FUZZ_DIR="$fuzz_dir" -DCW_BIN_DIR="$root/build/asan/bin"
cmake --build build/asan

if [ -f build/bin/extractor.exe ]; then
  echo "installer stub: $(stat -c %s build/bin/extractor.exe) bytes (build/bin/extractor.exe)"
fi
