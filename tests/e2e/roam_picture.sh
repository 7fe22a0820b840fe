#!/usr/bin/env bash
# The ROAM terrain drawn: under Xvfb a client in a window joins a server whose
# map list holds RoamDemo (roam_demo.bash) and looks across the lake from the
# view of rendered_client.sh's lake check: the lower-left region is water
# blue, the lower-right grass green, and the upper third, where the far hills
# stand, is not the fog colour. Nothing logs an Error or an Assert. Runs
# itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 110 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/roam_demo.bash"
source "$here/windowed.bash"
export DISPLAY=$display
trap '' PIPE

roam_server_and_client || exit 1
start_server
open_client_window Painter || exit 1
wait_until "Sending ack to server" "$client/client.err" "$pid" || check "the client joins" yes no

orange=255/127/0
off() { sed -n "s/^$1 .* off=\([0-9]*\) .*/\1/p" <<<"$2"; }
blue_water() { # R/G/B: blue above red and green by 30
    local c
    IFS=/ read -ra c <<<"$1"
    [ "${c[2]:-0}" -gt $((${c[0]:-255} + 30)) ] && [ "${c[2]:-0}" -gt $((${c[1]:-255} + 30)) ] && echo yes || echo "no: $1"
}
green_grass() { # R/G/B: green above red and blue by 20
    local c
    IFS=/ read -ra c <<<"$1"
    [ "${c[1]:-0}" -gt $((${c[0]:-255} + 20)) ] && [ "${c[1]:-0}" -gt $((${c[2]:-255} + 20)) ] && echo yes || echo "no: $1"
}
regions=(water=0.05,0.7,0.4,0.95 grass=0.6,0.7,0.95,0.95 upper=0,0,1,0.333)
printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawTerrain 1' 'renderer.drawSky 0' \
    'toolBenchmark.clearAllSplinePoints' \
    'toolBenchmark.addSplinePoint 378/42/300' 'toolBenchmark.addSplinePoint 374/32/320' \
    'toolBenchmark.addSplinePoint 374/32/340' 'toolBenchmark.addSplinePoint 374/32/360' \
    'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo lake' >&"$feed"
wait_for "Echo: lake" "$client/client.out" "$pid" || check "the lake view is placed" yes no
# A frame under load may come late (the window may still show one drawn
# before the view was placed): shots until the water and the grass show.
for ((i = 0; i < 20; i++)); do
    xwd -id "$window" -silent >"$client/lake.xwd"
    measured=$(python3 "$here/image_regions.py" "$client/lake.xwd" --expect "$orange" --tolerance 24 "${regions[@]}")
    mean=$(sed -n "s/^water mean=\([0-9/]*\) .*/\1/p" <<<"$measured")
    [ "$(blue_water "$mean")" = yes ] &&
        [ "$(green_grass "$(sed -n "s/^grass mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")" = yes ] && break
    sleep 0.25
done
[ -n "${HALVO_E2E_KEEP_SHOT:-}" ] && cp "$client/lake.xwd" "$HALVO_E2E_KEEP_SHOT"
check "lower left is water blue" yes "$(blue_water "$mean")"
check "lower right is grass green" yes "$(green_grass "$(sed -n "s/^grass mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")"
check "the upper third shows the far hills, not fog" yes \
    "$([ "$(off upper "$measured")" -gt 80000 ] && echo yes || echo "no: $measured")"
printf '%s\n' 'toolBenchmark.stop' >&"$feed"

python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "closing the window ends the program" 0 "$?"
check "no errors" "" "$(faults "$client/client.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
