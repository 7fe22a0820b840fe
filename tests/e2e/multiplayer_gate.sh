#!/usr/bin/env bash
# The README's multiplayer round, in real time: the demo server and two
# headless clients, each in a demo folder and XDG_DATA_HOME of its own, on
# 127.0.0.1 (free ports). Alice and Bob join and choose their teams on their
# consoles; the second connection restarts the map (two players minimum);
# on the server's console Alice spawns inside DemoPoint and takes it, Bob
# spawns facing her, his scripted keyboard holding the fire key, and kills
# her. Team 2 bleeds a ticket a second: ten seconds after the capture the
# round ends by tickets (team 1 wins, total victory, tickets 9 and 0), the
# server re-executes itself into Ridge with the reconnect password (masked
# on its command line) and both clients follow. The first run's logs stay
# whole beside the second run's; "quit" ends all three with 0; no log,
# output or error stream holds an error, an assertion or the password.
# Runs once on the loose demo and once on the packed one.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

free_ports() {
    python3 -c 'import socket
sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])'
}

# wait_line <text> <file> <pid>: true once the file holds the text; false
# when the process ended first or after 20 s.
wait_line() {
    local i
    for ((i = 0; i < 400; i++)); do
        grep -qaF -- "$1" "$2" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# wait_long: wait_line with 30 s.
wait_long() {
    local i
    for ((i = 0; i < 600; i++)); do
        grep -qaF -- "$1" "$2" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# wait_count <n> <text> <file> <pid>: like wait_line, for n lines holding the text.
wait_count() {
    local i
    for ((i = 0; i < 400; i++)); do
        [ "$(grep -caF -- "$2" "$3" 2>/dev/null)" -ge "$1" ] && return 0
        kill -0 "$4" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# start <folder> <name> [command]: the command in the folder, its console
# fed by <folder>/<name>.in; sets $started to its pid.
start() {
    local folder=$1 name=$2
    shift 2
    mkfifo "$folder/$name.in"
    (cd "$folder" && XDG_DATA_HOME=$folder/$name.data exec "$@" <"$folder/$name.in" \
        >"$folder/$name.out" 2>"$folder/$name.err") &
    started=$!
}

# One "\status\" query to the LAN port: the answer's first datagram.
lan_status() {
    python3 - "$1" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(5)
s.sendto(b"\\status\\", ("127.0.0.1", int(sys.argv[1])))
try:
    print(s.recvfrom(2048)[0].decode("latin-1"))
except socket.timeout:
    print("(no answer)")
EOF
}

# The event names of an event log in order, with the fields the round shows:
# roundInit's tickets, a score event's type, player and victim, and the
# round statistics' winner, victory type and tickets with the time stamp.
events() {
    awk -F'"' '
        /<tw:event / { name = $2; stamp = $4; line = name; type = ""; player = ""; victim = ""; next }
        name != "" && /<tw:param / {
            field = $4; value = $0; sub(/.*">/, "", value); sub(/<.*/, "", value)
            if (name == "roundInit" && field ~ /^tickets_team/) line = line " " value
            if (field == "score_type") type = value
            if (field == "player_id") player = value
            if (field == "victim_id") victim = value
            next }
        /<\/tw:event>/ {
            if (name == "scoreEvent") line = line " " type " " player " " victim " @" stamp
            print line; name = ""; next }
        /<tw:roundstats / { stats = "roundstats @" $2; next }
        /<tw:winningteam>|<tw:victorytype>|<tw:teamtickets / {
            value = $0; sub(/<\/.*/, "", value); sub(/.*>/, "", value); stats = stats " " value; next }
        /<\/tw:roundstats>/ { print stats }' "$@"
}

# gate <server folder>: the walk-through with a server in that demo folder
# and two clients in copies of the packed demo (a client finds the level by
# its archive); its status is the number of failed checks.
gate() {
    local server=$1 form alice bob port query server_pid alice_pid bob_pid s a b
    form=$(basename "$server")
    alice=$(mktemp -d "$e2e_temp/alice.XXXXXX")
    bob=$(mktemp -d "$e2e_temp/bob.XXXXXX")
    cp -a "$packed/." "$alice" && cp -a "$packed/." "$bob" || return 1
    read -r port query < <(free_ports)
    printf 'game.serverPort %s\ngame.gameSpyLANPort %s\n' "$port" "$query" \
        >>"$server/mods/Halvo/Settings/ServerSettings.con"
    printf '1 1000000 IDKey_LeftCtrl\n' >"$bob/keys.txt"

    start "$server" server "$halvo" +dedicated 1
    server_pid=$started
    exec {s}>"$server/server.in"
    wait_line "Server is up and running" "$server/server.err" "$server_pid" || check "$form: server start" up "(missing)"

    start "$alice" alice "$halvo" +joinServer "127.0.0.1:$port" +playerName Alice
    alice_pid=$started
    exec {a}>"$alice/alice.in"
    start "$bob" bob env HALVO_INPUT_SCRIPT="$bob/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
    bob_pid=$started
    exec {b}>"$bob/bob.in"
    for conn in 0 1; do
        wait_line "conn:$conn player is connected" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn player is connected" yes no
    done
    printf 'game.setTeam 1\n' >&"$a"
    printf 'game.setTeam 2\n' >&"$b"
    wait_line "setting team for player Alice team 1" "$server/server.out" "$server_pid" || check "$form: Alice's team" 1 no
    wait_line "setting team for player Bob team 2" "$server/server.out" "$server_pid" || check "$form: Bob's team" 2 no
    # The second player restarts the map: every connection's ghosting goes
    # off and comes back once its client has loaded the new round.
    for conn in 0 1; do
        wait_line "conn:$conn Ghosting is disabled" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn Ghosting is disabled" yes no
        wait_line "conn:$conn Ghosting is enabled" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn Ghosting is enabled again" yes no
    done

    printf '%s\n' 'Player.active Alice' 'Player.spawnGroup 3' 'Player.kit 1' >&"$s"
    wait_count 1 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Alice spawns" yes no
    # The log writes a line repeated within a second once, with its count.
    sleep 1.1
    printf '%s\n' 'Player.active Bob' 'Player.spawnGroup 4' 'Player.kit 1' >&"$s"
    wait_count 2 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Bob spawns" yes no
    local status
    status=$(lan_status "$query")
    case "$status" in
    *'\numplayers\2\'*) ;;
    *) check "$form: LAN status during the round" '\numplayers\2\' "$status" ;;
    esac

    # The round ends, the server re-executes itself and hosts Ridge.
    wait_count 2 "cmd:" "$server/server.out" "$server_pid" || check "$form: server restarted" yes no
    wait_line "Levels/Ridge/Init.con" "$server/server.out" "$server_pid" || check "$form: server loads Ridge" yes no
    local command password
    command=$(grep '^cmd:' "$server/server.out" | sed -n 2p)
    check "$form: restart command line" "cmd:+restart 1 +dedicated 1 +reconnectPassword **** +reconnectSlots 2" \
        "$command"
    password=$(tr '\0' '\n' <"/proc/$server_pid/cmdline" | grep -A1 -x '+reconnectPassword' | sed -n 2p)
    check "$form: same process" "$server_pid" "$(head -n 1 "$server/Halvo.pid")"
    # The clients wait for the restarted server (its first answer comes 16 s
    # after the disconnect at the earliest) and restart to join it again:
    # the one wait capped at 30 s.
    local client folder pid name
    for client in alice bob; do
        folder=${!client}
        pid=${client}_pid
        name=${client^}
        wait_long "Levels/Ridge/Init.con" "$folder/$client.out" "${!pid}" || check "$form: $name loads Ridge" yes no
        check "$form: $name's restart" "cmd:+game Halvo +restart 1 +joinServer 127.0.0.1:$port +playerName $name" \
            "$(grep '^cmd:' "$folder/$client.out" | sed -n 2p)"
    done
    wait_count 4 "player is connected" "$server/server.err" "$server_pid" || check "$form: both reconnect" yes no
    check "$form: map list written back" "game.addLevel Demo GPM_CQ Halvo
game.addLevel Ridge GPM_CQ Halvo
game.setCurrentLevel Demo GPM_CQ Halvo" "$(cat "$server/mods/Halvo/Settings/maplist.con")"

    printf 'quit\n' >&"$a"
    printf 'quit\n' >&"$b"
    exec {a}>&- {b}>&-
    wait "$alice_pid"
    check "$form: Alice's exit code" 0 "$?"
    wait "$bob_pid"
    check "$form: Bob's exit code" 0 "$?"
    printf 'quit\n' >&"$s"
    exec {s}>&-
    wait "$server_pid"
    check "$form: server exit code" 0 "$?"

    # The event logs of both runs; the first holds the round.
    local logs=$server/mods/Halvo/Logs
    check "$form: event logs of both runs" 2 "$(ls "$logs" | grep -cE "^ev_$port-[0-9]{8}_[0-9]{4}(_1)?\.xml$")"
    check "$form: debug logs of both runs" 2 "$(ls "$logs" | grep -cE '^Debug_.*_Server(_1)?\.log$')"
    check "$form: game logs of both runs" 2 "$(ls "$logs" | grep -cE '^Log_.*_Server(_1)?\.log$')"
    local first round
    first=$(grep -l 'roundstats' "$logs"/ev_*.xml | head -n 1)
    round=$(events "$first")
    grep -qx 'roundInit 10 10' <<<"$round" || check "$form: roundInit with 10 and 10" yes no
    local alice_id capture kill stats
    # Alice's capture of DemoPoint comes first (Bob takes DemoCP2 five seconds after his spawn).
    capture=$(grep '^scoreEvent FlagCapture ' <<<"$round" | head -n 1)
    kill=$(grep '^scoreEvent Kill ' <<<"$round" | head -n 1)
    stats=$(grep '^roundstats ' <<<"$round")
    check "$form: Alice's capture" 1 "$(grep -c . <<<"$capture")"
    alice_id=$(awk '{ print $3 }' <<<"$capture")
    check "$form: Bob kills Alice" "$alice_id" "$(awk '{ print $4 }' <<<"$kill")"
    check "$form: round statistics: winner, victory type, tickets" "1 3 9 0" "$(cut -d' ' -f3- <<<"$stats")"
    check "$form: the round ends 10 s after the capture" "yes" "$(awk -v c="${capture##*@}" -v e="$(cut -d' ' -f2 <<<"$stats")" \
        'BEGIN { sub(/@/, "", e); d = e - c - 10; print (d >= -0.5 && d <= 0.5) ? "yes" : d }')"
    for event in "$logs"/ev_*.xml; do
        grep -q '^<tw:log ' "$event" || check "$form: $event kept its opening" yes no
    done
    grep -l 'restartHalvo' "$logs"/Debug_*_Server*.log >/dev/null || check "$form: the first run's debug log" yes no

    local everything=("$server"/server.{out,err} "$alice"/alice.{out,err} "$bob"/bob.{out,err} "$logs"/*
        "$alice"/mods/Halvo/Logs/* "$bob"/mods/Halvo/Logs/*)
    check "$form: no error or assertion" "" "$(grep -aE '\): (Error|Assert): ' "${everything[@]}" 2>/dev/null | head -5)"
    [ -n "$password" ] && check "$form: the password shown nowhere" "" \
        "$(grep -aiE "password.*\\b$password\\b" "${everything[@]}" 2>/dev/null | head -3)"
}

packed=$(new_demo_root --packed) || exit 1
loose=$(new_demo_root) || exit 1
mv "$loose" "$e2e_temp/loose" && loose=$e2e_temp/loose
server_packed=$e2e_temp/packed
cp -a "$packed" "$server_packed"
# Both at once (each on ports of its own): the round takes its time.
(gate "$loose"; exit "$fail") >"$e2e_temp/loose.report" 2>&1 &
first=$!
(gate "$server_packed"; exit "$fail") >"$e2e_temp/packed.report" 2>&1 &
second=$!
wait "$first" || fail=1
wait "$second" || fail=1
cat "$e2e_temp/loose.report" "$e2e_temp/packed.report"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
