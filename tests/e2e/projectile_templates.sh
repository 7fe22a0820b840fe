#!/usr/bin/env bash
# Projectile and animated bundle templates on a dedicated server of the demo
# mod: the demo bullet answers its rows, a bullet object is made and rests
# in the pool, and an animated bundle without a skeleton refuses a bone.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

# The line the console printed after a command (the first time it was typed).
answer() { awk -v c="> $2" '$0 == c { getline; print; exit }' "$1"; }

root=$(new_demo_root) || exit 1
start_fed "$root" timeout 100 "$halvo" +dedicated 1
printf 'echo ready\n' 1>&"$feed"
if wait_for 'Echo: ready' "$root.out" "$pid"; then
    printf '%s\n' 'ObjectTemplate.active DemoBullet' ObjectTemplate.timeToLive ObjectTemplate.dieAfterColl \
        ObjectTemplate.material2 'Object.create DemoBullet' 'Object.absolutePosition 100/60/100' \
        'ObjectTemplate.create AnimatedBundle Rig' 'ObjectTemplate.bindToSkeletonPart Bip01_Spine' \
        'ObjectTemplate.useAsBone 0/1/0' 'echo done' 1>&"$feed"
    wait_for 'Echo: done' "$root.out" "$pid"
fi
printf 'quit\n' 1>&"$feed" 2>/dev/null
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

check "time to live" "CRD_NONE/3/0/0" "$(answer "$root.out" ObjectTemplate.timeToLive)"
check "dies after a collision" 1 "$(answer "$root.out" ObjectTemplate.dieAfterColl)"
check "second material" -1 "$(answer "$root.out" ObjectTemplate.material2)"
check "no skeleton to bind to" yes "$(grep -qa 'Warning: WorldObjTemplTW: Skeleton not loaded' "$log" && echo yes)"
check "no unknown command" "" "$(grep -a 'Unknown object or method' "$root.out" "$root.err")"
check "no error or assertion" "" "$(faults "$root.out" "$root.err" "$log" | grep -v 'ObjectTemplate.showInFirstPerson 1' | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
