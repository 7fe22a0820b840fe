#!/usr/bin/env bash
# Selector templates made by a script, saved with LodSelectorTemplate.saveAll,
# deleted, read back from the saved file and saved again give the same bytes;
# lines for another kind, unknown kinds and names outside the working folder
# are refused; the Portal settings answer.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_mod_root)
out=$(cd "$root" && printf '%s\n' \
    'LodSelectorTemplate.create DistanceSelector Tree' \
    'LodSelectorTemplate.addLodDistance 100' \
    'LodSelectorTemplate.addLodDistance 50' \
    'LodSelectorTemplate.getLodLevelCount' \
    'LodSelectorTemplate.path ../turret//x/' \
    'LodSelectorTemplate.create CompareSelector barrel' \
    'LodSelectorTemplate.addLodDistance 3' \
    'LodSelectorTemplate.addLodComparison 0.5' \
    'LodSelectorTemplate.create DistCompareSelector Cockpit' \
    'LodSelectorTemplate.addLodDistance 10000' \
    'LodSelectorTemplate.addLodComparison 2' \
    'LodSelectorTemplate.addLodComparison 1' \
    'LodSelectorTemplate.create DistCompareSelector2 wreck' \
    'LodSelectorTemplate.hasDestroyedLod 1' \
    'LodSelectorTemplate.addLodDistance 75.25' \
    'LodSelectorTemplate.addLodComparison 2.5' \
    'LodSelectorTemplate.create NoSuchKind x' \
    'LodSelectorTemplate.create DistanceSelector TREE' \
    'LodSelectorTemplate.addLodDistance 1' \
    'LodSelectorTemplate.saveAll' \
    'LodSelectorTemplate.deleteAll' \
    'LodSelectorTemplate.active' \
    'run LodSelectorTemplates.con' \
    'LodSelectorTemplate.saveAll again.con' \
    'LodSelectorTemplate.saveAll ../outside.con' \
    'Portal.debugLevel' \
    'Portal.showStats' \
    'Renderer.lodObjectDistanceLodFactor' | halvo_console 2>/dev/null)
check "exit code" 0 "$?"
check "level count" 3 "$(grep -A1 -x '> LodSelectorTemplate.getLodLevelCount' <<<"$out" | tail -1)"
check "same bytes after reading back" same \
    "$(cmp -s "$root/LodSelectorTemplates.con" "$root/again.con" && echo same || echo differ)"
check "four templates saved" 4 "$(grep -c '^LodSelectorTemplate.create ' "$root/LodSelectorTemplates.con")"
check "no active template after deleteAll" "No lod selector template" \
    "$(grep -A1 -x '> LodSelectorTemplate.active' <<<"$out" | tail -1)"
check "refused lines" 2 "$(grep -c '^Error : Unknown object or method!' <<<"$out")"
check "unknown kind, taken name, none active" 3 "$(grep -c '^No lod selector template$' <<<"$out")"
check "nothing written outside" absent "$([ -e "$root/../outside.con" ] && echo present || echo absent)"
check "Portal.debugLevel" 0 "$(grep -A1 -x '> Portal.debugLevel' <<<"$out" | tail -1)"
check "Portal.showStats" 0 "$(grep -A1 -x '> Portal.showStats' <<<"$out" | tail -1)"
check "distance factor" 1 "$(grep -A1 -x '> Renderer.lodObjectDistanceLodFactor' <<<"$out" | tail -1)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
