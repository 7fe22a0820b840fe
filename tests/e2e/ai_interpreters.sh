#!/usr/bin/env bash
# The plan interpreters on the demo server: the level's AI set-up script
# activates the self-running statements for Infantry, Car, Boat and Plane and
# files the soldier's, the driver's, the boat's and the aircraft's entries (with their light and medium detail
# ones) and the shared trigger and sense entries (the driver presses use too)
# without a warning, and the console rows name an unknown vehicle type or
# entry in their warnings. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_demo_root) || exit 1
(cd "$root" && printf '%s\n' 'aiSettings.activateDefaultInterpreter Tank BAPSTSerial BLLFull' \
    'aiSettings.addInterpreterEntry Infantry NoSuchEntry' |
    XDG_DATA_HOME=$root/data halvo_console >"$root.out" 2>"$root.err")
check "exit code" 0 "$?"
log=$(debug_log "$root")
setup=$(grep -c 'activateDefaultInterpreter' "$root/Levels/Demo/AI/AISetup.con")
check "the set-up script's rows" 68 "$setup"
check "each activated" "$setup" "$(grep -c 'Successfully activated interpreter' <<<"$log")"
check "the soldier's entries" 12 "$(grep -c 'addInterpreterEntry Infantry' "$root/Levels/Demo/AI/AISetup.con")"
check "the driver's entries" 9 "$(grep -c 'addInterpreterEntry Car' "$root/Levels/Demo/AI/AISetup.con")"
check "the boat's entries" 6 "$(grep -c 'addInterpreterEntry Boat' "$root/Levels/Demo/AI/AISetup.con")"
check "the aircraft's entries" 7 "$(grep -c 'addInterpreterEntry Plane' "$root/Levels/Demo/AI/AISetup.con")"
check "the unknown vehicle type" 1 "$(grep -c "Warning: .*Error: Vehicle 'Tank' doesn't exist" <<<"$log")"
check "the unknown entry" 1 "$(grep -c "Warning: .*Error: BAPEntry 'NoSuchEntry' doesn't exist" <<<"$log")"
# Only the two rows typed above warn about interpreters.
check "no other interpreter warning" "" "$(grep -E 'Warning: .*(interpreter|BAPEntry|statement type)' <<<"$log" |
    grep -vE "'Tank'|'NoSuchEntry'" | head -3)"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$root.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
