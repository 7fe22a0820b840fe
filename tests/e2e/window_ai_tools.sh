#!/usr/bin/env bash
# The AI's debug tools in a window: a client joined to the demo server,
# spawned and looking down at the grass, switches the pathfinding tool on
# (Game.aiPathfindingDebuggingActive); its texts show at the upper left, and
# two clicks of the window's mouse pick a first and a second point where the
# view meets the ground and search between them, the first point's line and
# the white ring over its cell showing. The sensing tool, switched on in its
# frustum mode, circles the soldier's own AI object in cyan. The shots are
# the program's own. Nothing logs an Error or an Assert. Runs itself under
# xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

join_in_window Prober || exit 1
spawn_joined Prober

# press <log line> <what>: the fire button held until the client logs the
# line (on a busy machine a frame outlasts a short click, and the game reads
# the button once a frame), then released.
# A pick needs the view on the ground: where the tilt's motion came before
# the soldier looked (a slow spawn on a busy machine), the press is tried
# again after a further tilt.
press() {
    local try
    for ((try = 0; try < 4; try++)); do
        xdotool mousedown --window "$window" 1
        wait_until "$1" "$demo/client.err" "$pid" 5 2>/dev/null && break
        xdotool mouseup --window "$window" 1
        tilt
    done
    xdotool mouseup --window "$window" 1
    grep -qaF "$1" "$demo/client.err" || check "$2" yes no
}
# The pointer rests inside the window; the mouse tilts the view down.
xdotool mousemove --window "$window" 400 300
sleep 0.3
tilt() {
    local i
    for i in 1 2 3 4; do
        xdotool mousemove_relative -- 0 15
        sleep 0.2
    done
}
tilt

# Pixels of a colour in a region of a shot: the texts' lines at 160 to
# 180 and at 210 (of 600, from x 0 to 160, drawn black), and the view
# right of them, where the white ring over the picked cell lies.
count() { # shot, R/G/B, region
    python3 "$here/image_regions.py" "$1" --expect "$2" --tolerance 30 "$3" |
        sed -n 's/^.* off=\([0-9]*\) of=\([0-9]*\)$/\2 - \1/p' | xargs expr
}
cell=lines=0,0.265,0.2,0.315 first=line=0,0.35,0.2,0.365 ring=ring=0.25,0,1,1
at_least() { # n, count
    [ "$2" -ge "$1" ] && echo yes || echo "no: $2"
}
# shown <n> <colour> <region>: at least n such pixels in a shot, the shot
# taken again (up to 8 times) while a busy machine has not drawn them yet.
shown() {
    local i got
    for ((i = 0; i < 8; i++)); do
        got=$(count "$(menu_shot)" "$2" "$3")
        [ "$got" -ge "$1" ] && break
    done
    at_least "$1" "$got"
}
ask on 'Game.aiPathfindingDebuggingActive 1' || check "the pathfinding tool is switched on" yes no
sleep 0.5
shot=$(menu_shot)
check "the camera's cell shows" yes "$(at_least 200 "$(count "$shot" 0/0/0 "$cell")")"
check "no first point before a click" 0 "$(count "$shot" 0/0/0 "$first")"
press "First coord" "the click picks the first point"
check "the first point's line shows" yes "$(shown 60 0/0/0 "$first")"
# The ring is ten one-pixel segments; how much of it the view holds
# depends on where the tilt left the view (as few as 15 pixels were seen).
check "the ring over its cell shows" yes "$(shown 12 255/255/255 "$ring")"
press "Localsearch ok. Length: " "the second click picks and searches"

ask sensing 'Game.aiPathfindingDebuggingActive 0' 'AITools.sensingMode 1' 'Game.aiSensingDebuggingActive 1' \
    'AITools.sensingMode' || check "the sensing tool is switched on" yes no
check "the sensing mode reads back" 1 "$(grep -a -A1 -x '> AITools.sensingMode' "$demo/client.out" | tail -1)"
sleep 0.5
check "a cyan circle around the soldier" yes "$(shown 100 0/255/255 lower=0,0.5,1,1)"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
