#!/usr/bin/env bash
# Effect templates on a dedicated server of the demo mod: the blood emitter
# the start-up's blood setting selects, an emitter template written back line
# for line, and the demo explosion (a bundle whose sparks emitter starts at
# once) that ends itself and everything it made within its two seconds.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# The line the console printed after a command (the first time it was typed).
answer() { awk -v c="> $2" '$0 == c { getline; print; exit }' "$1"; }
# The lines a command printed, up to the next typed line (the nth time it was typed).
answers() {
    awk -v c="> $2" -v n="$3" '$0 == c { seen++; if (seen == n) { on = 1; next } }
        on && /^> / { exit } on { print }' "$1"
}

root=$(new_demo_root) || exit 1
start_fed "$root" timeout 100 "$halvo" +dedicated 1
printf 'echo ready\n' 1>&"$feed"
wait_for 'Echo: ready' "$root.out" "$pid"
printf '%s\n' 'ObjectTemplate.active Em_blood02' ObjectTemplate.showInFirstPerson \
    'ObjectTemplate.create Emitter T' 'ObjectTemplate.template DemoSpark' 'ObjectTemplate.looping 1' \
    'ObjectTemplate.intensity CRD_UNIFORM/10/20/0' 'ObjectTemplate.intensityOverTime 0/1|100/0' \
    'ObjectTemplate.relativePositionInUp CRD_NONE/0/5/1' 'ObjectTemplate.intensityAtSpeed 20' \
    'ObjectTemplate.isSpawnEffect 1' ObjectTemplate.printScript \
    'Object.create DemoExplosion' 'Object.absolutePosition 100/40/100' \
    'Object.listObjectsOfTemplate DemoExplosion' 'echo first' 1>&"$feed"
wait_for 'Echo: first' "$root.out" "$pid"
sleep 3
printf '%s\n' 'Object.listObjectsOfTemplate DemoExplosion' 'Object.listObjectsOfTemplate DemoSpark' \
    'echo second' 1>&"$feed"
wait_for 'Echo: second' "$root.out" "$pid"
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
status=$?

check "exit code" 0 "$status"
check "the blood emitter answers" 1 "$(answer "$root.out" ObjectTemplate.showInFirstPerson)"
check "the emitter's script" "ObjectTemplate.create Emitter T
ObjectTemplate.template DemoSpark
ObjectTemplate.looping 1
ObjectTemplate.intensity CRD_UNIFORM/10/20/0
ObjectTemplate.intensityOverTime 0/1|100/0
ObjectTemplate.IntensityAtSpeed 20
ObjectTemplate.relativePositionInUp CRD_NONE/0/5/1
ObjectTemplate.startRotation CRD_NONE/1/0/0
ObjectTemplate.IsSpawnEffect 1" "$(answers "$root.out" ObjectTemplate.printScript 1)"
check "one explosion" 1 "$(answers "$root.out" 'Object.listObjectsOfTemplate DemoExplosion' 1 | grep -c DemoExplosion)"
check "no explosion three seconds later" "" "$(answers "$root.out" 'Object.listObjectsOfTemplate DemoExplosion' 2)"
check "no sparks object left" "" "$(answers "$root.out" 'Object.listObjectsOfTemplate DemoSpark' 1)"
check "no unknown command" "" "$(grep -a 'Unknown object or method' "$root.out" "$root.err")"
check "no error or assertion" "" "$(grep -aE '\): (Error|Assert): |Error [^ ]* \([0-9]+\): ' "$root.out" "$root.err" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
