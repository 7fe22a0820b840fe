#!/usr/bin/env bash
# Bundle, rotational bundle, camera and spawn point templates built by a
# script: the child list with its shared current entry, neutral answers out
# of range, the camera's view mode flags, player input names, and the lines
# refused for a template of another class or without an argument.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'ObjectTemplate.create Bundle Tank' \
    'ObjectTemplate.addTemplate Hull' \
    'ObjectTemplate.addTemplate Turret' \
    'ObjectTemplate.setPosition 0/1.5/-2' \
    'ObjectTemplate.setRotation 90/0/0' \
    'ObjectTemplate.listTemplates' \
    'ObjectTemplate.getPosition' \
    'ObjectTemplate.getPosition 0' \
    'ObjectTemplate.getRotation 1' \
    'ObjectTemplate.getPosition 5' \
    'ObjectTemplate.CVMFlyBy 0' \
    'ObjectTemplate.create RotationalBundle Turret' \
    'ObjectTemplate.setInputToYaw c_PIMouseLookX' \
    'ObjectTemplate.inputToYaw' \
    'ObjectTemplate.inputToPitch PIMouseLookY' \
    'ObjectTemplate.inputToPitch' \
    'ObjectTemplate.inputToRoll Sideways' \
    'ObjectTemplate.inputToRoll' \
    'ObjectTemplate.create Camera Eye' \
    'ObjectTemplate.CVMFlyBy' \
    'ObjectTemplate.CVMFlyBy 0' \
    'ObjectTemplate.CVMFlyBy' \
    'ObjectTemplate.addTemplate Lens' \
    'ObjectTemplate.listTemplates' \
    'ObjectTemplate.create SpawnPoint Base' \
    'ObjectTemplate.setSpawnId' \
    'ObjectTemplate.setSpawnId 7' \
    'ObjectTemplate.listTemplates' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "templates" '> ObjectTemplate.create Bundle Tank
Tank
> ObjectTemplate.addTemplate Hull
> ObjectTemplate.addTemplate Turret
> ObjectTemplate.setPosition 0/1.5/-2
> ObjectTemplate.setRotation 90/0/0
> ObjectTemplate.listTemplates
0 Hull
1 Turret
> ObjectTemplate.getPosition
0/1.5/-2
> ObjectTemplate.getPosition 0
0/0/0
> ObjectTemplate.getRotation 1
90/0/0
> ObjectTemplate.getPosition 5
0/0/0
> ObjectTemplate.CVMFlyBy 0
Error  (0): ObjectTemplate.CVMFlyBy 0
Error : Unknown object or method!
> ObjectTemplate.create RotationalBundle Turret
Turret
> ObjectTemplate.setInputToYaw c_PIMouseLookX
> ObjectTemplate.inputToYaw
4
> ObjectTemplate.inputToPitch PIMouseLookY
> ObjectTemplate.inputToPitch
5
> ObjectTemplate.inputToRoll Sideways
Warning[WorldObjTemplBase] : Error: Sideways is not a known PlayerInputMap
> ObjectTemplate.inputToRoll
-1
> ObjectTemplate.create Camera Eye
Eye
> ObjectTemplate.CVMFlyBy
1
> ObjectTemplate.CVMFlyBy 0
> ObjectTemplate.CVMFlyBy
0
> ObjectTemplate.addTemplate Lens
> ObjectTemplate.listTemplates
0 Lens
> ObjectTemplate.create SpawnPoint Base
Base
> ObjectTemplate.setSpawnId
Error  (0): ObjectTemplate.setSpawnId
Error : Too few arguments, the min no of arguments is 1!
> ObjectTemplate.setSpawnId 7
> ObjectTemplate.listTemplates
Error  (0): ObjectTemplate.listTemplates
Error : Unknown object or method!' "$out"

# An input name that is not in the table is reported in the log.
err=$(printf '%s\n' 'ObjectTemplate.create RotationalBundle Gun' 'ObjectTemplate.inputToYaw Sideways' |
    halvo_console 2>&1 >/dev/null)
case "$err" in
*"Warning: WorldObjTemplBase: Error: Sideways is not a known PlayerInputMap"*) ;;
*) echo "FAIL: no warning for the unknown input name"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
