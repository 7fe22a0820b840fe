#!/usr/bin/env bash
# Two bots of opposite teams fight: sent towards each other's start, 40 m
# apart across the crate, they see each other, aim and fire their rifles
# until one kills the other. The event log scores the kill for the shooter
# with the victim and the rifle named, and the killed bot comes back after
# his spawn delay. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
start_fed "$demo"
# The demo's server settings log events (game.serverEventLogging 1); set on
# the console the setting would restart the server.
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    printf '%s\n' 'game.createAIPlayer Alpha 1 KTAssault' 'game.createAIPlayer Bravo 2 KTAssault' 1>&"$feed"
    wait_for "Bot 0 alive 'Alpha'" "$demo.out" "$pid" 5 || check "Alpha alive within 5 s" yes no
    wait_for "Bot 1 alive 'Bravo'" "$demo.out" "$pid" 5 || check "Bravo alive within 5 s" yes no
    printf '%s\n' 'AI.botMoveTo 5 236/0/256 0' 'AI.botMoveTo 5 276/0/256 1' 1>&"$feed"
    # A kill within 120 s, then the victim's second "alive" line.
    e2e_poll 120 "a bot's death" "$demo.out" "$pid" grep -qsaE "^Bot [01] dead '" "$demo.out"
    victim=$(grep -aoE "Bot [01] dead '[A-Za-z]+'" "$demo.out" | head -1 | grep -oE "'[A-Za-z]+'" | tr -d "'")
    check "a bot killed within 120 s" yes "$([ -n "$victim" ] && echo yes || echo no)"
    if [ -n "$victim" ]; then
        wait_count 2 "alive '$victim'" "$demo.out" "$pid" 20 || check "$victim back within 20 s" yes no
    fi
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

# The first kill of the event log: its shooter, victim and weapon.
kill=$(awk -F'"' '/<tw:event / { name = $2; score = ""; shooter = ""; victim = ""; weapon = ""; next }
    name == "scoreEvent" { value = $0; sub(/.*">/, "", value); sub(/<.*/, "", value) }
    name == "scoreEvent" && /name="score_type"/ { score = value }
    name == "scoreEvent" && /name="player_id"/ { shooter = value }
    name == "scoreEvent" && /name="victim_id"/ { victim = value }
    name == "scoreEvent" && /name="weapon"/ { weapon = value }
    /<\/tw:event>/ && score == "Kill" { print shooter, victim, weapon; exit }
    /<\/tw:event>/ { name = "" }' "$demo"/mods/Halvo/Logs/ev_*.xml 2>/dev/null)
read -r shooter victim_id weapon <<<"$kill"
check "a kill scored" yes "$([ -n "$kill" ] && echo yes || echo no)"
check "the kill's weapon" DemoRifle "${weapon:-}"
check "one bot killed the other" yes "$([ -n "${shooter:-}" ] && [ -n "${victim_id:-}" ] &&
    [ "$shooter" != "$victim_id" ] && echo yes || echo no)"
log=$(debug_log "$demo")
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
