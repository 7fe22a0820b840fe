#!/usr/bin/env bash
# Two dedicated servers in two folders ask for the same UDP port: the first
# holds it; the second ends its start with exit code 1 and an Error that
# names the port, and the first runs on. A server on every address beside
# one on 127.0.0.1 is refused the same way.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

port=$(free_ports)
first=$(new_mod_root)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$first/mods/Halvo/Settings/ServerSettings.con"
start "$first" server "$halvo" +dedicated 1
first_pid=$started
exec {first_feed}>"$first/server.in"
wait_until "Server is up and running" "$first/server.err" "$first_pid" || check "first server start" "up" "(missing)"

for address in 127.0.0.1 ""; do
    second=$(new_mod_root)
    printf 'game.serverIP "%s"\ngame.serverPort %s\n' "$address" "$port" \
        >>"$second/mods/Halvo/Settings/ServerSettings.con"
    (cd "$second" && timeout 20 "$halvo" +dedicated 1 </dev/null >"$second/out" 2>"$second/err")
    check "second server on '$address': exit code" 1 "$?"
    check "second server on '$address': the port named" 1 \
        "$(grep -c "): Error: .*UDP port $port on ${address:-every address} is taken or cannot be bound\$" "$second/err")"
    check "second server on '$address': never up" 0 "$(grep -c 'Server is up and running' "$second/err")"
done

printf 'echo alive\n' >&"$first_feed"
wait_for "Echo: alive" "$first/server.out" "$first_pid" || check "first server runs on" "yes" "no"
quit_fed "first server" "$first_feed" "$first_pid"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
