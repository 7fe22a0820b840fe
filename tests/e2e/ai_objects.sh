#!/usr/bin/env bash
# AI objects on the demo server, loose and packed: the demo car, the boat,
# the aircraft and the two crates (cover, known to every side) get their AI
# objects when the level makes them (the debug log says so); the car moves between sides with
# Object.aiSide, a crate stays on side 0; the soldier's AI template holds its
# four information types. A level run without the AI (Ridge, its AI
# switched off): none of its objects gets one. Nothing logs an Error or an
# Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# ITSoldier 22, ITTargetTemperature 29, ITUnit 3, ITMobile 14, ITGround 5.
types=$(((1 << 22) | (1 << 29) | (1 << 3) | (1 << 14) | (1 << 5)))
# What the console prints for the typed command it cannot find.
not_found="Error  (0): Object.aiSide
Error : Unknown object or method!"
known='Error  \(0\): Object.aiSide$'

for form in loose packed; do
    if [ "$form" = packed ]; then
        root=$(new_demo_root --packed) || exit 1
    else
        root=$(new_demo_root) || exit 1
    fi
    out=$(cd "$root" && printf '%s\n' 'Object.active DemoCar1' 'Object.aiSide' 'Object.aiSide 1' 'Object.aiSide' \
        'Object.active Crate1' 'Object.aiSide' 'AITemplate.active DemoSoldierAI' 'AITemplate.types' |
        XDG_DATA_HOME=$root/data halvo_console 2>"$root.err")
    check "$form: exit code" 0 "$?"
    check "$form: sides and types" "> Object.active DemoCar1
> Object.aiSide
0
> Object.aiSide 1
> Object.aiSide
1
> Object.active Crate1
> Object.aiSide
0
> AITemplate.active DemoSoldierAI
> AITemplate.types
$types" "$out"
    log=$(debug_log "$root")
    check "$form: the vehicles' and the crates' AI objects" 5 "$(sed -n '/(run) Levels\/Demo\/StaticObjects.con$/,/(run) AI\/Pathfinding.con$/p' <<<"$log" |
        grep -c "after setting the AI object; rc = 1\$")"
    check "$form: no error or assertion" "" "$({ faults <<<"$log"; faults "$root.err"; } | grep -vE -- "$known" | head -5)"
done

# Ridge without the AI: the same objects, none made.
root=$(new_demo_root) || exit 1
sed -i 's/setCurrentLevel Demo /setCurrentLevel Ridge /' "$root/mods/Halvo/Settings/maplist.con"
sed -i 's/^game.isAiLevel 1$/game.isAiLevel 0/' "$root/Levels/Ridge/Init.con"
out=$(cd "$root" && printf '%s\n' 'Object.active DemoCar1' 'Object.aiSide' |
    XDG_DATA_HOME=$root/data halvo_console 2>"$root.err")
check "Ridge: exit code" 0 "$?"
check "Ridge: no AI object" "> Object.active DemoCar1
> Object.aiSide
$not_found" "$out"
check "Ridge: none made" 0 "$(debug_log "$root" | grep -c "after setting the AI object")"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
