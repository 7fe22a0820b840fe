#!/usr/bin/env bash
# A dedicated server from start-up to exit: the mod its map list names, the
# server branch, the map list written back, a clean end on quit and on
# SIGTERM, and a restart that re-executes the program in the same process
# under the same name.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

errors() { grep -h '): Error: \|): Assert: ' "$@"; }

# The standard root: map list, server settings, common and level init scripts.
root=$(new_mod_root)
out=$(cd "$root" && printf 'echo ready\nquit\n' | timeout 100 "$halvo" +dedicated 1 2>"$e2e_temp/err")
check "exit code after quit" 0 "$?"
check "first line" "cmd:+dedicated 1" "$(head -n 1 <<<"$out")"
check "mod from the map list" "using gpm 'GPM_CQ' mod Halvo
 from mods/Halvo/Settings/maplist.con" "$(grep -A1 '^using gpm' <<<"$out")"
grep -qx 'Echo: ready' <<<"$out" || { echo "FAIL: console line not run"; fail=1; }
grep -q '): Debug: TWMainNewRend: Dedicated Server, textbased running\.\.$' "$e2e_temp/err" ||
    { echo "FAIL: server branch"; fail=1; }
grep -q '): Debug: TWMainNewRend: startHostGame: ' "$e2e_temp/err" || { echo "FAIL: host game line"; fail=1; }
check "no errors" "" "$(errors "$e2e_temp/err" "$root"/mods/Halvo/Logs/Debug_*.log)"

# SIGTERM ends the server cleanly, through the whole shutdown.
out=$(cd "$root" && printf 'echo x' | halvo_until 'Echo: x' 2>/dev/null)
check "exit code after SIGTERM" 0 "$?"
grep -q 'Warning: TWMainNewRend: geom::geometryTemplateManager->deleteAll() temporarly removed' \
    "$root"/mods/Halvo/Logs/Debug_*.log || { echo "FAIL: shutdown warning"; fail=1; }

# The current-level line in capitals names another mod: its logs, its mode.
other=$(new_mod_root)
make_mod_root "$other" redaz1
printf 'game.addLevel Demo GPM_CTF redaz1\nGAME.SETCURRENTLEVEL Demo GPM_CTF redaz1\n' \
    >"$other/mods/Halvo/Settings/maplist.con"
out=$(cd "$other" && printf 'quit\n' | timeout 100 "$halvo" +dedicated 1 2>/dev/null)
check "exit code with another mod" 0 "$?"
grep -qx "using gpm 'GPM_CTF' mod redaz1" <<<"$out" || { echo "FAIL: other mod"; fail=1; }
ls "$other"/mods/redaz1/Logs/Debug_*.log >/dev/null 2>&1 || { echo "FAIL: logs of the map list's mod"; fail=1; }

# Without a map list start-up says so and the server still runs.
bare=$(new_mod_root)
rm "$bare/mods/Halvo/Settings/maplist.con"
out=$(cd "$bare" && printf 'echo alive\n' | halvo_console 2>"$e2e_temp/err")
check "exit code without a map list" 0 "$?"
check "console without a map list" "> echo alive
Echo: alive" "$out"
grep -q "): Error: TWMainNewRend: couldn't open 'mods/Halvo/Settings/maplist.con'$" "$e2e_temp/err" ||
    { echo "FAIL: missing map list error"; fail=1; }
[ ! -e "$bare/mods/Halvo/Settings/maplist.con" ] || { echo "FAIL: an empty map list was written"; fail=1; }

# Each start hosts the current level and writes the list back with the level
# after it as the new current level, for the next start: a start and "quit"
# twice host A, then B, and leave A current again.
listed=$(new_mod_root)
mkdir -p "$listed/Levels/B"
printf 'rem the second level\n' >"$listed/Levels/B/Init.con"
printf 'game.addLevel A GPM_CQ Halvo\ngame.addLevel B GPM_CQ Halvo\ngame.setCurrentLevel A GPM_CQ Halvo\n' \
    >"$listed/mods/Halvo/Settings/maplist.con"
for level in A B; do
    next=$([ "$level" = A ] && echo B || echo A)
    out=$(cd "$listed" && printf 'quit\n' | timeout 100 "$halvo" +dedicated 1 2>/dev/null)
    check "start hosting $level: exit code" 0 "$?"
    grep -q "^Level:Levels/$level/ " <<<"$out" || check "start hosting $level: the level hosted" "$level" "(another)"
    check "start hosting $level: map list written back" "game.addLevel A GPM_CQ Halvo
game.addLevel B GPM_CQ Halvo
game.setCurrentLevel $next GPM_CQ Halvo" "$(cat "$listed/mods/Halvo/Settings/maplist.con")"
done

# exitAtRestart: the restart ends the process with 0 and starts none.
ending=$(new_mod_root)
out=$(cd "$ending" && printf 'game.exitAtRestart 1\ngame.restartHalvoexe\necho not reached\n' |
      timeout 100 "$halvo" +dedicated 1 2>"$e2e_temp/err")
check "exit code with exitAtRestart" 0 "$?"
check "one process" 1 "$(grep -c '^cmd:' <<<"$out")"
grep -q 'not reached' <<<"$out" && { echo "FAIL: a line after the restart ran"; fail=1; }
grep -q '): Debug: TWMainNewRend: \*\*\* restartHalvo $' "$e2e_temp/err" || { echo "FAIL: restart line"; fail=1; }
check "process-id file after the restart" "-1" "$(cat "$ending/Halvo.pid")"

# A restart re-executes the program in the same process, which goes on
# reading the same standard input (lines written once the new process
# printed its command line, so none waits in the old one's reader).
again=$(new_mod_root)
again_port=$(free_ports)
printf 'game.serverInternet 0\ngame.serverDedicated 1\ngame.serverEventLogging 1\ngame.serverPort %s\n' "$again_port" \
    >"$again/mods/Halvo/Settings/ServerSettings.con"
fifo=$e2e_temp/console.fifo
mkfifo "$fifo"
output=$e2e_temp/restart.out
# Started under a name of its own, which the restarted program keeps.
(cd "$again" && exec -a HalvoServer "$halvo" +dedicated 1 <"$fifo" >"$output" 2>"$e2e_temp/err") &
pid=$!
exec 3>"$fifo"
printf 'game.dedicatedServer 1\ngame.restartHalvoexe\n' >&3
wait_count 2 'cmd:' "$output" "$pid"
check "restarted command line" "cmd:+restart 1 +dedicated 1" "$(grep '^cmd:' "$output" | sed -n 2p)"
check "same process" "$pid" "$(head -n 1 "$again/Halvo.pid")"
check "program name kept" HalvoServer "$(tr '\0' '\n' <"/proc/$pid/cmdline" | head -n 1)"
# The process name (what pgrep finds) is still the program file's.
check "process name kept" "$(basename "$halvo" | cut -c1-15)" "$(cat "/proc/$pid/comm")"
printf 'echo after\nquit\n' >&3
exec 3>&-
wait "$pid"
check "exit code after the restart" 0 "$?"
grep -qx 'Echo: after' "$output" || { echo "FAIL: console after the restart"; fail=1; }
grep -q 'arguments: +restart 1 +dedicated 1$' "$e2e_temp/err" || { echo "FAIL: arguments line"; fail=1; }
# Both runs keep their logs, also when they started within one minute (the
# second run's names then end in "_1").
logs=$(cd "$again/mods/Halvo/Logs" && ls)
check "debug logs of both runs" 2 "$(grep -cE '^Debug_.*_Server(_1)?\.log$' <<<"$logs")"
check "game logs of both runs" 2 "$(grep -cE '^Log_.*_Server(_1)?\.log$' <<<"$logs")"
check "event logs of both runs" 2 "$(grep -cE "^ev_$again_port-[0-9]{8}_[0-9]{4}(_1)?\.xml\$" <<<"$logs")"
check "the first run's debug log" 1 "$(grep -l 'restartHalvo' "$again"/mods/Halvo/Logs/Debug_*_Server*.log | wc -l)"
for event in "$again"/mods/Halvo/Logs/ev_*.xml; do
    grep -q '^<tw:log ' "$event" || { echo "FAIL: an event log lost its opening: $event"; fail=1; }
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
