#!/usr/bin/env bash
# Players from the console: a second player of the same name in another
# letter case is refused, the active player takes the flag commands, and
# saveAll writes the lines that make the players again in a new run.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
source "$(dirname "$0")/check.bash"
root=$(new_mod_root)

out=$(cd "$root" && printf '%s\n' \
    'Player.listPlayerClasses' \
    'Player.create Player Bob' \
    'Player.create Player bob' \
    'Player.active' \
    'Player.active BOB' \
    'Player.isAi 1' \
    'Player.create pl Ann' \
    'Player.isNetwork 1' \
    'Player.list' \
    'Player.saveAll players.con' | halvo_console 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] || { echo "exit code $rc"; fail=1; }
check "commands" '> Player.listPlayerClasses
Player
TWPlayer
> Player.create Player Bob
Bob
> Player.create Player bob
Warning[WorldPlayer] : player name already exists
NoPlayer
> Player.active
NoPlayer
> Player.active BOB
> Player.isAi 1
> Player.create pl Ann
Ann
> Player.isNetwork 1
> Player.list
Bob
Ann
> Player.saveAll players.con
1' "$out"
check "saved" 'Player.create Player Bob
Player.isAi 1
Player.create Player Ann
Player.isNetwork 1' "$(cat "$root/players.con" 2>&1)"

# The saved file makes the same players again.
out=$(cd "$root" && printf '%s\n' 'run players.con' 'Player.list' 'Player.active Bob' 'Player.isAi' \
    'Player.isNetwork' | halvo_console 2>/dev/null)
check "reloaded" '> run players.con
> Player.list
Bob
Ann
> Player.active Bob
> Player.isAi
1
> Player.isNetwork
0' "$out"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
