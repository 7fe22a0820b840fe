#!/usr/bin/env bash
# The game's player from the console: made by its type name, saved as the
# TWPlayer lines that make it again, and the Player rows over it.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
root=$(new_mod_root)

out=$(cd "$root" && printf '%s\n' \
    'Player.listPlayerClasses' \
    'TWPlayer.create TWPlayer Bob' \
    'TWPlayer.isAi 1' \
    'Player.team 2' \
    'Player.spawnGroup 7' \
    'Player.team' \
    'Player.spawnGroup' \
    'Player.team 1' \
    'Player.spawnGroup' \
    'Player.kit 3' \
    'Player.kit' \
    'Player.isAlive' \
    'Player.vehicleHp' \
    'Player.debugStats' \
    'TWPlayer.create TWPlayer Ann' \
    'TWPlayer.isNetwork 1' \
    'Player.saveAll players.con' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "commands" '> Player.listPlayerClasses
Player
TWPlayer
> TWPlayer.create TWPlayer Bob
Bob
> TWPlayer.isAi 1
> Player.team 2
> Player.spawnGroup 7
> Player.team
2
> Player.spawnGroup
7
> Player.team 1
> Player.spawnGroup
0
> Player.kit 3
> Player.kit
3
> Player.isAlive
0
> Player.vehicleHp
-1
> Player.debugStats
Warning[TWMainNewRend] : QXV: Player Name = Bob
Warning[TWMainNewRend] : QXV: ==========================================
> TWPlayer.create TWPlayer Ann
Ann
> TWPlayer.isNetwork 1
> Player.saveAll players.con
1' "$out"
check "saved" 'TWPlayer.create TWPlayer Bob
TWPlayer.isAi 1
TWPlayer.create TWPlayer Ann
TWPlayer.isNetwork 1' "$(cat "$root/players.con" 2>&1)"

# The saved lines make the same players again.
out=$(cd "$root" && printf '%s\n' 'run players.con' 'Player.list' 'Player.active Bob' 'Player.isAi' \
    'Player.team' | halvo_console 2>/dev/null)
check "reloaded" '> run players.con
> Player.list
Bob
Ann
> Player.active Bob
> Player.isAi
1
> Player.team
-1' "$out"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
