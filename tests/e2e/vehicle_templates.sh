#!/usr/bin/env bash
# Vehicle part templates built by a script: the engine type constants, the
# gear count held to 1 .. 5, heat bar types by letter or digit with the
# Warning for others, commands refused for a template of another class,
# Sound.startEngines, the wing's child list, and the five part templates
# saved, loaded and saved again unchanged.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_mod_root)" || exit 1

out=$(printf '%s\n' \
    'ObjectTemplate.create Engine Motor' \
    'ObjectTemplate.setEngineType c_ETTank' \
    'ObjectTemplate.engineType' \
    'ObjectTemplate.numberOfGears 9' \
    'ObjectTemplate.numberOfGears' \
    'ObjectTemplate.setHeatBarType g' \
    'ObjectTemplate.getHeatBarType' \
    'ObjectTemplate.setHeatBarType X' \
    'ObjectTemplate.getHeatBarType' \
    'ObjectTemplate.setHullHeight 2' \
    'Sound.startEngines 1' \
    'Sound.startEngines' \
    'ObjectTemplate.create Wing Flap' \
    'ObjectTemplate.addTemplate Aileron' \
    'ObjectTemplate.listTemplates' \
    'echo c_ETPlane' 'echo c_ETCar' 'echo c_ETShip' 'echo c_ETRocket' 'echo c_ETTorpedo' | halvo_console 2>/dev/null)
check "status" 0 "$?"
check "console answers" "Motor
6
5
5
Warning[WorldObjTemplVehicle] : Error: X is an unknown Heat Bar Type.
4
Error  (0): ObjectTemplate.setHullHeight 2
Error : Unknown object or method!
1
Flap
0 Aileron
Echo: 1
Echo: 2
Echo: 9
Echo: 17
Echo: 25" "$(grep -v '^> ' <<<"$out")"

# The five part templates saved with ObjectTemplate.saveAll, loaded and saved
# again give the same file.
out=$(printf '%s\n' \
    'ObjectTemplate.create Engine Motor' \
    'ObjectTemplate.setEngineType c_ETTank' \
    'ObjectTemplate.numberOfGears 3' \
    'ObjectTemplate.create FloatingBundle Float' \
    'ObjectTemplate.create Spring Coil' \
    'ObjectTemplate.create Wing Flap' \
    'ObjectTemplate.addTemplate Aileron' \
    'ObjectTemplate.create LandingGear Gear' \
    'ObjectTemplate.saveAll' \
    'ObjectTemplate.loadAll' \
    'ObjectTemplate.defaultSaveFile object/Again.con' \
    'ObjectTemplate.saveAll' | halvo_console 2>/dev/null)
check "saved twice" "1
1
1" "$(grep -A1 -x '> ObjectTemplate.saveAll\|> ObjectTemplate.loadAll' <<<"$out" | grep -v '^>\|^--')"
check "all five saved" 5 "$(grep -c '^ObjectTemplate.create \(Engine\|FloatingBundle\|Spring\|Wing\|LandingGear\) ' object/ObjectTemplates.con)"
cmp -s object/ObjectTemplates.con object/Again.con || { echo "FAIL: templates saved again differ"; fail=1; }

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
