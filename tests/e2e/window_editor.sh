#!/usr/bin/env bash
# The object editor in a window: a client joined to the demo server looks
# east at the resting Crate1 from 8 units west (the camera path holds the
# view there) over an orange fog with neither sky nor terrain drawn. With
# the editor switched on, its crosshair shows green at the window's centre
# and the selection list at the upper left is still empty; a click of the
# window's mouse picks the crate under the crosshair, and the list then
# shows its template's name. The shots are the program's own. Nothing logs
# an Error or an Assert. Runs itself under xvfb-run.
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

join_in_window Maker || exit 1
wait_until "Sending ack to server" "$demo/client.err" "$pid" || check "the client joins" yes no

# Crate1 falls from 200 at the level's start; its resting place on the client.
position="" previous=""
for ((i = 0; i < 60; i++)); do
    ask "rest$i" 'Object.active Crate1' 'Object.absolutePosition' || break
    position=$(grep -a -A1 -x '> Object.absolutePosition' "$demo/client.out" | tail -1)
    [ -n "$position" ] && [ "$position" = "$previous" ] && break
    previous=$position
    sleep 0.25
done
IFS=/ read -r x y z <<<"$position"
check "Crate1 comes to rest" yes "$([ -n "${z:-}" ] && [ "$position" = "$previous" ] && echo yes || echo "no: $position")"

path=()
for i in 0 1 2 3; do
    path+=("toolBenchmark.addSplinePoint $(awk -v x="$x" -v y="$y" -v z="$z" -v i="$i" 'BEGIN { print x - 8 + i "/" y "/" z }')")
done
ask placed 'renderer.fogColorVec 1/0.5/0' 'renderer.drawSky 0' 'renderer.drawTerrain 0' "${path[@]}" \
    'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'ToolHandler.setToolActive ObjectEditor 1' ||
    check "the view is placed and the editor on" yes no

shot() { # the next screenshot's file, once written
    local n=0 file
    while [ -e "$demo/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    file=$demo/ScreenShots/ScreenShot$n.tga
    printf '%s\n' 'renderer.createBackBufferImage' >&"$feed"
    e2e_poll 10 "$file" "$file" "$pid" test -s "$file"
    sleep 0.2
    printf '%s\n' "$file"
}
orange=255/127/0
green=0/255/0
# The list's first line (8, 40 to 118, 50 of 800 x 600) and a strip along
# the crosshair's horizontal line, which spans some 50 pixels each way.
measure() { # shot
    python3 "$here/image_regions.py" "$1" --size --expect "$orange" --tolerance 24 list=0.01,0.066,0.15,0.085
    python3 "$here/image_regions.py" "$1" --expect "$green" --tolerance 60 centre=0.45,0.497,0.55,0.503
}
off() { sed -n "s/^$1 .* off=\([0-9]*\) of=\([0-9]*\)$/\1 \2/p" <<<"$2"; }
sleep 0.5
before=$(measure "$(shot)")
check "the shot is 800 x 600" "size 800x600" "$(head -1 <<<"$before")"
read -r list_off list_of <<<"$(off list "$before")"
check "no list before the click" 0 "${list_off:-missing}"
read -r centre_off centre_of <<<"$(off centre "$before")"
check "green crosshair pixels at the centre" yes \
    "$([ $((${centre_of:-0} - ${centre_off:-0})) -gt 20 ] && echo yes || echo "no: $before")"

# The pointer rests inside the window; the click picks under the crosshair.
xdotool mousemove --window "$window" 400 300
sleep 0.3
xdotool mousedown --window "$window" 1
sleep 0.3
xdotool mouseup --window "$window" 1
ask clicked 'Object.active' || check "the console runs after the click" yes no
check "the click makes Crate1 the active object" Crate1 "$(grep -a -A1 -x '> Object.active' "$demo/client.out" | tail -1)"
after=$(measure "$(shot)")
read -r list_off list_of <<<"$(off list "$after")"
check "the list shows the crate's template" yes "$([ "${list_off:-0}" -gt 20 ] && echo yes || echo "no: $after")"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
