#!/usr/bin/env bash
# Builds Halvo twice (Release, with and without the pooled allocator) and
# compares them as cold dedicated servers in a small game folder: start-up,
# hosting its empty level and shutdown on "quit" (goals: time within 1.5x, peak
# RSS within +4 MiB of the unpooled build), and a 400,000-line script (goal:
# the pooled build at least as fast).
# Needs GNU time (apt-get install time). Data go to /tmp and are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_BENCH=ON >/dev/null
cmake --build build/bench --target Halvo >&2
cmake -S . -B build/bench-unpooled -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_POOLED_NEW=OFF \
  >/dev/null
cmake --build build/bench-unpooled --target Halvo >&2
python3 bench/processes.py startup --pooled build/bench/src/Halvo --unpooled build/bench-unpooled/src/Halvo "$@"
