#!/usr/bin/env bash
# Bots walk across the demo where the console sends them. Alpha walks from
# its base at (100, 100) to (300, 300) within 90 s and Bravo from its base
# at (400, 400) to (100, 100) within 120 s; the bot queries answer the goal
# and the bot list. Meanwhile, once Alpha has left the plateau, two more
# bots of team 1, Charlie and Delta, placed there on two parallel lines 20
# apart, walk 30 along their lines in opposite directions, each to the
# other's start row: polled every 0.5 s they stay at least 1 apart and both
# arrive. They are not sent head on: soldiers do not avoid soldiers (the
# avoid behaviour only dodges other mobile objects), so on one line their
# passing distance would be down to chance. Nothing logs an Error or an
# Assert. (The walk at light detail is ai_bot_light.sh.)
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The bot's last position "x/y/z" as the console printed it.
last_position() { # bot
    grep -A1 -xF "> AI.getBotPosition $1" "$demo.out" | grep -v -e '^--$' -e '^>' | tail -1
}
bot_position() { # bot marker
    printf '%s\n' "AI.getBotPosition $1" "echo $2" 1>&"$feed"
    wait_for "Echo: $2" "$demo.out" "$pid" || return 1
    last_position "$1"
}
# Both bots' positions asked at once; true once the console answered.
poll_pair() { # bot bot marker
    printf '%s\n' "AI.getBotPosition $1" "AI.getBotPosition $2" "echo $3" 1>&"$feed"
    wait_for "Echo: $3" "$demo.out" "$pid"
}
# True when "x/y/z" lies within 10 of (x, z) in both.
near() { # position x z
    awk -F/ -v x="$2" -v z="$3" 'NF == 3 { d = $1 - x; e = $3 - z; ok = d * d <= 100 && e * e <= 100 }
        END { exit ok ? 0 : 1 }' <<<"$1"
}
# The ground distance between two "x/y/z" positions.
apart() { # position position
    awk -v p="$1" -v q="$2" 'BEGIN { split(p, a, "/"); split(q, b, "/")
        printf "%.2f\n", sqrt((a[1] - b[1]) ^ 2 + (a[3] - b[3]) ^ 2) }'
}
# True when the ground distance is below the limit.
closer() { # position position limit
    awk -v d="$(apart "$1" "$2")" -v l="$3" 'BEGIN { exit d < l ? 0 : 1 }'
}
# Sends bots 1 and 2 to two points (radius 5) and polls both every 0.5 s
# until each is within 8 of its point (a bot stops once within the radius
# and its own reach, on its path's cells) or the seconds are over; sets
# pair_closest (the least distance seen), pair_time and pair_0, pair_1.
walk_pair() { # point0 point1 seconds marker
    local i start=$SECONDS
    pair_closest=1000 pair_time=none
    printf '%s\n' "AI.botMoveTo 5 $1 1" "AI.botMoveTo 5 $2 2" 1>&"$feed"
    for ((i = 0; i < $3 * 2; ++i)); do
        sleep 0.5
        poll_pair 1 2 "$4$i" || return 1
        pair_0=$(last_position 1) pair_1=$(last_position 2)
        closer "$pair_0" "$pair_1" "$pair_closest" && pair_closest=$(apart "$pair_0" "$pair_1")
        if closer "$pair_0" "$1" 8 && closer "$pair_1" "$2" 8; then
            pair_time=$((SECONDS - start))
            return 0
        fi
    done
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
    # They walk: with a waypoint a bot would take a car it sees, and Charlie
    # and Delta, looking around at their ends, would shoot Bravo passing by.
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'aiSettings.setBehaviourModifier Change 0' \
        'aiSettings.setBehaviourModifier Fire 0' \
        'game.createAIPlayer Alpha 1 KTAssault' 'game.createAIPlayer Charlie 1 KTAssault' \
        'game.createAIPlayer Delta 1 KTAssault' 1>&"$feed"
    wait_until ": Bot 0 alive 'Alpha'" "$demo.err" "$pid" 10
    wait_until ": Bot 1 alive 'Charlie'" "$demo.err" "$pid" 10
    wait_until ": Bot 2 alive 'Delta'" "$demo.err" "$pid" 10
    # The long walks run while Charlie and Delta pass: Alpha sets off at
    # once (the goal and the bot list asked before Bravo joins), Bravo as
    # soon as it spawned.
    printf '%s\n' 'AI.botMoveTo 5 300/0/300 0' 'AI.getBotGoalPosition 0' 'AI.getAllBots' 1>&"$feed"
    start=$SECONDS
    printf 'game.createAIPlayer Bravo 2 KTAssault\n' 1>&"$feed"
    wait_until ": Bot 3 alive 'Bravo'" "$demo.err" "$pid" 10
    bravo_start=$(bot_position 3 start)
    check "Bravo starts at its base" yes "$(near "$bravo_start" 400 400 && echo yes || echo "no: $bravo_start")"
    printf 'AI.botMoveTo 5 100/0/100 3\n' 1>&"$feed"
    bravo_start=$SECONDS
    # Alpha's way off the plateau crosses the passing lines: Charlie and
    # Delta set off once it is 30 away from their middle.
    for ((i = 0; i < 60; ++i)); do
        alpha=$(bot_position 0 "leave$i")
        closer "$alpha" 120/0/100 30 || break
        sleep 0.5
    done
    # Both spawned at the base: first to their starts on open ground (the
    # one spawned further south to the southern start, so that their ways
    # do not cross), then along their lines to the other's start row.
    pass_start=$SECONDS
    poll_pair 1 2 spawned
    if awk -v p="$(last_position 1)" -v q="$(last_position 2)" \
        'BEGIN { split(p, a, "/"); split(q, b, "/"); exit a[3] <= b[3] ? 0 : 1 }'; then
        walk_pair 110/0/85 130/0/115 20 place
        charlie_end=110/0/115 delta_end=130/0/85
    else
        walk_pair 110/0/115 130/0/85 20 place
        charlie_end=110/0/85 delta_end=130/0/115
    fi
    check "Charlie and Delta at their starts" "yes" \
        "$([ "$pair_time" != none ] && echo yes || echo "no: $pair_0 $pair_1")"
    walk_pair "$charlie_end" "$delta_end" 20 pass
    pass_wall=$((SECONDS - pass_start))
    check "Charlie and Delta both arrive" "yes" \
        "$([ "$pair_time" != none ] && echo yes || echo "no: $pair_0 $pair_1")"
    check "Charlie and Delta pass at least 1 apart" "yes" \
        "$(awk -v d="$pair_closest" 'BEGIN { exit d >= 1 ? 0 : 1 }' && echo yes || echo "no: $pair_closest")"
    echo "passing: least distance $pair_closest, walked in ${pair_time}s, step ${pass_wall}s" >&2
    # Each polled every second until it arrives or its time is over.
    i=0
    while { [ "$alpha_at" = 0 ] && ((SECONDS - start <= 90)); } ||
        { [ "$bravo_at" = 0 ] && ((SECONDS - bravo_start <= 120)); }; do
        if [ "$alpha_at" = 0 ]; then
            alpha=$(bot_position 0 "alpha$i")
            near "$alpha" 300 300 && alpha_at=$((SECONDS - start))
        fi
        if [ "$bravo_at" = 0 ]; then
            bravo=$(bot_position 3 "bravo$i")
            near "$bravo" 100 100 && bravo_at=$((SECONDS - bravo_start))
        fi
        [ "$alpha_at" != 0 ] && [ "$bravo_at" != 0 ] && break
        sleep 1
        ((++i))
    done
    echo "walks: Alpha ${alpha_at}s, Bravo ${bravo_at}s; all ${SECONDS}s" >&2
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
check "bots" "0 Alpha
1 Charlie
2 Delta" "$(sed -n '/^> AI.getAllBots$/,/^>/p' "$demo.out" | grep -v '^>')"
log=$(debug_log "$demo")
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
