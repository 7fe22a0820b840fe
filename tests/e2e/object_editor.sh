#!/usr/bin/env bash
# The object editor on the demo server, without a window: the local player
# Carl's free camera is placed 20 units south of the resting Crate1, looking
# north at it; with the editor switched on, a click at the cursor's centre
# selects the crate, the key '2' (code 50) picks the Move mode and the nudge
# code 1015 moves it along +x by the tool sensitivity. Object.saveAll writes
# the level's object script (named below the working folder) with the new
# place, and a restart of the map puts the crate there. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root) || exit 1
start_fed "$root"

# The last answer to a command (the line after its echo).
answer() { awk -v c="> $1" '$0 == c { getline; last = $0 } END { print last }' "$root.out"; }
ask() { # marker, lines...
    local marker=$1
    shift
    printf '%s\n' "$@" "echo $marker" 1>&"$feed"
    wait_for "Echo: $marker" "$root.out" "$pid"
}

# Crate1 falls from 200 onto the ground first.
position="" previous=""
for ((i = 0; i < 60; i++)); do
    ask "rest$i" 'Object.active Crate1' 'Object.absolutePosition' || break
    position=$(answer Object.absolutePosition)
    [ -n "$previous" ] && [ "$position" = "$previous" ] && break
    previous=$position
    sleep 0.25
done
IFS=/ read -r x y z <<<"$position"
check "Crate1 comes to rest" yes "$([ -n "${z:-}" ] && [ "$position" = "$previous" ] && echo yes || echo "no: $position")"

ask placed 'game.createLocalPlayer Carl 1' 'Player.active Carl' 'Player.vehicle' \
    'Object.active Carl_Camera' "Object.absolutePosition $x/$y/$(awk -v z="$z" 'BEGIN { print z - 20 }')" \
    'Object.rotation 0/0/0' 'ToolHandler.setToolActive ObjectEditor 1'
check "Carl looks through his free camera" Carl_Camera "$(answer Player.vehicle)"
# A few input samples place the editor's view at the camera.
sleep 0.5
ask moved 'ObjectEditor.addMousePos 0 0' 'ObjectEditor.addMouseLeft' 'Object.active' 'ObjectEditor.addKeyUp 50' \
    'ObjectEditor.setToolSensitivity 2.5' 'ObjectEditor.addKeyUp 1015' 'Object.active Crate1' 'Object.absolutePosition'
check "the click selects Crate1" Crate1 "$(answer Object.active)"
moved=$(answer Object.absolutePosition)
check "the nudge moves it 2.5 along x" yes "$(awk -v a="$position" -v b="$moved" 'BEGIN { split(a, p, "/"); split(b, q, "/")
    d = (q[1] - p[1] - 2.5) ^ 2 + (q[2] - p[2]) ^ 2 + (q[3] - p[3]) ^ 2; print (d < 1e-8 ? "yes" : "no: " b) }')"

ask saved 'Object.saveAll Levels/Demo/StaticObjects.con' 'admin.restartMap'
check "saveAll writes the level's objects" 1 "$(answer 'Object.saveAll Levels/Demo/StaticObjects.con')"
has_lines "the level's object script" "$root/Levels/Demo/StaticObjects.con" "Object.name Crate1" \
    "Object.absolutePosition $moved"
ask again 'Object.active Crate1' 'Object.absolutePosition'
restarted=$(answer Object.absolutePosition)
check "after the restart Crate1 stands where it was moved" "$moved" "$restarted"

printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
