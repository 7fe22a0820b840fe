#!/usr/bin/env bash
# The first-person view from the plateau under Xvfb: Carl joins the demo
# server in a 640 x 480 window and spawns at group 3 (110/30/100, facing +z
# across the plateau). The lower part of his screenshot is textured ground:
# every block of it grass coloured and none flat (his own soldier's body,
# drawn about his eye, covered it with flat green shapes), but for the
# corner his first-person rifle fills. Then the view,
# placed with toolBenchmark, looks up towards a corner of the sky box: the
# upper half shows no sharp step in brightness (the box's faces meet
# without an edge). Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 120 xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

demo_server_and_client || exit 1
mkdir -p "$client/mods/Halvo/Settings/Profiles/Player"
printf 'game.setProfile "Player"\n' >"$client/mods/Halvo/Settings/Profile.con"
printf 'game.setDisplayMode 640 480 32\n' >"$client/mods/Halvo/Settings/Profiles/Player/Video.con"
start_server
start "$client" carl env DISPLAY="$display" "$halvo" +joinServer "127.0.0.1:$port" +playerName Carl
pid=$started
exec {feed}>"$client/carl.in"
# The world's pictures alone: the in-game screen's marker stays off them.
printf '%s\n' 'game.useHud 0' >&"$feed"
wait_until "Local Player named Carl" "$client/carl.out" "$pid" || check "Carl joins" yes no
printf '%s\n' 'game.setTeam 1' >&"$feed"
wait_until "setting team for player Carl team 1" "$server/server.err" "$server_pid" || check "Carl's team" 1 no
wait_until "Sending ack to server" "$client/carl.err" "$pid" || check "Carl is in the round" yes no
printf '%s\n' 'Player.active Carl' 'Player.kit 1' 'Player.spawnGroup 3' >&"$server_feed"
wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
    check "Carl spawns" yes no
# His view follows the soldier once the client has him.
sleep 1.5
shot() { # the next screenshot; its name
    local n=0
    while [ -e "$client/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    printf '%s\n' 'renderer.createBackBufferImage' >&"$feed"
    e2e_poll 10 "ScreenShot$n.tga" "$client/carl.out" "$pid" test -s "$client/ScreenShots/ScreenShot$n.tga" ||
        check "ScreenShot$n.tga is written" yes no
    sleep 0.2
    printf '%s\n' "$client/ScreenShots/ScreenShot$n.tga"
}
ground=$(shot)
check "textured grass below the horizon" ok "$(python3 "$here/view_surfaces.py" "$ground" ground)"

# Towards the +x/+z corner of the box, 15 degrees up: a vertical edge in
# the middle, the top face's two edges above it.
printf '%s\n' 'toolBenchmark.clearAllSplinePoints' >&"$feed"
for i in 0 1 2 3; do
    printf 'toolBenchmark.addSplinePoint %s/32.%s/%s\n' $((110 + i)) $((4 * i)) $((100 + i)) >&"$feed"
done
printf '%s\n' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo corner' >&"$feed"
wait_for "Echo: corner" "$client/carl.out" "$pid" || check "the view is placed" yes no
sleep 0.5
corner=$(shot)
check "no seam in the sky" ok "$(python3 "$here/view_surfaces.py" "$corner" sky)"
printf '%s\n' 'toolBenchmark.stop' >&"$feed"

quit_fed "Carl's" "$feed" "$pid"
quit_fed "the server's" "$server_feed" "$server_pid"
check "no Error or Assert in Carl's log" "" \
    "$(faults "$client/carl.out" "$client/carl.err" | grep -v 'Error mods/Halvo/Settings/Profile.con' | head -3)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
