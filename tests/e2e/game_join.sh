#!/usr/bin/env bash
# A client joins the game of a dedicated server on the demo mod, over real UDP
# on 127.0.0.1: a wire client written with Python's socket and struct modules
# (wire_client.py) speaks the transport (handshake, acknowledgements, data
# packets) and the game packet (least significant bit first), reads the
# welcome, answers the content check, asks for its player as Bob,
# acknowledges the databases and reads its own player's creation; then it
# leaves. The server logs each step of the join and the leave, "quit" ends it
# with 0, and nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$demo/mods/Halvo/Settings/ServerSettings.con"

client() {
    timeout 60 python3 "$(dirname "$0")/wire_client.py" "$port" Bob
}

start_fed "$demo"
if wait_until "Server is up and running" "$demo.err" "$pid"; then
    check "client" "connected 0
databases complete
own player 0 network id 1 name Bob" "$(client 2>"$demo.client.err")"
    check "client errors" "" "$(cat "$demo.client.err")"
    wait_until "conn:0 Disconnected." "$demo.err" "$pid" || check "leave seen" "yes" "no"
else
    check "server start" "Server is up and running" "(missing)"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
debug_log "$demo" >"$demo.log"
for line in "New connection detected id 0" "New Client id 0 has connected" "conn:0 is connected" \
    "Adding player 0 to networkmanager 1" "conn:0 connection ready" "conn:0 player is connected" \
    "Destroying Player Bob" "conn:0 Disconnected."; do
    grep -qaF -- "$line" "$demo.log" "$demo.err" || check "logged" "$line" "(missing)"
done
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$demo.log" "$demo.out" "$demo.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
