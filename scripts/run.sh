#!/usr/bin/env bash
# Builds Halvo and runs it as a dedicated server in build/game (console lines
# on standard input). The game folder gets a minimal mod when it has none; an
# existing one is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF >/dev/null
cmake --build build/release --target Halvo >&2
game=build/game
if [ ! -f "$game/mods/Halvo/init.con" ]; then
  mkdir -p "$game/mods/Halvo"
  printf 'rem the mod start script\n' >"$game/mods/Halvo/init.con"
fi
cd "$game"
exec ../release/src/Halvo +dedicated 1 "$@"
