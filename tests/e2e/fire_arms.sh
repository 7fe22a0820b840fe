#!/usr/bin/env bash
# Fire arms templates on a dedicated server of the demo mod: defaults,
# magType and type as one property, coolDownPerSec per second on the
# console and per update inside, the weapon saved, loaded and saved again
# unchanged, the demo rifle a hand fire arm of item slot 3 made with its
# pool of bullets, and a fire arms bundle with properties of its own.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
cd "$(new_demo_root)" || exit 1

out=$(printf '%s\n' \
    'ObjectTemplate.create FireArms DemoGun' \
    'ObjectTemplate.getMagSize' 'ObjectTemplate.numOfMag' 'ObjectTemplate.velocity' 'ObjectTemplate.inputReload' \
    'ObjectTemplate.zoomFov' 'ObjectTemplate.projectileTemplate' \
    'ObjectTemplate.projectileTemplate DemoBullet' \
    'ObjectTemplate.coolDownPerSec 3' \
    'ObjectTemplate.coolDownPerSec' \
    'ObjectTemplate.magType 1' \
    'ObjectTemplate.type' \
    'ObjectTemplate.create FireArmsBundle DemoGuns' 'ObjectTemplate.inputReload' 'ObjectTemplate.numOfMag 2' \
    'ObjectTemplate.saveAll' \
    'ObjectTemplate.active DemoRifle' 'ObjectTemplate.coolDownPerSec' 'ObjectTemplate.itemIndex' \
    'ObjectTemplate.delayToUse' \
    'Object.create DemoRifle' 'Object.absolutePosition 100/60/100' | halvo_console 2>"$e2e_temp/err")
check "status" 0 "$?"
check "console answers" "DemoGun
30
3
200
24
-1
3
1
DemoGuns
9
1
3
3
0.5" "$(grep -v '^> \|^id[0-9]*$' <<<"$out" | grep -vx 'Warning\[WorldObjTemplFx\] : Lensflare makescript not supported!')"
check "rifle made" 1 "$(grep -c '^id[0-9]*$' <<<"$out")"
saved=object/ObjectTemplates.con
gun=$(awk '/^ObjectTemplate.create / { on = ($0 == "ObjectTemplate.create FireArms DemoGun") } on' "$saved")
for line in "ObjectTemplate.projectileTemplate DemoBullet" "ObjectTemplate.magSize 30" "ObjectTemplate.numOfMag 3" \
    "ObjectTemplate.velocity 200" "ObjectTemplate.magType 1" "ObjectTemplate.coolDownPerSec 3"; do
    check "saved: $line" 1 "$(grep -cx "$line" <<<"$gun")"
done
check "no error or assertion" "" "$(faults <(printf '%s\n' "$out") "$e2e_temp/err" | grep -v 'ObjectTemplate.showInFirstPerson 1' | head -5)"
check "demo rifle saved" 1 "$(grep -cx 'ObjectTemplate.setFireDev 2 0.3 0.05' "$saved")"
check "hand fire arm saved" 1 "$(grep -cx 'ObjectTemplate.create HandFireArms DemoRifle' "$saved")"
check "bundle saved" 1 "$(grep -cx 'ObjectTemplate.numOfMag 2' "$saved")"

# The saved file loaded by a fresh server and saved again gives the same bytes.
again=$(new_mod_root)
mkdir -p "$again/object" && cp "$saved" "$again/object/ObjectTemplates.con"
cd "$again" || exit 1
out=$(printf '%s\n' 'ObjectTemplate.loadAll' 'ObjectTemplate.defaultSaveFile object/Again.con' 'ObjectTemplate.saveAll' |
    halvo_console 2>"$e2e_temp/err")
check "loaded and saved" "1
1" "$(grep -v '^> ' <<<"$out" | grep -v 'Warning\|Debug')"
# Lens flare templates cannot be written as script: the first save leaves
# only the sun flare's heading, and the second has no flare to head.
without_flare() { awk '$0 == "rem *** DemoSun ***" { skip = 3 } skip > 0 { skip--; next } { print }' "$1"; }
cmp -s <(without_flare object/ObjectTemplates.con) object/Again.con ||
    { echo "FAIL: templates saved again differ"; diff <(without_flare object/ObjectTemplates.con) object/Again.con | head -20; fail=1; }
check "no error or assertion again" "" "$(faults <(printf '%s\n' "$out") "$e2e_temp/err" | grep -v 'ObjectTemplate.showInFirstPerson 1' | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
