#!/usr/bin/env bash
# The program starts the engine modules, shuts them down and exits 0.
set -u
halvo="$1"
out=$("$halvo" </dev/null 2>&1)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; echo "$out"; exit 1; }
echo "ok"
