#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, short runs of the fuzz targets, then the tests
# that need the pooled allocator in a build without sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest -j "$jobs" --output-on-failure --timeout 300)

# The fuzz targets of the readers of outside input: a separate clang build of
# only what they need, seeds written by our own code, a short run of each
# (2 minutes in all).
fuzz_targets=(flat_archive:flat zip_archive:zip bit_stream:bitstream lexicon:lexicon
              remote_console:remote_console console:console)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVO_FUZZ=ON -DHALVO_SANITIZE=ON \
  -DHALVO_TESTS=OFF >/dev/null
fuzz_build=(fuzz_seeds)
for entry in "${fuzz_targets[@]}"; do fuzz_build+=("fuzz_${entry%%:*}"); done
cmake --build build/fuzz -j "$jobs" --target "${fuzz_build[@]}"
rm -rf build/fuzz/corpus
build/fuzz/fuzz/fuzz_seeds build/fuzz/corpus
for entry in "${fuzz_targets[@]}"; do
  target=fuzz_${entry%%:*}
  log=build/fuzz/$target.log
  if ! build/fuzz/fuzz/$target "build/fuzz/corpus/${entry#*:}" -max_total_time=20 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/ >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target failed; the input is in build/fuzz/"
    exit 1
  fi
  echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
done

cmake -S . -B build/pooled -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/pooled -j "$jobs" --target pooled_tests
(cd build/pooled && ctest -j "$jobs" --output-on-failure --timeout 300 -L pooled)
