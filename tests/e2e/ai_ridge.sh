#!/usr/bin/env bash
# The demo's second level, Ridge, served as it ships: its bot round as on
# Demo. Its own path maps are made on its load, twelve bots spawn, the AI's
# console rows answer (bot count, side 1's strategy, a bot's position), and
# within 15 s of the twelfth spawn at least three bots walk 5 m or more.
# Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root --bots) || exit 1
sed -i 's/setCurrentLevel Demo /setCurrentLevel Ridge /' "$demo/mods/Halvo/Settings/maplist.con"
start_fed "$demo"
spawned() { [ "$(grep -caE ": Bot [0-9]+ alive '" "$demo.err")" -ge 12 ]; }
# Every bot's position, after the echo line named.
positions() { # tag
    { printf 'echo %s\n' "$1"; printf 'AI.getBotPosition %s\n' {0..11}; printf 'echo %s-done\n' "$1"; } 1>&"$feed"
    wait_for "Echo: $1-done" "$demo.out" "$pid"
}
if e2e_poll 25 "twelve spawns" "$demo.out" "$pid" spawned; then
    printf '%s\n' 'AI.getBotCount' 'AI.getActiveStrategy 1' 1>&"$feed"
    positions first
    sleep 15
    positions second
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

# The answer to a command: the first line after it that matches.
answer() { awk -v c="> $1" -v p="^($2)\$" '$0 == c { w = 1; next } w && $0 ~ p { print; exit }' "$demo.out"; }
check "bot count" 12 "$(answer AI.getBotCount '[0-9]+')"
holds "side 1's strategy" grep -qxE 'Attack|Hold' <<<"$(answer 'AI.getActiveStrategy 1' '[A-Za-z]+')"
moved=$(awk '/^Echo: first$/ { s = 1 } /^Echo: second$/ { s = 2 }
    /^> AI.getBotPosition / { bot = $3; next }
    bot != "" && /^-?[0-9.]+\/-?[0-9.]+\/-?[0-9.]+$/ { split($0, p, "/"); x[s, bot] = p[1]; z[s, bot] = p[3]; bot = "" }
    END { for (b = 0; b < 12; b++) if (((1, b) in x) && ((2, b) in x) &&
              (x[2, b] - x[1, b]) ^ 2 + (z[2, b] - z[1, b]) ^ 2 >= 25) n++
          print n + 0 }' "$demo.out")
holds "three bots walked 5 m (moved: $moved)" test "$moved" -ge 3
holds "Ridge's own path maps" test -s "$demo/Levels/Ridge/Pathfinding/InfantryMapLevel0.raw"
check "no error or assertion" "" "$({ debug_log "$demo" | faults; faults "$demo.err"; } | head -5)"

transcript_on_failure "$(tail -n 30 "$demo.out")"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
