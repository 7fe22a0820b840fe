#!/usr/bin/env bash
# A joined headless client walks its soldier: Bob joins a dedicated server on
# the demo and asks for team 2; the server spawns him (Player.active, Player.kit 1,
# Player.spawnGroup 4) and his scripted keyboard holds W (the control map's
# throttle). The server sees the soldier move forward, along his facing,
# which on the demo's spawn point is -z. The server's console answers each
# line as it comes, both exit 0 and nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
# The waits below read the server's traces of what Bob sends.
printf 'Debug.turnOnDebug c_DTDebug ReceivedEvents\n' >>"$server/mods/Halvo/Settings/ServerSettings.con"
# W held from the second second on (the demo's control map makes it the throttle).
printf '30 100000 IDKey_W\n' >"$client/keys.txt"

# The soldier's position on the server, as the console prints it.
position() { # marker
    printf '%s\n' 'Object.active BobDemoSoldier2' 'Object.absolutePosition' "echo $1" >&"$server_feed"
    wait_until "Echo: $1" "$server/server.out" "$server_pid" || return 1
    grep -A1 -xF '> Object.absolutePosition' "$server/server.out" | tail -1
}

start_server

start "$client" bob env HALVO_INPUT_SCRIPT="$client/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$client/bob.in"
wait_until "GECreatePlayerAck" "$server/server.err" "$server_pid" || check "Bob's player" "created" "(missing)"
# Bob asks for team 2, whose spawn group 4 faces -z.
printf 'game.setTeam 2\n' >&"$bob_feed"
wait_until "GESetTeam" "$server/server.err" "$server_pid" || check "team request" "sent" "(missing)"

printf '%s\n' 'Player.active Bob' 'Player.kit 1' 'Player.spawnGroup 4' 'echo spawning' >&"$server_feed"
wait_until "Echo: spawning" "$server/server.out" "$server_pid" || check "server console" "answers" "(nothing)"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "Bob spawned" "yes" "no"
first=$(position first)
sleep 1.5
second=$(position second)
read -r dx dz < <(awk -F/ -v a="$first" -v b="$second" 'BEGIN {
    split(a, p, "/"); split(b, q, "/"); printf "%.3f %.3f\n", q[1] - p[1], q[3] - p[3] }')
check "spawned at the spawn point" 1 "$(grep -c . <<<"$first")"
check "walked forward (-z)" "yes" "$(awk -v x="$dx" -v z="$dz" 'BEGIN { print (z < -1 && x * x < 0.25 * z * z) ? "yes" : "no (" x ", " z ")" }')"

# The level's AI flag is a row of any game: the client's console knows it.
printf 'game.isAiLevel\necho asked\n' >&"$bob_feed"
wait_until "Echo: asked" "$client/bob.out" "$bob_pid" || check "client console" "answers" "(nothing)"
check "client: game.isAiLevel" 1 "$(grep -A1 -xF '> game.isAiLevel' "$client/bob.out" | sed -n 2p)"

quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"

for log in "$server/server.err" "$client/bob.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
