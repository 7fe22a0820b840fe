#!/usr/bin/env bash
# The demo soldier on the demo server: created above the plateau, it lands
# on its lowest body point; its layers stand and aim; a hundred points of
# damage kill it and its lower body plays a standing death.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root) || exit 1
start_fed "$root"
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$root.out" "$pid"; then
    printf '%s\n' 'Object.create DemoSoldier' 'Object.absolutePosition 250/40/262' 'Object.name Sol1' \
        'echo created' 1>&"$feed"
    # Three seconds to fall six units and come to rest.
    wait_for 'Echo: created' "$root.out" "$pid" && sleep 3
    printf '%s\n' 'Object.active Sol1' 'Object.absolutePosition' 'Object.showAnimationStateInfo' \
        'Object.handleDamage 100' 'Object.showAnimationStateInfo' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$root.out" "$pid"
fi
printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

position=$(awk '$0 == "> Object.absolutePosition" { getline; print; exit }' "$root.out")
check "at rest on the plateau" "landed" "$(awk -F/ -v p="$position" 'BEGIN {
    split(p, v, "/"); d = v[2] - 34.0; if (d < 0) d = -d
    if (v[1] == 250 && v[3] == 262 && d <= 0.05) print "landed"; else print p }')"
states=$(grep -a 'Info: WorldObjTemplTW: .* State: ' "$log" | sed 's/.*Info: WorldObjTemplTW: //; s/ frame:.*//')
check "standing, then dead" "Lower State: Lb_Stand speed:1/1/1
Upper State: Ub_StandAim speed:1/1/1
Lower State: Lb_DieChestStand speed:1/1/1
Upper State: Ub_DieChestStand speed:1/1/1" "$(sed 's/DieSlow/DieChestStand/g' <<<"$states")"

known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
