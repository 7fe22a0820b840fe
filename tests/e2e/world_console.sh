#!/usr/bin/env bash
# The world modules start and stop with the program; the Terrain command
# takes no arguments and runs silently.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'Terrain.refreshTerrainSampling' \
    'terrain.refreshterrainsampling' \
    'Terrain.refreshTerrainSampling 1' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "terrain" '> Terrain.refreshTerrainSampling
> terrain.refreshterrainsampling
> Terrain.refreshTerrainSampling 1
Error  (0): Terrain.refreshTerrainSampling 1
Error : Too many arguments, the max no of arguments is 0!' "$out"

# Nothing reaches the log when the command runs.
# (Start-up and shutdown may name the patch terrain's shader builder.)
err=$(printf '%s\n' 'Terrain.refreshTerrainSampling' | halvo_console 2>&1 >/dev/null |
      grep -v 'PatchShaderBuilder')
case "$err" in
*Terrain*) echo "FAIL: the refresh logged something"; echo "$err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
