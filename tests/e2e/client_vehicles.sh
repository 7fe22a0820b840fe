#!/usr/bin/env bash
# The demo's vehicles on a client: Carl joins the demo server headless and
# has as many cars as the server, the level's DemoCar1 among them once.
# He spawns seated in a car (group 5) with W held by his scripted keyboard,
# and his client hears the engine at full throttle (HALVO_SOUND_CAPTURE).
# The server kills him in it: his client has him dead and out of the car,
# and its engine falls silent. Nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
# W from his start on: on foot it walks him, seated it drives.
printf '1 100000 IDKey_W\n' >"$client/keys.txt"
# Carl's player id comes from the server's trace of the events it sends.
printf 'Debug.turnOnDebug c_DTDebug ReceivedEvents\n' >>"$server/mods/Halvo/Settings/ServerSettings.con"
start_server
export HALVO_SOUND_CAPTURE=$client/carl.wav
start "$client" carl env HALVO_INPUT_SCRIPT="$client/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Carl
carl_pid=$started
unset HALVO_SOUND_CAPTURE
exec {carl_feed}>"$client/carl.in"
wait_until "Sending ack to server" "$client/carl.err" "$carl_pid" || check "Carl joins" yes no
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "Carl is connected" yes no

# cars <who> <feed> <out> <pid>: the DemoCar objects its console lists.
cars() {
    printf '%s\n' 'Object.listObjectsOfTemplate DemoCar' "echo cars" >&"$2"
    wait_for "Echo: cars" "$3" "$4" || { echo "$1 does not answer"; return; }
    sed -n '/^> Object.listObjectsOfTemplate DemoCar$/,/^Echo: cars$/p' "$3" | grep -c 'of template "DemoCar"'
}
# The database reaches Carl a little after his ack: the server's cars are
# counted first, and Carl's once his last one is there.
on_server=$(cars server "$server_feed" "$server/server.out" "$server_pid")
wait_count "$on_server" " named DemoCar with id " "$client/carl.err" "$carl_pid" ||
    check "the server's cars reach Carl" yes no
check "Carl has the server's cars, no more" "$on_server" "$(cars Carl "$carl_feed" "$client/carl.out" "$carl_pid")"

# carl <tag> <lines...>: Carl's console runs the lines; prints its output from
# the last of the first line to the tag.
carl() {
    local tag=$1
    shift
    printf '%s\n' "$@" "echo $tag" >&"$carl_feed"
    wait_for "Echo: $tag" "$client/carl.out" "$carl_pid" || return
    awk -v c="> $1" -v e="Echo: $tag" '$0 == c { out = "" } { out = out $0 "\n" } $0 == e { printf "%s", out; exit }' \
        "$client/carl.out"
}
# after <output> <command>: the line that answered the command.
after() { awk -v c="> $2" '$0 == c { getline; print; exit }' <<<"$1"; }
engine() { grep -o 'car_engine.wav .* pitch [0-9.]*' <<<"$1" | sed 's/.* pitch //'; }
printf '%s\n' 'Player.active Carl' 'Player.team 1' 'Player.kit 1' 'Player.spawnGroup 5' >&"$server_feed"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "Carl spawns" yes no
# The engine speeds up over a few seconds of throttle.
for ((i = 0; i < 40; i++)); do
    pitch=$(engine "$(carl "up$i" Sound.listPlaying)")
    [ "$(echo "${pitch:-0} > 1.5" | bc)" = 1 ] && break
    sleep 0.25
done
check "the engine at full throttle" yes "$([ "$(echo "${pitch:-0} > 1.5" | bc)" = 1 ] && echo yes || echo "no: pitch ${pitch:-none}")"
seated=$(after "$(carl seated 'Player.active Carl' 'Player.vehicle')" Player.vehicle)
carl_id=$(sed -n 's/.*S_GE:[0-9]* GECreatePlayer Name:Carl pId:\([0-9]*\) .*/\1/p' "$server/server.err" | head -1)
printf '%s\n' "game.killPlayer ${carl_id:-0}" >&"$server_feed"
for ((i = 0; i < 40; i++)); do
    [ "$(after "$(carl "dead$i" 'Player.active Carl' 'Player.isAlive')" Player.isAlive)" = 0 ] && break
    sleep 0.25
done
# The engine's sound dies away within half a second of its stop.
sleep 1
now=$(carl now 'Player.active Carl' 'Player.isAlive' 'Player.vehicle')
check "dead, he is out of the car" "0 out" \
    "$(after "$now" Player.isAlive) $([ "$(after "$now" Player.vehicle)" = "$seated" ] && echo "in $seated" || echo out)"
check "the engine is silent" "" "$(engine "$(carl silent Sound.listPlaying)")"

quit_fed "Carl's" "$carl_feed" "$carl_pid"
quit_fed "server" "$server_feed" "$server_pid"
for log in "$server/server.err" "$client/carl.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
