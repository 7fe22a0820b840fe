#!/usr/bin/env bash
# Remote administration over real UDP: a dedicated server on the demo with
# remote administration on, two headless clients. Ann's remote command with
# a wrong password is refused; with the right one the server runs
# "admin.kickPlayer 1" and Ben is disconnected as kicked. The server's own
# "admin.banPlayer 0 60" bans Ann's address for a minute, which
# "admin.listBannedAddresses" lists. No password shows in any log or output,
# and nothing logs an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

server=$(new_demo_root --packed) || exit 1
# The clients' folders are copies, made before the server writes its own files.
ann=$(mktemp -d "$e2e_temp/ann.XXXXXX") && cp -a "$server/." "$ann" || exit 1
ben=$(mktemp -d "$e2e_temp/ben.XXXXXX") && cp -a "$server/." "$ben" || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"

start_server
printf 'admin.enableRemoteAdmin abcdefgh\n' >&"$server_feed"

start "$ann" ann "$halvo" +joinServer "127.0.0.1:$port" +playerName Ann
ann_pid=$started
exec {ann_feed}>"$ann/ann.in"
# Ben starts once Ann has connection 0; both load the level at once.
wait_until "New connection detected id 0" "$server/server.err" "$server_pid" || check "Ann connects" "yes" "no"
start "$ben" ben "$halvo" +joinServer "127.0.0.1:$port" +playerName Ben
ben_pid=$started
exec {ben_feed}>"$ben/ben.in"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "Ann connected" "yes" "no"
wait_until "conn:1 player is connected" "$server/server.err" "$server_pid" || check "Ben connected" "yes" "no"

# A wrong password first: nothing runs.
printf '%s\n' 'admin.enableRemoteAdmin wrongpw1' 'admin.execRemoteCommand "admin.kickPlayer 1"' >&"$ann_feed"
wait_until "Wrong remote command password from conn:0" "$server/server.err" "$server_pid" ||
    check "wrong password refused" "yes" "no"
check "nothing ran" 0 "$(grep -c "Executing remote command" "$server/server.err")"
printf '%s\n' 'admin.enableRemoteAdmin abcdefgh' 'admin.execRemoteCommand "admin.kickPlayer 1"' >&"$ann_feed"
wait_until "Executing remote command: admin.kickPlayer 1" "$server/server.err" "$server_pid" ||
    check "remote command runs" "yes" "no"
wait_until "Got kicked from server!" "$ben/ben.err" "$ben_pid" || check "Ben kicked" "yes" "no"
check "Ann stays" 0 "$(grep -c "Got kicked from server!" "$ann/ann.err")"

printf '%s\n' 'admin.banPlayer 0 60' 'admin.listBannedAddresses' 'echo listed' >&"$server_feed"
wait_until "Echo: listed" "$server/server.out" "$server_pid" || check "server console" "yes" "no"
listed=$(grep -E '^IP: 127\.0\.0\.1 Time Left: (59|60)$' "$server/server.out")
check "ban listed" 1 "$(printf '%s' "$listed" | grep -c .)"
wait_until "Got kicked from server!" "$ann/ann.err" "$ann_pid" || check "Ann banned and kicked" "yes" "no"

for name in ann ben; do
    eval "feed=\$${name}_feed pid=\$${name}_pid"
    printf 'quit\n' >&"$feed"
    exec {feed}>&-
    wait "$pid"
    check "$name's exit code" 0 "$?"
done
quit_fed "server" "$server_feed" "$server_pid"

for root in "$server" "$ann" "$ben"; do
    for secret in abcdefgh wrongpw1; do
        check "no $secret in $(basename "$root")" "" \
            "$(grep -rl -- "$secret" "$root"/*.out "$root"/*.err "$root/mods/Halvo/Logs" 2>/dev/null)"
    done
done
for log in "$server/server.err" "$ann/ann.err" "$ben/ben.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
