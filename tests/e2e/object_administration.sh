#!/usr/bin/env bash
# Templates and objects made by a script are saved, dropped, loaded again and
# saved a second time: both saves are the same bytes. A file name that leaves
# the working folder is refused. The editor's layer table starts anew.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
root=$(new_mod_root)

out=$(cd "$root" && printf '%s\n' \
    'ObjectTemplate.create SimpleObject Crate' \
    'ObjectTemplate.create Bundle Tower' \
    'ObjectTemplate.addTemplate Crate' \
    'Object.create Crate' \
    'Object.name Crate1' \
    'Object.info' \
    'Object.create Tower' \
    'Object.absolutePosition 5/0/7' \
    'Object.rotation 90/0/0' \
    'ObjectTemplate.saveAll' \
    'Object.saveAll' \
    'Object.deleteAll' \
    'ObjectTemplate.loadAll' \
    'ObjectTemplate.active' \
    'Object.loadAll' \
    'Object.active' \
    'ObjectTemplate.list' \
    'ObjectTemplate.defaultSaveFile object/Again.con' \
    'Object.defaultSaveFile level/Again.con' \
    'ObjectTemplate.saveAll' \
    'Object.saveAll' \
    'Object.saveAll ../x.con' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "console" '> ObjectTemplate.create SimpleObject Crate
Crate
> ObjectTemplate.create Bundle Tower
Tower
> ObjectTemplate.addTemplate Crate
> Object.create Crate
id1
> Object.name Crate1
> Object.info
"Crate1" with ID 1 of template "Crate" of primitive SimpleObject
> Object.create Tower
id3
> Object.absolutePosition 5/0/7
> Object.rotation 90/0/0
> ObjectTemplate.saveAll
1
> Object.saveAll
1
> Object.deleteAll
> ObjectTemplate.loadAll
1
> ObjectTemplate.active
NoObjectTemplate
> Object.loadAll
1
> Object.active
NoObject
> ObjectTemplate.list
ObjectManagerCamera
Crate
Tower
> ObjectTemplate.defaultSaveFile object/Again.con
> Object.defaultSaveFile level/Again.con
> ObjectTemplate.saveAll
1
> Object.saveAll
1
> Object.saveAll ../x.con
Error: Object.saveAll: refused path "../x.con": not a name below the working f
 older
Warning[ToolObject] : Object.saveAll: refused path "../x.con": not a name belo
 w the working folder
0' "$out"

check "objects file" 'rem
rem *** Crate1 ***
rem
Object.create Crate 
Object.name Crate1
Object.absolutePosition 0/0/0
rem
rem ***  ***
rem
Object.create Tower 
Object.absolutePosition 5/0/7
Object.rotation 90/-0/0' "$(cat "$root/level/Objects.con")"
check "templates file" 'rem
rem *** Templates in separate files ***
rem
rem
rem *** Crate ***
rem
ObjectTemplate.create SimpleObject Crate
rem
rem *** Tower ***
rem
ObjectTemplate.create Bundle Tower
rem -------------------------------------
ObjectTemplate.addTemplate Crate
rem -------------------------------------' "$(cat "$root/object/ObjectTemplates.con")"
cmp -s "$root/level/Objects.con" "$root/level/Again.con" || { echo "FAIL: objects saved again differ"; fail=1; }
cmp -s "$root/object/ObjectTemplates.con" "$root/object/Again.con" || { echo "FAIL: templates saved again differ"; fail=1; }
[ ! -e "$root/../x.con" ] || { echo "FAIL: ../x.con written"; fail=1; }

# A template kept in its own file comes back through the main file's run line.
root=$(new_mod_root)
out=$(cd "$root" && printf '%s\n' \
    'ObjectTemplate.create SimpleObject Crate' \
    'ObjectTemplate.create SimpleObject Alone' \
    'ObjectTemplate.saveInSeparateFile 1' \
    'ObjectTemplate.saveAll' \
    'ObjectTemplate.loadAll' \
    'ObjectTemplate.list' | halvo_console 2>/dev/null)
check "separate file's run line" "run object/Alone.con" "$(grep -a '^run ' "$root/object/ObjectTemplates.con")"
check "templates after loading" "Alone
Crate" "$(sed -n '/^> ObjectTemplate.list$/,$p' <<<"$out" | sed 1d)"

# Each run starts with the layer "main" alone and no active layer.
root=$(new_mod_root)
out=$(cd "$root" && printf '%s\n' \
    'Editor.getActiveLayer' \
    'Editor.getActiveLayerId' \
    'Editor.createNewLayer Trees' \
    'Editor.hideLayer' \
    'Editor.listLayers' | halvo_console 2>/dev/null)
check "layers" '> Editor.getActiveLayer
None
> Editor.getActiveLayerId
-1
> Editor.createNewLayer Trees
> Editor.hideLayer
> Editor.listLayers
0 main 
1 Trees is hidden is active' "$out"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
