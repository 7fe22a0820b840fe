#!/usr/bin/env bash
# The demo level's AI maps, loose and packed: the first start declares the
# search maps and the Infantry, Car, Boat and Plane vehicles (the aircraft
# shares the car's map) and makes the maps into the level's Pathfinding
# folder, the second loads them, and a start without the folder writes the
# same bytes again (the car's and the boat's maps load only while their local
# and strategic files are there); the pathfinding tool's test search finds the
# same path on made and on loaded maps. AI.kill is refused while the AI runs, and
# nothing logs an Assert or an Error.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

run_start() { # demo root, log file
    (cd "$1" && printf '%s\n' 'AI.getNVehicles' 'AITools.pathfindingTrigger 86/30/86 130/30/86' \
        'AITools.pathfinding_localSearch 0 0 86/30/86 130/30/86' 'AI.validateMaps' 'AI.kill' | halvo_console 2>"$2")
}

for form in loose packed; do
    if [ "$form" = packed ]; then
        demo=$(new_demo_root --packed) || exit 1
    else
        demo=$(new_demo_root) || exit 1
    fi
    folder="$demo/Levels/Demo/Pathfinding"
    # Every start hosts Demo (a start moves the map list on to the next level).
    printf 'game.addLevel Demo GPM_CQ Halvo\ngame.setCurrentLevel Demo GPM_CQ Halvo\n' \
        >"$demo/mods/Halvo/Settings/maplist.con"
    log=$(mktemp "$e2e_temp/log.XXXXXX")
    out=$(run_start "$demo" "$log")
    check "$form: first start's console" "> AI.getNVehicles
4
> AITools.pathfindingTrigger 86/30/86 130/30/86
> AITools.pathfinding_localSearch 0 0 86/30/86 130/30/86
Localsearch ok. Length: 12
> AI.validateMaps
> AI.kill
Warning[AI] : Refused AI.kill: the AI is running and uses the AI's managers" "$out"
    check "$form: the maps are made" "yes yes yes" "$(grep -q 'Local search map InfantryMap created' "$log" && echo yes) $(grep -q 'Local search map CarMap created' "$log" && echo yes) $(grep -q 'Local search map BoatMap created' "$log" && echo yes)"
    check "$form: none is incompatible" "" "$(grep 'is incompatible' "$log")"
    check "$form: the files" "Boat.raw
BoatInfo.raw
BoatMapLevel1.raw
BoatMapLevel18Bit.raw
BoatMapLevel2.raw
BoatMapLevel28Bit.raw
BoatMapLevel3.raw
BoatMapLevel38Bit.raw
Car.raw
CarInfo.raw
CarMapLevel1.raw
CarMapLevel18Bit.raw
CarMapLevel2.raw
CarMapLevel28Bit.raw
CarMapLevel3.raw
CarMapLevel38Bit.raw
Infantry.raw
InfantryInfo.raw
InfantryMapLevel0.raw
InfantryMapLevel08Bit.raw
InfantryMapLevel1.raw
InfantryMapLevel18Bit.raw
InfantryMapLevel2.raw
InfantryMapLevel28Bit.raw" "$(ls "$folder" | LC_ALL=C sort)"
    check "$form: the strategic map's size" "1032" "$(stat -c %s "$folder/Infantry.raw")"
    check "$form: no Assert or Error on the first start" "" "$(grep -E '\): (Assert|Error):' "$log")"
    sums=$(cd "$folder" && md5sum * | LC_ALL=C sort)

    run_start "$demo" "$log" >/dev/null
    check "$form: the second start loads" "yes" "$(grep -q 'Successfully loaded maps' "$log" && echo yes)"
    check "$form: the second start makes nothing" "" "$(grep 'search map .* created' "$log")"
    check "$form: the same search on the loaded maps" "yes" \
        "$(grep -q 'Info: AITools: Localsearch ok. Length: 12' "$log" && echo yes)"
    check "$form: no Assert or Error on the second start" "" "$(grep -E '\): (Assert|Error):' "$log")"

    # Made again from scratch, once: the packed form makes them the same way.
    if [ "$form" = loose ]; then
        rm -rf "$folder"
        run_start "$demo" "$log" >/dev/null
        check "$form: made again, the same bytes" "$sums" "$(cd "$folder" && md5sum * | LC_ALL=C sort)"
        # Without the car's strategic map its local one is not loaded either.
        rm "$folder/Car.raw"
        check "$form: half the car's maps, the soldier alone" "1" \
            "$(run_start "$demo" "$log" | sed -n '/^> AI.getNVehicles$/{n;p}')"
        check "$form: half the car's maps, nothing made" "" "$(grep 'search map .* created' "$log")"
        check "$form: half the car's maps, no Assert or Error" "" "$(grep -E '\): (Assert|Error):' "$log")"
    else
        check "packed: the same bytes as loose" "$loose_sums" "$sums"
    fi
    loose_sums=$sums
done

# The AI mesh export: the demo rock's four triangles, one of a single
# triangle, and a file that is no mesh, which costs only itself.
python3 - "$(dirname "$0")/../../scripts" "$demo/AIMeshes" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_demo as demo
collision = demo.simple_collision_mesh(((0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 0.0, 1.0)), [(0, 1, 2, 0)])
mesh = demo.standard_mesh(((0.0, 0.0, 0.0), (1.0, 0.0, 1.0)), [(demo.SIMPLE_COLLISION_MESH, collision)],
                          [[demo.box_render_block("tri")]])
open(sys.argv[2] + "/tri_a1.sm", "wb").write(mesh)
open(sys.argv[2] + "/bad.sm", "wb").write(b"no mesh")
PY
(cd "$demo" && printf 'AI.compileAIMeshes\n' | halvo_console 2>"$log" >/dev/null)
check "the AI meshes' triangle files" "146 rock_a1.aim
38 tri_a1.aim" "$(cd "$demo/AIMeshes" && stat -c '%s %n' *.aim)"
check "the first corner of the single triangle" "01 00 00 00 00 00" "$(od -An -tx1 -N6 "$demo/AIMeshes/tri_a1.aim" | xargs)"
check "the file that is no mesh is reported" "yes" "$(grep -q "Couldn't load ai mesh: bad.sm" "$log" && echo yes)"

exit $fail
