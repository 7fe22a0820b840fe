#!/usr/bin/env bash
# Bots walk across the demo where the console sends them: Alpha from its
# base at (100, 100) to (300, 300) within 90 s, Bravo from its base at
# (400, 400) to (100, 100) within 120 s. The bot queries answer the goal and
# the bot list. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The bot's position "x/y/z" as the console prints it.
bot_position() { # bot marker
    printf '%s\n' "AI.getBotPosition $1" "echo $2" 1>&"$feed"
    wait_for "Echo: $2" "$demo.out" "$pid" || return 1
    grep -A1 -xF "> AI.getBotPosition $1" "$demo.out" | grep -v -e '^--$' -e '^>' | tail -1
}
# True when "x/y/z" lies within 10 of (x, z) in both.
near() { # position x z
    awk -F/ -v x="$2" -v z="$3" 'NF == 3 { d = $1 - x; e = $3 - z; ok = d * d <= 100 && e * e <= 100 }
        END { exit ok ? 0 : 1 }' <<<"$1"
}

demo=$(new_demo_root) || exit 1
start_fed "$demo"
printf 'echo ready\n' 1>&"$feed"
alpha=none bravo=none alpha_at=0 bravo_at=0
if wait_for 'Echo: ready' "$demo.out" "$pid"; then
    # The first countdown tick gives the teams their tickets; a bot spawns after it.
    sleep 1
    # The bot spawner draws among a team's groups: only the bases stay open to bots.
    printf '%s\n' 'SpawnPointManager.group 3' 'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 4' \
        'SpawnPointManager.onlyForHuman 1' 'SpawnPointManager.group 5' 'SpawnPointManager.onlyForHuman 1' 1>&"$feed"
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' \
        'game.createAIPlayer Alpha 1 KTAssault' 1>&"$feed"
    wait_for "Bot 0 alive 'Alpha'" "$demo.out" "$pid" 10
    printf '%s\n' 'AI.botMoveTo 5 300/0/300 0' 'AI.getBotGoalPosition 0' 'AI.getAllBots' 1>&"$feed"
    start=$SECONDS
    printf 'game.createAIPlayer Bravo 2 KTAssault\n' 1>&"$feed"
    wait_for "Bot 1 alive 'Bravo'" "$demo.out" "$pid" 10
    bravo_start=$(bot_position 1 start)
    check "Bravo starts at its base" yes "$(near "$bravo_start" 400 400 && echo yes || echo "no: $bravo_start")"
    printf 'AI.botMoveTo 5 100/0/100 1\n' 1>&"$feed"
    bravo_start=$SECONDS
    for ((i = 0; i < 70; ++i)); do
        sleep 2
        if [ "$alpha_at" = 0 ]; then
            alpha=$(bot_position 0 "alpha$i")
            near "$alpha" 300 300 && alpha_at=$((SECONDS - start))
        fi
        if [ "$bravo_at" = 0 ]; then
            bravo=$(bot_position 1 "bravo$i")
            near "$bravo" 100 100 && bravo_at=$((SECONDS - bravo_start))
        fi
        [ "$alpha_at" != 0 ] && [ "$bravo_at" != 0 ] && break
    done
    printf 'echo done\n' 1>&"$feed"
    wait_for 'Echo: done' "$demo.out" "$pid"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"
check "Alpha at (300, 300) within 90 s" yes \
    "$([ "$alpha_at" != 0 ] && [ "$alpha_at" -le 90 ] && echo yes || echo "no: $alpha after ${alpha_at}s")"
check "Bravo at (100, 100) within 120 s" yes \
    "$([ "$bravo_at" != 0 ] && [ "$bravo_at" -le 120 ] && echo yes || echo "no: $bravo after ${bravo_at}s")"
check "goal" "300/0/300" "$(grep -A1 -xF '> AI.getBotGoalPosition 0' "$demo.out" | tail -1)"
check "bots" "0 Alpha" "$(sed -n '/^> AI.getAllBots$/,/^>/p' "$demo.out" | grep -v '^>')"
log=$(debug_log "$demo")
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
