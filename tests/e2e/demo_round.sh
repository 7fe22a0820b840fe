#!/usr/bin/env bash
# A round on the demo server: the countdown gives both teams their start
# tickets, Alice (team 1, the assault kit) and Bob (team 2, the sentry kit)
# are made on the server's console, choose their groups and kits and spawn a
# second later on the plateau, each at his group's spawn point lifted one
# unit; the event log records the round, the spawns and the kits (Alice's
# spawn point lies in DemoPoint, which she takes at once), and a
# console kill sends Alice back to her camera: her death is scored, then
# her soldier's armor is destroyed.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root) || exit 1
mkfifo "$root.in"
(cd "$root" && exec "$halvo" +dedicated 1 <"$root.in" >"$root.out" 2>"$root.err") &
pid=$!
exec {feed}>"$root.in"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$root.out" "$pid"; then
    printf '%s\n' 'game.debugDamage 1' 'game.createLocalPlayer Alice 1' 'Player.active Alice' 'Player.spawnGroup 3' \
        'Player.kit 1' 'game.createLocalPlayer Bob 2' 'Player.active Bob' 'Player.spawnGroup 4' 'Player.kit 0' \
        'echo created' 1>&"$feed"
    wait_for 'Echo: created' "$root.out" "$pid" && sleep 1
    printf '%s\n' 'Player.active Alice' 'Player.isAlive' 'Player.vehicleHp' 'Object.active AliceDemoSoldier' \
        'Object.absolutePosition' 'Player.active Bob' 'Player.isAlive' 'Player.vehicleHp' \
        'Object.active BobDemoSoldier' 'Object.absolutePosition' 'game.killPlayer 255' 'game.killPlayer 7' \
        'Player.active Alice' 'Player.isAlive' 'Player.vehicleHp' 'echo done' 1>&"$feed"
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
1
100
110/31/100
1
100
110/31/120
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
scoreEvent Death
destroyVehicle" "$events"
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
