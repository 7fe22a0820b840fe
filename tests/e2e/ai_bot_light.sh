#!/usr/bin/env bash
# A bot far from every player walks at light detail. Alpha, spawned at its
# base at (100, 100), is sent 100 m east to (200, 100) while a
# level-of-detail manager puts the bots at light detail (there is no
# player): it arrives within 30 s under the light entries, which report
# their approximate motion once for it. Nothing else logs an Error or an
# Assert. (Apart from the bots' long walks, so that both run at once.)
# First, at full detail, Alpha climbs the ramp east of the plateau from
# (125, 104) to (160, 125): sampled every 0.5 s it stays on the infantry
# map's free cells (one cell of tolerance), where a soldier crossing the
# steep face beside the ramp would slide off it, and arrives within 15 s.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The bot's last position "x/y/z" as the console printed it.
last_position() { # bot
    grep -A1 -xF "> AI.getBotPosition $1" "$demo.out" | grep -v -e '^--$' -e '^>' | tail -1
}
bot_position() { # bot marker
    printf '%s\n' "AI.getBotPosition $1" "echo $2" 1>&"$feed"
    wait_for "Echo: $2" "$demo.out" "$pid" || return 1
    last_position "$1"
}
# True when "x/y/z" lies within 10 of (x, z) in both.
near() { # position x z
    awk -F/ -v x="$2" -v z="$3" 'NF == 3 { d = $1 - x; e = $3 - z; ok = d * d <= 100 && e * e <= 100 }
        END { exit ok ? 0 : 1 }' <<<"$1"
}

demo=$(new_demo_root) || exit 1
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
alpha=none light_at=0 ramp_at=0 ramp_trail=()
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # The bot spawner draws among a team's groups: only the bases stay open to bots.
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' 1>&"$feed"
    # It walks: with a waypoint a bot would take a car it sees.
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'aiSettings.setBehaviourModifier Change 0' \
        'game.createAIPlayer Alpha 1 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 10
    alpha=$(bot_position 0 start)
    check "Alpha starts at its base" yes "$(near "$alpha" 100 100 && echo yes || echo "no: $alpha")"
    printf '%s\n' 'Object.active AlphaDemoSoldier' 'Object.absolutePosition 125/31/104' 'echo placed' 1>&"$feed"
    wait_for 'Echo: placed' "$demo.out" "$pid"
    printf 'AI.botMoveTo 5 160/0/125 0\n' 1>&"$feed"
    ramp_start=$SECONDS
    for ((i = 0; SECONDS - ramp_start <= 15; ++i)); do
        sleep 0.5
        alpha=$(bot_position 0 "ramp$i")
        ramp_trail+=("$alpha")
        near "$alpha" 160 125 && ramp_at=$((SECONDS - ramp_start)) && break
    done
    echo "ramp: ${ramp_at}s" >&2
    printf '%s\n' 'Object.absolutePosition 100/31/100' 'echo back' 1>&"$feed"
    wait_for 'Echo: back' "$demo.out" "$pid"
    printf '%s\n' 'aiSettings.createLODManager 100 1' 'AI.botMoveTo 5 200/0/100 0' 1>&"$feed"
    light_start=$SECONDS
    for ((i = 0; SECONDS - light_start <= 30; ++i)); do
        sleep 0.5
        alpha=$(bot_position 0 "light$i")
        near "$alpha" 200 100 && light_at=$((SECONDS - light_start)) && break
    done
    echo "light: ${light_at}s" >&2
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
check "Alpha up the ramp within 15 s" yes \
    "$([ "$ramp_at" != 0 ] && echo yes || echo "no: ${ramp_trail[-1]:-none}")"
# The samples off the map's free cells, with a cell of tolerance.
off_map=$(python3 - "$demo/Levels/Demo/Pathfinding/InfantryMapLevel08Bit.raw" "${ramp_trail[@]}" <<'PY'
import math, sys
free = open(sys.argv[1], "rb").read()
for where in sys.argv[2:]:
    if where.count("/") != 2:
        continue
    x, _, z = map(float, where.split("/"))
    cx, cz = math.floor(x), math.floor(z)
    if not any(0 <= cx + dx < 512 and 0 <= cz + dz < 512 and free[(cz + dz) * 512 + cx + dx] == 0
               for dx in (-1, 0, 1) for dz in (-1, 0, 1)):
        print(where)
PY
)
check "Alpha on free cells up the ramp" "" "$(head -3 <<<"$off_map")"
check "Alpha 100 m on at light detail within 30 s" yes \
    "$([ "$light_at" != 0 ] && [ "$light_at" -le 30 ] && echo yes || echo "no: $alpha after ${light_at}s")"
log=$(debug_log "$demo")
check "light-detail reports for Alpha" 1 "$(grep -acF "NOT IMPLEMENTED CORRECTLY (bot 0 'Alpha')" <<<"$log")"
check "no other error or assertion" "" \
    "$({ faults <<<"$log"; faults "$demo.err"; } | grep -avF 'NOT IMPLEMENTED CORRECTLY' | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
