#!/usr/bin/env bash
# A bot takes the demo car: on the dedicated demo server a team-1 bot sent
# to (400, 100), 270 m from its base, walks to DemoCar1 and gets in within
# 60 s (the event log names player 255 entering it), the console names the
# car as its vehicle, and it drives to within 15 m of the point within 120 s.
# Nothing logs an Error or an Assert. Base 1's own car (from its spawner)
# is taken away first: a bot scores two whole cars in reach alike and takes
# the one it saw first, and only DemoCar1 has a name to check.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# Whether player 255 entered a vehicle, as the event log has it.
entered() {
    awk '/<tw:event name="enterVehicle"/ { e = 1 } /<\/tw:event>/ { e = 0 }
        e && /name="player_id">255</ { found = 1 } END { exit found ? 0 : 1 }' \
        "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null
}
bot_query() { # command marker
    printf '%s\n' "$1" "echo $2" 1>&"$feed"
    wait_for "Echo: $2" "$demo.out" "$pid" || return 1
    grep -A1 -xF "> $1" "$demo.out" | grep -v -e '^--$' -e '^>' | tail -1
}
# Base 1's spawner stops and its car goes: the unnamed DemoCar within 5 m of (135, 85).
remove_base_car() {
    local id position
    printf '%s\n' 'Object.active DemoBaseCarSpawner1' 'Object.setActive 0' 1>&"$feed"
    for id in $(bot_query 'Object.listObjectsOfTemplate DemoCar' cars >/dev/null;
                awk '/^"Untitled" with ID [0-9]+ of template "DemoCar"/ { print $4 }' "$demo.out" | sort -u); do
        printf 'Object.active id%s\n' "$id" 1>&"$feed"
        position=$(bot_query 'Object.absolutePosition' "car$id")
        near "$position" 135 85 5 && printf 'Object.delete id%s\n' "$id" 1>&"$feed" && return 0
    done
    return 1
}
near() { # position x z limit
    awk -F/ -v x="$2" -v z="$3" -v l="$4" 'NF == 3 { d = $1 - x; e = $3 - z; ok = d * d + e * e <= l * l }
        END { exit ok ? 0 : 1 }' <<<"$1"
}

demo=$(new_demo_root) || exit 1
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
entered_at=none vehicle=none position=none arrived_at=none base_car=there
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    remove_base_car && base_car=removed
    printf '%s\n' 'game.createAIPlayer Alpha 1 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 10
    printf '%s\n' 'AI.botMoveTo 10 400/0/100 0' 1>&"$feed"
    start=$SECONDS
    for ((i = 0; i < 60; ++i)); do
        entered && entered_at=$((SECONDS - start)) && break
        sleep 1
    done
    vehicle=$(bot_query 'AI.getBotVehicle 0' vehicle)
    while ((SECONDS - start < 120)); do
        position=$(bot_query 'AI.getBotPosition 0' "at$SECONDS")
        near "$position" 400 100 15 && arrived_at=$((SECONDS - start)) && break
        sleep 1
    done
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
check "base 1's own car taken away" removed "$base_car"
check "player 255 entered a vehicle within 60 s" yes \
    "$([ "$entered_at" != none ] && echo yes || echo "no: $(grep -c enterVehicle "$demo"/mods/Halvo/Logs/ev_*.xml) entries")"
check "the bot's vehicle" DemoCar1 "$vehicle"
check "within 15 m of (400, 100) within 120 s" yes \
    "$([ "$arrived_at" != none ] && echo yes || echo "no: at $position")"
echo "entered after ${entered_at}s, arrived after ${arrived_at}s" >&2
log=$(debug_log "$demo")
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
