#!/usr/bin/env bash
# The demo level's goals on the demo server: the car spawner is filed under
# object spawner id 6 (each base's own under the base's id) and the spawn
# group of the neutral control point starts with no team. Bob (team 2) spawns at group 4, inside that point's radius
# and beside the healing depot: five seconds later the point and its group
# are team 2's; a wound of 40 is healed at 10 a second.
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
    printf '%s\n' 'Object.active DemoCarSpawner1' 'Object.getOSId' 'SpawnPointManager.group 6' \
        'SpawnPointManager.groupTeam' 'SpawnPointManager.listObjectSpawners' 'game.createLocalPlayer Bob 2' \
        'Player.active Bob' 'Player.spawnGroup 4' 'Player.kit 1' 'echo spawning' 1>&"$feed"
    wait_for 'Echo: spawning' "$root.out" "$pid" && sleep 7
    printf '%s\n' 'SpawnPointManager.group 6' 'SpawnPointManager.groupTeam' 'echo captured' 1>&"$feed"
    wait_for 'Echo: captured' "$root.out" "$pid"
    printf '%s\n' 'Object.active BobDemoSoldier2' 'Object.handleDamage 40' 'Player.active Bob' 'Player.vehicleHp' \
        'echo hurt' 1>&"$feed"
    wait_for 'Echo: hurt' "$root.out" "$pid" && sleep 5
    printf '%s\n' 'Player.active Bob' 'Player.vehicleHp' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$root.out" "$pid"
fi
printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

# Every answer of a command, in order.
answers() { awk -v c="> $1" '$0 == c { getline; print }' "$root.out" | tr '\n' ' '; }
check "spawner id" "6 " "$(answers 'Object.getOSId')"
check "group 6 without a team, then team 2's" "0 2 " "$(answers 'SpawnPointManager.groupTeam')"
check "hurt, then healed" "60 100 " "$(answers 'Player.vehicleHp')"
check "four object spawners listed (the neutral point's, the bases' and the artillery position's)" "4" "$(awk '$0 == "> SpawnPointManager.listObjectSpawners" { on = 1; next }
    on && /^id[0-9]+$/ { n++ } on && !/^id[0-9]+$/ { on = 0 } END { print n + 0 }' "$root.out")"

known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
