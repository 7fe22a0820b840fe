#!/usr/bin/env bash
# A round on the demo server: the countdown gives both teams their start
# tickets; Alice (team 1, the assault kit) is made on the server's console,
# chooses her group and kit and spawns on the plateau at her group's spawn
# point lifted one unit, inside DemoPoint, which she takes at once. Then Bob (team 2, the sentry kit, whose rifle fires
# its four rounds by itself) spawns facing her: each round deals her 25 and
# the fourth kills her, her soldier dying on its feet. A console kill then
# sends Bob back to his camera: his death is scored, then his soldier's armor
# is destroyed. The event log records the round, the spawns, the kits and
# both deaths.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root --duel) || exit 1
start_fed "$root"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$root.out" "$pid"; then
    printf '%s\n' 'game.debugDamage 1' 'game.createLocalPlayer Alice 1' 'Player.active Alice' 'Player.kit 1' \
        'Player.spawnGroup 3' 'echo alice' 1>&"$feed"
    wait_for 'Echo: alice' "$root.out" "$pid" && sleep 1
    printf '%s\n' 'Player.active Alice' 'Player.isAlive' 'Player.vehicleHp' 'Object.active AliceDemoSoldier' \
        'Object.absolutePosition' 'game.createLocalPlayer Bob 2' 'Player.active Bob' 'Player.kit 0' \
        'Player.spawnGroup 4' 'echo bob' 1>&"$feed"
    wait_for 'Echo: bob' "$root.out" "$pid" && sleep 1
    printf '%s\n' 'Player.active Bob' 'Player.isAlive' 'Player.vehicleHp' 'Object.active BobDemoSoldier2' \
        'Object.absolutePosition' 'Player.active Alice' 'Player.isAlive' 'Player.vehicleHp' \
        'Object.active AliceDemoSoldier' 'Object.showAnimationStateInfo' 'Player.active Bob' 'Player.vehicleHp' \
        'game.killPlayer 254' 'game.killPlayer 7' 'Player.isAlive' 'Player.vehicleHp' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$root.out" "$pid"
fi
printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

# The answers of the console in order, the echo lines left out.
answers=$(awk '/^> / { want = /^> (game.createLocalPlayer|Player.isAlive|Player.vehicleHp|Object.absolutePosition)/; next }
    want && /^-?[0-9.\/]+$/ { print; want = 0 }' "$root.out")
check "console answers" "1
1
100
110/31/100
1
1
100
110/31/120
0
-1
100
0
-1" "$(awk -F/ 'NF == 3 { d = $2 - 31; if (d < 0) d = -d; if (d <= 0.05) $2 = 31; print $1 "/" $2 "/" $3; next }
    { print }' <<<"$answers")"
check "console kill" "1" "$(grep -c 'console killPlayer Player NOT FOUND' "$log")"
# The event names in order; roundInit with its two ticket counts.
events=$(awk -F'"' '/<tw:event / { name = $2; line = name; next }
    name == "roundInit" && /name="tickets_team/ { sub(/.*">/, ""); sub(/<.*/, ""); line = line " " $0; next }
    (name == "scoreEvent" && /name="score_type"/) || (name == "pickupKit" && /name="kit"/) {
        sub(/.*">/, ""); sub(/<.*/, ""); line = line " " $0; next }
    /<\/tw:event>/ { print line; name = "" }' "$root"/mods/Halvo/Logs/ev_*.xml)
check "event log" "roundInit 10 10
spawnEvent
pickupKit DemoKit
scoreEvent FlagCapture
spawnEvent
pickupKit DemoSentryKit
destroyVehicle
scoreEvent Death
scoreEvent Death
destroyVehicle" "$events"
# The rounds' damage: four hits within a second are the first line and, once
# that second is over, one line counting the three held back.
hit='QXV: Damage (projectileVsObject)= 25 : attMaterialIndex = 200 : defMaterialIndex = 41 :'
check "hits" "2" "$(grep -c "$hit" "$log")"
check "hits held back" "1" "$(grep "$hit" "$log" | grep -c '(repeated 3 times)')"
check "other hits" "" "$(grep 'QXV: Damage (projectileVsObject)' "$log" | grep -v '= 25 :')"
check "death pose" "1" "$(grep -c '^Lower State: Lb_Die' "$root.out")"
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
