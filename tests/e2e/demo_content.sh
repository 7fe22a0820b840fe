#!/usr/bin/env bash
# A short round of the demo as it ships, served by a dedicated server: the
# level load finds what it asks for (no Warning of a missing script, lexicon
# or texture), and the server, which draws nothing, loads no texture.
set -u
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"

demo=$(new_demo_root --bots) || exit 1
start "$demo" server "$halvo" +dedicated 1
pid=$started
exec {feed}>"$demo/server.in"
# The round runs once the bots are in it.
wait_until "Creating player #244 on all connected clients" "$demo/server.out" "$pid" 30 || check "bots join" yes no
printf 'quit\n' >&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

log=$(debug_log "$demo")
check "no missing content" "" \
    "$(grep -aE 'Couldn.t (open console script "Common/|find lexicon)|defaultTexture' <<<"$log" | head -5)"
check "no texture loads" "" \
    "$(grep -aE 'Texture loaded|Error loading texture|render texture|\(texture\)|terrain patch texture' <<<"$log" | head -5)"
check "no error or assertion" "" "$(faults <<<"$log" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
