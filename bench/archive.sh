#!/usr/bin/env bash
# Builds and runs the archive benchmark and prints two ratios: our LZO flat
# archive reads against bare LZO decompression of the same blocks (goal: at
# least 0.8), and our ZIP reads against unzip (goal: above 1, faster).
# Needs zip and unzip (apt-get install zip unzip). Data go to /tmp and are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_BENCH=ON >/dev/null
cmake --build build/bench --target bench_archive
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/bench/bench/bench_archive --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def rate(name):
    b = runs.get(name)
    return b.get("bytes_per_second") if b and not b.get("error_occurred") else None
flat, ceiling = rate("flatArchiveThroughFileManager"), rate("lzoDecompressOnly")
zip_, unzip = rate("zipArchiveThroughFileManager"), rate("unzipTool")
if flat and ceiling:
    print(f"flat LZO archive: {flat/2**20:.0f} MB/s, bare decompression {ceiling/2**20:.0f} MB/s, "
          f"ratio {flat/ceiling:.2f} (goal >= 0.80)")
if zip_ and unzip:
    print(f"ZIP archive: {zip_/2**20:.0f} MB/s, unzip -p {unzip/2**20:.0f} MB/s, "
          f"ratio {zip_/unzip:.2f} (goal > 1)")
PY
