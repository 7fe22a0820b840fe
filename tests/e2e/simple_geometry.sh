#!/usr/bin/env bash
# Simple geometry and the soldier's collision geometry on the demo server: a
# SimpleGeom template set up by console lines, an object showing it whose
# own geometry is changed, and the demo's SkeletonCollisionMesh template,
# with no error or assertion logged.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data

root=$(new_demo_root) || exit 1
out=$(cd "$root" && printf '%s\n' 'GeometryTemplate.create SimpleGeom Marker' 'GeometryTemplate.type Plane' \
    'GeometryTemplate.type' 'ObjectTemplate.create SimpleObject MarkerObject' 'ObjectTemplate.geometry Marker' \
    'Object.create MarkerObject' 'Object.geometry.type' 'Object.geometry.tesselation 8/8' \
    'Object.geometry.tesselation' 'GeometryTemplate.tesselation' 'GeometryTemplate.active DemoBody' \
    'GeometryTemplate.name' | halvo_console 2>"$root.err")
check "exit code" 0 "$?"

# answer <command>: the line the console printed after the command.
answer() { awk -v c="> $1" '$0 == c { getline; print; exit }' <<<"$out"; }
check "template type" Plane "$(answer GeometryTemplate.type)"
check "object's geometry type" Plane "$(answer Object.geometry.type)"
check "object's tessellation" 8/8 "$(answer Object.geometry.tesselation)"
check "template's tessellation kept" 40/40 "$(answer GeometryTemplate.tesselation)"
check "the demo's body template" DemoBody "$(answer GeometryTemplate.name)"
check "setters print nothing" "> Object.geometry.tesselation" \
    "$(awk '$0 == "> Object.geometry.tesselation 8/8" { getline; print; exit }' <<<"$out")"

# The start-up's blood setting runs a command this build does not have yet.
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(cat "$root"/mods/Halvo/Logs/Debug_*.log "$root.err" <<<"$out" |
    grep -aE '\): (Error|Assert): |Error [^ ]* \([0-9]+\): ' | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
