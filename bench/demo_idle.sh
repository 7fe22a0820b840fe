#!/usr/bin/env bash
# Builds Halvo (Release) and measures the CPU time of a dedicated server idling
# on the demo mod for 20 s: share of one core and time per frame beside the
# 16.67 ms frame period (goal: below 2% of one core, 0.33 ms a frame).
# Data go to a temporary folder and are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_BENCH=ON >/dev/null
cmake --build build/bench --target Halvo >&2
python3 bench/demo_idle.py --halvo build/bench/src/Halvo "$@"
