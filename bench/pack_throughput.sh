#!/usr/bin/env bash
# Times cargowrighter-pack and prints figures (no goals checked):
#  - a generated product of about 48 MB (half text-like, half random, in 24 files) with one job and
#    with all cores, levels 6 and 9, and verify; MB/s of product per run;
#  - one entry of 400 MB (the install benchmark's: tests/e2e/bench/make_product.py DIR 1 400) with
#    1, 4 and 8 jobs, and verify;
#  - the peak resident memory of build (4 jobs), list and verify for a 1.2 GB incompressible
#    source, and, when cargowrighter-pack.exe is built, the same build under Wine (time, peak of
#    the Wine process, and whether the bytes equal the Linux packer's).
# usage: bench/pack_throughput.sh [PACK] [--before OLD_PACK]
#   PACK      the packer to measure (default build/bin/cargowrighter-pack)
#   OLD_PACK  an earlier packer to time beside it on the 400 MB entry and the 1.2 GB source
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pack="$root/build/bin/cargowrighter-pack"
before=""
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before="$2"; shift 2 ;;
    *) pack="$1"; shift ;;
  esac
done
work="$(mktemp -d "${TMPDIR:-/tmp}/cw-pack-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Runs a command and prints "<seconds> <peak resident MB of the largest child>".
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode
took = time.monotonic() - start
if code:
    sys.exit("pack_throughput: %s exited %d" % (" ".join(sys.argv[1:]), code))
print("%.2f %.0f" % (took, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))
PY
}
rate() { python3 -c "import sys; print('%7.1f MB/s' % (int(sys.argv[1]) / 1e6 / float(sys.argv[2])))" "$@"; }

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
PY
stub="$root/build/bin/extractor.exe"
bytes=$(cat "$work"/f*.bin | wc -c)
echo "== product of 24 files, $((bytes / 1000000)) MB =="
for jobs in 1 "$(nproc)"; do
  for level in 6 9; do
    read -r took _ < <(measure "$pack" build --stub "$stub" --manifest "$work/manifest.txt" \
      --out "$work/setup.exe" --jobs "$jobs" --level "$level")
    printf 'level %s, %3s jobs: %6.2f s, %s\n' "$level" "$jobs" "$took" "$(rate "$bytes" "$took")"
  done
done
read -r took _ < <(measure "$pack" verify "$work/setup.exe")
printf 'verify:           %6.2f s, %s\n' "$took" "$(rate "$bytes" "$took")"
rm -f "$work"/f*.bin "$work/setup.exe"

echo "== one entry of 400 MB (level 6) =="
python3 "$root/tests/e2e/bench/make_product.py" "$work/one" 1 400 > /dev/null
bytes=$(stat -c %s "$work"/one/data00.bin)
for packer in $before "$pack"; do
  [ "$packer" = "$pack" ] && label=now || label=before
  for jobs in 1 4 8; do
    read -r took peak < <(measure "$packer" build --stub "$stub" --manifest "$work/one/manifest.txt" \
      --out "$work/one.exe" --jobs "$jobs")
    printf '%-6s %s jobs: %6.2f s, %s, peak %5s MB\n' "$label" "$jobs" "$took" "$(rate "$bytes" "$took")" "$peak"
  done
done
read -r took peak < <(measure "$pack" verify "$work/one.exe")
printf 'verify:       %6.2f s, %s, peak %5s MB\n' "$took" "$(rate "$bytes" "$took")" "$peak"
rm -rf "$work/one" "$work/one.exe"

echo "== one incompressible source of 1.2 GB (level 6, 4 jobs) =="
head -c 1200000000 /dev/urandom > "$work/disc.iso"
printf 'C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\tdisc.iso\n' > "$work/disc.txt"
for packer in $before "$pack"; do
  [ "$packer" = "$pack" ] && label=now || label=before
  if read -r took peak < <(measure "$packer" build --stub "$stub" --manifest "$work/disc.txt" \
       --out "$work/disc.exe" --jobs 4); then
    printf '%-6s build: %6.2f s, peak %5s MB\n' "$label" "$took" "$peak"
  fi
done
for command in list verify; do
  read -r took peak < <(measure "$pack" "$command" "$work/disc.exe")
  printf '%-6s: %6.2f s, peak %5s MB\n' "$command" "$took" "$peak"
done
exe="$root/build/bin/cargowrighter-pack.exe"
if [ -f "$exe" ]; then
  z() { echo "Z:${1//\//\\}"; }
  printf 'C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\t%s\n' "$(z "$work/disc.iso")" \
    > "$work/disc-win.txt"
  read -r took peak < <(measure "$root/scripts/wine-run.sh" "$work/wine" "$exe" build \
    --stub "$(z "$stub")" --manifest "$(z "$work/disc-win.txt")" --out "$(z "$work/disc-win.exe")" \
    --jobs 4)
  same=$(cmp -s "$work/disc.exe" "$work/disc-win.exe" && echo "the Linux packer's bytes" || echo "OTHER BYTES")
  printf 'Windows packer under Wine: %6.2f s (Wine start included), peak %5s MB, %s\n' "$took" "$peak" "$same"
  "$root/scripts/xvfb.sh" stop "$work/wine" > /dev/null 2>&1 || true
fi
