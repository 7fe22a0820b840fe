#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests that need the pooled allocator
# in a build without sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest -j "$jobs" --output-on-failure --timeout 300)

cmake -S . -B build/pooled -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if cmake --build build/pooled --target help | grep -q 'pooled_tests'; then
  cmake --build build/pooled -j "$jobs" --target pooled_tests
  (cd build/pooled && ctest -j "$jobs" --output-on-failure --timeout 300 -L pooled)
fi
