#!/usr/bin/env bash
# The object assembler in a window: a client joined to the demo server, its
# copy of the demo holding the demo car's scripts in an assembly folder
# ("Objects/Vehicles/Land/DemoCar/", the templates a reload removes, from
# the demo's generator; the engine is marked to be saved in a file of its
# own, so it and the level's bodies and geometries are spared). With the
# assembler on, F5 reloads the cars without physics, running the folder's
# six scripts in order. The window's mouse takes the cursor to the first
# wheel's line of the tree list and clicks it; '2' and 'x' then a drag with
# the right button move it one snap step of 0.1 along the engine's x, written
# as an "ObjectTemplate.setPosition" line. In Test mode a click on the
# engine's line makes the engine the active template, which F9 saves with
# the new place to its "Temporary.txt"; back in Select mode F5 reloads the
# car and the new car's wheel stands at its new place. Nothing logs an
# Error or an Assert. Runs itself under xvfb-run.
#
# The cursor follows the mouse's motion over the input ticks, so the script
# moves it by motion alone: with the mouse's axis scale at 0 the pointer is
# put where it starts from, at a large scale one move sends the cursor into
# the list's corner (it stops at the screen's edge), and at the scale 20 a
# motion of m pixels moves the cursor by m x 0.002 (0.8 m list pixels
# across, 0.6 m down, of 800 x 600).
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

demo_server_and_client || exit 1
join_client_in_window Fitter || exit 1
wait_until "Sending ack to server" "$demo/client.err" "$pid" || check "the client joins" yes no
# Written after the level loaded: its loading runs every script below
# "Objects", where the level's own scripts made these templates.
folder=$client/Objects/Vehicles/Land/DemoCar
mkdir -p "$folder"
for script in Geometries Network Effects Physics Weapons; do
    printf 'rem the demo car keeps nothing in %s.con\n' "$script" >"$folder/$script.con"
done
# The car's definition less the templates a reload spares, which the
# level's scripts made: each block runs from its "create" line to the next.
python3 - "$here/../../scripts" >"$folder/Objects.con" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import make_demo
kept = {"DemoCarLod", "DemoCarWheel", "DemoCarEntry", "DemoCarCamera", "DemoCarSeat", "DemoCar"}
keep = False
for line in make_demo.car_lines().decode().splitlines():
    words = line.split()
    if len(words) > 1 and words[0].endswith((".create", ".createNewInfo")):
        keep = words[-1] in kept
    if keep:
        print(line)
EOF

answer() { # the line the last such command printed after it
    grep -a -A1 -x "> $1" "$demo/client.out" | tail -1
}
ids_of() { # the ids of a template's objects
    ask "ids$RANDOM" "Object.listObjectsOfTemplate $1"
    awk -v c="> Object.listObjectsOfTemplate $1" '$0 == c { n = 1; delete ids; next }
        /^>/ { n = 0 } n && match($0, / with ID [0-9]+ /) { ids[++k] = substr($0, RSTART + 9, RLENGTH - 10) }
        END { for (i = 1; i <= k; i++) if (i in ids) print ids[i] }' "$demo/client.out"
}
position_of() { # object id
    ask "at$1$RANDOM" "Object.active id$1" 'Object.absolutePosition'
    answer Object.absolutePosition
}
mouse_scale() { # the scale of both mouse axes
    ask "scale$1$RANDOM" "InputDevices.setAxisScale IDFMouse IDAxis_0 $1" "InputDevices.setAxisScale IDFMouse IDAxis_1 $1"
}
frames() { ask "frame$RANDOM" && ask "frame$RANDOM"; }
# The cursor onto the list pixel (x, y), from the corner.
cursor_to() { # x, y
    mouse_scale 0
    xdotool mousemove --window "$window" 790 590
    frames
    mouse_scale 100
    xdotool mousemove --window "$window" 10 10
    frames
    mouse_scale 20
    xdotool mousemove --window "$window" $((10 + $1 * 5 / 4)) $((10 + $2 * 5 / 3))
    frames
    mouse_scale 0
}
# The middle of the list's n-th line, from 0.
list_line() { cursor_to 40 $((64 + 12 * $1)); }
click() {
    xdotool mousedown --window "$window" 1
    frames
    xdotool mouseup --window "$window" 1
    frames
}
key() { # xdotool key names, each held over a few input samples
    local name
    for name in "$@"; do
        xdotool keydown --window "$window" "$name"
        frames
        xdotool keyup --window "$window" "$name"
        frames
    done
}

car=$(ids_of DemoCar | head -1)
IFS=/ read -r x y z <<<"$(position_of "$car")"
path=()
for i in 0 1 2 3; do
    path+=("toolBenchmark.addSplinePoint $(awk -v x="$x" -v y="$y" -v z="$z" -v i="$i" 'BEGIN { print x - 8 + i * 0.01 "/" y + 3 "/" z }')")
done
ask on "${path[@]}" 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'ToolHandler.setToolActive ObjectAssembler 1' \
    'ObjectTemplate.active DemoCarEngine' 'ObjectTemplate.saveInSeparateFile 1' 'ObjectTemplate.active DemoCar' ||
    check "the assembler is on" yes no
key space F5
check "F5 runs the folder's six scripts in order" \
    "$(printf '> run Objects/Vehicles/Land/DemoCar/%s.con\n' Geometries Network Effects Physics Weapons Objects)" \
    "$(grep -a '^> run Objects/Vehicles/Land/DemoCar/' "$demo/client.out")"
check "three cars come back" 3 "$(ids_of DemoCar | wc -l)"

# The lines: the car, its engine, the engine's four wheels, ...
ask wheel 'ObjectTemplate.active DemoCarWheel'
before=$(menu_shot)
list_line 2
click
key 2 x
mouse_scale 20
xdotool mousedown --window "$window" 3
frames
xdotool mousemove_relative -- 40 0
frames
xdotool mouseup --window "$window" 3
frames
mouse_scale 0
after=$(menu_shot)
python3 /work/wt/tga2png.py "$before" >/dev/null 2>&1 && python3 /work/wt/tga2png.py "$after" >/dev/null 2>&1 &&
    [ -n "${HALVO_E2E_KEEP:-}" ] && echo "shots: ${before%.tga}.png ${after%.tga}.png"
lines=$(grep -a '^> ObjectTemplate.setPosition\|^> objectAssembler.addModifiedTemplate' "$demo/client.out")
# One step of the snap per input sample while the cursor moves: the drag
# may span more than one.
moved=$(grep -a '^> ObjectTemplate.setPosition' "$demo/client.out" | tail -1 | cut -d' ' -f3)
check "the drag moves the wheel in snap steps along x" yes \
    "$(awk -v m="$moved" 'BEGIN { split(m, p, "/"); n = (p[1] + 1) / 0.1
        print (n >= 0.999 && n < 5 && (n - int(n + 0.5)) ^ 2 < 1e-6 && p[2] == -0.5 && p[3] == 1.5 ? "yes" : "no: " m) }')"
check "it is written to the engine's first child" yes \
    "$(grep -qx "> ObjectTemplate.setPosition $moved 0" <<<"$lines" && echo yes || echo "no: $lines")"
check "each step records the engine as modified" yes \
    "$(grep -qx '> objectAssembler.addModifiedTemplate DemoCarEngine' <<<"$lines" && echo yes || echo no)"

key 4
list_line 1
click
ask engine 'ObjectTemplate.name'
check "in Test mode the engine's line makes it active" DemoCarEngine "$(answer ObjectTemplate.name)"
key F9
temporary=$demo/Objects/Assembly/DemoCarEngine/Temporary.txt
has_lines "F9's temporary save" "$temporary" "ObjectTemplate.create Engine DemoCarEngine" \
    "ObjectTemplate.setPosition $moved"

# Child objects are not found by id: a zero step (the right button held
# without motion) writes the reloaded wheel's own place.
old=$(ids_of DemoCar)
key 1 F5
new=$(ids_of DemoCar)
check "the reload makes three new cars" "3 0" "$(wc -l <<<"$new") $(grep -cxFf <(echo "$old") <<<"$new")"
ask wheel 'ObjectTemplate.active DemoCarWheel'
list_line 2
click
key 2 x
xdotool mousedown --window "$window" 3
frames
xdotool mouseup --window "$window" 3
frames
check "after F5 the car's wheel stands at its new place" "> ObjectTemplate.setPosition $moved 0" \
    "$(grep -a '^> ObjectTemplate.setPosition' "$demo/client.out" | tail -1)"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
