#!/usr/bin/env bash
# Bots that decide on the demo server: the soldier's vehicle type is listed
# with its behaviours, two AI players come alive as bots and idle at their
# spawn points for 30 s, a console update sets a bot up for its equipment,
# and an order for an unknown behaviour is refused. Nothing logs an Error or
# an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The bots' soldiers' positions, one line each, as the console prints them.
positions() { # marker
    printf '%s\n' 'Object.active AlphaDemoSoldier' 'Object.absolutePosition' \
        'Object.active BravoDemoSoldier2' 'Object.absolutePosition' "echo $1" 1>&"$feed"
    wait_for "Echo: $1" "$demo.out" "$pid" || return 1
    grep -A1 -xF '> Object.absolutePosition' "$demo.out" | grep -v -e '^--$' -e '^>' | tail -2
}

demo=$(new_demo_root) || exit 1
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # The bot spawner draws among a team's groups: only the bases stay open to bots.
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' 1>&"$feed"
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'aiSettings.showAISettings' \
        'game.createAIPlayer Alpha 1 KTAssault' 'game.createAIPlayer Bravo 2 KTAssault' 1>&"$feed"
    wait_until ": Bot 1 alive 'Bravo'" "$demo.err" "$pid" 5 || check "bot 1 alive within 5 s" yes no
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 5
    at_spawn=$(positions spawned)
    printf '%s\n' 'AI.updateBot 0' 'AI.botGiveOrder 0 Dance Default' 'AIBotManager.enableBotScriptDebugger 1' \
        1>&"$feed"
    # The bots decide and step their idle plans meanwhile, through their plan debuggers.
    sleep 30
    later=$(positions later)
    printf '%s\n' 'AI.getNumberOfActiveBots' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
check "infantry listed" 1 "$(grep -c "Vehicle 'Infantry'" "$demo.out")"
# Idle for the soldier, the car, the boat and the aircraft: its patterns are
# the behaviours' own, and the settings hold no plan generator.
check "idle listed" 4 "$(grep -c '^  Idle, HasGenerator=FALSE$' "$demo.out")"
log=$(debug_log "$demo")
check "Alpha alive once" 1 "$(grep -c "Bot 0 alive 'Alpha'" <<<"$log")"
check "Bravo alive once" 1 "$(grep -c "Bot 1 alive 'Bravo'" <<<"$log")"
check "no bot died" 0 "$(grep -c 'Bot [01] dead' <<<"$log")"
check "both bots placed" 2 "$(grep -c / <<<"${at_spawn:-}")"
check "both idle where they spawned" "yes" "$(paste -d' ' <(echo "${at_spawn:-}") <(echo "${later:-}") | awk -F'[ /]' '
    NF == 6 { d = ($1 - $4) ^ 2 + ($3 - $6) ^ 2; if (d > 1) bad = bad " moved " sqrt(d); n++ }
    END { print (n == 2 && bad == "") ? "yes" : "no" bad }')"
check "bot set up" 1 "$(grep -c 'Successfully updated bot' <<<"$log")"
# Bravo, never updated from the console, is set up for its soldier by its own decisions.
check "Bravo set up by deciding" yes "$(grep -q '1 Bravo has changed equipment.' <<<"$log" && echo yes || echo no)"
check "unknown behaviour" 1 "$(grep -c "Error: Behaviour 'Dance' doesn't exist" <<<"$log")"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
