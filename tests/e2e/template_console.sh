#!/usr/bin/env bash
# The template module's settings answer from start-up; ObjectTemplate
# commands are unknown while no template is active.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'Game.freeCameraFastSpeed' \
    'Game.freeCameraFastSpeed 25' \
    'Game.freeCameraFastSpeed' \
    'Sound.disableSoundScript' \
    'ObjectTemplate.mass 5' \
    'ObjectTemplate.mass' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "settings" '> Game.freeCameraFastSpeed
10
> Game.freeCameraFastSpeed 25
> Game.freeCameraFastSpeed
25
> Sound.disableSoundScript
0
> ObjectTemplate.mass 5
Error  (0): ObjectTemplate.mass 5
Error : Unknown object or method!
> ObjectTemplate.mass
Error  (0): ObjectTemplate.mass
Error : Unknown object or method!' "$out"

# Each change of the reload switch is reported in the log, as information.
err=$(printf '%s\n' 'Sound.reloadSoundScript 1' 'Sound.reloadSoundScript 0' | halvo_console 2>&1 >/dev/null)
check "reload messages" 'Engine\WorldObjTemplBase\SimpleObject: Info: WorldObjTemplBase: All sound scripts will be auto reloaded!
Engine\WorldObjTemplBase\SimpleObject: Info: WorldObjTemplBase: Auto reload of sound scripts turned off!' \
    "$(printf '%s\n' "$err" | grep 'WorldObjTemplBase' | sed 's/([0-9]*)//')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
