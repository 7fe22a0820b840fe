#!/usr/bin/env bash
# The demo's vehicles on a client: Carl joins the demo server headless and
# has as many cars as the server, the level's DemoCar1 among them once.
# Nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
start_server
start "$client" carl "$halvo" +joinServer "127.0.0.1:$port" +playerName Carl
carl_pid=$started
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

quit_fed "Carl's" "$carl_feed" "$carl_pid"
quit_fed "server" "$server_feed" "$server_pid"
for log in "$server/server.err" "$client/carl.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
