#!/usr/bin/env bash
# A headless client joins a dedicated server on the demo and drives with a
# scripted keyboard (HALVO_INPUT_SCRIPT: W held from tick 60): over real UDP
# the server ghosts its objects and corrects the client's control object
# while the client predicts and sends one action a tick. The client reads
# every ghost part (no "Size differs", no "Corrected time differs"), its
# numDeltasPerBaseLine is 5, both exit 0, and nothing logs an error or an
# assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
printf '%s\n' 'ControlMap.create defaultPlayerInputControlMap' \
    'ControlMap.addKeysToAxisMapping c_PIThrottle IDFKeyboard IDKey_W IDKey_S 0' \
    >>"$client/mods/Halvo/Settings/Default.con"
printf '60 100000 IDKey_W\n' >"$client/keys.txt"

start_server

start "$client" bob env HALVO_INPUT_SCRIPT="$client/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$client/bob.in"
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" || check "Bob joins" "yes" "no"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "player connected" "yes" "no"
check "scripted keyboard" 1 "$(grep -c "Input script $client/keys.txt: 1 lines" "$client/bob.err")"
# Three seconds of play: W is held from the second one on.
sleep 3
printf 'game.numDeltasPerBaseLine\necho played\n' >&"$bob_feed"
wait_until "played" "$client/bob.out" "$bob_pid" || check "client console" "yes" "no"
check "numDeltasPerBaseLine" 5 "$(grep -A1 -F '> game.numDeltasPerBaseLine' "$client/bob.out" | sed -n 2p)"

quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"

for text in "Size differs" "Corrected time differs" "Failed to read GhostManagerHeader" "Failed to receive ghostmanager"; do
    check "client: no $text" 0 "$(grep -c -- "$text" "$client/bob.err")"
done
for log in "$server/server.err" "$client/bob.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
