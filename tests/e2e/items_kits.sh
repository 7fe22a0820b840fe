#!/usr/bin/env bash
# Items and kits on a dedicated server of the demo mod: the demo kit and
# rifle answer their template commands, a soldier given the rifle in slot 3
# raises it, and a second soldier takes the demo kit without an error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
export XDG_DATA_HOME=$e2e_temp/data
root=$(new_demo_root) || exit 1
cd "$root" || exit 1

out=$(printf '%s\n' \
    'ObjectTemplate.active DemoKit' 'ObjectTemplate.type' \
    'ObjectTemplate.active DemoRifle' 'ObjectTemplate.itemIndex' \
    'Object.create DemoSoldier' 'Object.absolutePosition 250/40/262' \
    'Object.addItem DemoRifle 3' 'Object.showAnimationStateInfo' \
    'Object.create DemoSoldier' 'Object.absolutePosition 250/40/256' \
    'Object.addKitByName DemoKit' | halvo_console 2>"$e2e_temp/err")
check "status" 0 "$?"
# The AI objects of the soldiers (an AI level) report themselves as they are
# made, and the rifle's meshless bullet is noted (a long line, wrapped).
check "template answers" "KTAssault
3" "$(grep -v '^> \|^id[0-9]*$\|State: \|AIObject @ \|after setting the AI object\|^No valid geometry found for projectile: \|^ ' <<<"$out")"
log=$e2e_temp/items.log
debug_log "$root" >"$log"
check "rifle raised" 1 "$(grep -ac 'Upper State: Ub_StandRaiseWeaponDemoRifle ' <<<"$out")"
check "no error or assertion" "" "$(faults "$log" <(printf '%s\n' "$out") "$e2e_temp/err" |
    grep -v 'ObjectTemplate.showInFirstPerson 1' | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
