#!/usr/bin/env bash
# Two headless clients join the demo server while sixteen slot holders on
# the same address (flood_holders.py: handshakes, then only pings, asking
# again a second after each close) run beside them for 15 s. The holders
# get their handshakes, yet hold no more than idle connections may: the
# server closes or replaces them, and Alice and Bob both get their players.
# "quit" ends all three with 0, and no log holds an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
second=$(mktemp -d "$e2e_temp/bob.XXXXXX")
cp -a "$client/." "$second" || exit 1
start_server

python3 "$(dirname "$0")/flood_holders.py" "$port" 16 15 >"$server/flood.out" 2>"$server/flood.err" &
flood_pid=$!
sleep 1

start "$client" alice "$halvo" +joinServer "127.0.0.1:$port" +playerName Alice
alice_pid=$started
exec {alice_feed}>"$client/alice.in"
start "$second" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$second/bob.in"

wait_count 2 "player is connected" "$server/server.err" "$server_pid" || check "both players connected" yes no
check "Alice's player" 1 "$(grep -c "Local Player named Alice with id [0-9]* created ok\$" "$client/alice.err")"
check "Bob's player" 1 "$(grep -c "Local Player named Bob with id [0-9]* created ok\$" "$second/bob.err")"

wait "$flood_pid"
check "flood exit code" 0 "$?"
check "flood errors" "" "$(cat "$server/flood.err")"
read -r _ handshakes _ closed _ refused <"$server/flood.out"
# Every holder got in at least once, and the server took the slots back.
[ "${handshakes:-0}" -ge 16 ] || check "the holders' handshakes" ">= 16" "${handshakes:-none}"
[ "${closed:-0}" -ge 12 ] || check "holders closed by the server" ">= 12" "${closed:-none}"
check "both players still there" 0 "$(grep -c "disconnected from server" "$client/alice.err" "$second/bob.err" | grep -vc ':0$')"

quit_fed "Alice's" "$alice_feed" "$alice_pid"
quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"

for log in "$server/server.err" "$client/alice.err" "$second/bob.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
