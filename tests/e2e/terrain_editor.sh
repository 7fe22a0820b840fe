#!/usr/bin/env bash
# The terrain editor on RoamDemo (roam_demo.bash).
#
# Headless: a dedicated server with a local player, driven by TerrainEditor
# rows alone, saves the backup of its map, rebuilds its terrain from a
# height map the test wrote, saves and exports that map (the planes
# recombine to it), counts the demo's brushes, saves the road map and
# refuses a name that leaves the level folder.
#
# In a window under Xvfb: a client looks down on the plateau (the flight
# benchmark holds the camera), enables the editor, switches to edit mode
# with the space key and holds the left mouse button for a second in Paint
# mode with the flat disc brush; the screenshot shows the status texts, and the saved map differs
# from the level's only under the default brush, by whole steps of it. A
# new server on the saved map puts a soldier dropped there higher than the
# plateau holds him. Nothing else logs an Error or an Assert.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 170 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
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
original=$server/Levels/Demo/Heightmap.raw
level=Levels/RoamDemo
# No mouse on a dedicated server: said once per enable.
known='Failed to get mouse device$'

# ---- headless ----
# A map of the test's own: the level's with a square raised.
mkdir -p "$server/$level" "$client/$level"
python3 - "$original" "$server/$level/bumped.raw" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
side = int((len(data) // 2) ** 0.5)
for z in range(50, 58):
    for x in range(50, 58):
        i = 2 * (z * side + x)
        data[i:i + 2] = struct.pack("<H", struct.unpack_from("<H", data, i)[0] + 2000)
open(sys.argv[2], "wb").write(data)
EOF
start_server
printf '%s\n' 'game.createLocalPlayer Tester 1' 'TerrainEditor.enable' 'echo enabled' >&"$server_feed"
wait_for "Echo: enabled" "$server/server.out" "$server_pid" || check "the editor is enabled" yes no
e2e_poll 10 "the backup" "$server/$level/teqsave.raw" "$server_pid" test -s "$server/$level/teqsave.raw"
printf '%s\n' 'echo rows' 'TerrainEditor.initRoamTerrain bumped' 'TerrainEditor.saveHeightMap edited' \
    'TerrainEditor.exportHeightMap planes' 'TerrainEditor.exportHeightMap ../escape' 'TerrainEditor.getNoBrushes' \
    'TerrainEditor.saveRoadMap' 'TerrainEditor.disable' 'echo rows_done' >&"$server_feed"
wait_for "Echo: rows_done" "$server/server.out" "$server_pid" || check "the rows run" yes no
rows=$(sed -n '/^Echo: rows$/,/^Echo: rows_done$/p' "$server/server.out" | grep -v '^>\|^Echo:\|^Error:\|^ \|^Warning')
check "the backup is the level's map" yes "$(cmp -s "$original" "$server/$level/teqsave.raw" && echo yes || echo no)"
check "the saved map is the rebuilt one" yes \
    "$(cmp -s "$server/$level/bumped.raw" "$server/$level/edited.raw" && echo yes || echo no)"
check "the exported planes recombine to it" yes "$(python3 - "$server/$level" <<'EOF'
import sys
d = sys.argv[1]
high, low, whole = (open(d + n, "rb").read() for n in ("/planes.raw", "/planes_d.raw", "/bumped.raw"))
print("yes" if len(high) == len(low) == len(whole) // 2 and
      all(whole[2 * i] == low[i] and whole[2 * i + 1] == high[i] for i in range(len(high))) else "no")
EOF
)"
check "nothing leaves the level folder" no "$([ -e "$server/Levels/escape.raw" ] && echo yes || echo no)"
check "the demo's three brushes, then the road map saved" "3
1" "$rows"
check "the road map is empty, a byte a cell" "262144 0" "$(python3 -c '
import sys; d = open(sys.argv[1], "rb").read(); print(len(d), sum(d))' "$server/$level/roadMap8Bit.raw")"

# ---- in a window ----
open_client_window Painter || exit 1
wait_until "Sending ack to server" "$client/client.err" "$pid" || check "the client joins" yes no
# The camera 150 units behind the plateau's middle, looking at it: the
# editor takes it on its first update, and its cursor lies 150 ahead.
xdotool mousemove --window "$window" 400 300
printf '%s\n' 'toolBenchmark.clearAllSplinePoints' 'toolBenchmark.addSplinePoint 110/60/262' \
    'toolBenchmark.addSplinePoint 110/60/258' 'toolBenchmark.addSplinePoint 110/60/254' \
    'toolBenchmark.addSplinePoint 110/60/250' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo placed' >&"$feed"
wait_for "Echo: placed" "$client/client.out" "$pid" || check "the camera is placed" yes no
sleep 0.5
# The flat disc at a quarter of the full strength: steps of a 1024th of its
# weights, a mound with a top a soldier can stand on.
printf '%s\n' 'TerrainEditor.setBrushStrength 0.25' 'TerrainEditor.enable' 'TerrainEditor.loadNewBrush brush2' \
    'echo enabled' >&"$feed"
wait_for "Echo: enabled" "$client/client.out" "$pid" || check "the editor is enabled" yes no
sleep 0.5
xdotool key space
sleep 0.5
xdotool mousedown 1
sleep 1
xdotool mouseup 1
sleep 0.3
printf '%s\n' 'renderer.createBackBufferImage' 'TerrainEditor.saveHeightMap edited' 'echo saved' >&"$feed"
wait_for "Echo: saved" "$client/client.out" "$pid" || check "the map is saved" yes no
shot=$client/ScreenShots/ScreenShot0.tga
e2e_poll 10 "$shot" "$shot" "$pid" test -s "$shot"
[ -n "${HALVO_E2E_KEEP_SHOT:-}" ] && cp "$shot" "$HALVO_E2E_KEEP_SHOT"
# Black text at the bottom over the grass: "Edit" at the left, "Paint Mode"
# over the strength at x 680; between them none.
measured=$(python3 "$here/image_regions.py" "$shot" --expect 0/0/0 --tolerance 40 status=0,0.96,0.06,1 \
    mode=0.84,0.92,1,1 between=0.3,0.92,0.6,1)
black() { sed -n "s/^$1 .* off=\([0-9]*\) of=\([0-9]*\)$/\1 \2/p" <<<"$measured" | awk '{ print $2 - $1 }'; }
check "the status text shows" yes "$([ "$(black status)" -gt 20 ] && echo yes || echo "no: $measured")"
check "the mode and value texts show" yes "$([ "$(black mode)" -gt 60 ] && echo yes || echo "no: $measured")"
check "no text between them" 0 "$(black between)"
# Only the brushed samples changed, each by the same number of the brush's steps.
brushed=$(python3 - "$original" "$client/$level/edited.raw" "$client/brush2.raw" <<'EOF'
import struct, sys
before, after, brush = (open(p, "rb").read() for p in sys.argv[1:4])
side, bside = int((len(before) // 2) ** 0.5), int((len(brush) // 2) ** 0.5)
a = struct.unpack("<%dH" % (side * side), before)
b = struct.unpack("<%dH" % (side * side), after)
w = struct.unpack("<%dH" % (bside * bside), brush)
changed = {(i % side, i // side): b[i] - a[i] for i in range(side * side) if a[i] != b[i]}
if len(after) != len(before) or not changed:
    print("no change")
    sys.exit()
step = [wi // 1024 for wi in w]  # trunc(weight / 1024): strength 0.25
xs, zs = [p[0] for p in changed], [p[1] for p in changed]
for x0 in range(max(xs) - bside + 1, min(xs) + 1):
    for z0 in range(max(zs) - bside + 1, min(zs) + 1):
        n = changed.get((x0 + bside // 2, z0 + bside // 2), 0) // max(step[(bside // 2) * bside + bside // 2], 1)
        want = {(x0 + j, z0 + i): n * step[i * bside + j] for i in range(bside) for j in range(bside)
                if step[i * bside + j] > 0}
        if n > 0 and want == changed:
            print("brushed %d %d %d %d" % (x0, z0, n, bside))
            sys.exit()
print("other: %s" % sorted(changed.items())[:6])
EOF
)
check "the map changed only under the brush, by its steps" brushed "${brushed%% *}"
python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "closing the window ends the program" 0 "$?"
check "no errors in the client" "" "$(faults "$client/client.err" | head -3)"
quit_fed "the first server's" "$server_feed" "$server_pid"
check "no other errors on the server" "" "$(faults "$server/server.err" | grep -v -- "$known" | head -3)"

# ---- the saved map, played ----
read -r _ x0 z0 _ side <<<"$brushed"
if [ -n "${side:-}" ]; then
    cp "$client/$level/edited.raw" "$server/$level/Heightmap.raw"
    rm -f "$server/server.in"
    # The brush's middle, in world units (two a sample).
    x=$(((x0 + side / 2) * 2)) z=$(((z0 + side / 2) * 2))
    start_server
    printf '%s\n' 'Object.create DemoSoldier' "Object.absolutePosition $x/80/$z" 'Object.name Sol1' 'echo dropped' \
        >&"$server_feed"
    wait_for "Echo: dropped" "$server/server.out" "$server_pid" && sleep 4
    printf '%s\n' 'Object.active Sol1' 'Object.absolutePosition' 'echo landed' >&"$server_feed"
    wait_for "Echo: landed" "$server/server.out" "$server_pid" || check "the soldier's position" yes no
    position=$(grep -a -A1 -xF '> Object.absolutePosition' "$server/server.out" | tail -1)
    # On the plateau (height 30) he rests a unit above it.
    check "the soldier stands higher than the plateau holds him" yes \
        "$(awk -F/ -v p="$position" 'BEGIN { split(p, v, "/"); print (v[2] > 31.5 ? "yes" : "no: " p) }')"
    quit_fed "the second server's" "$server_feed" "$server_pid"
    check "no errors on the second server" "" "$(faults "$server/server.err" | head -3)"
fi

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
