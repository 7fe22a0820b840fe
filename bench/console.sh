#!/usr/bin/env bash
# Builds Halvo (Release, pooled) and compares the console with Tcl: a cold
# Halvo dedicated server in a small game folder runs a generated script of
# 100,000 typical content lines and quits, a cold tclsh runs the equivalent Tcl
# file; wall time on both sides, Halvo's start-up included. Prints both rates
# and their ratio (goal: Halvo at least as fast as tclsh).
# Needs tclsh and GNU time (apt-get install tcl time). Data go to /tmp and are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_BENCH=ON >/dev/null
cmake --build build/bench --target Halvo >&2
python3 bench/processes.py console --halvo build/bench/src/Halvo "$@"
