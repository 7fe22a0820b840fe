#!/usr/bin/env bash
# AI players on the dedicated demo server. One made by game.createAIPlayer is
# player 255, spawns on its team's lowest group with its kit and comes alive
# as bot 0, which the bot queries report (name, side, kit, no vehicle, alive,
# where he stands); one made by game.createUnspawnedAIPlayer waits in its camera but
# is an active bot too; AI.killBotId kills the first, who comes back with his
# kit at a group of his team (every spawn on team 1); a system quotient out
# of range is refused. On a copy whose level fills the round with bots
# (game.autoSpawnBots 1, at most four bots) exactly four appear, on both
# teams, and a headless client still joins. Nothing logs an Error or an
# Assert.
#
# Team 1's lowest group stands by DemoPoint, which a soldier takes at once:
# both teams lose no tickets, so the round does not end under the test.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root --duel) || exit 1
filled=$e2e_temp/filled
cp -a "$demo/." "$filled/" || exit 1
# A client joins with the level's archive.
client=$(new_demo_root --packed --duel) || exit 1

# The line a command printed: the server's own log lines in between are skipped.
skipped='^(Warning|Adding|Minimum|Creating|actionbuffer| intId|console killPlayer|setting hitpoints|destroying|Getting bot)'
answer() { awk -v c="> $2" -v s="$skipped" '$0 == c { while ((getline line) > 0) if (line !~ s) { print line; exit } }' "$1"; }
# The answer to the last time the command was given.
answer_last() { awk -v c="> $2" -v s="$skipped" '$0 == c { w = 1; next } w && $0 !~ s { a = $0; w = 0 } END { print a }' "$1"; }

# ---- bots made on the console ----
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # The bot spawner draws among a team's groups: only the bases stay open
    # to bots (the car's group seats a bot in DemoCar1).
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' 1>&"$feed"
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' \
        'game.createAIPlayer Alpha 1 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 5 || check "bot 0 alive within 5 s" yes no
    printf '%s\n' 'AI.getAllBots' 'AI.getBotSide 0' 'AI.getBotKit 0' 'AI.getBotVehicle 0' 'AI.getBotVehicle 1' \
        'AI.getBotVitals 0' 'AI.getBotPosition 0' 1>&"$feed"
    printf '%s\n' 'AI.getBotCount' 'game.createUnspawnedAIPlayer Bravo 2' 'AI.getNumberOfActiveBots' \
        'AI.killBotId 0' 'AI.aiSystemQuotient 1.5' 'AI.aiSystemQuotient' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
    # A map restart keeps the bots; the AI holds nothing of the round before.
    printf '%s\n' 'game.restartMap' 'echo restarted' 1>&"$feed"
    wait_for 'Echo: restarted' "$demo.out" "$pid"
    sleep 1
    printf '%s\n' 'AI.getNumberOfActiveBots' 'echo counted' 1>&"$feed"
    wait_for 'Echo: counted' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
log=$(debug_log "$demo")
check "the AI player" 1 "$(grep -c 'CreatePlayer (AI): #255$' <<<"$log")"
spawns() { # team
    awk -v t="name=\"team\">$1<" '/<tw:event name="spawnEvent"/ { e = 1; p = ""; next }
        e && /name="player_id">255</ { p = 1 } e && p && index($0, t) { n++ } /<\/tw:event>/ { e = 0 }
        END { print n + 0 }' "$demo"/mods/Halvo/Logs/ev_*.xml
}
on_team1=$(spawns 1)
check "spawned on team 1, and again after his death" yes "$([ "$on_team1" -ge 2 ] && echo yes || echo "no: $on_team1")"
check "never on team 2" 0 "$(spawns 2)"
check "his kit at each spawn" "$on_team1" "$(grep -c 'Kit Picked Up' <<<"$log")"
check "bot count" 1 "$(answer "$demo.out" 'AI.getBotCount')"
check "the bot queries" "0 Alpha|1|KTAssault|NoVehicle|NoBot|0" "$(answer "$demo.out" 'AI.getAllBots')|$(answer \
    "$demo.out" 'AI.getBotSide 0')|$(answer "$demo.out" 'AI.getBotKit 0')|$(answer "$demo.out" \
    'AI.getBotVehicle 0')|$(answer "$demo.out" 'AI.getBotVehicle 1')|$(answer "$demo.out" 'AI.getBotVitals 0')"
# The soldier stands where he spawned, by a spawn point of team 1.
check "his position" yes "$(answer "$demo.out" 'AI.getBotPosition 0' | awk -F/ '$1 > 50 && $3 > 50 { print "yes" }')"
check "the unspawned bot" 1 "$(grep -c 'CreatePlayer (AI): #254$' <<<"$log")"
check "active bots, and after a map restart" "2 2" "$(answer "$demo.out" 'AI.getNumberOfActiveBots') $(answer_last "$demo.out" 'AI.getNumberOfActiveBots')"
check "killed" "Bot Alpha id: 0 has been killed." "$(answer "$demo.out" 'AI.killBotId 0')"
check "the refused quotient" 1 "$(grep -c 'System quotient must be in \[0,1\]' <<<"$log")"
check "system quotient kept" 0.2 "$(answer "$demo.out" 'AI.aiSystemQuotient')"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

# ---- bots that fill the round, and a client joining beside them ----
sed -i 's/^game.autoSpawnBots 0$/game.autoSpawnBots 1/' "$filled/Levels/Demo/conquest.con"
sed -i 's/^aiSettings.setMaxNBots 12$/aiSettings.setMaxNBots 4/' "$filled/Levels/Demo/AI/AISetup.con"
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$filled/mods/Halvo/Settings/ServerSettings.con"
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"
start "$filled" server "$halvo" +dedicated 1
server_pid=$started
exec {server_feed}>"$filled/server.in"
if wait_until "Server is up and running" "$filled/server.err" "$server_pid"; then
    wait_count 4 "XXNNXX: Auto spawned bot" "$filled/server.err" "$server_pid" || check "four bots" yes no
    start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
    bob_pid=$started
    exec {bob_feed}>"$client/bob.in"
    wait_until "conn:0 player is connected" "$filled/server.err" "$server_pid" || check "Bob joins" yes no
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'AI.getBotCount' 'echo counted' \
        >&"$server_feed"
    wait_for 'Echo: counted' "$filled/server.out" "$server_pid"
    quit_fed "Bob's" "$bob_feed" "$bob_pid"
else
    check "server start" "up" "(missing)"
fi
quit_fed "the server's" "$server_feed" "$server_pid"
log=$(debug_log "$filled")
check "auto-spawned bots" 4 "$(grep -c 'XXNNXX: Auto spawned bot ' <<<"$log")"
check "bots of the AI" 4 "$(answer "$filled/server.out" 'AI.getBotCount')"
# Bots take the ids 255 down; the creation line names each one's team.
teams=$(grep -E '^TWMultiPlayer\\GameServer\([0-9]+\): Warning: TWMultiPlayer: CreatePlayer \(AI\): #' -A1 <<<"$log" |
    sed -n 's/.*Creating player on all connected clients:.* team:\([12]\)$/\1/p' | sort -u | tr '\n' ' ')
check "on both teams" "1 2 " "$teams"
check "Bob joined" 1 "$(grep -c "conn:0 player is connected" "$filled/server.err")"
check "no error or assertion (server)" "" "$({ faults <<<"$log"; faults "$filled/server.err"; } | head -5)"
check "no error or assertion (client)" "" "$(faults "$client/bob.err" "$client"/mods/Halvo/Logs/Debug_*.log | head -5)"

transcript_on_failure "$(tail -n 30 "$demo.out")"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
