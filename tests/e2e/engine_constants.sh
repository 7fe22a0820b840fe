#!/usr/bin/env bash
# The engine's console constants exist from the end of start-up, as text, and
# the Debug commands switch which diagnostics reach standard error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'echo c_NIGhostAlways' \
    'echo c_CMMinFallTime' \
    'echo c_CMNonRepetive' \
    'echo c_PINone' \
    'echo c_GINone' \
    'echo c_DTError' \
    'echo c_totalAccess' \
    'echo c_Release' \
    'echo c_True' \
    'echo C_PIRADIO8' \
    'const c_GINone = 1' \
    'echo c_GINone' | halvo_console 2>/dev/null)
check "constants" '> echo c_NIGhostAlways
Echo: -1
> echo c_CMMinFallTime
Echo: 0.001
> echo c_CMNonRepetive
Echo: 10000
> echo c_PINone
Echo: 55
> echo c_GINone
Echo: 47
> echo c_DTError
Echo: 4
> echo c_totalAccess
Echo: 7
> echo c_Release
Echo: 1
> echo c_True
Echo: 1
> echo C_PIRADIO8
Echo: 41
> const c_GINone = 1
Error  (0): const c_GINone = 1
Error : Constant redefinition "c_GINone"!
> echo c_GINone
Echo: 47' "$out"

# Warnings of the console's own directory, silenced and let through again.
err=$(printf '%s\n' \
    'Debug.turnOffDebug c_DTWarning Io' \
    'Silenced.first' \
    'Debug.turnOnDebug c_DTWarning Io' \
    'Shown.second' | halvo_console 2>&1 >/dev/null)
case "$err" in
*"Silenced.first"*) echo "FAIL: silenced warning reached standard error"; fail=1 ;;
esac
case "$err" in
*"Shown.second"*) ;;
*) echo "FAIL: warning after turnOnDebug missing"; echo "$err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
