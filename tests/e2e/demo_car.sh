#!/usr/bin/env bash
# The demo car on the demo server: Carl (team 1) spawns at spawn group 5,
# whose point sends him into the car beside it; he sits in the car's seat,
# the event log records his entering, and a console kill ends him there.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root) || exit 1
start_fed "$root"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$root.out" "$pid"; then
    printf '%s\n' 'game.createLocalPlayer Carl 1' 'Player.active Carl' 'Player.spawnGroup 5' 'Player.kit 1' \
        'echo created' 1>&"$feed"
    wait_for 'Echo: created' "$root.out" "$pid" && sleep 2
    printf '%s\n' 'Player.active Carl' 'Player.isAlive' 'Player.vehicle' 'Object.active CarlDemoSoldier' \
        'Object.absolutePosition' 'Object.active DemoCar1' 'Object.absolutePosition' 'game.killPlayer 255' \
        'echo killed' 1>&"$feed"
    wait_for 'Echo: killed' "$root.out" "$pid" && sleep 1
    printf '%s\n' 'Player.active Carl' 'Player.isAlive' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$root.out" "$pid"
fi
printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

answer_after() { # command, occurrence
    awk -v c="> $1" -v n="$2" '$0 == c { if (++seen == n) { getline; print; exit } }' "$root.out"
}
check "alive in the car" "1
DemoCar1" "$(answer_after Player.isAlive 1; answer_after Player.vehicle 1)"
# The seat is half a unit above the car's origin; the car stands upright.
soldier=$(answer_after Object.absolutePosition 1)
car=$(answer_after Object.absolutePosition 2)
check "seated" "seated" "$(awk -v s="$soldier" -v c="$car" 'BEGIN {
    split(s, a, "/"); split(c, b, "/"); d = (a[1] - b[1]) ^ 2 + (a[2] - b[2] - 0.5) ^ 2 + (a[3] - b[3]) ^ 2
    if (d <= 0.0001) print "seated"; else print s " in " c }')"
check "dead after the kill" 0 "$(answer_after Player.isAlive 2)"
entered=$(grep -c '<tw:event name="enterVehicle"' "$root"/mods/Halvo/Logs/ev_*.xml)
check "event log" 1 "$entered"
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
