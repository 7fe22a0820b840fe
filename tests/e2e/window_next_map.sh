#!/usr/bin/env bash
# A client in a window follows the demo server to its next level: the
# server's console runs the next level (Ridge, from the demo's map list), the
# server re-executes itself, and within 30 s of that restart the client has
# re-executed itself too, joined the new server and loaded Ridge behind the
# loading screen; its window (the same process, a new window) draws the new
# level: the ground fills the bottom of the picture, and the picture is not
# the one Demo showed before.
# Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 160 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

join_in_window Rover || exit 1
wait_until "Local Player named Rover" "$demo/client.out" "$pid" || check "the client joins" yes no
# Away from the tests' own bots nothing ends the round on its own: the
# picture of Demo is taken while nothing moves the view.
sleep 1
xwd -id "$window" -silent >"$demo/demo.xwd"

printf '%s\n' 'admin.runNextLevel' >&"$server_feed"
wait_count 2 "cmd:" "$server/server.out" "$server_pid" 30 || check "the server restarts" yes no
restarted=$SECONDS
# Every wait below shares the 30 s, by the clock: on a busy machine a
# poll's own steps take time too.
within_30s() { # test...
    until "$@"; do
        [ $((SECONDS - restarted)) -lt 30 ] || return 1
        sleep 0.2
    done
}
within_30s grep -qsaF "Levels/Ridge/Init.con" "$demo/client.err" || check "the client loads Ridge" yes no
check "the client's restart" "cmd:+game Halvo +restart 1 +joinServer 127.0.0.1:$port +playerName Rover" \
    "$(grep '^cmd:' "$demo/client.out" | sed -n 2p)"
within_30s e2e_has_count 2 "player is connected" "$server/server.err" || check "the client joins again" yes no
# While it joins and loads Ridge the restarted client shows the loading
# screen, as a join from its menus does, not the load statistics: its menus
# switch to it after Demo's load and before Ridge's.
check "the loading screen while Ridge loads" yes "$(awk '/Levels\/Demo\/Init.con/ { shown = "no" }
    /Changing to menu: LoadMenu/ { shown = "yes" } /Levels\/Ridge\/Init.con/ { print shown; exit }' "$demo/client.err")"
# The restarted program has its menus back: the world's pictures alone
# again (the briefing of the new level would cover them).
printf '%s\n' 'game.useHud 0' >&"$feed"

# The new process's window draws Ridge: ground in the bottom band (its
# first frames may still be blank), and not the picture Demo showed.
green_bottom() {
    python3 "$here/image_regions.py" "$1" bottom=0,0.8,1,1 |
        awk '{ sub("mean=", "", $2); split($2, c, "/"); print (c[2] > c[1] + 20 && c[2] > c[3] + 20 ? "yes" : "no: " $0) }'
}
check "Demo's picture shows ground" yes "$(green_bottom "$demo/demo.xwd")"
before=$(python3 "$here/image_regions.py" "$demo/demo.xwd" all=0,0,1,1)
shows_ridge() {
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && xwd -id "$window" -silent >"$demo/ridge.xwd" 2>/dev/null || return 1
    picture=$(green_bottom "$demo/ridge.xwd")
    [ "$picture" = yes ] || return 1
    [ "$(python3 "$here/image_regions.py" "$demo/ridge.xwd" all=0,0,1,1)" != "$before" ] || picture="Demo's picture"
    [ "$picture" = yes ]
}
picture="no window"
within_30s shows_ridge
check "within 30 s of the server's restart the window shows the new level's ground" yes "$picture"
# Ridge's sky is overcast: the top band grey (no channel off the others by
# more than 40, none white), and its rain falls in its own streaks: every
# texture of the demo's loads, none falls back to the default checker.
overcast() {
    xwd -id "$window" -silent >"$demo/ridge.xwd" 2>/dev/null || return 1
    sky=$(python3 "$here/image_regions.py" "$demo/ridge.xwd" top=0,0,1,0.2 |
        awk '{ sub("mean=", "", $2); split($2, c, "/"); lo = c[1]; hi = c[1]
            for (i = 2; i <= 3; i++) { if (c[i] < lo) lo = c[i]; if (c[i] > hi) hi = c[i] }
            print (hi - lo <= 40 && hi <= 200 && lo >= 60 ? "yes" : "no: " $0) }')
    [ "$sky" = yes ]
}
sky="no picture"
within_30s overcast
check "Ridge's sky is an overcast grey" yes "$sky"
check "the demo's textures load" "" "$(grep -ah 'Error loading texture: "texture/demo/' "$demo/client.out" "$demo/client.err" | head -3)"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
