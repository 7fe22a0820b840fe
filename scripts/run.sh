#!/usr/bin/env bash
# Builds Halvo and runs it; console lines are read from standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF >/dev/null
cmake --build build/release --target Halvo >&2
exec build/release/src/Halvo "$@"
