#!/usr/bin/env bash
# The demo's mouse look turns the view by a few degrees for a small move: a
# client in a window, spawned by the server and walking (W held), moves the
# mouse 20 pixels to the right six times; his soldier's body on the server
# turns by no more than 20 degrees a move, and by 5 or more for one at least
# (about 10 a move at the demo's scale: a full turn takes some 700 pixels);
# moves that go on far past the window's edge turn it a full circle.
# Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

join_in_window Looker || exit 1
spawn_joined Looker
sleep 1

# The soldier's heading on the server (the first of the rotation's angles).
heading() { # marker
    printf '%s\n' 'Object.active LookerDemoSoldier2' 'Object.rotation' "echo $1" >&"$server_feed"
    wait_for "Echo: $1" "$server/server.out" "$server_pid" || return 1
    grep -A1 -xF '> Object.rotation' "$server/server.out" | tail -1 | cut -d/ -f1
}

# The pointer rests inside the window. W held keeps the soldier walking, so
# that the body takes every turn (a soldier standing still turns his head
# first, up to its limit).
xdotool mousemove --window "$window" 100 300
sleep 0.5
xdotool keydown --window "$window" w
sleep 0.5
turns=()
previous=$(heading start)
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 20 0
    sleep 0.4
    now=$(heading "turn$step")
    turns+=("$(awk -v a="$previous" -v b="$now" 'BEGIN { d = b - a; while (d > 180) d -= 360; while (d < -180) d += 360;
        print (d < 0 ? -d : d) }')")
    previous=$now
done
# The window keeps the mouse while it turns the view: a motion that goes on
# to one side, far past the window's edge, turns the body a full circle
# (960 pixels at the demo's scale; up to 1440, as a busy server drops some
# moves' samples).
circle=0
for step in $(seq 24); do
    awk -v c="$circle" 'BEGIN { exit !(c >= 360) }' && break
    xdotool mousemove_relative -- 60 0
    sleep 0.3
    now=$(heading "circle$step")
    circle=$(awk -v c="$circle" -v a="$previous" -v b="$now" 'BEGIN { d = b - a; while (d > 180) d -= 360
        while (d < -180) d += 360; print c + (d < 0 ? -d : d) }')
    previous=$now
done
xdotool keyup --window "$window" w
check "motion to one side turns the body a full circle" yes \
    "$(awk -v c="$circle" 'BEGIN { print (c >= 360 ? "yes" : "no: " c) }')"
# A move may reach the server split over two samples, and a server that
# falls behind on a busy machine drops the backlog of its ticks, a move's
# sample with it: each move is checked alone, and one at least must show.
check "no 20-pixel move turns the body more than 20 degrees" "" "$(for turn in "${turns[@]}"; do
    awk -v t="$turn" 'BEGIN { if (t > 20) print t }'; done | xargs)"
check "a 20-pixel move turns it 5 degrees or more" yes "$(printf '%s\n' "${turns[@]}" |
    awk '$1 > most { most = $1 } END { print (most >= 5 ? "yes" : "no: " most) }')"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
