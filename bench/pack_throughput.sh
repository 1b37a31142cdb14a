#!/usr/bin/env bash
# Times cargowrighter-pack on a generated product of about 48 MB (half text-like, half random, in
# 24 files) with one job and with all cores; prints MB/s of product per run.
# usage: bench/pack_throughput.sh [path/to/cargowrighter-pack]   (default build/bin/...)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pack="${1:-$root/build/bin/cargowrighter-pack}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import os, random, sys
w = sys.argv[1]
random.seed(7)
lines = []
for i in range(24):
    if i % 2:
        data = os.urandom(2 << 20)
    else:
        text = "".join("Glimmerfold DEMO record %d by Vantorel\r\n" % random.randrange(10**6)
                       for _ in range(60000))
        data = text.encode()[: 2 << 20]
    open(os.path.join(w, "f%02d.bin" % i), "wb").write(data)
    lines.append("C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\f%02d.bin\tf%02d.bin" % (i, i))
open(os.path.join(w, "manifest.txt"), "w").write("\n".join(lines) + "\n")
open(os.path.join(w, "stub.exe"), "wb").write(os.urandom(300000))
PY
bytes=$(cat "$work"/f*.bin | wc -c)
for jobs in 1 "$(nproc)"; do
  for level in 6 9; do
    start=$(date +%s.%N)
    "$pack" build --stub "$work/stub.exe" --manifest "$work/manifest.txt" --out "$work/setup.exe" \
      --jobs "$jobs" --level "$level" > /dev/null
    end=$(date +%s.%N)
    python3 -c "import sys; b,s,e=int(sys.argv[1]),float(sys.argv[2]),float(sys.argv[3]); print('level %s, %3s jobs: %6.2f s, %7.1f MB/s' % (sys.argv[4], sys.argv[5], e-s, b/1e6/(e-s)))" \
      "$bytes" "$start" "$end" "$level" "$jobs"
  done
done
start=$(date +%s.%N)
"$pack" verify "$work/setup.exe" > /dev/null
end=$(date +%s.%N)
python3 -c "import sys; b,s,e=int(sys.argv[1]),float(sys.argv[2]),float(sys.argv[3]); print('verify:           %6.2f s, %7.1f MB/s' % (e-s, b/1e6/(e-s)))" "$bytes" "$start" "$end"
