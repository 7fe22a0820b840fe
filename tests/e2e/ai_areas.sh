#!/usr/bin/env bash
# The demo's strategic areas: the AI set-up runs the level's areas file after
# the maps; the console lists the areas in name order, the middle starts
# neutral for side 1, its order positions read back, and the save writes the
# generated file again byte for byte. Nothing logs an Assert or an Error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

demo=$(new_demo_root) || exit 1
file="$demo/Levels/Demo/AI/StrategicAreas.con"
generated=$(md5sum <"$file")
log=$(mktemp "$e2e_temp/log.XXXXXX")
out=$(cd "$demo" && printf '%s\n' 'AIStrategicArea.list' 'AIStrategicArea.setActive Mid' \
    'AIStrategicArea.getStatus 1' 'AIStrategicArea.getNeighbours' 'AIStrategicArea.listOrderPositions' \
    'AIStrategicArea.setActive Base1' 'AIStrategicArea.getSide' 'AIStrategicArea.saveAll' | halvo_console 2>"$log")
check "the areas on the console" "> AIStrategicArea.list
Base1
Base2
Mid
> AIStrategicArea.setActive Mid
1
> AIStrategicArea.getStatus 1
Neutral
> AIStrategicArea.getNeighbours
Base1
Base2
> AIStrategicArea.listOrderPositions
0 Infantry 240/256 
> AIStrategicArea.setActive Base1
1
> AIStrategicArea.getSide
1
> AIStrategicArea.saveAll
1" "$out"
check "the save writes the generated file again" "$generated" "$(md5sum <"$file")"
check "no Assert or Error" "" "$(faults "$log")"

exit $fail
