#!/usr/bin/env bash
# The multiplayer round of docs/play.md, in real time: the demo server and two
# headless clients, each in a demo folder and XDG_DATA_HOME of its own, on
# 127.0.0.1 (free ports). Alice and Bob join and choose their teams on their
# consoles; the second connection restarts the map (two players minimum);
# on the server's console, its lines typed one at a time as docs/play.md gives
# them (kit, then group), Alice spawns inside DemoPoint and takes it, Bob
# spawns facing her, his scripted keyboard holding the fire key, and kills
# her. Team 2 bleeds a ticket a second: ten seconds after the capture the
# round ends by tickets (team 1 wins, total victory, tickets 9 and 0), the
# server re-executes itself into Ridge with the reconnect password (in its
# environment, never on its command line) and both clients follow within 30 s. Each process's
# first-run logs stay whole beside its second run's; "quit" ends all three
# with 0; no log, output or error stream holds an error, an assertion or the
# password. Every other wait stops after 20 s. Runs once on the loose demo
# and once on the packed one.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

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

# type_lines <fd> <line...>: the lines on a console as a person types them, 0.3 s apart.
type_lines() {
    local fd=$1 line
    shift
    for line in "$@"; do
        printf '%s\n' "$line" >&"$fd"
        sleep 0.3
    done
}

# The event names of an event log in order, with the fields the round shows:
# roundInit's tickets, a score event's type, player and victim, and the
# round statistics' winner, victory type and tickets with the time stamp;
# a created player's name, id and team.
events() {
    awk -F'"' '
        /<tw:event / { name = $2; stamp = $4; line = name; type = ""; player = ""; victim = ""; pname = ""; team = ""; next }
        name != "" && /<tw:param / {
            field = $4; value = $0; sub(/.*">/, "", value); sub(/<.*/, "", value)
            if (name == "roundInit" && field ~ /^tickets_team/) line = line " " value
            if (field == "score_type") type = value
            if (field == "player_id") player = value
            if (field == "victim_id") victim = value
            if (field == "name") pname = value
            if (field == "team") team = value
            next }
        /<\/tw:event>/ {
            if (name == "scoreEvent") line = line " " type " " player " " victim " @" stamp
            if (name == "createPlayer") line = line " " pname " " player " " team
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
    read -r port query < <(free_ports 2)
    # The game log's round status line is the trace of a sent event.
    printf 'game.serverPort %s\ngame.gameSpyLANPort %s\nDebug.turnOnDebug c_DTDebug ReceivedEvents\n' "$port" "$query" \
        >>"$server/mods/Halvo/Settings/ServerSettings.con"
    printf '1 1000000 IDKey_LeftCtrl\n' >"$bob/keys.txt"
    # The round's end restarts the map after 3 s here, not the demo's 15 s
    # (time for the debriefing, which no one here looks at).
    printf 'game.timeBeforeRestartMap 3\n' >>"$server/mods/Halvo/Settings/ServerAutoexec.con"

    start "$server" server "$halvo" +dedicated 1
    server_pid=$started
    exec {s}>"$server/server.in"
    wait_until "Server is up and running" "$server/server.err" "$server_pid" || check "$form: server start" up "(missing)"

    start "$alice" alice "$halvo" +joinServer "127.0.0.1:$port" +playerName Alice
    alice_pid=$started
    exec {a}>"$alice/alice.in"
    start "$bob" bob env HALVO_INPUT_SCRIPT="$bob/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
    bob_pid=$started
    exec {b}>"$bob/bob.in"
    for conn in 0 1; do
        wait_until "conn:$conn player is connected" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn player is connected" yes no
    done
    printf 'game.setTeam 1\n' >&"$a"
    printf 'game.setTeam 2\n' >&"$b"
    wait_until "setting team for player Alice team 1" "$server/server.err" "$server_pid" || check "$form: Alice's team" 1 no
    wait_until "setting team for player Bob team 2" "$server/server.err" "$server_pid" || check "$form: Bob's team" 2 no
    # The second player restarts the map: every connection's ghosting goes
    # off and comes back once its client has loaded the new round.
    for conn in 0 1; do
        wait_until "conn:$conn Ghosting is disabled" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn Ghosting is disabled" yes no
        wait_until "conn:$conn Ghosting is enabled" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn Ghosting is enabled again" yes no
    done

    # Both players are in the round now, and nothing can end it before
    # Alice's capture: the LAN query is asked here. (Asked after the spawns
    # it raced the round's end: on a loaded machine the server had already
    # re-executed itself when the query came, and nothing answered.)
    local status
    status=$(lan_status "$query")
    case "$status" in
    *'\numplayers\2\'*) ;;
    *) check "$form: LAN status during the round" '\numplayers\2\' "$status" ;;
    esac

    type_lines "$s" 'Player.active Alice' 'Player.kit 1' 'Player.spawnGroup 3'
    wait_count 1 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Alice spawns" yes no
    # The log writes a line repeated within a second once, with its count.
    sleep 1.1
    type_lines "$s" 'Player.active Bob' 'Player.kit 1' 'Player.spawnGroup 4'
    wait_count 2 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Bob spawns" yes no

    # The round ends, the server re-executes itself and hosts Ridge.
    wait_count 2 "cmd:" "$server/server.out" "$server_pid" || check "$form: server restarted" yes no
    local reconnected_by=$((SECONDS + 30))
    wait_until "Levels/Ridge/Init.con" "$server/server.err" "$server_pid" || check "$form: server loads Ridge" yes no
    local command password
    command=$(grep '^cmd:' "$server/server.out" | sed -n 2p)
    check "$form: restart command line" "cmd:+restart 1 +dedicated 1 +reconnectSlots 2" "$command"
    # The password came in the environment the process was started with
    # (readable by its user only); the argument vector, which every local
    # user can read, holds no trace of it.
    password=$(tr '\0' '\n' <"/proc/$server_pid/environ" | sed -n 's/^HALVO_RECONNECT_PASSWORD=//p')
    local arguments
    arguments=$(tr '\0' '\n' <"/proc/$server_pid/cmdline")
    check "$form: no password in the argument vector" "" \
        "$(grep -xiE "\+?reconnectPassword|${password:-none}" <<<"$arguments")"
    check "$form: the restarted server took the password" 1 "$(grep -c 'got reconnectpasswd \*\*\*\*$' "$server/server.err")"
    check "$form: same process" "$server_pid" "$(head -n 1 "$server/Halvo.pid")"
    # The clients wait for the restarted server (its first answer comes 16 s
    # after the disconnect at the earliest) and restart to join it again:
    # both within 30 s of the server's restart, the one longer cap.
    local client folder pid name
    for client in alice bob; do
        folder=${!client}
        pid=${client}_pid
        name=${client^}
        wait_until "Levels/Ridge/Init.con" "$folder/$client.err" "${!pid}" $((reconnected_by > SECONDS ? reconnected_by - SECONDS : 1)) ||
            check "$form: $name loads Ridge" yes no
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
    wait_exit "$alice_pid"
    check "$form: Alice's exit code" 0 "$?"
    wait_exit "$bob_pid"
    check "$form: Bob's exit code" 0 "$?"
    printf 'quit\n' >&"$s"
    exec {s}>&-
    wait_exit "$server_pid"
    check "$form: server exit code" 0 "$?"

    # The event logs of both runs; the first holds the round.
    local logs=$server/mods/Halvo/Logs
    check "$form: event logs of both runs" 2 "$(ls "$logs" | grep -cE "^ev_$port-[0-9]{8}_[0-9]{4}(_1)?\.xml$")"
    check "$form: debug logs of both runs" 2 "$(ls "$logs" | grep -cE '^Debug_.*_Server(_1)?\.log$')"
    check "$form: game logs of both runs" 2 "$(ls "$logs" | grep -cE '^Log_.*_Server(_1)?\.log$')"
    local first round second
    first=$(grep -l 'roundstats' "$logs"/ev_*.xml | head -n 1)
    round=$(events "$first")
    # On Ridge the server balances the rejoining players: one on each team.
    second=$(ls "$logs"/ev_*.xml | grep -vxF "$first" | head -n 1)
    check "$form: teams after the map change" "1 2" \
        "$(events "$second" | awk '$1 == "createPlayer" { print $4 }' | sort | xargs)"
    grep -qx 'roundInit 10 10' <<<"$round" || check "$form: roundInit with 10 and 10" yes no
    local alice_id bob_id capture kill stats
    alice_id=$(awk '$1 == "createPlayer" && $2 == "Alice" { print $3; exit }' <<<"$round")
    bob_id=$(awk '$1 == "createPlayer" && $2 == "Bob" { print $3; exit }' <<<"$round")
    [ -n "$alice_id" ] && [ -n "$bob_id" ] || check "$form: both players' creation logged" yes no
    # Alice's capture of DemoPoint comes first (Bob takes DemoCP2 five seconds after his spawn).
    capture=$(grep '^scoreEvent FlagCapture ' <<<"$round" | head -n 1)
    kill=$(grep '^scoreEvent Kill ' <<<"$round" | head -n 1)
    stats=$(grep '^roundstats ' <<<"$round")
    check "$form: Alice's capture" "FlagCapture $alice_id" "$(awk '{ print $2, $3 }' <<<"$capture")"
    check "$form: Bob kills Alice" "Kill $bob_id $alice_id" "$(awk '{ print $2, $3, $4 }' <<<"$kill")"
    check "$form: round statistics: winner, victory type, tickets" "1 3 9 0" "$(cut -d' ' -f3- <<<"$stats")"
    # The log's time stamps are the wall clock; the bleed runs on the
    # server's ticks, and a server that falls more than nine ticks behind in
    # a frame drops the backlog to one tick. On a loaded machine its round
    # thus ends up to a few seconds late (a second was seen at load 16),
    # never early: the cap after the 10 s is 3 s, the one before it 0.5 s.
    check "$form: the round ends 10 s after the capture" "yes" "$(awk -v c="${capture##*@}" -v e="$(cut -d' ' -f2 <<<"$stats")" \
        'BEGIN { sub(/@/, "", e); d = e - c - 10; print (d >= -0.5 && d <= 3) ? "yes" : d }')"
    # Every run's logs are whole: each event log from its opening to its end,
    # the first run's debug log from its header to the restart, its game log
    # through the round's end.
    for event in "$logs"/ev_*.xml; do
        check "$form: $(basename "$event") whole" '<?xml version="1.0" encoding="iso-8859-1"?>
<tw:log
</tw:log>' "$(sed -n '1p;2s/ .*//p;$p' "$event")"
    done
    local first_debug
    first_debug=$(grep -l 'restartHalvo' "$logs"/Debug_*_Server*.log)
    check "$form: the first run's debug log, header to restart" "Running on computer
arguments: +restart 1 +dedicated 1 +reconnectSlots 2" \
        "$(grep -ohE 'Running on computer|arguments: .*' $first_debug /dev/null)"
    check "$form: the first run's game log" "yes yes" "$(for pattern in '^Log created ' 'GEGameStatus Status 2'; do
        grep -qE "$pattern" "$logs/Log_${first_debug#"$logs"/Debug_}" 2>/dev/null && echo yes || echo no; done | xargs)"
    # A client's logs keep their start-up names: the restarted client's take
    # "_1" and its first run's stay whole, from the header to the restart.
    local client_logs
    for client in alice bob; do
        folder=${!client}
        name=${client^}
        client_logs=$folder/mods/Halvo/Logs
        first_debug=$(ls "$client_logs"/Debug_*.log | grep -v '_1\.log$')
        check "$form: $name's logs of both runs" "Debug Debug_1 TwLog TwLog_1" \
            "$(ls "$client_logs" | sed -E 's/^(Debug|TwLog)_.*_1\.log$/\1_1/;s/^(Debug|TwLog)_.*\.log$/\1/' | sort | xargs)"
        check "$form: $name's first-run debug log, header to restart" "Running on computer
arguments: +game Halvo +restart 1 +joinServer 127.0.0.1:$port +playerName $name" \
            "$(grep -ohE 'Running on computer|arguments: .*' $first_debug /dev/null)"
        grep -q 'Levels/Ridge' "${first_debug%.log}_1.log" 2>/dev/null || check "$form: $name's second-run debug log" Ridge "(missing)"
    done

    local everything=("$server"/server.{out,err} "$alice"/alice.{out,err} "$bob"/bob.{out,err} "$logs"/*
        "$alice"/mods/Halvo/Logs/* "$bob"/mods/Halvo/Logs/*)
    check "$form: no error or assertion" "" "$(grep -aE '\): (Error|Assert): ' "${everything[@]}" 2>/dev/null | head -5)"
    # The restarted server's environment held the password; nothing else
    # shows it, near the words that would name it.
    check "$form: reconnect password in the environment" yes "$([[ $password =~ ^[0-9]{4}$ ]] && echo yes || echo "$password")"
    check "$form: the password shown nowhere" "" \
        "$(grep -aiE "(password|reconnect).*\\b$password\\b" -r "${everything[@]}" "$server"/server.data "$alice"/alice.data "$bob"/bob.data 2>/dev/null | head -3)"
}

packed=$(new_demo_root --packed --duel) || exit 1
loose=$(new_demo_root --duel) || exit 1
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
