#!/usr/bin/env bash
# A hostile console on the demo server: templates that would contain
# themselves (directly, through another template, as a level of detail),
# objects deleted while a player, an entry point or the spawn manager still
# names them, and numbers at the ends of the float range. The server answers
# throughout and quits with 0.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
demo=$(new_demo_root) || exit 1

# A frame runs at most 256 typed lines: lines after 256 × n of these run n
# frames later, after world ticks (removals done, physics stepped).
frames() { for ((i = 0; i < 256 * $1; i++)); do echo rem; done; }

# The demo's slab and the crate falling onto it leave first, so that the
# console shows this test's objects only (a static mesh makes the culler
# report its first balancing).
(cd "$demo" && {
    printf '%s\n' \
        'Object.active Crate2' \
        'Object.delete' \
        'Object.active Slab1' \
        'Object.delete' \
        'ObjectTemplate.create Bundle Loop' \
        'ObjectTemplate.addTemplate Loop' \
        'Object.create Loop' \
        'ObjectTemplate.create Bundle Ping' \
        'ObjectTemplate.addTemplate Pong' \
        'ObjectTemplate.create Bundle Pong' \
        'ObjectTemplate.addTemplate Ping' \
        'ObjectTemplate.active Ping' \
        'ObjectTemplate.listTemplates' \
        'Object.create Ping' \
        'ObjectTemplate.create LodObject Tree' \
        'ObjectTemplate.addTemplate Crate' \
        'ObjectTemplate.addTemplate Tree' \
        'ObjectTemplate.listTemplates' \
        'Object.create Tree' \
        'ObjectTemplate.create EntryPoint Door' \
        'ObjectTemplate.create Bundle Jeep' \
        'ObjectTemplate.addTemplate Door' \
        'ObjectTemplate.create FreeCamera Cam' \
        'Player.create Player Ann' \
        'Object.create Door' \
        'Object.name Door1' \
        'Player.vehicle Door1' \
        'Object.delete' \
        'Player.create Player Bob' \
        'Object.create Jeep' \
        'Object.name Jeep1' \
        'Player.vehicle Jeep1' \
        'Object.delete' \
        'Player.create Player Cid' \
        'Object.create Cam' \
        'Object.name Cam1' \
        'Player.vehicle Cam1' \
        'Object.delete' \
        'ObjectTemplate.delete SP1' \
        'Physics.gravity -1e30' \
        'Object.create Crate' \
        'Object.name Faller' \
        'Object.absolutePosition 256/100/256' \
        'Object.create Crate' \
        'Object.absolutePosition 3e38/-3e38/3e38' \
        'Object.create Rock' \
        'Object.absolutePosition 1e39/0/1e30'
    frames 10
    printf '%s\n' \
        'Object.create Door' \
        'Object.name Door2' \
        'Object.create Crate' \
        'Player.active Ann' \
        'Player.vehicle' \
        'Player.vehicle Door2' \
        'Player.vehicle' \
        'Player.active Bob' \
        'Player.vehicle' \
        'Player.active Cid' \
        'Player.vehicle' \
        'SpawnPointManager.listSpawnPoints' \
        'SpawnPointManager.group 1' \
        'SpawnPointManager.groupPos' \
        'Object.active Faller' \
        'Object.absolutePosition' \
        'echo alive'
} | halvo_console 2>"$demo/err") >"$demo/out"
rc=$?
# Object ids follow what the demo level holds. How far the crate fell
# depends on the ticks the frames took, and so do the physics reports of the
# crates thrown together (clipping, corrected friction; the console wraps the
# long ones onto lines that start with a blank): a finite height is what
# counts, and the clipping reports are counted below; the wheels of the
# cars the bases' spawners made report the wheel turns that such a
# gravity makes absurd. The control points
# report their state once the round runs, whenever the frames get there.
# A count of repeats shows once its second is over, whenever that falls.
# Crates carry AI objects (cover): their comings and goings are the AI's.
out=$(grep -v -e '^> rem$' -e 'Acceleration too big' -e 'Friction too big' -e 'corrected nan' -e '^ ' -e 'CPFIX angle:' \
    -e 'QXV: ControlPoint: ' -e ' (repeated [0-9]* times)$' -e 'an AIObject' -e 'the AIObject component' -e 'the AI object; rc = ' \
    -e '^Sector \(added\|removed\): ' "$demo/out" |
    sed -E -e 's/^id[0-9]+$/id/' -e 's|^256/-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?/256$|256/<finite>/256|')
[ "$rc" -eq 0 ] || { echo "exit code $rc"; tail -20 "$demo/err"; fail=1; }
check "console" '> Object.active Crate2
> Object.delete
> Object.active Slab1
> Object.delete
> ObjectTemplate.create Bundle Loop
Loop
> ObjectTemplate.addTemplate Loop
Warning[WorldObjTemplBase] : Loop addTemplate Loop refused: it holds Loop
> Object.create Loop
id
> ObjectTemplate.create Bundle Ping
Ping
> ObjectTemplate.addTemplate Pong
> ObjectTemplate.create Bundle Pong
Pong
> ObjectTemplate.addTemplate Ping
Warning[WorldObjTemplBase] : Pong addTemplate Ping refused: it holds Pong
> ObjectTemplate.active Ping
> ObjectTemplate.listTemplates
0 Pong
> Object.create Ping
id
> ObjectTemplate.create LodObject Tree
Tree
> ObjectTemplate.addTemplate Crate
> ObjectTemplate.addTemplate Tree
Warning[WorldObjTemplBase] : Tree addTemplate Tree refused: it holds Tree
> ObjectTemplate.listTemplates
0 Crate
> Object.create Tree
id
> ObjectTemplate.create EntryPoint Door
Door
> ObjectTemplate.create Bundle Jeep
Jeep
> ObjectTemplate.addTemplate Door
> ObjectTemplate.create FreeCamera Cam
Cam
> Player.create Player Ann
Ann
> Object.create Door
id
> Object.name Door1
> Player.vehicle Door1
> Object.delete
> Player.create Player Bob
Bob
> Object.create Jeep
id
> Object.name Jeep1
> Player.vehicle Jeep1
> Object.delete
> Player.create Player Cid
Cid
> Object.create Cam
id
> Object.name Cam1
> Player.vehicle Cam1
> Object.delete
> ObjectTemplate.delete SP1
> Physics.gravity -1e30
> Object.create Crate
id
> Object.name Faller
> Object.absolutePosition 256/100/256
> Object.create Crate
id
> Object.absolutePosition 3e38/-3e38/3e38
> Object.create Rock
id
> Object.absolutePosition 1e39/0/1e30
> Object.create Door
id
> Object.name Door2
> Object.create Crate
id
> Player.active Ann
> Player.vehicle
NoObject
> Player.vehicle Door2
> Player.vehicle
Door2
> Player.active Bob
> Player.vehicle
NoObject
> Player.active Cid
> Player.vehicle
NoObject
> SpawnPointManager.listSpawnPoints
id
id
id
id
id
id
> SpawnPointManager.group 1
> SpawnPointManager.groupPos
0/0/0
> Object.active Faller
> Object.absolutePosition
256/<finite>/256
> echo alive
Echo: alive' "$out"

# The four entries the lines above make, each traced on the debugger output.
check "vehicles entered" 4 "$(grep -c '): Debug: WorldPlayer: setVehicle enter ok$' "$demo/err")"

# Both crates clip every tick; the log says so once a second.
clipped=$(grep -c 'Acceleration too big for (clipped): Crate: 0/-1000/0' "$demo/err")
[ "$clipped" -ge 1 ] && [ "$clipped" -le 3 ] || { echo "FAIL: $clipped clipping reports"; fail=1; }

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
