#!/usr/bin/env bash
# Builds and runs every test, twice. One clang build under AddressSanitizer
# and UndefinedBehaviorSanitizer serves the whole suite, the layering check and
# short runs of the fuzz targets. Then the configuration users run: g++ Release
# as scripts/run.sh builds it, with the pooled allocator, runs the suite again
# but for the longest end-to-end runs (the pooled allocator's own tests among
# it); the GL and window tests (label "gl") run only there. Warnings are
# errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2

# A job per core, and no more than the memory holds (a sanitizer compile
# takes up to about 1 GiB).
cores=$(nproc)
mem_gib=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(( cores < mem_gib ? cores : mem_gib ))
[ "$jobs" -ge 1 ] || jobs=1

# Unoptimised but for what the fuzz targets link (see fuzz/); line tables are
# all the sanitizers' reports need.
flags="-gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DHALVO_SANITIZE=ON -DHALVO_FUZZ=ON -DHALVO_WERROR=ON >/dev/null
cmake --build build/ci -j "$jobs"
# The GL tests (label "gl") wait for the Release pass: under the sanitizers
# the software rasterizer is slow and its driver's allocations are not ours.
(cd build/ci && ctest -j "$jobs" --output-on-failure --timeout 300 -LE gl)

# The shipped build's compiler, type and options (scripts/run.sh), with the
# tests; the longest end-to-end runs (label "long") ran above already.
CC=gcc CXX=g++ cmake -S . -B build/shipped -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_WERROR=ON >/dev/null
cmake --build build/shipped -j "$jobs"
(cd build/shipped && ctest -j "$jobs" --output-on-failure --timeout 300 -LE long)
