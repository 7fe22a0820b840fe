#!/usr/bin/env bash
# Two bots of opposite teams fight: sent towards each other's start, 40 m
# apart across the crate, they see each other, aim and fire their rifles
# until one kills the other, within the round's time limit of 180 s (the
# server's own clock: on a busy machine it runs behind the wall's, and the
# fight, most often over within a minute, takes longer). The event log
# scores the kill for the shooter with the victim and the rifle named, and
# the killed bot comes back after his spawn delay. Nothing logs an Error or
# an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The answer to the last time a command was given.
latest() { grep -aA1 -xF "> $1" "$demo.out" | grep -av -e '^--$' -e '^>' | tail -1; }
# The first kill of the event log: its time, shooter, victim and weapon.
first_kill() {
    awk -F'"' '/<tw:event / { name = $2; t = $4; score = ""; shooter = ""; victim = ""; weapon = ""; next }
        name == "scoreEvent" { value = $0; sub(/.*">/, "", value); sub(/<.*/, "", value) }
        name == "scoreEvent" && /name="score_type"/ { score = value }
        name == "scoreEvent" && /name="player_id"/ { shooter = value }
        name == "scoreEvent" && /name="victim_id"/ { victim = value }
        name == "scoreEvent" && /name="weapon"/ { weapon = value }
        /<\/tw:event>/ && score == "Kill" { print t, shooter, victim, weapon; exit }
        /<\/tw:event>/ { name = "" }' "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null
}

demo=$(new_demo_root) || exit 1
start_fed "$demo"
# The demo's server settings log events (game.serverEventLogging 1); set on
# the console the setting would restart the server.
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # Each bot spawns at his team's base; no team bleeds tickets while Alpha
    # passes the middle (the round would end); they fight on foot (with a
    # way point a bot takes a car he sees) and in the open (behind the crate
    # a bot under fire lies hidden from the other, who cannot see him either).
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' \
        'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'aiSettings.setBehaviourModifier Change 0' \
        'aiSettings.setBehaviourModifier TakeCover 0' 1>&"$feed"
    # The AI's share of a tick is measured on the wall's clock: on a busy
    # machine a fifth of it leaves two bots too little to fight in.
    printf 'AI.aiSystemQuotient 1\n' 1>&"$feed"
    printf '%s\n' 'game.createAIPlayer Alpha 1 KTAssault' 'game.createAIPlayer Bravo 2 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 5 || check "Alpha alive within 5 s" yes no
    wait_until ": Bot 1 alive 'Bravo'" "$demo.err" "$pid" 5 || check "Bravo alive within 5 s" yes no
    # The round's game time ends the wait: its limit counts from the round's
    # start, a few seconds before the bots'.
    printf '%s\n' 'game.timeLimit 180' 'AI.botMoveTo 5 236/0/256 0' 'AI.botMoveTo 5 276/0/256 1' 1>&"$feed"
    # A kill before the round ends, then the victim's second "alive" line.
    # Every 10 s without one, each bot's position, behaviour and fire urgency
    # go to stderr so a failing run tells where the fight stalled. The wall's
    # cap only keeps the script within its run's.
    fight_start=$SECONDS
    for ((round = 1; SECONDS - fight_start < 260; round++)); do
        e2e_poll 10 "a kill or the round's end" "$demo.out" "$pid" \
            grep -qsaE '>Kill<|<tw:roundstats' "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        for bot in 0 1; do
            printf '%s\n' "AI.getBotPosition $bot" "AI.getActiveBehaviour $bot" "AI.getBehaviourInfo 3 $bot" \
                "echo status$round.$bot" 1>&"$feed"
            wait_for "Echo: status$round.$bot" "$demo.out" "$pid" 5 || continue
            printf '%3d s bot %d at %s, behaviour %s, fire urgency (now, kept) %s\n' $((SECONDS - fight_start)) "$bot" \
                "$(latest "AI.getBotPosition $bot")" "$(latest "AI.getActiveBehaviour $bot")" \
                "$(latest "AI.getBehaviourInfo 3 $bot")" >&2
        done
    done
    # Whether the round ended before the time given (the event log's clock).
    ended_before() {
        awk -F'"' -v t="$1" '/<tw:roundstats / && $2 + 0 < t + 0 { found = 1 } END { exit !found }' \
            "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null
    }
    # Whether the victim has spawned since the kill (the event log's clock).
    respawned() { # victim id, time of the kill
        awk -F'"' -v id="$1" -v after="$2" '/<tw:event name="spawnEvent"/ { t = $4; next }
            /name="player_id"/ && t != "" { p = $0; sub(/.*">/, "", p); sub(/<.*/, "", p)
                if (p == id && t + 0 > after + 0) found = 1; t = "" }
            END { exit !found }' "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null
    }
    read -r killed_at _ victim _ <<<"$(first_kill)"
    check "a bot killed before the round's time ran out" yes "$([ -n "$victim" ] && ! ended_before "$killed_at" &&
        echo yes || echo no)"
    if [ -n "$victim" ]; then
        e2e_poll 20 "the victim's spawn" "$demo.out" "$pid" respawned "$victim" "$killed_at" ||
            check "the victim back within 20 s" yes no
    fi
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

kill=$(first_kill)
read -r _ shooter victim_id weapon <<<"$kill"
check "a kill scored" yes "$([ -n "$kill" ] && echo yes || echo no)"
check "the kill's weapon" DemoRifle "${weapon:-}"
check "one bot killed the other" yes "$([ -n "${shooter:-}" ] && [ -n "${victim_id:-}" ] &&
    [ "$shooter" != "$victim_id" ] && echo yes || echo no)"
log=$(debug_log "$demo")
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
