#!/usr/bin/env bash
# A transport client against a dedicated server on the demo mod, over real
# UDP on 127.0.0.1: a program of its own (net_client_peer) creates the
# client through the class registry, connects, sends 100 data packets and
# drains their 100 delivery statuses, then closes. The server's report of
# connection 0 counts the 100 packets received and accepted, and neither
# side logs an error or an assertion.
set -u

halvo=$(realpath "$1")
peer=${HALVO_NET_CLIENT_PEER:-$(dirname "$halvo")/../tests/net_client_peer}
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$demo/mods/Halvo/Settings/ServerSettings.con"

start_fed "$demo"
if wait_until "Server is up and running" "$demo.err" "$pid"; then
    check "client" "connect PROk
sent 100 delivered 100 lost 0" "$(timeout 60 "$peer" "$port" 100 2>"$demo.peer.err")"
    check "client exit code" 0 "$?"
    check "client errors" "" "$(cat "$demo.peer.err")"
    # The server gives the connection up once it hears the client leave.
    wait_until "sending disconnect packet" "$demo.err" "$pid" || check "disconnect seen" "yes" "no"
else
    check "server start" "Server is up and running" "(missing)"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
debug_log "$demo" >"$demo.log"
check "report of connection 0" "Connection Stats 0
Total Num Packets Received 100
Num Packets Accepted 100" "$(grep -aA6 "Connection Stats 0" "$demo.log" | grep -aE "Connection Stats|Total Num Packets Received|Num Packets Accepted" | sed 's/^.*\(Connection Stats\|Total Num\|Num Packets Accepted\)/\1/')"
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$demo.log" "$demo.out" "$demo.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
