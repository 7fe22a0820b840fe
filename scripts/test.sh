#!/usr/bin/env bash
# Builds and runs every test once. One clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer runs the unit tests, the layering and lifetime
# checks, short runs of the fuzz targets and the shorter end-to-end runs. Then
# the configuration users run: g++ Release as scripts/run.sh builds it, with
# the pooled allocator, builds the program and what the rest needs, and runs
# the longest end-to-end runs, the OpenGL tests and the pooled allocator's own
# tests. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2

# The tests start python3 hundreds of times. Where python3 on the PATH is a
# version manager's shim, each start runs a dozen programs before the
# interpreter: put the interpreter itself first on the PATH.
real_python=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || true)
if [ -x "$real_python" ] && [ "$(command -v python3)" != "$real_python" ]; then
  mkdir -p build/bin
  ln -sfn "$real_python" build/bin/python3
  export PATH="$PWD/build/bin:$PATH"
fi

# Both builds take about 5 GiB from a clean checkout: say so before a full
# disk fails a link halfway.
free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $(( 6 * 1024 * 1024 )) ]; then
  echo "test.sh: only $(( free_kib / 1024 )) MiB free here; a clean run of both builds writes about 5 GiB" >&2
fi

# A job per core, and no more than the memory holds (a sanitizer compile
# takes up to about 1 GiB).
cores=$(nproc)
mem_gib=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(( cores < mem_gib ? cores : mem_gib ))
[ "$jobs" -ge 1 ] || jobs=1

# A compiler cache where one is installed, never required. Paths under the
# checkout are hashed relative to it, so a fresh clone in another folder
# finds what an earlier run compiled.
launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi

# Unoptimised, the fuzz targets' libraries too but for the few the level load
# spends its time in (see fuzz/): optimising them all cost a third of this
# build, and the smoke runs are bounded by time. Line tables are all the
# sanitizers' reports need. Both builds compile the engine's libraries
# as unity batches: a clean build parses the shared headers far less often.
# Here each library is one batch, which also keeps every folder's file-scope
# names unique (a clash fails the build).
# The test programs are linked position-dependent: each holds most of the
# engine, and a position-independent one carries a quarter more of its size
# in relocations (a gigabyte over the build).
flags="-gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie" \
  -DHALVO_SANITIZE=ON -DHALVO_FUZZ=ON -DHALVO_FUZZ_OPT=-O0 -DHALVO_WERROR=ON -DHALVO_UNITY_SOURCES=ON -DHALVO_UNITY_BATCH=0 \
  "${launcher[@]}" >/dev/null
cmake --build build/ci -j "$jobs"
# The OpenGL tests (label "gl") wait for the shipped build: under the
# sanitizers the software rasterizer is slow and its driver's allocations are
# not ours.
(cd build/ci && ctest -j "$jobs" --output-on-failure --timeout 300 -LE "long|gl|net")

# The builds batch sources and share a precompiled header, which hides a file
# that leans on what another file included: the sources the latest commits
# touched are compiled once more one by one, syntax only, as the default
# configure would meet them (the whole tree takes too long for every run).
if git rev-parse --git-dir >/dev/null 2>&1; then
  CC=gcc CXX=g++ cmake -S . -B build/syntax -G Ninja -DHALVO_UNITY=OFF -DHALVO_UNITY_SOURCES=OFF -DHALVO_PCH=OFF \
    -DHALVO_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  since=$(git rev-list -n 1 --skip 40 HEAD)
  python3 scripts/check_syntax.py build/syntax --jobs "$jobs" --since "${since:-$(git rev-list --max-parents=0 HEAD | tail -1)}"
fi

# The shipped build's compiler, type and options (scripts/run.sh): each
# library one batch too, which costs a clean build a tenth less than
# batches of eight.
CC=gcc CXX=g++ cmake -S . -B build/shipped -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_WERROR=ON \
  -DHALVO_UNITY_SOURCES=ON -DHALVO_UNITY_BATCH=0 "${launcher[@]}" >/dev/null
cmake --build build/shipped -j "$jobs" --target halvo_release_tests
# The long end-to-end runs mostly wait while bots walk and rounds count
# down (the network bed, label "net", among them): two run per core, and what draws or hosts several programs counts
# as two (PROCESSORS).
# One rasterizer thread a drawing program: llvmpipe's threads cost these
# small windows a quarter more CPU for the same wall time.
(cd build/shipped && LP_NUM_THREADS=${LP_NUM_THREADS:-1} ctest -j "$(( jobs * 2 ))" --output-on-failure --timeout 300 -L "long|gl|pooled|net")
