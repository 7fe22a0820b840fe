#!/usr/bin/env bash
# Deleting the demo's objects on the dedicated server's console while a
# headless client (Bob) is joined: the car, a crate, the control point, the
# car spawner, the soldier a local player (Sentry, the sentry kit) spawned,
# his kit and the rifle's pooled rounds. Every networked one (car, soldier,
# kit) reaches Bob as GEDestroyObject with its network id; a second client
# (Ann) that joins afterwards gets none of them in her object database. The
# server still answers, nothing logs an error, an assertion or a sanitizer
# report, and all three processes exit 0. (The crate, the control point, the
# spawner and the rounds carry no networkable in the demo: they only must go
# without harm.)
#
# Sentry is killed before his soldier goes: a player's own references to the
# object he sits in are not the network's (the player converts them).
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

packed=$(new_demo_root --packed --duel) || exit 1
server=$e2e_temp/server
bob=$e2e_temp/bob
ann=$e2e_temp/ann
for folder in "$server" "$bob" "$ann"; do cp -a "$packed/." "$folder/" || exit 1; done
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"
for folder in "$bob" "$ann"; do
    printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$folder/mods/Halvo/Settings/Default.con"
done
# What Bob was told is read from his traces of the events he received.
printf 'Debug.turnOnDebug c_DTDebug ReceivedEvents\n' >>"$bob/mods/Halvo/Settings/Default.con"

start_server
start "$bob" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$bob/bob.in"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "Bob joins" yes no

printf '%s\n' 'game.createLocalPlayer Sentry 2' 'Player.active Sentry' 'Player.spawnGroup 4' 'Player.kit 0' >&"$server_feed"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "Sentry spawns with his kit" yes no

# The network id the server gave each networked object, by its template.
network_id() {
    sed -n "s/.*Adding descriptor for object of template$1 id \([0-9]*\) .*/\1/p" "$server/server.err" | head -n 1
}
car=$(network_id DemoCar)
soldier=$(network_id DemoSoldier2)
kit=$(network_id DemoSentryKit)
check "networked car, soldier and kit" yes "$([ -n "$car" ] && [ -n "$soldier" ] && [ -n "$kit" ] && echo yes || echo "'$car' '$soldier' '$kit'")"

# The rifle's pooled rounds outlive it (resting rounds stay in the world):
# they go last.
printf '%s\n' 'Object.delete DemoCar1' 'Object.delete Crate1' 'ObjectTemplate.delete DemoPoint' \
    'Object.delete DemoCarSpawner1' 'game.killPlayer 255' 'Object.delete SentryDemoSoldier2' \
    'ObjectTemplate.delete DemoSentryKit' 'ObjectTemplate.delete DemoBullet' 'echo deleted' >&"$server_feed"
wait_until "Echo: deleted" "$server/server.out" "$server_pid" || check "deletes run" yes no
# Waits on Bob's log stop as soon as the server is gone (a freed object read).
told() { grep -qsF "GEDestroyObject objectId:$1" "$bob/bob.err"; }
for id in "$car" "$soldier" "$kit"; do
    e2e_poll "$e2e_cap" "Bob told of $id" "$bob/bob.err" "$server_pid" told "$id" || check "Bob told of $id" yes no
done
if ! kill -0 "$server_pid" 2>/dev/null; then
    check "server still runs after the deletes" "" "$(grep -E 'runtime error|ERROR: AddressSanitizer' "$server/server.err" | head -3)"
    kill "$bob_pid" 2>/dev/null
    wait "$bob_pid"
    exit 1
fi
check "the objects left the server" "" \
    "$(printf '%s\n' 'Object.list' 'echo listed' >&"$server_feed"; wait_until "Echo: listed" "$server/server.out" \
        "$server_pid"; sed -n '/^> Object.list$/,/^Echo: listed$/p' "$server/server.out" |
        grep -xE 'DemoCar1|Crate1|DemoCarSpawner1|SentryDemoSoldier2')"

start "$ann" ann "$halvo" +joinServer "127.0.0.1:$port" +playerName Ann
ann_pid=$started
exec {ann_feed}>"$ann/ann.in"
wait_until "Sending ack to server" "$ann/ann.err" "$ann_pid" || check "Ann joins" yes no
printf 'echo alive\n' >&"$server_feed"
wait_until "Echo: alive" "$server/server.out" "$server_pid" || check "server answers" alive "(nothing)"

for id in "$car" "$soldier" "$kit"; do
    check "Bob told once of $id" 1 "$(grep -c "R_GE:[0-9]* GEDestroyObject objectId:$id\$" "$bob/bob.err")"
    check "Ann's database without $id" 0 "$(grep -c "GECreateObject.* id=$id\$" "$ann/ann.err")"
done

quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "Ann's" "$ann_feed" "$ann_pid"
quit_fed "server" "$server_feed" "$server_pid"
for log in "$server/server.err" "$bob/bob.err" "$ann/ann.err"; do
    check "no error, assertion or sanitizer report in $(basename "$log")" "" \
        "$(grep -E ': (Error|Assert): |runtime error|ERROR: AddressSanitizer' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
