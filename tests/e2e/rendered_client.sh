#!/usr/bin/env bash
# The rendered client under Xvfb: a client joined to the demo server draws
# frames. With an orange fog colour and neither objects nor sky drawn, the
# window is orange everywhere; with Object.renderLines on, the outline of
# the demo's area object (a square ahead of the waiting camera) shows as
# pixels of another colour in the window's middle third; placed beside the
# demo's crates, the view shows them and the slab in their materials'
# colours. A film plays its picture and its sound (captured through the
# loopback device). Nothing logs an Error or an Assert. Runs itself under
# xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 420 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

# The client's sound goes to a capture file in its working folder.
export HALVO_SOUND_CAPTURE=client.wav
join_in_window Painter || exit 1
unset HALVO_SOUND_CAPTURE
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
    # What every level load asks for: the fallback and flag textures, the point sprites' program.
    check "the level's standard content loads" "" \
        "$(grep -ahE 'Error loading texture: "texture/(defaultTexture|flags_o)"|SpritePointSprite not created' \
            "$demo/client.out" "$demo/client.err" | head -3)"
}
screenshots

# ---- An explosion's sparks ----
# The view is placed by the camera path (see camera_path_step), 10 units west
# of Crate1 (which rests at 256/34.7/256) looking east at it, and on the
# console "Object.create DemoExplosion" makes the demo's explosion 2 units in
# front of the crate. New objects start just in front of the camera, and an
# explosion bursts where it is made: so the view first stands where the
# explosion belongs, and the lines that make it also step the view back.
# The sparks glow for about a second of game time, and the game's ticks keep
# up with the clock however slowly frames come: the shot is the program's own
# (taken at the end of the frame after the one that read the request), asked
# for 0.1 s after the console printed the explosion's lines, with nothing
# started between (a process started on a loaded machine may take longer than
# the sparks live). It shows bright spark pixels in the window's centre (each
# channel of the brightest 1 % above 200); before the explosion and one 3 s
# later none show.
sparks_step() {
    local centre=(centre=0.333,0.333,0.667,0.667)
    local out nap part pending="" line="" n shot made sent seen
    path_lines() { # the view on x, looking along +x at the crate's height
        printf '%s\n' 'toolBenchmark.clearAllSplinePoints' \
            "toolBenchmark.addSplinePoint $1/34.7/256" "toolBenchmark.addSplinePoint $(($1 + 2))/34.7/256" \
            "toolBenchmark.addSplinePoint $(($1 + 4))/34.7/256" "toolBenchmark.addSplinePoint $(($1 + 6))/34.7/256" \
            'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0'
    }
    next_shot() { # the file the next screenshot is written to
        n=0
        while [ -e "$demo/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
        shot=$demo/ScreenShots/ScreenShot$n.tga
    }
    take_shot() {
        next_shot
        printf '%s\n' 'renderer.createBackBufferImage' "echo sparkshot$n" >&"$feed"
        wait_for "Echo: sparkshot$n" "$demo/client.out" "$pid" || check "shot $n is asked for" yes no
        e2e_poll 10 "$shot" "$shot" "$pid" test -s "$shot"
    }
    sparks() { # "yes" or "no", then what was measured
        local measured c i
        # The file may still be being written.
        for ((i = 0; i < 20; i++)); do
            measured=$(python3 "$here/image_regions.py" "$1" --bright 1 "${centre[@]}" 2>&1) && break
            sleep 0.1
        done
        IFS=/ read -ra c <<<"$(sed -n 's/.* bright=\([0-9/]*\)$/\1/p' <<<"$measured")"
        if [ "${c[0]:-0}" -gt 200 ] && [ "${c[1]:-0}" -gt 200 ] && [ "${c[2]:-0}" -gt 200 ]; then
            echo "yes: $measured"
        else
            echo "no: $measured"
        fi
    }

    { printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawSky 0' 'renderer.drawObjects 1' 'Object.renderLines 0'
      path_lines 254
      echo 'echo aimed'; } >&"$feed"
    wait_for "Echo: aimed" "$demo/client.out" "$pid" || check "the view stands where the explosion belongs" yes no
    take_shot
    made=$(sparks "$shot")
    check "before the explosion no sparks show" no "${made%%: *}"
    [ "${made%%: *}" = no ] || echo "$made"

    # Waits with nothing started: reading the console's output as it grows,
    # and napping on a pipe nobody writes to.
    [ -p "$demo/nap" ] || mkfifo "$demo/nap"
    exec {nap}<>"$demo/nap"
    exec {out}<"$demo/client.out"
    while IFS= read -r -u "$out" part; do :; done
    next_shot
    # The console that reads these lines runs after its frame placed the view.
    { printf '%s\n' 'Object.create DemoExplosion' 'Object.absolutePosition'; path_lines 246; echo 'echo exploded'; } >&"$feed"
    sent=$EPOCHREALTIME
    while [ "$line" != "Echo: exploded" ] && [ "${EPOCHREALTIME%.*}" -lt "$((${sent%.*} + e2e_cap))" ]; do
        if IFS= read -r -u "$out" part; then
            line=$pending$part
            pending=""
        else
            pending+=$part
            read -r -t 0.01 -u "$nap" || true
        fi
    done
    seen=$EPOCHREALTIME
    read -r -t 0.1 -u "$nap" || true
    printf '%s\n' 'renderer.createBackBufferImage' >&"$feed"
    exec {out}<&- {nap}<&-
    check "the explosion is made" "Echo: exploded" "$line"
    e2e_poll 10 "$shot" "$shot" "$pid" test -s "$shot"
    made=$(grep -a -A1 -x '> Object.absolutePosition' "$demo/client.out" | tail -1)
    check "the explosion stands 2 units in front of the crate" "254/34.7/256" "$made"
    made=$(sparks "$shot")
    check "sparks show in the centre" yes "${made%%: *}"
    [ "${made%%: *}" = yes ] ||
        echo "$made; lines sent at $sent, their echo seen at $seen, the shot written at $(stat -c %.Y "$shot")"

    sleep 3
    take_shot
    made=$(sparks "$shot")
    check "3 s later no sparks show" no "${made%%: *}"
    [ "${made%%: *}" = no ] || echo "$made"
    printf '%s\n' 'toolBenchmark.stop' >&"$feed"
}
sparks_step
# ---- The lake: the demo's terrain and water drawn ----
# The view placed above the lake's east shore, looking north along it with
# the water on the left (the lake lies at (330, 330), its water at 20): the
# lower-left region is water blue, the lower-right grass green, and the
# upper third, where the far hills stand, is not the fog colour.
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
lake_step() {
    local regions=(water=0.05,0.7,0.4,0.95 grass=0.6,0.7,0.95,0.95 upper=0,0,1,0.333)
    local measured i mean
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawTerrain 1' 'renderer.drawSky 0' \
        'toolBenchmark.clearAllSplinePoints' \
        'toolBenchmark.addSplinePoint 378/42/300' 'toolBenchmark.addSplinePoint 374/32/320' \
        'toolBenchmark.addSplinePoint 374/32/340' 'toolBenchmark.addSplinePoint 374/32/360' \
        'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo lake' >&"$feed"
    wait_for "Echo: lake" "$demo/client.out" "$pid" || check "the lake view is placed" yes no
    # A frame under load may come late (the window may still show one drawn
    # before the view was placed): shots until the water and the grass show.
    for ((i = 0; i < 20; i++)); do
        xwd -id "$window" -silent >"$demo/lake.xwd"
        measured=$(python3 "$here/image_regions.py" "$demo/lake.xwd" --expect "$orange" --tolerance 24 "${regions[@]}")
        mean=$(sed -n "s/^water mean=\([0-9/]*\) .*/\1/p" <<<"$measured")
        [ "$(blue_water "$mean")" = yes ] &&
            [ "$(green_grass "$(sed -n "s/^grass mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")" = yes ] && break
        sleep 0.25
    done
    check "lower left is water blue" yes "$(blue_water "$mean")"
    check "lower right is grass green" yes "$(green_grass "$(sed -n "s/^grass mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")"
    check "the upper third shows the far hills, not fog" yes \
        "$([ "$(off upper "$measured")" -gt 80000 ] && echo yes || echo "no: $measured")"
    # The steps after this one measure against a window of fog colour.
    printf '%s\n' 'toolBenchmark.stop' 'renderer.drawTerrain 0' 'renderer.drawObjects 0' >&"$feed"
}
lake_step
# ---- Text: the frame-rate lines through the demo font ----
# console.showFPS 1 draws the lines at the window's top left: pixels of
# another colour than the fog show in its top-left 160 x 40; with it off
# there are none.
overlay_text_step() {
    local regions=(text=0,0,0.2,0.0667) lines
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 0' 'renderer.drawSky 0' \
        'renderer.drawTerrain 0' 'Object.renderLines 0' 'console.showFPS 1' 'echo fps' >&"$feed"
    wait_for "Echo: fps" "$demo/client.out" "$pid" || check "showFPS is taken" yes no
    lines=$(shot_until text "-gt 20")
    check "console.showFPS 1 draws text at the top left" yes \
        "$([ "$(off text "$lines")" -gt 20 ] && echo yes || echo "no: $lines")"
    printf '%s\n' 'console.showFPS 0' 'echo nofps' >&"$feed"
    wait_for "Echo: nofps" "$demo/client.out" "$pid" || check "showFPS is switched off" yes no
    lines=$(shot_until text "-eq 0")
    check "no text with it off" 0 "$(off text "$lines")"
}
overlay_text_step

# ---- Films: a 2 s solid-blue film with a 440 Hz tone, asked for by its ".bik" name ----
# renderer.playBink finds Movies/test.ogv through the name Movies/test.bik
# and the film takes the window: it turns blue, and 3 s later the world (the
# fog colour) is back. A screenshot asked for with the film waits for the
# world's frame. The capture holds the film's tone for about its length
# (checked when the client has ended).
film_step() {
    local writer=${HALVO_WRITE_TEST_FILM:-$(dirname "$halvo")/../tests/write_test_film}
    local blue=0/0/255 film last shot measured
    # The mod's loose files sit in the client's working folder.
    mkdir -p "$demo/Movies"
    "$writer" "$demo/Movies/test.ogv" 64 64 50 25 0000ff 440
    check "the test film is written" 0 "$?"
    # The world here is the fog colour alone, whatever earlier steps drew.
    # Films sound through a 2D voice: the pool reserves two of each kind.
    printf '%s\n' 'sound.soundBufferCacheSize 100' 'sound.reserve2dMonoChans 2/2/2' 'sound.reserve2dStereoChans 2/2/2' \
        'Sound.maxVoices 8' >&"$feed"
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 0' 'renderer.drawSky 0' \
        'renderer.drawTerrain 0' 'Object.renderLines 0' 'console.showFPS 0' 'echo plain' >&"$feed"
    wait_for "Echo: plain" "$demo/client.out" "$pid" || check "the world is plain before the film" yes no
    shot_until all "-eq 0" >/dev/null
    shot=0
    while [ -e "$demo/ScreenShots/ScreenShot$shot.tga" ]; do shot=$((shot + 1)); done
    shot=$demo/ScreenShots/ScreenShot$shot.tga
    printf '%s\n' 'renderer.playBink Movies/test.bik 0' 'renderer.createBackBufferImage' 'echo film' >&"$feed"
    film=""
    # Shots for as long as the film lasts and a little more.
    local until=$((SECONDS + 6))
    while [ "$SECONDS" -lt "$until" ]; do
        xwd -id "$window" -silent >"$demo/film.xwd"
        last=$(python3 "$here/image_regions.py" "$demo/film.xwd" --expect "$blue" --tolerance 24 all=0,0,1,1)
        [ "$(off all "$last")" -eq 0 ] && { film=yes; break; }
    done
    check "the film turns the window blue" yes "${film:-no: $last}"
    sleep 3
    last=$(shot_until all "-eq 0")
    check "3 s later the world is back" 0 "$(off all "$last")"
    wait_for "Echo: film" "$demo/client.out" "$pid" || check "the console goes on after the film" yes no
    e2e_poll 10 "$shot" "$shot" "$pid" test -s "$shot"
    measured=$(python3 "$here/image_regions.py" "$shot" all=0,0,1,1)
    check "the screenshot asked for with the film shows the world" yes \
        "$(near_orange "$(sed -n "s/^all mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")"
}
film_step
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
# ---- Dynamic shadows: the crate darkens the ground beside it ----
# The view stands 4 units west of the resting Crate1 and 3 above it, looking
# at its foot. Spots on the ground 0.8 north and south of it (one of them
# lies in its shadow, the sun being north or south of it) are measured with
# the shadow colour's alpha at 0 (no shadow drawn) and at its default: one
# spot turns darker by 40 or more (the sum of its channels over three).
shadow_step() {
    local x y z eye spots i shadowless shadowed darker
    IFS=/ read -r x y z <<<"$(grep -a -A1 -x '> Object.absolutePosition' "$demo/client.out" | tail -1)"
    eye=$(awk -v x="$x" -v y="$y" -v z="$z" 'BEGIN { printf "%g/%g/%g", x - 4, y + 3, z }')
    spots=$(python3 "$here/gate_view.py" 800 600 "$eye" "$x/$(awk -v y="$y" 'BEGIN { print y - 0.5 }')/$z" \
        north:15="$x/ground/$(awk -v z="$z" 'BEGIN { print z + 0.8 }')" \
        south:15="$x/ground/$(awk -v z="$z" 'BEGIN { print z - 0.8 }')") ||
        { check "the ground beside the crate is in view" yes "no: $spots"; return; }
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawTerrain 1' 'renderer.drawSky 0' \
        'Object.renderLines 0' 'Shadow.shadowColor 1/1/1/0' 'toolBenchmark.clearAllSplinePoints' >&"$feed"
    python3 - "$eye" "$x/$y/$z" <<'EOF2' >&"$feed"
import sys
eye = [float(v) for v in sys.argv[1].split("/")]
look = [float(v) for v in sys.argv[2].split("/")]
look[1] -= 0.5
way = [b - a for a, b in zip(eye, look)]
length = sum(c * c for c in way) ** 0.5
for i in range(4):
    print("toolBenchmark.addSplinePoint %g/%g/%g" % tuple(a + c / length * 0.5 * i for a, c in zip(eye, way)))
EOF2
    printf '%s\n' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo shadowless' >&"$feed"
    wait_for "Echo: shadowless" "$demo/client.out" "$pid" || check "the shadow view is placed" yes no
    sleep 1
    xwd -id "$window" -silent >"$demo/shadowless.xwd"
    # shellcheck disable=SC2086 # one word per region
    shadowless=$(python3 "$here/image_regions.py" "$demo/shadowless.xwd" $spots)
    printf '%s\n' 'Shadow.shadowColor 1/1/1/1' 'echo shadowed' >&"$feed"
    wait_for "Echo: shadowed" "$demo/client.out" "$pid" || check "the shadow colour is taken" yes no
    for ((i = 0; i < 20; i++)); do
        sleep 0.25
        xwd -id "$window" -silent >"$demo/shadowed.xwd"
        # shellcheck disable=SC2086
        shadowed=$(python3 "$here/image_regions.py" "$demo/shadowed.xwd" $spots)
        darker=$(python3 -c 'import sys
def means(text):
    return {l.split()[0]: sum(map(int, l.split()[1][5:].split("/"))) / 3 for l in text.splitlines()}
a, b = means(sys.argv[1]), means(sys.argv[2])
print(max(a[k] - b[k] for k in a))' "$shadowless" "$shadowed")
        [ "${darker%.*}" -ge 40 ] && break
    done
    check "the crate's shadow darkens the ground beside it" yes \
        "$([ "${darker%.*}" -ge 40 ] && echo yes || echo "no: $shadowless / $shadowed")"
    printf '%s\n' 'toolBenchmark.stop' 'renderer.drawTerrain 0' >&"$feed"
}
shadow_step

# The sky: the view held on the plateau looking west (along -x), the sky
# drawn before the objects; the window's top band shows the sky box's blue, its blue
# channel above red and green by 40 or more.
blue_lead() { # R/G/B: blue less the larger of red and green
    local c
    IFS=/ read -ra c <<<"$1"
    echo $((${c[2]:-0} - (${c[0]:-255} > ${c[1]:-255} ? ${c[0]:-255} : ${c[1]:-255})))
}
sky_step() {
    local regions=(top=0,0,1,0.15) i measured lead=0
    printf '%s\n' 'renderer.drawObjects 1' 'renderer.drawSky 1' 'toolBenchmark.clearAllSplinePoints' \
        'toolBenchmark.addSplinePoint 140/32/110' 'toolBenchmark.addSplinePoint 130/32/110' \
        'toolBenchmark.addSplinePoint 120/32/110' 'toolBenchmark.addSplinePoint 110/32/110' \
        'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo sky' >&"$feed"
    wait_for "Echo: sky" "$demo/client.out" "$pid" || check "the sky lines run" yes no
    for ((i = 0; i < 20; i++)); do
        xwd -id "$window" -silent >"$demo/shot.xwd"
        measured=$(python3 "$here/image_regions.py" "$demo/shot.xwd" "${regions[@]}")
        lead=$(blue_lead "$(sed -n "s/^top mean=\([0-9/]*\) .*/\1/p" <<<"$measured")")
        [ "$lead" -ge 40 ] && break
        sleep 0.25
    done
    check "the top band is sky blue" yes "$([ "$lead" -ge 40 ] && echo yes || echo "no: $measured")"
    printf '%s\n' 'toolBenchmark.stop' 'renderer.drawSky 0' >&"$feed"
}
sky_step

# The sun's lens flare: the sky's view again with the sun set low in the
# west, ahead of the view (it shows at the top middle of the window). Its
# corona and flares add white over the sky, so the brightest pixels of the
# window's upper half turn near white with lensFlare.enable on, and stay
# sky-coloured with it off. The flare is brightest near the sun: the corona
# there lightens its region (red mean) more than the last flare, on the
# sun's mirror image through the centre, lightens its own.
flare_regions=(upper=0.1,0,0.9,0.5 sun=0.42,0.1,0.58,0.27 mirror=0.42,0.73,0.58,0.9)
flare_shot() { # the shot's regions, measured
    xwd -id "$window" -silent >"$demo/shot.xwd"
    python3 "$here/image_regions.py" "$demo/shot.xwd" --bright 0.5 "${flare_regions[@]}"
}
flare_red() { # region, what flare_shot measured, mean or bright: the red (0 unmeasured)
    local red
    red=$(sed -n "s/^$1 \(.* \)*$3=\([0-9]*\)\/.*/\2/p" <<<"$2")
    echo "${red:-0}"
}
flare_step() {
    local i on off lit=0 dark=255 near far
    printf '%s\n' 'renderer.drawObjects 1' 'renderer.drawSky 1' 'Sky.sunLightDirectionVec -0.94/0.34/0' \
        'lensFlare.enable 0' 'toolBenchmark.clearAllSplinePoints' \
        'toolBenchmark.addSplinePoint 140/32/110' 'toolBenchmark.addSplinePoint 130/32/110' \
        'toolBenchmark.addSplinePoint 120/32/110' 'toolBenchmark.addSplinePoint 110/32/110' \
        'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo noflare' >&"$feed"
    wait_for "Echo: noflare" "$demo/client.out" "$pid" || check "the flare lines run" yes no
    sleep 0.5
    off=$(flare_shot)
    dark=$(flare_red upper "$off" bright)
    printf '%s\n' 'lensFlare.enable 1' 'echo flare' >&"$feed"
    wait_for "Echo: flare" "$demo/client.out" "$pid" || check "lensFlare.enable is taken" yes no
    for ((i = 0; i < 20; i++)); do
        on=$(flare_shot)
        lit=$(flare_red upper "$on" bright)
        [ "${lit:-0}" -ge 230 ] && break
        sleep 0.25
    done
    check "the sun's flare brightens the sky" yes \
        "$([ "${lit:-0}" -ge 230 ] && [ "${dark:-255}" -le $((${lit:-0} - 30)) ] && echo yes || echo "no: on $lit off $dark")"
    near=$(($(flare_red sun "$on" mean) - $(flare_red sun "$off" mean)))
    far=$(($(flare_red mirror "$on" mean) - $(flare_red mirror "$off" mean)))
    check "the flare is brighter near the sun" yes \
        "$([ "$near" -ge 30 ] && [ "$near" -ge $((far + 20)) ] && echo yes || echo "no: near +$near, far +$far: $on")"
    # The later steps light their meshes from the sky's first sun.
    printf '%s\n' 'toolBenchmark.stop' 'renderer.drawSky 0' 'Sky.sunLightDirectionVec 0/0.707/0.707' >&"$feed"
}
flare_step
# ---- The soldier: a second player's skinned soldier drawn in purple ----
# Alice, a second client (headless), joins and takes team 1 (the map starts
# over for two players), spawns at group 3 on the plateau (110/30/100,
# facing +z; 200 units from Crate1) and runs: her scripted keyboard holds W.
# Two seconds on, the view is placed 6 units behind where the server has
# her, looking along her way, with the ground and the sky off (the fog
# colour behind her). A strip down the window's middle is soldier purple,
# and it changes between two shots 0.5 s apart as she runs and her legs
# swing.
soldier_step() {
    local alice alice_pid a regions first="" second i green_first green_second x y z points
    regions=(strip=0.4,0.15,0.6,0.95)
    alice=$(mktemp -d "$e2e_temp/demo.XXXXXX") || { check "Alice's folder" yes no; return; }
    cp -a "$server/mods" "$server/Shaders" "$server/texture" "$server/font" "$server/SinglePlayer" "$server/AIMeshes" \
        "$server/waterColor.vert" "$alice/" 2>/dev/null
    printf '1 1000000 IDKey_W\n' >"$alice/keys.txt"
    start "$alice" alice env -u DISPLAY HALVO_INPUT_SCRIPT="$alice/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" \
        +playerName Alice
    alice_pid=$started
    exec {a}>"$alice/alice.in"
    wait_until "conn:1 player is connected" "$server/server.err" "$server_pid" || check "Alice connects" yes no
    printf 'game.setTeam 1\n' >&"$a"
    wait_until "setting team for player Alice team 1" "$server/server.err" "$server_pid" || check "Alice's team" 1 no
    for i in 0 1; do
        wait_until "conn:$i Ghosting is enabled" "$server/server.err" "$server_pid" ||
            check "conn:$i ghosting after the restart" yes no
    done
    printf '%s\n' 'Player.active Alice' 'Player.kit 1' 'Player.spawnGroup 3' 'echo alice' >&"$server_feed"
    wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "Alice spawns" yes no
    # Where she runs now (the server's word); the view goes 6 units behind her.
    sleep 2
    printf '%s\n' 'Object.active AliceDemoSoldier' 'Object.absolutePosition' 'echo where' >&"$server_feed"
    wait_until "Echo: where" "$server/server.out" "$server_pid" || check "the server answers" yes no
    IFS=/ read -r x y z <<<"$(grep -A1 -xF '> Object.absolutePosition' "$server/server.out" | tail -1)"
    points=$(awk -v x="$x" -v y="$y" -v z="$z" 'BEGIN { for (i = 0; i < 4; i++) printf "toolBenchmark.addSplinePoint %g/%g/%g\n", x, y - 0.1, z - 6 + 10 * i }')
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawSky 0' 'renderer.drawTerrain 0' \
        'Object.renderLines 0' 'toolBenchmark.clearAllSplinePoints' "$points" 'toolBenchmark.setSpeed 0' \
        'toolBenchmark.start 0' 'echo behind' >&"$feed"
    wait_for "Echo: behind" "$demo/client.out" "$pid" || check "the view is placed" yes no
    green() { awk '{ sub("off=", "", $3); sub("of=", "", $4); print $4 - $3 }' <<<"$1"; }
    sleep 0.3
    xwd -id "$window" -silent >"$demo/alice0.xwd"
    sleep 0.5
    xwd -id "$window" -silent >"$demo/alice1.xwd"
    first=$(python3 "$here/image_regions.py" "$demo/alice0.xwd" --expect 150/40/160 --tolerance 60 "${regions[@]}")
    second=$(python3 "$here/image_regions.py" "$demo/alice1.xwd" --expect 150/40/160 --tolerance 60 "${regions[@]}")
    green_first=$(green "$first")
    green_second=$(green "$second")
    check "her strip shows soldier purple" yes \
        "$([ "$green_first" -gt 100 ] && [ "$green_second" -gt 100 ] && echo yes || echo "no: $first / $second")"
    check "her strip changes as she runs" yes "$([ "$first" != "$second" ] && echo yes || echo "no: $first")"
    printf '%s\n' 'toolBenchmark.stop' 'renderer.drawTerrain 1' >&"$feed"
    quit_fed "Alice's" "$a" "$alice_pid"
    check "no errors in Alice's client" "" "$(faults "$alice/alice.err" | head -3)"
}
soldier_step
# ---- Trees: meshes near, billboards far, nothing with treeRenderer.enable 0 ----
# The camera path places the view 20 units south of DemoTree1 (on the
# plateau's north edge, ground height 30) at eye height, looking north: its
# leaves show green in the middle of the window, its bark brown below them
# (both doubled by the trees' colour stage). 200 units south DemoTree1 is a
# billboard, straight ahead: its crown shows green in the window's middle
# (seen from due south its picture comes through the second set of texture
# coordinates).
# With the tree renderer off the near regions show the background.
# game.createBillboards draws the tree from its eight sides and rewrites
# its billboard file: each slice's mean colour stays within 8 of the one the
# demo generator wrote.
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
    local regions=(leaves=0.49,0.36,0.51,0.42 bark=0.497,0.52,0.503,0.55 crown=0.495,0.488,0.505,0.498)
    # Trees against the fog colour alone: the terrain and the sky are off.
    printf '%s\n' 'renderer.fogColorVec 1/0.5/0' 'renderer.drawObjects 1' 'renderer.drawSky 0' \
        'renderer.drawTerrain 0' 'Object.renderLines 0' >&"$feed"
    tree_view 20 "$demo/tree_near.xwd"
    near=$(python3 "$here/image_regions.py" "$demo/tree_near.xwd" "${regions[@]}")
    check "leaf green at DemoTree1" yes "$(near_colour leaves "$near" 80/255/80)"
    check "bark brown below its leaves" yes "$(near_colour bark "$near" 220/140/60)"
    tree_view 200 "$demo/tree_far.xwd"
    far=$(python3 "$here/image_regions.py" "$demo/tree_far.xwd" --expect "$orange" --tolerance 8 "${regions[2]}")
    check "DemoTree1's billboard green far away" yes "$(green_region crown "$far")"
    printf '%s\n' 'treeRenderer.enable 0' >&"$feed"
    tree_view 20 "$demo/tree_off.xwd"
    off=$(python3 "$here/image_regions.py" "$demo/tree_off.xwd" --expect "$orange" --tolerance 8 "${regions[@]:0:2}")
    check "no trees with treeRenderer.enable 0" "0 0" "$(off leaves "$off") $(off bark "$off")"
    cp "$demo/Billboards/DemoTree.tga" "$demo/billboard_demo.tga"
    printf '%s\n' 'treeRenderer.enable 1' 'game.createBillboards' 'echo billboarded' >&"$feed"
    wait_for "Echo: billboarded" "$demo/client.out" "$pid" || check "createBillboards runs" yes no
    check "createBillboards draws DemoTree" 1 "$(grep -c 'Generating billboard texture for TreeMesh "DemoTree"' "$demo/client.err")"
    check "the same billboard picture" yes "$(same_slices "$demo/billboard_demo.tga" "$demo/Billboards/DemoTree.tga")"
    printf '%s\n' 'toolBenchmark.stop' 'echo untreed' >&"$feed"
    wait_for "Echo: untreed" "$demo/client.out" "$pid" || check "the tree view is given back" yes no
}
# yes when the region is all off the fog colour and its mean green leads red
# and blue by 60.
green_region() { # region, measured lines
    local mean
    mean=$(sed -n "s/^$1 mean=\([0-9/]*\) .*/\1/p" <<<"$2")
    python3 -c 'import sys
r, g, b = map(int, sys.argv[1].split("/"))
print("yes" if sys.argv[2] == sys.argv[3] and g - max(r, b) >= 60 else "no: " + sys.argv[4])' \
        "${mean:-0/0/0}" "$(sed -n "s/^$1 .* off=\([0-9]*\) .*/\1/p" <<<"$2")" \
        "$(sed -n "s/^$1 .* of=\([0-9]*\).*/\1/p" <<<"$2")" "$2"
}
# yes when both strips have eight slices whose mean colours differ by 8 per
# channel at most, and the second file is a new one.
same_slices() { # demo strip, rewritten strip
    local slices=(s0=0,0,0.125,1 s1=0.125,0,0.25,1 s2=0.25,0,0.375,1 s3=0.375,0,0.5,1 s4=0.5,0,0.625,1
                  s5=0.625,0,0.75,1 s6=0.75,0,0.875,1 s7=0.875,0,1,1)
    if cmp -s "$1" "$2"; then
        echo "no: the file was not rewritten"
        return
    fi
    python3 -c 'import sys
means = [[[int(v) for v in l.split()[1][5:].split("/")] for l in text.splitlines()] for text in sys.argv[1:3]]
worst = max(abs(a - b) for s, t in zip(*means) for a, b in zip(s, t)) if all(len(m) == 8 for m in means) else 999
print("yes" if worst <= 8 else "no: %s / %s" % tuple(sys.argv[1:3]))' \
        "$(python3 "$here/image_regions.py" "$1" "${slices[@]}")" "$(python3 "$here/image_regions.py" "$2" "${slices[@]}")"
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
# ---- His own eyes: the first-person rifle and its muzzle flash ----
# The server spawns the Painter himself (team 1, the assault kit, group 3 on
# the plateau, facing +z over empty ground; the round has no bots). Through
# his soldier's eyes the demo rifle shows in the window's lower right, drawn
# over the ground (its grey, the ground's green gone). While the fire key of
# the demo's control map is held down on his window the rifle's muzzle
# flash burns yellow at its muzzle, where none burned before.
first_person_step() {
    local regions=(rifle=0.79,0.91,0.89,0.98 flash=0.57,0.58,0.68,0.72)
    local own="" i quiet lit=0 fire key press release
    printf '%s\n' 'renderer.drawObjects 1' 'renderer.drawTerrain 1' 'renderer.drawSky 1' 'Object.renderLines 0' \
        'echo own' >&"$feed"
    wait_for "Echo: own" "$demo/client.out" "$pid" || check "the world is drawn again" yes no
    printf '%s\n' 'Player.active Painter' 'Player.team 1' 'Player.kit 1' 'Player.spawnGroup 3' >&"$server_feed"
    wait_count 2 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "the Painter spawns" yes no
    rifle_shown() {
        xwd -id "$window" -silent >"$demo/own.xwd"
        own=$(python3 "$here/image_regions.py" "$demo/own.xwd" "${regions[0]}")
        [ "$(near_colour rifle "$own" 80/84/96)" = yes ]
    }
    e2e_poll 20 "the rifle in the Painter's view" "$demo/client.err" "$pid" rifle_shown
    check "the first-person rifle shows in the lower right" yes "$(near_colour rifle "$own" 80/84/96)"
    flare() { # pixels of the flash's yellow in the region of the shot
        python3 "$here/image_regions.py" "$1" --expect 255/230/150 --tolerance 80 "${regions[1]}" |
            awk '{ sub("off=", "", $3); sub("of=", "", $4); print $4 - $3 }'
    }
    quiet=$(flare "$demo/own.xwd")
    # The fire key as the demo's control map binds it: a key, or a mouse button.
    fire=$(sed -n 's/^ControlMap.add\(Key\|Button\)ToTriggerMapping c_PIFire \(IDF[A-Za-z]*\) \(ID[A-Za-z]*_[A-Za-z0-9]*\).*/\2 \3/p' \
        "$demo/mods/Halvo/Settings/Default.con" | head -1)
    case $fire in
        "IDFMouse IDButton_"*) press=(mousedown "$(( ${fire##*_} + 1 ))") release=(mouseup "$(( ${fire##*_} + 1 ))") ;;
        "IDFKeyboard IDKey_"*)
            key=${fire##*_}
            case $key in
                LeftCtrl) key=Control_L ;; RightCtrl) key=Control_R ;; LeftShift) key=Shift_L ;;
                RightShift) key=Shift_R ;; LeftAlt) key=Alt_L ;; Space) key=space ;; Enter) key=Return ;;
                ?) key=${key,,} ;;
            esac
            press=(keydown "$key") release=(keyup "$key") ;;
        *) press=() ;;
    esac
    check "the demo binds a fire key" yes "$([ "${#press[@]}" -gt 0 ] && echo yes || echo "no: $fire")"
    [ "${#press[@]}" -gt 0 ] || return
    xdotool "${press[0]}" --window "$window" "${press[1]}"
    for ((i = 0; i < 12 && lit <= quiet + 20; i++)); do
        xwd -id "$window" -silent >"$demo/fire.xwd"
        lit=$(flare "$demo/fire.xwd")
    done
    xdotool "${release[0]}" --window "$window" "${release[1]}"
    check "the muzzle flash burns while he fires" yes "$([ "$lit" -gt $((quiet + 20)) ] && echo yes || echo "no: $quiet then $lit")"
}
first_person_step

python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "closing the window ends the program" 0 "$?"
# The film's tone: heard over most of its 2 s (40 windows of 50 ms) and no
# longer than the film, in one stretch. The film decodes its sound a quarter
# second ahead of its frames: on a loaded machine a late frame leaves a gap
# and the rest of the tone is heard after it, so the stretch may outlast the
# film by a stall or two, but it never holds more tone than the film.
tone=$(python3 "$here/tone_windows.py" "$demo/client.wav" 440)
check "the film's tone sounds while it plays" yes \
    "$(awk -F'[ =]' '{ print ($2 >= 24 && $2 <= 46 && $6 - $4 <= 4) ? "yes" : "no: " $0 }' <<<"$tone")"
check "no errors" "" "$(faults "$demo/client.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
