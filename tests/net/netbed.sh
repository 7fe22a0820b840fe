#!/usr/bin/env bash
# The game over a bad network. A dedicated server with the demo's bots runs
# on the test host "srv", a headless client (Bob, walking forth and back by a script)
# on "cli" (tests/net/netlab.bash makes both, with delay, jitter and loss
# between them). One round, in phases: a link with no delay and no loss
# (the server's CPU on it is the reference), good (10 ms +- 2 each way),
# bad (75 +- 15, 3 % loss each way), awful (150 +- 50, 10 %), a 5 s
# partition and a 40 s one. Each phase measures the round trip under the
# load, the server's CPU, the traffic, the game events and the positions.
#
# What must hold:
# - every game event the server writes for Bob reaches him exactly once and
#   in order (the event traces of both sides: conn:0 S_GE:<n> on the
#   server, R_GE:<n> on the client, with the same type and fields);
# - Bob stays connected through everything but the 40 s partition; that one
#   he notices himself within the transport's time-out, the server drops his
#   player, and a new join gets its player at once and the round's end;
# - Bob's soldier at rest stands where the server has it (both consoles'
#   Object.absolutePosition; a team mate's error is reported beside it);
# - the server's traffic to Bob stays within his connection type's rate,
#   and its CPU within 1.5 times the reference.
#
# Run as root (CI is): without network namespaces the bed says why and fails.
set -u
halvo=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/check.bash"
source "$here/../e2e/fixture.bash"
source "$here/netlab.bash"
trap '' PIPE

why=$(lab_unavailable)
if [ -n "$why" ]; then
    echo "FAIL: the network bed cannot run here: $why"
    exit 1
fi
# The kernel's own delay would do the lines' work: say that it is missing.
echo "kernel delay (netem): $(lab_kernel_delay)"

bed=$e2e_temp/bed
mkdir -p "$bed"
pids=()
bed_cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    lab_down
    [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"
}
trap bed_cleanup EXIT
# Every wait of the bed ends by this time: 3 minutes in all.
deadline=$((SECONDS + 175))
left() { local s=$((deadline - SECONDS)); echo $((s > 1 ? s : 1)); }

lab_up "$bed/lab" || { echo "FAIL: the lab could not be made"; exit 1; }
lab_profile 0 0 0 || exit 1

# ---- the two folders ----
server=$(new_demo_root --packed --bots) || exit 1
client=$(mktemp -d "$e2e_temp/demo.XXXXXX") && cp -a "$server/." "$client/" || exit 1
# The folder of the join after the long partition, as Bob's was at the start.
rejoin=$e2e_temp/rejoin
port=14567 # the hosts' own: nothing else listens there
printf '%s\n' "game.serverIP $lab_srv_address" "game.serverPort $port" "game.gameSpyLANPort $((port + 1))" \
    'Debug.turnOnDebug c_DTDebug ReceivedEvents' 'game.serverSoldierFriendlyFire 0' \
    'game.serverSoldierFriendlyFireOnSplash 0' 'game.serverVehicleFriendlyFire 0' \
    'game.serverVehicleFriendlyFireOnSplash 0' >>"$server/mods/Halvo/Settings/ServerSettings.con"
# The round ends when the bed says so; the server then quits instead of moving on.
printf 'game.timeBeforeRestartMap 2\n' >>"$server/mods/Halvo/Settings/ServerAutoexec.con"
printf 'Debug.turnOnDebug c_DTDebug ReceivedEvents\n' >>"$client/mods/Halvo/Settings/Default.con"
mkdir -p "$rejoin" && cp -a "$client/." "$rejoin/" || exit 1

# Bob's walk: 1.5 s forward, 2.5 s at rest, 2.2 s back, 2.5 s at rest, for
# as long as the bed runs (ticks are the client's input samples, 30 a
# second). Forth and back, he keeps clear of walls, against which a soldier
# at rest is pushed about by a few centimetres on both sides.
python3 - "$client/keys.txt" <<'EOF'
import sys
lines, tick = [], 90
while tick < 30 * 200:
    lines.append("%d %d IDKey_W" % (tick, tick + 44))
    # Backwards he is slower: the leg back is longer, so that he stays about where he started.
    lines.append("%d %d IDKey_S" % (tick + 120, tick + 185))
    tick += 260
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF

# ---- helpers ----
srv_cpu() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
say_srv() { printf '%s\n' "$@" >&"$server_feed"; }
say_cli() { printf '%s\n' "$@" >&"$bob_feed"; }

now_ms() { date +%s%3N; }
lines_of() { wc -l <"$1"; }

# answer <out> <marker> <pattern>: the last line matching the pattern
# before the echo of the marker (the console's own warnings come between).
answer() {
    awk -v m="Echo: $2" -v p="$3" '$0 == m { print last; exit } $0 ~ p { last = $0 }' "$1"
}
marker=0
# ask <variable> <srv|cli> <pattern> <lines...>: the answer to the lines on
# that console, waited for ("-" when none came).
ask() {
    local into=$1 feed out pid pattern=$3 got
    if [ "$2" = srv ]; then feed=$server_feed out=$server/server.out pid=$server_pid
    else feed=$bob_feed out=$client/bob.out pid=$bob_pid; fi
    shift 3
    marker=$((marker + 1))
    printf '%s\n' "$@" "echo ask-$marker" >&"$feed"
    got=-
    wait_for "Echo: ask-$marker" "$out" "$pid" 10 2>/dev/null && got=$(answer "$out" "ask-$marker" "$pattern")
    printf -v "$into" '%s' "${got:--}"
}
name_pattern='^[A-Za-z0-9_]+$'

# Bob's soldier and a living team mate's, by their names on both consoles
# (a client names networked objects id<n>).
resolve_soldiers() {
    ask bob_srv srv "$name_pattern" 'Player.active Bob' 'Player.vehicle'
    ask bob_cli cli "$name_pattern" 'Player.active Bob' 'Player.vehicle'
    mate_srv=- mate_cli=-
    local bot team vehicle
    for bot in Player Player2 Player3 Player4 Player5 Player6 Player7 Player8 Player9 Player10 Player11 Player12; do
        ask team srv '^[0-9]+$' "Player.active $bot" 'Player.team'
        [ "$team" = "$bob_team" ] || continue
        ask vehicle srv "$name_pattern" "Player.active $bot" 'Player.vehicle'
        [[ $vehicle == *Soldier* ]] || continue
        mate_srv=$vehicle
        ask mate_cli cli "$name_pattern" "Player.active $bot" 'Player.vehicle'
        [[ $mate_cli == id* ]] && break
        mate_srv=- mate_cli=-
    done
}

# Bob spawns at his team's base; true once the server has his soldier.
spawn_bob() {
    local i vehicle
    say_srv 'Player.active Bob' 'Player.kit 1' "Player.spawnGroup $((bob_team == 2 ? 4 : 3))"
    for ((i = 0; i < 20; i++)); do
        ask vehicle srv "$name_pattern" 'Player.active Bob' 'Player.vehicle'
        [[ $vehicle == *Soldier* ]] && return 0
        e2e_sleep 0.25
    done
    return 1
}

# Bob's soldier on the server now. While he has none he is asked to spawn
# and the client's rows stop; once he has one again the client's rows wait
# for the client's new soldier (the server keeps its soldier's name across
# lives, the client names each ghost anew).
bob_old_cli=-
bob_waits=0
follow_bob() {
    local vehicle name
    ask vehicle srv "$name_pattern" 'Player.active Bob' 'Player.vehicle'
    if [[ $vehicle != *Soldier* ]]; then
        say_srv 'Player.active Bob' 'Player.kit 1' "Player.spawnGroup $((bob_team == 2 ? 4 : 3))"
        printf '%s %s\n' "$sample" "$phase" >>"$bed/deaths"
        [ "$bob_cli" = - ] || bob_old_cli=$bob_cli
        bob_cli=- bob_waits=0
        return
    fi
    bob_srv=$vehicle
    [ "$bob_cli" = - ] || return 0
    ask name cli "$name_pattern" 'Player.active Bob' 'Player.vehicle'
    bob_waits=$((bob_waits + 1))
    # A ghost id the client gives again is taken after a few checks.
    if [[ $name == id* ]] && { [ "$name" != "$bob_old_cli" ] || ((bob_waits > 3)); }; then
        bob_cli=$name
    fi
}

# One sample of both soldiers on both consoles at once; read after the run.
sample=0
take_sample() {
    sample=$((sample + 1))
    # Each console names Bob's soldier of the moment before the position: a
    # death between two checks (a body, an id given again) is left out.
    printf '%s\n' 'Player.active Bob' 'Player.vehicle' "Object.active $bob_srv" 'Object.absolutePosition' \
        "echo own-$sample" >&"$server_feed"
    [ "$bob_cli" = - ] ||
        printf '%s\n' 'Player.active Bob' 'Player.vehicle' "Object.active $bob_cli" 'Object.absolutePosition' \
            "echo own-$sample" >&"$bob_feed"
    if [ "$mate_srv" != - ]; then
        printf '%s\n' "Object.active $mate_srv" 'Object.absolutePosition' "echo mate-$sample" >&"$server_feed"
        printf '%s\n' "Object.active $mate_cli" 'Object.absolutePosition' "echo mate-$sample" >&"$bob_feed"
    fi
    printf '%s %s %s %s\n' "$sample" "$phase" "$bob_srv" "$bob_cli" >>"$bed/samples"
}

# The phase's record: name, round trip (median p90 lost/sent), start and end
# lines of both logs, server CPU ticks over the phase and its seconds.
record_phase() { # name rtt cpu0 ms0 srv0 cli0
    printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "$1" "$2" "$3" "$(lab_cpu_now)" "$(( $(now_ms) - $4 ))" "$5" \
        "$(lines_of "$server/server.err")" "$6|$(lines_of "$client/bob.err")" >>"$bed/phases"
}
lab_cpu_now() { srv_cpu; }

# play <name> <seconds>: the phase's chat lines, team changes and samples,
# with the round trip measured beside them.
chat_sent=0
play() {
    local name=$1 seconds=$2 rtt_file=$bed/rtt-$1 cpu0 ms0 srv0 cli0 end i=0
    phase=$name
    resolve_soldiers
    # The bots may have killed him: he spawns again.
    if [[ $bob_srv != *Soldier* ]]; then
        spawn_bob
        resolve_soldiers
    fi
    cpu0=$(srv_cpu) ms0=$(now_ms) srv0=$(lines_of "$server/server.err") cli0=$(lines_of "$client/bob.err")
    lab_rtt $((seconds * 20 - 40)) >"$rtt_file" 2>/dev/null &
    local rtt_pid=$!
    end=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$end" ] && [ "$SECONDS" -lt "$deadline" ]; do
        i=$((i + 1))
        # A server message every 2 s (15 characters: one chat fragment).
        if ((i % 4 == 1)); then
            chat_sent=$((chat_sent + 1))
            say_srv "admin.serverMessage \"$(printf '%-6s chat %03d' "$name" "$chat_sent")\""
        fi
        # A bot changes team every 5 s, and back half a second later: too
        # short a time on the other side to spawn and shoot Bob.
        if ((i % 10 == 5)); then
            say_srv "Player.active Player$((2 + i % 9))" "Player.team $((3 - bob_team))"
        elif ((i % 10 == 6)); then
            say_srv "Player.active Player$((2 + (i - 1) % 9))" "Player.team $bob_team"
        fi
        # The bots kill him now and then: every 2 s he is checked, asked to
        # spawn again while dead, and his soldiers' names taken anew.
        if ((i % 4 == 3)); then
            follow_bob
        fi
        take_sample
        e2e_sleep 0.5
    done
    wait "$rtt_pid"
    record_phase "$name" "$(cat "$rtt_file")" "$cpu0" "$ms0" "$srv0" "$cli0"
    printf 'bed: %-8s round trip %s ms (median p90 lost/sent)\n' "$name" "$(cat "$rtt_file")"
}

# ---- the server, and the CPU it takes without a client ----
start "$server" server ip netns exec "$lab_srv_ns" "$halvo" +dedicated 1
server_pid=$started
pids+=("$server_pid")
exec {server_feed}>"$server/server.in"
if ! wait_until "Server is up and running" "$server/server.err" "$server_pid" "$(left)"; then
    check "server start" up "(missing)"
    exit 1
fi
say_srv 'game.exitAtRestart 1' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' \
    'game.setCurrentNumberOfTickets 1 900' 'game.setCurrentNumberOfTickets 2 900'
cpu0=$(srv_cpu) ms0=$(now_ms)
e2e_sleep 3
printf 'noclient|-|%s|%s|%s|0|0|0|0\n' "$cpu0" "$(srv_cpu)" "$(( $(now_ms) - ms0 ))" >>"$bed/phases"

# ---- Bob joins and spawns ----
join0=$(now_ms)
start "$client" bob ip netns exec "$lab_cli_ns" env HALVO_INPUT_SCRIPT="$client/keys.txt" "$halvo" \
    +joinServer "$lab_srv_address:$port" +playerName Bob
bob_pid=$started
pids+=("$bob_pid")
exec {bob_feed}>"$client/bob.in"
if ! wait_until "Local Player named Bob with id" "$client/bob.err" "$bob_pid" "$(left)"; then
    check "Bob joins" yes no
    exit 1
fi
echo "bed: Bob joined in $(( $(now_ms) - join0 )) ms"
ask bob_team srv '^[0-9]+$' 'Player.active Bob' 'Player.team'
# The bots killed Bob now and then, and the server keeps a dead soldier's
# name on his body, so its rows read the body: every bot plays on Bob's side
# (with friendly fire off: the bullets of a bot that changed back land as a
# team mate's).
for bot in Player Player2 Player3 Player4 Player5 Player6 Player7 Player8 Player9 Player10 Player11 Player12; do
    say_srv "Player.active $bot" "Player.team $bob_team"
done
spawn_bob || check "Bob spawns" yes no

# ---- the profiles ----
lab_profile 0 0 0 && play lo 12
lab_profile 10 2 0 && play good 12
lab_profile 75 15 30 && play bad 15
lab_profile 150 50 100 && play awful 18

# ---- a 5 s partition on the good link: Bob stays ----
lab_profile 10 2 0
cpu0=$(srv_cpu) ms0=$(now_ms) srv0=$(lines_of "$server/server.err") cli0=$(lines_of "$client/bob.err")
lab_partition on
e2e_sleep 5
lab_partition off
phase=part5
# What the client walked alone during the cut stands until the first
# corrections after it land: the samples start once they have.
e2e_sleep 2
for ((i = 0; i < 16; i++)); do
    ((i % 4 == 3)) && follow_bob
    take_sample
    e2e_sleep 0.5
done
record_phase part5 "$(lab_rtt 20)" "$cpu0" "$ms0" "$srv0" "$cli0"

# ---- a 40 s partition: Bob notices, the server lets him go ----
# What the server wrote until 3 s before it must all reach Bob.
lines_of "$server/server.err" >"$bed/due"
e2e_sleep 3
srv_before=$(lines_of "$server/server.err") cli_before=$(lines_of "$client/bob.err")
lab_partition on
cut_ms=$(now_ms)
wait_until " Conn:0 disconnected from server" "$client/bob.err" "$bob_pid" 45 &&
    bob_noticed=$(( $(now_ms) - cut_ms )) || bob_noticed=never
wait_until "Destroying Player Bob" "$server/server.err" "$server_pid" $((42 - ($(now_ms) - cut_ms) / 1000)) &&
    server_dropped=$(( $(now_ms) - cut_ms )) || server_dropped=never
while (( $(now_ms) - cut_ms < 40000 )); do e2e_sleep 0.2; done
lab_partition off
printf 'part40|-|0|0|0|%s|%s|%s|%s\n' "$srv_before" "$(lines_of "$server/server.err")" "$cli_before" \
    "$(lines_of "$client/bob.err")" >>"$bed/phases"
echo "bed: 40 s partition: Bob noticed after $bob_noticed ms, the server dropped him after $server_dropped ms"
# 450 unanswered actions (15 s of ticks) end a playing client's connection,
# the transport's time-out (30 s) any other's.
check "Bob notices the 40 s partition within the time-out" yes \
    "$([ "$bob_noticed" != never ] && [ "$bob_noticed" -le 31000 ] && echo yes || echo "no ($bob_noticed)")"
check "the server drops Bob's player" yes "$([ "$server_dropped" != never ] && echo yes || echo no)"
marker=$((marker + 1))
say_srv 'Player.list' "echo ask-$marker"
wait_for "Echo: ask-$marker" "$server/server.out" "$server_pid" 10
check "no stale player Bob on the server" "" "$(awk -v m="Echo: ask-$marker" '$0 == "> Player.list" { n = NR }
    $0 == m { exit } n && $0 == "Bob"' "$server/server.out")"

# ---- a new join, at once, gets the round's end ----
quit_fed "the old client's" "$bob_feed" "$bob_pid"
join0=$(now_ms)
start "$rejoin" bob ip netns exec "$lab_cli_ns" "$halvo" +joinServer "$lab_srv_address:$port" +playerName Bob
new_pid=$started
pids+=("$new_pid")
exec {new_feed}>"$rejoin/bob.in"
wait_until "Local Player named Bob with id" "$rejoin/bob.err" "$new_pid" 20 &&
    rejoined=$(( $(now_ms) - join0 )) || rejoined=never
echo "bed: the new join got its player after $rejoined ms"
check "a new join gets its player within 5 s" yes \
    "$([ "$rejoined" != never ] && [ "$rejoined" -le 5000 ] && echo yes || echo "no ($rejoined)")"
say_srv 'game.setCurrentNumberOfTickets 2 0'
wait_until "GEGameStatus Status 2" "$rejoin/bob.err" "$new_pid" 15 || check "the round's end reaches the new join" yes no
wait_exit "$server_pid" 20
check "server exit code" 0 "$?"
quit_fed "the new client's" "$new_feed" "$new_pid"

# ---- what the logs say ----
python3 "$here/netbed_report.py" "$bed" "$server" "$client" "$rejoin" "$hz" || fail=1
# The consoles' answers for a soldier that had died between two samples are not faults.
for log in "$server/server.err" "$client/bob.err" "$rejoin/bob.err"; do
    check "no error or assertion in ${log#$e2e_temp/}" "" \
        "$(faults "$log" | grep -vF 'Io: Error  (0): Object.absolutePosition' | head -5)"
done
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
