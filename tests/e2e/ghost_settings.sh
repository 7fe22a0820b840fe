#!/usr/bin/env bash
# The ghost stream's setting answers without a game: five delta corrections
# follow each full one until the console sets another count.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'game.numDeltasPerBaseLine' \
    'game.numDeltasPerBaseLine 7' \
    'game.numDeltasPerBaseLine' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "numDeltasPerBaseLine" '> game.numDeltasPerBaseLine
5
> game.numDeltasPerBaseLine 7
> game.numDeltasPerBaseLine
7' "$out"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
