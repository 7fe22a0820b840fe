#!/usr/bin/env bash
# The rendered client under Xvfb: a client joined to the demo server draws
# frames. With an orange fog colour and neither objects nor sky drawn, the
# window is orange everywhere; with Object.renderLines on, the outline of
# the demo's area object (a square ahead of the waiting camera) shows as
# pixels of another colour in the window's middle third; placed beside the
# demo's crates, the view shows them and the slab in their materials'
# colours. Nothing logs an Error or an Assert. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

join_in_window Painter || exit 1
wait_until "Sending ack to server" "$demo/client.err" "$pid" || check "the client joins" yes no

orange=255/127/0
# The whole window, and its middle third both ways.
regions=(all=0,0,1,1 middle=0.333,0.333,0.667,0.667)
shot() {
    xwd -id "$window" -silent >"$demo/shot.xwd"
    python3 "$here/image_regions.py" "$demo/shot.xwd" --expect "$orange" --tolerance 8 "${regions[@]}"
}
off() { sed -n "s/^$1 .* off=\([0-9]*\) .*/\1/p" <<<"$2"; }
# Shots until the region's count of other-coloured pixels passes the test
# (a frame under load may come late); the last shot's lines.
shot_until() { # region, test on the count ("-eq 0", "-gt 20")
    local i
    for ((i = 0; i < 20; i++)); do
        last=$(shot)
        [ "$(off "$1" "$last")" $2 ] && break
        sleep 0.25
    done
    printf '%s\n' "$last"
}

printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 0' 'renderer.drawSky 0' 'echo painted' >&"$feed"
wait_for "Echo: painted" "$demo/client.out" "$pid" || check "console runs" yes no
plain=$(shot_until all "-eq 0")
check "orange everywhere" 0 "$(off all "$plain")"

printf '%s\n' 'Object.renderLines 1' 'echo lines' >&"$feed"
wait_for "Echo: lines" "$demo/client.out" "$pid" || check "renderLines is taken" yes no
lined=$(shot_until middle "-gt 20")
outline=$(off middle "$lined")
check "the area's outline shows in the middle third" yes "$([ "${outline:-0}" -gt 20 ] && echo yes || echo "no: $lined")"
# Only the outline: the rest of the window keeps the fog colour.
check "the outline is thin" yes "$([ "$(off all "$lined")" -lt 20000 ] && echo yes || echo "no: $lined")"

# ---- The camera path: the view held where the console lines place it ----
# Later checks place the first local player's view with these lines on the
# joined client's console (four points; the view sits on the first, looking
# toward the second; speed 0 holds it there while the server keeps sending
# the player's own camera):
#     toolBenchmark.addSplinePoint X/Y/Z      (four lines, one per point)
#     toolBenchmark.setSpeed 0
#     toolBenchmark.start 0
# and give the view back with
#     toolBenchmark.stop
# which logs "Average FPS: ", "Best FPS: ", "Worst FPS: " and "Loop Count: "
# lines (Warnings). Here the eye is left of the demo's area object and below
# its level, looking ahead along +z: the area's outline shows in the right
# half only, and still does a second later; after stop the waiting camera's
# view, which has the outline in the left half too, is back.
camera_path_step() {
    local regions=(left=0,0,0.5,1 right=0.5,0,1,1)
    local placed held back line
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 0' 'renderer.drawSky 0' 'Object.renderLines 1' \
        'toolBenchmark.addSplinePoint 145/25/160' 'toolBenchmark.addSplinePoint 145/25/170' \
        'toolBenchmark.addSplinePoint 145/25/180' 'toolBenchmark.addSplinePoint 145/25/190' \
        'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo placed' >&"$feed"
    wait_for "Echo: placed" "$demo/client.out" "$pid" || check "the path lines run" yes no
    placed=$(shot_until left "-eq 0")
    check "the placed view shows the outline in the right half only" yes \
        "$([ "$(off left "$placed")" -eq 0 ] && [ "$(off right "$placed")" -gt 20 ] && echo yes || echo "no: $placed")"
    # Each shot spans several frames; the server updates the player's camera meanwhile.
    sleep 1
    held=$(shot)
    check "the view stays where the path placed it" "$placed" "$held"

    printf '%s\n' 'toolBenchmark.stop' >&"$feed"
    wait_until "Loop Count: 0" "$demo/client.err" "$pid" || check "stop logs the loop count" yes no
    for line in "Average FPS: " "Best FPS: " "Worst FPS: " "Loop Count: "; do
        check "stop logs \"$line\"" 1 "$(grep -c "$line[0-9.e+-]*\$" "$demo/client.err")"
    done
    back=$(shot_until left "-gt 20")
    check "after stop the waiting view is back" yes \
        "$([ "$(off left "$back")" -gt 20 ] && echo yes || echo "no: $back")"
}
camera_path_step

# The benchmark's progress line: with toolBenchmark.setActive 1 it is drawn
# through the text font at the viewport's lower left (50 pixels in, 32 up
# from the bottom), and it goes with setActive 0.
benchmark_line_step() {
    local regions=(line=0.05,0.93,0.6,0.99 above=0,0,1,0.9)
    local shown gone
    printf '%s\n' 'Object.renderLines 0' 'toolBenchmark.setActive 1' 'echo active' >&"$feed"
    wait_for "Echo: active" "$demo/client.out" "$pid" || check "setActive runs" yes no
    shown=$(shot_until line "-gt 20")
    check "the progress line shows at the lower left" yes \
        "$([ "$(off line "$shown")" -gt 20 ] && [ "$(off above "$shown")" -eq 0 ] && echo yes || echo "no: $shown")"
    printf '%s\n' 'toolBenchmark.setActive 0' 'echo inactive' >&"$feed"
    wait_for "Echo: inactive" "$demo/client.out" "$pid" || check "setActive 0 runs" yes no
    gone=$(shot_until line "-eq 0")
    check "the progress line goes with setActive 0" 0 "$(off line "$gone")"
}
benchmark_line_step

# Screenshots: each request saves the back buffer as the next Targa file, of
# the window's size and in the fog colour; a demo texture reloads, and none
# of the demo's textures fell back to the default.
near_orange() { # R/G/B: each channel within 24 of orange's
    local got want i d
    IFS=/ read -ra got <<<"$1"
    IFS=/ read -ra want <<<"$orange"
    for i in 0 1 2; do
        d=$((${got[i]:-999} - ${want[i]}))
        [ "${d#-}" -le 24 ] || { echo "no: $1"; return; }
    done
    echo yes
}
screenshots() {
    local n shot measured name
    printf '%s\n' 'Object.renderLines 0' 'echo unlined' >&"$feed"
    wait_for "Echo: unlined" "$demo/client.out" "$pid" || check "renderLines is switched off" yes no
    for n in 0 1; do
        printf '%s\n' 'renderer.createBackBufferImage' "echo shot$n" >&"$feed"
        wait_for "Echo: shot$n" "$demo/client.out" "$pid" || check "shot $n is asked for" yes no
        shot=$demo/ScreenShots/ScreenShot$n.tga
        e2e_poll 10 "$shot" "$shot" "$pid" test -s "$shot"
    done
    for n in 0 1; do
        shot=$demo/ScreenShots/ScreenShot$n.tga
        check "ScreenShot$n.tga is written" yes "$([ -s "$shot" ] && echo yes || echo no)"
        measured=$(python3 "$here/image_regions.py" "$shot" --size "${regions[@]}")
        check "ScreenShot$n.tga is 800 x 600" "size 800x600" "$(head -1 <<<"$measured")"
        for name in all middle; do
            check "ScreenShot$n.tga $name is orange" yes \
                "$(near_orange "$(sed -n "s/^$name mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")"
        done
    done
    # The sprites load by their folder's name; the console shows true as 1.
    printf '%s\n' 'textureManager.reload texture/effects/spark' 'echo reloaded' >&"$feed"
    wait_for "Echo: reloaded" "$demo/client.out" "$pid" || check "reload runs" yes no
    check "effects/spark reloads" 1 "$(grep -a -B1 -x '> echo reloaded' "$demo/client.out" | head -1)"
    check "no demo texture falls back to the default" "" \
        "$(grep -ah 'effects/.*Loading defaultTexture instead\|demo_.*Loading defaultTexture instead' \
            "$demo/client.out" "$demo/client.err" | head -3)"
}
screenshots

# ---- Standard meshes: the crate and the slab in their materials' colours ----
# The camera path (above) places the view 12 units west of Crate1, at a
# soldier's eye height (1.7) over the ground the crate rests on, looking
# east: the crate (unlit brown) shows a little below the window's middle,
# and ahead to the right Crate2 rests on the slab (unlit grey). Crate1 fell
# from 200 at the level's start; its resting place is read from the client.
standard_mesh_step() {
    local i position="" previous="" x y z point measured
    local regions=(crate=0.48,0.56,0.52,0.61 slab=0.74,0.53,0.78,0.59)
    for ((i = 0; i < 40; i++)); do
        printf '%s\n' 'Object.active Crate1' 'Object.absolutePosition' "echo crate$i" >&"$feed"
        wait_for "Echo: crate$i" "$demo/client.out" "$pid" || break
        position=$(grep -a -A1 -x '> Object.absolutePosition' "$demo/client.out" | tail -1)
        [ -n "$position" ] && [ "$position" = "$previous" ] && break
        previous=$position
        sleep 0.25
    done
    IFS=/ read -r x y z <<<"$position"
    check "Crate1 comes to rest" yes "$([ -n "${z:-}" ] && [ "$position" = "$previous" ] && echo yes ||
        echo "no: $position")"
    # The camera path's points of the step above go first.
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawSky 0' 'Object.renderLines 0' \
        'toolBenchmark.clearAllSplinePoints' >&"$feed"
    for i in 0 1 2 3; do
        point=$(python3 -c 'import sys; x, y, z, i = map(float, sys.argv[1:]); print("%g/%g/%g" % (x - 12 + i, y + 1.2, z))' \
            "$x" "$y" "$z" "$i")
        printf '%s\n' "toolBenchmark.addSplinePoint $point" >&"$feed"
    done
    printf '%s\n' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo meshes' >&"$feed"
    wait_for "Echo: meshes" "$demo/client.out" "$pid" || check "the mesh view is placed" yes no
    # Shots until the crate shows (a frame under load may come late).
    for ((i = 0; i < 20; i++)); do
        xwd -id "$window" -silent >"$demo/meshes.xwd"
        measured=$(python3 "$here/image_regions.py" "$demo/meshes.xwd" --expect "$crate_brown" --tolerance 12 \
            "${regions[0]}")
        [ "$(off crate "$measured")" = 0 ] && break
        sleep 0.25
    done
    check "crate brown at Crate1" yes "$([ "$(off crate "$measured")" = 0 ] && echo yes || echo "no: $measured")"
    measured=$(python3 "$here/image_regions.py" "$demo/meshes.xwd" --expect "$slab_grey" --tolerance 12 \
        "${regions[1]}")
    check "slab grey under Crate2" yes "$([ "$(off slab "$measured")" = 0 ] && echo yes || echo "no: $measured")"
    printf '%s\n' 'toolBenchmark.stop' >&"$feed"
}
crate_brown=150/100/50
slab_grey=128/128/128
standard_mesh_step

# ---- Trees: meshes near, billboards far, nothing with treeRenderer.enable 0 ----
# The camera path places the view 20 units south of DemoTree1 (on the
# plateau's north edge, ground height 30) at eye height, looking north: its
# leaves show green in the middle of the window, its bark brown below them
# (both doubled by the trees' colour stage). 200 units south the row of
# trees shows as green billboards a little right of the middle; with the
# tree renderer off the same regions show the background.
tree_views=0
tree_view() { # distance south of the tree, shot file
    local i point
    tree_views=$((tree_views + 1))
    printf '%s\n' 'toolBenchmark.clearAllSplinePoints' >&"$feed"
    for i in 0 1 2 3; do
        point=$(python3 -c 'import sys; d, i = map(float, sys.argv[1:]); print("82/31.7/%g" % (138 - d + i))' "$1" "$i")
        printf '%s\n' "toolBenchmark.addSplinePoint $point" >&"$feed"
    done
    printf '%s\n' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' "echo treeview$tree_views" >&"$feed"
    wait_for "Echo: treeview$tree_views" "$demo/client.out" "$pid" || check "the tree view is placed" yes no
    sleep 1
    xwd -id "$window" -silent >"$2"
}
tree_step() {
    local near far off
    local regions=(leaves=0.49,0.36,0.51,0.42 bark=0.497,0.52,0.503,0.55 row=0.5,0.47,0.7,0.5)
    printf '%s\n' 'renderer.drawObjects 1' 'renderer.drawSky 0' 'Object.renderLines 0' >&"$feed"
    tree_view 20 "$demo/tree_near.xwd"
    near=$(python3 "$here/image_regions.py" "$demo/tree_near.xwd" "${regions[@]}")
    check "leaf green at DemoTree1" yes "$(near_colour leaves "$near" 80/255/80)"
    check "bark brown below its leaves" yes "$(near_colour bark "$near" 220/140/60)"
    tree_view 200 "$demo/tree_far.xwd"
    far=$(python3 "$here/image_regions.py" "$demo/tree_far.xwd" --expect "$orange" --tolerance 8 "${regions[2]}")
    check "billboards green along the row far away" yes "$([ "$(off row "$far")" -gt 20 ] && echo yes || echo "no: $far")"
    printf '%s\n' 'treeRenderer.enable 0' >&"$feed"
    tree_view 20 "$demo/tree_off.xwd"
    off=$(python3 "$here/image_regions.py" "$demo/tree_off.xwd" --expect "$orange" --tolerance 8 "${regions[@]:0:2}")
    check "no trees with treeRenderer.enable 0" "0 0" "$(off leaves "$off") $(off bark "$off")"
    printf '%s\n' 'treeRenderer.enable 1' 'toolBenchmark.stop' 'echo untreed' >&"$feed"
    wait_for "Echo: untreed" "$demo/client.out" "$pid" || check "the tree view is given back" yes no
}
# yes when the region's mean is within 24 of the colour in every channel.
near_colour() { # region, measured lines, R/G/B
    python3 -c 'import sys
m = [int(v) for v in sys.argv[1].split("/")]
e = [int(v) for v in sys.argv[2].split("/")]
print("yes" if all(abs(a - b) <= 24 for a, b in zip(m, e)) else "no: " + sys.argv[1])' \
        "$(sed -n "s/^$1 mean=\([0-9/]*\) .*/\1/p" <<<"$2")" "$3"
}
tree_step

python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "closing the window ends the program" 0 "$?"
check "no errors" "" "$(faults "$demo/client.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
