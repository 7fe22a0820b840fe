#!/usr/bin/env bash
# The demo's strategies on a dedicated server: the level's strategy script
# defines Attack and Hold (and quietly keeps them when a map restart runs it
# again), its area condition finding the level's area Mid; selecting one shows its aggression, and after a
# name that does not exist is selected (with its warning) the strategy's
# properties are no longer found. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# What the console prints for the typed command it cannot find.
not_found="Error  (0): aiStrategy.numberOfAttacks
Error : Unknown object or method!"
known='Error  \(0\): aiStrategy.numberOfAttacks$'

root=$(new_demo_root) || exit 1
out=$(cd "$root" && printf '%s\n' 'run Levels/Demo/AI/Strategies.con' 'aiStrategy.listStrategies' 'aiStrategy.setActiveStrategy Attack' \
    'aiStrategy.aggression' 'aiStrategy.setActiveStrategy Nope' 'aiStrategy.numberOfAttacks' |
    XDG_DATA_HOME=$root/data halvo_console 2>"$root.err")
check "exit code" 0 "$?"
log=$(debug_log "$root")
check "the rows' output" "> run Levels/Demo/AI/Strategies.con
> aiStrategy.listStrategies
Attack
Hold
> aiStrategy.setActiveStrategy Attack
> aiStrategy.aggression
0.8
> aiStrategy.setActiveStrategy Nope
Warning[AIStrategic] : The strategy Nope does not exist.
> aiStrategy.numberOfAttacks
$not_found" "$out"
check "the unknown strategy" 1 "$(grep -c 'Warning: .*The strategy Nope does not exist\.' <<<"$log")"
check "the level's areas complete the condition on Mid" 0 "$(grep -c 'The strategic area Mid' <<<"$log")"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$root.err"; } | grep -vE -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
