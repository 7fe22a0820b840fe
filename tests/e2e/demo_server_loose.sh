#!/usr/bin/env bash
# The program's main job on the demo mod's loose files (demo_server.bash):
# ended by "quit" and by SIGTERM. Meanwhile, a copy of the mod with one thing
# broken (as a downloaded mod may be) gets that thing's message, never a
# crash or a hang.
halvo=$(realpath "$1")
source "$(dirname "$0")/demo_server.bash"

loose=$(new_demo_root) || exit 1

gates loose "$loose"

# One change each, on a copy of the loose demo that never ran.
one_change() {
    local copy=$e2e_temp/change-$1
    cp -a "$loose" "$copy"
    # The gates' servers may still run: a port of its own.
    printf 'game.serverPort %s\n' "$(free_ports)" >>"$copy/mods/Halvo/Settings/ServerSettings.con"
    printf '%s\n' "$copy"
}

root=$(one_change no-init)
rm "$root/mods/Halvo/init.con"
out=$(cd "$root" && printf 'echo ready\n' | halvo_console 2>"$root.err")
check "no mod start script: exit code" 1 "$?"
has_lines "no mod start script: message" "$root.err" \
    "Error: TWMainNewRend: Couldn't find: mods/Halvo/init.con - Please check your working directory!"

root=$(one_change internet)
sed -i '/^game.serverInternet 0$/d' "$root/mods/Halvo/Settings/ServerSettings.con"
out=$(cd "$root" && printf 'echo ready\n' | halvo_console 2>"$root.err")
check "internet game: exit code" 1 "$?"
has_lines "internet game: message" "$root.err" "This executable doesn't support internet games."
check "internet game: no level script run" "" "$(debug_log "$root" | grep -a 'heightmap size')"
check "internet game: no level loaded" 0 "$(find "$root" -maxdepth 1 -name LoadingProfile.txt | wc -l)"

root=$(one_change nowhere)
sed -i 's/ Demo / Nowhere /' "$root/mods/Halvo/Settings/maplist.con"
out=$(cd "$root" && printf 'echo ready\n' | halvo_console 2>"$root.err")
check "missing level: exit code" 0 "$?"
check "missing level: console answers" "> echo ready
Echo: ready" "$(grep -x '> echo ready\|Echo: ready' <<<"$out")"
has_lines "missing level: message" "$root.err" "Level init.con file not found: Levels/Nowhere/Init.con"

wait_gates

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
