#!/usr/bin/env bash
# The object editor's console rows on the demo server: with the editor on, a
# mesh file is shown as an object, a slab is placed, the demo's trees are
# scattered with fixed ranges and every saved object is moved up 5; the
# editor's save writes the templates and objects. A second run on the same
# folder loads them back: the slab stands where it was placed (plus the
# move) and a tree keeps its new size.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

root=$(new_demo_root) || exit 1
# A mesh file no template of the demo names yet.
cp "$root/StandardMesh/crate.sm" "$root/StandardMesh/editorbox.sm"

# The last line the command's last run printed (warnings may come first).
answer() {
    awk -v c="> $1" '$0 == c { on = 1; last = ""; next } on && /^> / { on = 0 } on { last = $0 } END { print last }' \
        "$root.out"
}
ask() { # marker, lines...
    local marker=$1
    shift
    printf '%s\n' "$@" "echo $marker" 1>&"$feed"
    wait_for "Echo: $marker" "$root.out" "$pid"
}
# finish <name>: ends the running program and keeps what it printed as <root>.<name>.
finish() {
    printf 'quit\n' 1>&"$feed" 2>/dev/null
    exec {feed}>&-
    wait_exit "$pid"
    check "$1: exit code" 0 "$?"
    mv "$root.out" "$root.$1.out"
    mv "$root.err" "$root.$1.err"
    rm -f "$root.in"
}

start_fed "$root"
ask shown 'Editor.enable' 'Editor.viewMesh StandardMesh editorbox' 'Object.info'
check "viewMesh shows the file as an object" 'of template "editorbox" of primitive SimpleObject' \
    "$(answer Object.info | grep -o 'of template.*')"
ask placed 'Object.create Slab' 'Object.name EditorSlab' 'Object.absolutePosition 40/60/40' \
    'Editor.randScaleHeight 1.5/1.5' 'Editor.randScaleWidth 0.5/0.5' 'Editor.randAllObjectsOfTemplate DemoTree' \
    'Object.active DemoTree3' 'Object.geometry.scale' 'Object.absolutePosition'
check "the trees take the ranges" 0.75/1.5/0.75 "$(answer Object.geometry.scale)"
IFS=/ read -r x y z <<<"$(answer Object.absolutePosition)"
tree=$x/$(awk -v y="$y" 'BEGIN { print y + 5 }')/$z
ask moved 'Editor.moveAllObjects 0/5/0' 'Object.absolutePosition' 'Editor.disable' 'Editor.isStrafing' \
    'Editor.saveAllTemplatesAndObjects'
check "moveAllObjects lifts the tree" "$tree" "$(answer Object.absolutePosition)"
check "the editor's settings read back" 1 "$(answer Editor.isStrafing)"
check "the save" 1 "$(answer Editor.saveAllTemplatesAndObjects)"
finish first
has_lines "the objects file" "$root/level/Objects.con" "Object.name EditorSlab" "Object.absolutePosition 40/65/40" \
    "Object.geometry.scale 0.75/1.5/0.75"
has_lines "the templates file" "$root/object/ObjectTemplates.con" "ObjectTemplate.create SimpleObject editorbox"

# Each start moves the map list on to the next level: the second one hosts the demo level again.
sed -i 's/^game.setCurrentLevel .*/game.setCurrentLevel Demo GPM_CQ Halvo/' "$root/mods/Halvo/Settings/maplist.con"
start_fed "$root"
ask loaded 'Editor.loadAllTemplatesAndObjects'
check "the load" 1 "$(answer Editor.loadAllTemplatesAndObjects)"
ask slab 'Object.active EditorSlab' 'Object.absolutePosition'
check "the slab is back where it was placed" 40/65/40 "$(answer Object.absolutePosition)"
ask tree 'Object.active DemoTree3' 'Object.geometry.scale' 'Object.absolutePosition' \
    'ObjectTemplate.active editorbox' 'ObjectTemplate.active'
check "the tree keeps its size" 0.75/1.5/0.75 "$(answer Object.geometry.scale)"
check "and its place" "$tree" "$(answer Object.absolutePosition)"
check "the shown mesh's template is back" editorbox "$(answer ObjectTemplate.active)"
finish second

check "no assertion" "" "$(grep -ah '): Assert: ' "$root".*.out "$root".*.err | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
