#!/usr/bin/env bash
# Builds Halvo and runs it as a dedicated server on the demo mod in build/demo
# (console lines on standard input; "quit" or Ctrl-C ends it). The demo is
# generated there, its content packed into the mod's archives, only when the
# folder has no mods/Halvo/init.con: an existing game folder is never written
# over.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_UNITY_SOURCES=ON -DHALVO_UNITY_BATCH=0 >/dev/null
cmake --build build/release --target Halvo >&2
game=build/demo
if [ ! -e "$game/mods/Halvo/init.con" ]; then
  python3 scripts/make_demo.py "$game" --packed --halvo build/release/src/Halvo >&2
fi
cd "$game"
exec ../release/src/Halvo +dedicated 1 "$@"
