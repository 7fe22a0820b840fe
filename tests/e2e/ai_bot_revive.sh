#!/usr/bin/env bash
# Bots that take cover, roam and come back: the soldier's vehicle type lists
# its TakeCover and Roam behaviours, two bots walk towards the crate from
# either side, one is killed from the console and comes back at a spawn
# group of his team after the spawn delay, while the other lives on. Nothing
# logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # They stay on foot: with a waypoint this far off a bot would take a car.
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'aiSettings.showAISettings' \
        'aiSettings.setBehaviourModifier Change 0' 'game.createAIPlayer Alpha 1 KTAssault' 'game.createAIPlayer Bravo 2 KTAssault' 1>&"$feed"
    wait_until ": Bot 1 alive 'Bravo'" "$demo.err" "$pid" 5 || check "bot 1 alive within 5 s" yes no
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 5
    # 40 apart across the crate.
    printf '%s\n' 'AI.botMoveTo 5 236/0/256 0' 'AI.botMoveTo 5 276/0/256 1' 1>&"$feed"
    sleep 10
    printf '%s\n' 'game.killPlayer 254' 1>&"$feed"
    wait_until ": Bot 1 dead 'Bravo'" "$demo.err" "$pid" 5 || check "Bravo dead within 5 s" yes no
    wait_count 2 ": Bot 1 alive 'Bravo'" "$demo.err" "$pid" 20 || check "Bravo back within 20 s" yes no
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
check "take cover listed" 1 "$(grep -c '^  TakeCover, HasGenerator=' <(sed -n "/Vehicle 'Infantry'/,/Vehicle '/p" "$demo.out"))"
check "roam listed" 1 "$(grep -c '^  Roam, HasGenerator=' <(sed -n "/Vehicle 'Infantry'/,/Vehicle '/p" "$demo.out"))"
log=$(debug_log "$demo")
check "Alpha alive once" 1 "$(grep -c "Bot 0 alive 'Alpha'" <<<"$log")"
check "Alpha never died" 0 "$(grep -c "Bot 0 dead" <<<"$log")"
check "Bravo died once" 1 "$(grep -c "Bot 1 dead 'Bravo'" <<<"$log")"
check "Bravo alive twice" 2 "$(grep -c "Bot 1 alive 'Bravo'" <<<"$log")"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
