#!/usr/bin/env bash
# The program creates the material manager at start-up: scripts fill the
# table through the MaterialManager commands and the dump replays into the
# same table.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
work=$(new_mod_root)

out=$(cd "$work" && printf '%s\n' \
    'MaterialManager.material 5' \
    'MaterialManager.materialResistance' \
    'MaterialManager.materialDefGroup 2' \
    'MaterialManager.attGroup 3' \
    'MaterialManager.setCell 2 1.5' \
    'MaterialManager.getDamageMod 7 5' \
    'MaterialManager.dumpMaterialList' | halvo_console 2>/dev/null)
check "commands" '> MaterialManager.material 5
> MaterialManager.materialResistance
0.01
> MaterialManager.materialDefGroup 2
> MaterialManager.attGroup 3
> MaterialManager.setCell 2 1.5
> MaterialManager.getDamageMod 7 5
0
> MaterialManager.dumpMaterialList' "$out"
check "dump" 'MaterialManager.material 5
MaterialManager.materialDefGroup 2
MaterialManager.materialAttGroup -1
MaterialManager.materialDamage 0.000000
MaterialManager.materialFriction 1.000000
MaterialManager.materialElasticity 0.000000
MaterialManager.materialResistance 0.010000
MaterialManager.attGroup 3
MaterialManager.setCell 2 1.500000' "$(cat "$work/Logs/materialList.con")"

# The dump, run as a script, rebuilds the table: the cell answers again.
mv "$work/Logs/materialList.con" "$work/table.con"
out=$(cd "$work" && printf '%s\n' \
    'run table.con' \
    'MaterialManager.material 6' \
    'MaterialManager.materialAttGroup 3' \
    'MaterialManager.getDamageMod 6 5' | halvo_console 2>/dev/null)
[ "$(tail -n 1 <<<"$out")" = "1.5" ] || { echo "FAIL: replay"; echo "$out"; fail=1; }

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
