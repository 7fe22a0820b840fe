#!/usr/bin/env bash
# The demo's level under the ROAM terrain (RoamDemo, roam_demo.bash): a
# dedicated server runs it, the live terrain is the ROAM one, and the crate
# falls onto its ground where it lands on the patch terrain. A headless client joins and loads the
# level. Every process exits 0 and nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

source "$(dirname "$0")/roam_demo.bash"
roam_server_and_client || exit 1
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"

start_server
check "server loads RoamDemo" 1 "$(grep -ac "Level:Levels/RoamDemo/ conquest.con\$" "$server/server.err")"
# The ROAM terrain answers "debugRLEenabled" with 0 whatever is set; the
# crate lands as on the patch terrain (demo_server.bash).
sleep 8
printf '%s\n' 'echo rows' 'Terrain.debugRLEenabled 1' Terrain.debugRLEenabled 'Object.active Crate1' \
    Object.absolutePosition 'echo rows_done' >&"$server_feed"
wait_until "Echo: rows_done" "$server/server.out" "$server_pid" || check "server rows" "yes" "no"
rows=$(sed -n '/^Echo: rows$/,/^Echo: rows_done$/p' "$server/server.out" | grep -v '^>\|^Echo:')
check "ROAM terrain live" 0 "$(head -1 <<<"$rows")"
check "the crate rests on the ROAM ground" landed "$(sed -n 2p <<<"$rows" | awk -F/ '
    function off(a, b) { return a > b ? a - b : b - a }
    off($1, 256) <= 0.05 && off($3, 256) <= 0.05 && off($2, 33.5) <= 0.05 { print "landed" }')"

start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$client/bob.in"
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" 60 || check "Bob joins" "yes" "no"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" 30 || check "player connected" "yes" "no"
printf '%s\n' 'echo rows' 'Terrain.debugRLEenabled' 'echo rows_done' >&"$bob_feed"
wait_until "Echo: rows_done" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "client: ROAM terrain live" 0 "$(sed -n '/^Echo: rows$/,/^Echo: rows_done$/p' "$client/bob.out" |
    grep -v '^>\|^Echo:' | head -1)"
for side in "$client/bob" "$server/server"; do
    check "$(basename "$side"): the level loads without console errors" "" \
        "$(grep -ahE 'Unknown object or method|Error [^ ]+\.con\b' "$side.out" "$side.err" | head -5)"
done
quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"
for log in "$server/server.err" "$client/bob.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
