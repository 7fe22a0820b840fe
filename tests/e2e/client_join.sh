#!/usr/bin/env bash
# Halvo joins Halvo: the packed demo as a dedicated server on 127.0.0.1 (a
# free port), and a headless client ("+joinServer", no "+dedicated") in a
# second packed demo folder, each process with its own XDG_DATA_HOME. The
# client connects, loads the level, answers the content check and gets its
# player, both sides running the level's scripts without a console error. A
# wire client that sends a chat fragment claiming more than a message holds is
# closed; the headless client stays and hears the next chat line. "quit" on it
# makes the server drop the player. A second client, with a name too long,
# joins; "quit" on the server ends its connection, and the client quits too.
# Every process exits 0 and nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
# The player's control map (the demo's start-up script does not make one yet).
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"

# An internet join is refused before anything starts.
refused=$(new_mod_root)
(cd "$refused" && XDG_DATA_HOME=$refused/data timeout 60 "$halvo" +joinServer 127.0.0.1:1 +isInternet 1 \
    </dev/null >/dev/null 2>"$refused/err")
check "internet join exit code" 1 "$?"
check "internet join refused" 1 "$(grep -c "Error: TWMainNewRend: This executable doesn't support internet games.\$" "$refused/err")"

start_server

start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$client/bob.in"
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" || check "Bob joins" "yes" "no"
for line in "connectToServer" "Connection ok" "Local Player named Bob with id 0 created ok" "Sending ack to server"; do
    check "client: $line" 1 "$(grep -c -- "TWMultiPlayer: $line\$" "$client/bob.err")"
done
checksum=$(sed -n 's/.*Client checksum is \([0-9]*\)$/\1/p' "$client/bob.err")
check "client checksum logged" 1 "$(grep -c . <<<"$checksum")"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "player connected" "yes" "no"
check "server: the same checksum" 1 "$(grep -c "Got CrcAck from client $checksum " "$server/server.err")"
for line in "conn:0 connection ready" "conn:0 player is connected"; do
    check "server: $line" 1 "$(grep -c -- "$line\$" "$server/server.err")"
done
# The level's scripts ran on both sides without a console error (a row only
# the server has is left to the server's side of the mode script).
for side in "$client/bob" "$server/server"; do
    check "$(basename "$side"): the level loads without console errors" "" \
        "$(grep -ahE 'Unknown object or method|Error [^ ]+\.con\b' "$side.out" "$side.err" | head -5)"
done

# The client's console rows act on the joined game. The drop ratio goes back
# to 0: at 1 even the leave's disconnect packets are dropped, and the server
# would only learn of it by its time-out.
printf '%s\n' 'echo rows' game.clientsidePrediction 'game.clientsidePrediction 0' game.clientsidePrediction \
    game.connectionType game.interpolationTime 'game.packetDropRatio 2' game.packetDropRatio \
    'game.packetDropRatio 0' 'echo done' >&"$bob_feed"
wait_until "Echo: done" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "client rows" "1
0
CTConnecting
100
1" "$(sed -n '/^Echo: rows$/,/^Echo: done$/p' "$client/bob.out" | grep -v '^>\|^Echo:')"

# A wire client, Eve, joins and sends a chat fragment claiming more than a
# message holds: the server refuses it and closes her connection (reason 13);
# Bob's stays and the server's next chat line reaches him.
eve=$(timeout 60 python3 "$(dirname "$0")/wire_client.py" "$port" Eve long-chat 2>"$server/eve.err")
check "Eve's join and close" "connected 1
own player 1 name Eve
closed with 13" "$(sed -e '/^databases complete$/d' -e 's/ network id [0-9]*//' <<<"$eve")"
check "Eve's errors" "" "$(cat "$server/eve.err")"
check "fragment refused" 1 \
    "$(grep -c 'Warning: TWMultiPlayer: vuq: corrupted chat fragment state; too much data for buffer$' "$server/server.err")"
heard=$(grep -c "handleChatMessage: 1 1" "$client/bob.err")
printf 'admin.serverMessage "after the refusal"\n' >&"$server_feed"
wait_count $((heard + 1)) "handleChatMessage: 1 1" "$client/bob.err" "$bob_pid" || check "Bob hears the line" "yes" "no"
check "Bob stays" 0 "$(grep -c "disconnected from server" "$client/bob.err")"
quit_fed "Bob's" "$bob_feed" "$bob_pid"
wait_until "conn:0 Disconnected." "$server/server.err" "$server_pid" || check "Bob's leave seen" "yes" "no"
check "server: Bob destroyed" 1 "$(grep -c "Destroying Player Bob\$" "$server/server.err")"

# Ann's name (40 characters) is longer than the request carries: her client
# cuts it to 31 with a Warning, as the server then cuts it to 23.
ann=AnnWhoseNameGoesOnFarBeyondWhatTheyCarry
start "$client" ann "$halvo" +joinServer "127.0.0.1:$port" +playerName "$ann"
ann_pid=$started
exec {ann_feed}>"$client/ann.in"
wait_until "Sending ack to server" "$client/ann.err" "$ann_pid" || check "Ann joins" "yes" "no"
check "Ann's cut name" 1 \
    "$(grep -c "Warning: TWMultiPlayer: Player name '$ann' is longer than 31 characters: cut to '${ann:0:31}'\$" "$client/ann.err")"
check "Ann's player" 1 "$(grep -c "Local Player named ${ann:0:23} with id [0-9]* created ok\$" "$client/ann.err")"

quit_fed "server" "$server_feed" "$server_pid"
wait_until " Conn:0 disconnected from server" "$client/ann.err" "$ann_pid" || check "Ann sees the server leave" "yes" "no"
quit_fed "Ann's" "$ann_feed" "$ann_pid"

for log in "$server/server.err" "$client/bob.err" "$client/ann.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
