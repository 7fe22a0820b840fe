#!/usr/bin/env bash
# The world module's console objects answer from start-up: physics settings,
# templates created by class name with their flags, the class list, the
# level's extent and the grid set-up. Players save into "level/players.con"
# by default.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
work=$(new_mod_root)

out=$(cd "$work" && printf '%s\n' \
    'Physics.gravity' \
    'ObjectTemplate.create SimpleObject Crate' \
    'ObjectTemplate.hasMobilePhysics 1' \
    'ObjectTemplate.isNotSaveable 1' \
    'ObjectTemplate.isNotSaveable' \
    'ObjectTemplate.name' \
    'ObjectTemplate.create SimpleObject crate' \
    'ObjectTemplate.name' \
    'ObjectTemplate.listTemplateClasses' \
    'ObjectGrid.getMinMaxObject' \
    'ObjectGrid.getMinMaxTrack' \
    'Object.initGrid 0/0 2048/2048 0 0/0/0' \
    'Object.name' \
    'Physics.wind 1/0/-2' \
    'Physics.wind' \
    'Player.create Player Ann' \
    'Player.list' \
    'Player.saveAll' | halvo_console 2>"$work/err")
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "commands" '> Physics.gravity
-14.73
> ObjectTemplate.create SimpleObject Crate
Crate
> ObjectTemplate.hasMobilePhysics 1
> ObjectTemplate.isNotSaveable 1
> ObjectTemplate.isNotSaveable
1
> ObjectTemplate.name
Crate
> ObjectTemplate.create SimpleObject crate
Warning[WorldObjTemplBase] : ------------- objecttemplate:crate found. create 
 fails. 
NoObjectTemplate
> ObjectTemplate.name
Error  (0): ObjectTemplate.name
Error : Unknown object or method!
> ObjectTemplate.listTemplateClasses
Bundle
Camera
EffectBundle
Emitter
Engine
EntryPoint
FloatingBundle
LensFlare
Light
Particle
RotationalBundle
SimpleObject
Spring
Wing
FreeCamera
Item
TWSoldier
FireArms
Projectile
Kit
HandFireArms
FireArmsBundle
Flag
AnimatedBundle
SpawnPoint
SpriteParticle
ObjectSpawner
FlagBase
KitPart
SupplyDepot
ControlPoint
LodObject
LandingGear
Obstacle
AreaObject
DestroyTargetObjectiveTemplate
ANDCompositeObjectiveTemplate
TimerObjectiveTemplate
ActiveKitPart
PlayerControlObject
SeatObject
SonarObject
DummyObject
> ObjectGrid.getMinMaxObject
100000/100000/100000 -100000/-100000/-100000
> ObjectGrid.getMinMaxTrack
No Track
> Object.initGrid 0/0 2048/2048 0 0/0/0
> Object.name
Error  (0): Object.name
Error : Unknown object or method!
> Physics.wind 1/0/-2
> Physics.wind
1/0/-2
> Player.create Player Ann
Ann
> Player.list
Ann
> Player.saveAll
1' "$out"

# The duplicate is a warning naming the template; the grid set-up logs its
# centre and radius and no error.
check "log" 'Warning: WorldObjTemplBase: ------------- objecttemplate:crate found. create fails. 
Debug: WorldObject: initQuadTreeCuller(). mid:1024/0/1024 radius:2448.15' \
    "$(grep -E 'objecttemplate:|initQuadTreeCuller|grid not sqr' "$work/err" | sed 's/^[^:]*: //')"
written=$(cd "$work" && find . -type f | grep -vE '^\./(err|Halvo\.pid|level/players\.con|mods/Halvo/init\.con|mods/Halvo/Logs/.*)$' |
          grep -vE '^\./(mods/Halvo/Settings/(maplist|ServerSettings)\.con|Common/Init\.con|Levels/Demo/(Init\.con|loadcounter\.dat)|LoadingProfile\.txt)$')
[ -z "$written" ] || { echo "FAIL: files written"; echo "$written"; fail=1; }

# A file name that leaves the working folder is refused and nothing is saved.
err=$(cd "$work" && printf '%s\n' 'Player.saveAll ../x' | halvo_console 2>&1 >/dev/null)
case "$err" in
*'Player.saveAll: refused path "../x"'*) ;;
*) echo "FAIL: no refusal of ../x"; echo "$err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
