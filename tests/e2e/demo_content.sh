#!/usr/bin/env bash
# A short round of the demo as it ships, served by a dedicated server: the
# level load finds what it asks for (no Warning of a missing script, lexicon
# or texture), and the server, which draws nothing, loads no texture. Its
# rounds are long enough to join and play: each team starts with 40
# tickets, which a bleed alone (the other team holding the middle and its
# base) takes five minutes to drain, and the time limit the HUD counts down
# is longer still (the rounds once ended by a bleed of 20 seconds, with no
# time limit).
set -u
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"

demo=$(new_demo_root --bots --shipped-rounds) || exit 1
start "$demo" server "$halvo" +dedicated 1
pid=$started
exec {feed}>"$demo/server.in"
# The round runs once the bots are in it.
wait_until "Creating player #244 on all connected clients" "$demo/server.out" "$pid" 30 || check "bots join" yes no
printf 'game.timeLimit\necho limits\n' >&"$feed"
wait_until "Echo: limits" "$demo/server.out" "$pid" 30
printf 'quit\n' >&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

tickets=$(awk -F'[<>]' '/name="tickets_team[12]"/ { printf "%s ", $3 }' "$demo"/mods/Halvo/Logs/ev_*.xml)
check "start tickets" "40 40 " "$tickets"
limit=$(sed -n '/^> game.timeLimit$/{n;p;q}' "$demo/server.out")
# The level's bleed for 16 players, a rate per minute for each team.
bleed=$(sed -n 's/^game.setTicketLostPerMin [12] //p' "$demo/Levels/Demo/gametypes/conquest.con" | sort -n | tail -n 1)
check "the quickest bleed lasts five minutes, the time limit longer" "yes" \
    "$(awk -v t="${tickets%% *}" -v b="$bleed" -v l="$limit" 'BEGIN { s = t / b * 60; print (s >= 300 && l > s ? "yes" : "no: " s " s, limit " l) }')"

log=$(debug_log "$demo")
check "no missing content" "" \
    "$(grep -aE 'Couldn.t (open console script "Common/|find lexicon)|defaultTexture' <<<"$log" | head -5)"
check "no texture loads" "" \
    "$(grep -aE 'Texture loaded|Error loading texture|render texture|\(texture\)|terrain patch texture' <<<"$log" | head -5)"
check "no error or assertion" "" "$(faults <<<"$log" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
