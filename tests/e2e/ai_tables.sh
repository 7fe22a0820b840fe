#!/usr/bin/env bash
# The AI's tables on the demo server: the settings answer their defaults and
# name vehicle types, kit, weapon and AI templates are made and read back,
# AI.kill takes the AI's commands away until AI.reset makes its managers
# anew, and the AI module's DummyObject class makes templates and objects.
# Nothing of it logs an Assert or an Error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
demo=$(new_demo_root) || exit 1
# The tables without the AI main object, which the demo level's AI script starts.
sed -i 's/^game.isAiLevel 1$/game.isAiLevel 0/' "$demo/Levels/Demo/Init.con"

log=$(mktemp "$e2e_temp/log.XXXXXX")
out=$(cd "$demo" && printf '%s\n' \
    'aiSettings.getViewDistance' \
    'aiSettings.setNVehiclesTypes 2' \
    'aiSettings.setVehicle 1 Car' \
    'aiSettings.getVehicle 1' \
    'kitTemplate.create DemoMedic Medic' \
    'kitTemplate.getType' \
    'weaponTemplate.create DemoRifleAI' \
    'weaponTemplate.deviationCorrectionTime 4' \
    'weaponTemplate.deviationCorrectionTime' \
    'AITemplate.create DemoSoldierAI' \
    'AITemplate.addType ITTargetTemperature' \
    'AITemplate.types' \
    'AI.kill' \
    'AI.kill' \
    'aiSettings.getViewDistance' \
    'AI.reset' \
    'aiSettings.getVehicle 1' \
    'ObjectTemplate.create DummyObject DemoDummy' \
    'Object.create DemoDummy' \
    'Object.absolutePosition' | halvo_console 2>"$log" | sed 's/^id[0-9][0-9]*$/id<n>/')
check "AI tables on the console" "> aiSettings.getViewDistance
600
> aiSettings.setNVehiclesTypes 2
> aiSettings.setVehicle 1 Car
> aiSettings.getVehicle 1
Car
> kitTemplate.create DemoMedic Medic
KitTemplate 'DemoMedic' successfully created
> kitTemplate.getType
KTMedic
> weaponTemplate.create DemoRifleAI
WeaponTemplate 'DemoRifleAI' successfully created
> weaponTemplate.deviationCorrectionTime 4
> weaponTemplate.deviationCorrectionTime
4
> AITemplate.create DemoSoldierAI
AITemplate 'DemoSoldierAI' successfully created
> AITemplate.addType ITTargetTemperature
> AITemplate.types
536870912
> AI.kill
AI shut down.
> AI.kill
AI shut down.
> aiSettings.getViewDistance
Error  (0): aiSettings.getViewDistance
Error : Unknown object or method!
> AI.reset
AI reseted.
> aiSettings.getVehicle 1
Warning[AI] : Error: Number of vehicles must be set first
> ObjectTemplate.create DummyObject DemoDummy
DemoDummy
> Object.create DemoDummy
id<n>
> Object.absolutePosition
0/0/0" "$out"
check "the vehicle warning is logged" "yes" \
    "$(grep -q 'AI\\AISettings([0-9]*): Warning: AI: Error: Number of vehicles must be set first' "$log" && echo yes)"
check "no Assert or Error logged" "" "$(grep -E '\): (Assert|Error):' "$log")"

exit $fail
