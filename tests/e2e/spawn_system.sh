#!/usr/bin/env bash
# The program starts with the game's spawn point manager: scripts make spawn
# groups and spawn point templates, objects of those templates file
# themselves into their group, and the group commands are refused until a
# group is selected, the template commands while another class is active.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
work=$(new_mod_root)

refused() { printf 'Error  (0): %s\nError : Unknown object or method!' "$1"; }

out=$(cd "$work" && printf '%s\n' \
    'SpawnPointManager.groupTeam' \
    'SpawnPointManager.group 1' \
    'SpawnPointManager.groupTeam 1' \
    'SpawnPointManager.group' \
    'SpawnPointManager.groupTeam' \
    'SpawnPointManager.groupEnableToChangeTeam 0' \
    'SpawnPointManager.groupTeam 2' \
    'SpawnPointManager.groupTeam' \
    'ObjectTemplate.create SimpleObject Crate' \
    'ObjectTemplate.setGroup 1' \
    'ObjectTemplate.create SpawnPoint SP1' \
    'ObjectTemplate.setGroup 1' \
    'ObjectTemplate.getGroup' | halvo_console 2>/dev/null)
check "groups, teams and refusals" "> SpawnPointManager.groupTeam
$(refused SpawnPointManager.groupTeam)
> SpawnPointManager.group 1
> SpawnPointManager.groupTeam 1
> SpawnPointManager.group
1
> SpawnPointManager.groupTeam
1
> SpawnPointManager.groupEnableToChangeTeam 0
> SpawnPointManager.groupTeam 2
> SpawnPointManager.groupTeam
1
> ObjectTemplate.create SimpleObject Crate
Crate
> ObjectTemplate.setGroup 1
$(refused 'ObjectTemplate.setGroup 1')
> ObjectTemplate.create SpawnPoint SP1
SP1
> ObjectTemplate.setGroup 1
> ObjectTemplate.getGroup
1" "$out"

# Two objects of the template, placed by script, are the group's spawn points.
out=$(cd "$work" && printf '%s\n' \
    'SpawnPointManager.group 1' \
    'SpawnPointManager.groupTeam 1' \
    'ObjectTemplate.create SpawnPoint SP1' \
    'ObjectTemplate.setGroup 1' \
    'Object.create SP1' \
    'Object.absolutePosition 100/60/100' \
    'Object.create SP1' \
    'Object.absolutePosition 100/60/110' \
    'SpawnPointManager.group' \
    'SpawnPointManager.groupTeam' \
    'SpawnPointManager.listSpawnPoints' | halvo_console 2>/dev/null)
check "group after placing" "1
1" "$(grep -A1 -x '> SpawnPointManager.group\|> SpawnPointManager.groupTeam' <<<"$out" | grep -v '^>\|^--')"
check "two spawn points listed" 2 "$(sed -n '/^> SpawnPointManager.listSpawnPoints$/,$p' <<<"$out" | grep -cx 'id[0-9][0-9]*')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
