#!/usr/bin/env bash
# A dedicated server's settings typed on its console: the server settings
# file (owner only, written whole), the map list and the level check, and
# values that would change the written file refused. A map change restarts
# the program: the settings file stays as the operator left it (edits of the
# running server's file, its mode), and the restarted server takes those
# edits and what was typed on the console before the restart.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
# Per-user copies stay below the test's folder.
export XDG_DATA_HOME=$e2e_temp/data

root=$(new_mod_root)
# A level that supports conquest only, as loose files the check finds.
mkdir -p "$root/Levels/Beach/gametypes"
printf 'rem conquest\n' >"$root/Levels/Beach/gametypes/conquest.con"

out=$(cd "$root" && printf '%s\n' \
    'game.serverName My_Big_Server' \
    'game.serverMaxPlayers 100' \
    'game.serverPassword "pass;word"' \
    'game.setServerWelcomeMessage 0 Welcome_all' \
    'game.saveServerSettings' \
    'game.serverName' \
    'game.serverMaxPlayers' \
    'game.serverPassword' \
    'game.addLevel Beach GPM_CQ Halvo' \
    'game.addLevel Hill GPM_CQ Halvo' \
    'game.addLevel ../up GPM_CQ Halvo' \
    'game.setNextLevel Beach GPM_CTF Halvo' \
    'game.setNextLevel Beach GPM_CQ Halvo' \
    'admin.votingTime' | halvo_console 2>/dev/null)
check "exit code" 0 "$?"
settings=$root/mods/Halvo/Settings/ServerSettings.con
check "settings file mode" 600 "$(stat -c %a "$settings")"
check "settings lines" 48 "$(wc -l <"$settings")"
check "settings as typed" 'game.serverName "My_Big_Server"
game.serverMaxPlayers 64
game.serverPassword "pass;word"
game.setServerWelcomeMessage 0 "Welcome all"
game.serverIP ' "$(grep -E '^game\.(serverName|serverMaxPlayers|serverPassword|setServerWelcomeMessage|serverIP) ' "$settings")"
# The line a property printed after its command was echoed.
printed() { grep -A1 -xF -- "> $1" <<<"$out" | tail -n 1; }
check "name after the reload" "My Big Server" "$(printed game.serverName)"
check "players after the reload" 64 "$(printed game.serverMaxPlayers)"
check "password after the reload" "****" "$(printed game.serverPassword)"
check "password hidden when typed" "> game.serverPassword ****" "$(grep -F '> game.serverPassword ' <<<"$out")"
check "password in no output or log" "" "$(grep -rlF 'pass;word' <(printf '%s' "$out") "$root/mods/Halvo/Logs")"
check "level check" "error: couldn't set the game mode for the level Beach
(in mod Halvo) to GPM_CTF.
Either the level doesn't exist, or it exists but doesn't support
 the specified game mode.
next level is Beach GPM_CQ Halvo" "$(grep -A3 '^error: couldn' <<<"$out"; grep '^next level is' <<<"$out")"
check "map list" "game.addLevel Demo GPM_CQ Halvo
game.addLevel Beach GPM_CQ Halvo
game.addLevel Hill GPM_CQ Halvo
game.setCurrentLevel Beach GPM_CQ Halvo" "$(cat "$root/mods/Halvo/Settings/maplist.con")"
check "admin commands reach the game server" 60 "$(printed admin.votingTime)"
check "no temporary files left" "" "$(find "$root" -name '*.tmp')"
check "nothing written for the user" "" "$(find "$XDG_DATA_HOME" -type f 2>/dev/null)"

# The operator edits the running server's file (its ticket ratio, mode
# 0644) and types a setting; the last round's end restarts the program in
# the same process, which reads the same console.
restarted=$(new_mod_root)
file=$restarted/mods/Halvo/Settings/ServerSettings.con
printf 'game.serverNumberOfRounds 1\n' >>"$file"
printf 'game.timeBeforeRestartMap 1\n' >"$restarted/mods/Halvo/Settings/ServerAutoexec.con"
start_fed "$restarted"
printf 'echo up\n' >&"$feed"
wait_for 'Echo: up' "$restarted.out" "$pid"
printf 'game.serverTicketRatio 400\n' >>"$file"
chmod 644 "$file"
edited=$(cat "$file")
printf 'game.serverMaxPlayers 20\nadmin.runNextLevel\n' >&"$feed"
wait_count 2 'cmd:' "$restarted.out" "$pid"
printf 'game.serverTicketRatio\ngame.serverMaxPlayers\nquit\n' >&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "restart: exit code" 0 "$?"
holds "restart: the restarted command line" grep -q '^cmd:+restart 1 +dedicated 1 ' "$restarted.out"
check "restart: the file as the operator left it" "$edited" "$(cat "$file")"
check "restart: its mode kept" 644 "$(stat -c %a "$file")"
check "restart: the file's edit and the typed setting taken" "400
20" "$(grep -A1 -xE '> game.server(TicketRatio|MaxPlayers)' "$restarted.out" | grep -vE '^(>|--)')"
check "restart: the typed setting kept apart" "game.serverMaxPlayers 20" \
    "$(cat "$restarted/mods/Halvo/Settings/Restart/ServerSettings.con")"
check "restart: apart for the owner alone" 600 "$(stat -c %a "$restarted/mods/Halvo/Settings/Restart/ServerSettings.con")"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
