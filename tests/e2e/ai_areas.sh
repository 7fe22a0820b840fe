#!/usr/bin/env bash
# The demo's strategic areas: the AI set-up runs the level's areas file after
# the maps; the console lists the areas in name order, the middle starts
# neutral for side 1, its order positions read back, and the save writes the
# generated file again byte for byte. On the server a team-1 bot sent into the
# middle takes its control point: the middle is then Owned for side 1, Hostile
# for side 2, with one unit of side 1 in it, and the save still writes the
# generated file. Nothing logs an Assert or an Error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

demo=$(new_demo_root) || exit 1
file="$demo/Levels/Demo/AI/StrategicAreas.con"
generated=$(md5sum <"$file")
log=$(mktemp "$e2e_temp/log.XXXXXX")
out=$(cd "$demo" && printf '%s\n' 'AIStrategicArea.list' 'AIStrategicArea.setActive Mid' \
    'AIStrategicArea.getStatus 1' 'AIStrategicArea.getNeighbours' 'AIStrategicArea.listOrderPositions' \
    'AIStrategicArea.setActive Base1' 'AIStrategicArea.getSide' 'AIStrategicArea.saveAll' | halvo_console 2>"$log")
check "the areas on the console" "> AIStrategicArea.list
Base1
Base2
Mid
> AIStrategicArea.setActive Mid
1
> AIStrategicArea.getStatus 1
Neutral
> AIStrategicArea.getNeighbours
Base1
Base2
> AIStrategicArea.listOrderPositions
0 Infantry 240/260 1 Car 244/256 2 Boat 330/330 
> AIStrategicArea.setActive Base1
1
> AIStrategicArea.getSide
1
> AIStrategicArea.saveAll
1" "$out"
check "the save writes the generated file again" "$generated" "$(md5sum <"$file")"
check "no Assert or Error" "" "$(faults "$log")"

export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE
server=$(new_demo_root) || exit 1
start_fed "$server"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$server.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # The bot spawner draws among a team's groups: only the bases stay open to bots.
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' 1>&"$feed"
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' \
        'game.createAIPlayer Alpha 1 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$server.err" "$pid" 10
    printf 'AI.botMoveTo 5 250/0/250 0\n' 1>&"$feed"
    # About 210 m at a run, then five seconds on the point.
    for ((i = 0; i < 45; ++i)); do
        sleep 2
        grep -q 'FlagCapture' "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null && break
    done
    # The sides' strategic AIs keep the areas' states: switched on only now,
    # they order nobody before the capture.
    printf '%s\n' 'AI.createSAI' 'AI.addSAIStrategy 1 Attack' 'AI.addSAIStrategy 2 Attack' 'AI.saiEnable 1' \
        1>&"$feed"
    # A side's first pass over the areas takes a few frames after its map.
    for ((i = 0; i < 20; ++i)); do
        printf '%s\n' 'AIStrategicArea.setActive Mid' 'AIStrategicArea.getStatus 2' "echo polled$i" 1>&"$feed"
        wait_for "Echo: polled$i" "$server.out" "$pid" || break
        [ "$(grep -xE 'Owned|Hostile|Neutral' "$server.out" | tail -1)" = Hostile ] && break
        sleep 0.5
    done
    printf '%s\n' 'AIStrategicArea.setActive Mid' 'echo area' 'AIStrategicArea.getStatus 1' \
        'AIStrategicArea.getStatus 2' 'AIStrategicArea.getNumberOfPresentUnits 1' 'AIStrategicArea.saveAll' \
        'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$server.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "server exit code" 0 "$?"
check "the bot takes the middle" 1 "$(cat "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null | grep -c '>FlagCapture<')"
# Only what the commands printed: the server's log lines in between are left out.
check "the middle after the capture" "Owned Hostile 1 1" "$(sed -n '/^Echo: area$/,/^Echo: done$/p' "$server.out" |
    grep -xE 'Owned|Hostile|Neutral|[0-9]+' | xargs)"
check "the save after the capture writes the generated file" "$generated" \
    "$(md5sum <"$server/Levels/Demo/AI/StrategicAreas.con")"
check "no Assert or Error on the server" "" "$({ debug_log "$server" | faults; faults "$server.err"; } | head -5)"

exit $fail
