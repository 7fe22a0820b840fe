#!/usr/bin/env bash
# The networkable module's commands answer from start-up: a second info of
# one name leaves no active info, so the setters are unknown until another
# info is made; the spring fix is on; the global prediction mode is the
# network manager's, made at start-up, and its names keep their letter case.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'NetworkableInfo.createNewInfo A' \
    'NetworkableInfo.setBasePriority 300' \
    'NetworkableInfo.createNewInfo A' \
    'NetworkableInfo.setBasePriority 300' \
    'NetworkableInfo.setPredictionMode PMLinear' \
    'NetworkableInfo.createNewInfo B' \
    'NetworkableInfo.setPredictionMode pmcubic' \
    'NetworkableInfo.enableSpringFix' \
    'NetworkableInfo.enableSpringFix 0' \
    'NetworkableInfo.enableSpringFix' \
    'Game.globalPredictionMode' \
    'Game.globalPredictionMode PMCubic' \
    'Game.globalPredictionMode' \
    'Game.globalPredictionMode pmcubic' \
    'Game.globalPredictionMode' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "commands" '> NetworkableInfo.createNewInfo A
> NetworkableInfo.setBasePriority 300
> NetworkableInfo.createNewInfo A
> NetworkableInfo.setBasePriority 300
Error  (0): NetworkableInfo.setBasePriority 300
Error : Unknown object or method!
> NetworkableInfo.setPredictionMode PMLinear
Error  (0): NetworkableInfo.setPredictionMode PMLinear
Error : Unknown object or method!
> NetworkableInfo.createNewInfo B
> NetworkableInfo.setPredictionMode pmcubic
> NetworkableInfo.enableSpringFix
1
> NetworkableInfo.enableSpringFix 0
> NetworkableInfo.enableSpringFix
0
> Game.globalPredictionMode
PMLinear
> Game.globalPredictionMode PMCubic
> Game.globalPredictionMode
PMCubic
> Game.globalPredictionMode pmcubic
> Game.globalPredictionMode
PMNone' "$out"

# The manager is the Io module's singleton, made from the networkable module's class.
err=$(printf 'quit\n' | "$halvo" +dedicated 1 2>&1 >/dev/null)
check "manager" 'Engine\WorldObjTemplNetwork\NetworkableInfoManager: Debug: WorldObjTemplNetwork: networkableinfomanager()' \
    "$(printf '%s\n' "$err" | grep 'networkableinfomanager()' | sed 's/([0-9]*)//')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
