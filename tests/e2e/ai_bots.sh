#!/usr/bin/env bash
# Bots on the demo server: an AI player made on the console gets a bot of
# the bot manager, the AI's frame share and the bot manager's split answer
# on the console, and the debug codes need a local player, which a
# dedicated server has none of. Nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_demo_root) || exit 1
out=$(cd "$root" && printf '%s\n' 'game.createUnspawnedAIPlayer Bravo 2' 'AI.getBotCount' 'AI.getNumberOfActiveBots' \
    'AI.aiSystemQuotient 1.5' 'AI.aiSystemQuotient' 'AI.getBotManagerQuotient' \
    'AIBotManager.getSystemSensingQuotient' 'aiCheats.code ZOKEL' |
    XDG_DATA_HOME=$root/data halvo_console 2>"$root.err")
check "exit code" 0 "$?"
# The line a command printed (the server's own log lines come between).
answer() { awk -v c="> $1" '$0 == c { while ((getline line) > 0) if (line !~ /^(Warning|Adding|Minimum|Creating|actionbuffer| intId)/) { print line; exit } }' <<<"$out"; }
check "bot count" 1 "$(answer 'AI.getBotCount')"
check "active bots" 1 "$(answer 'AI.getNumberOfActiveBots')"
check "system quotient kept" 0.2 "$(answer 'AI.aiSystemQuotient')"
check "bot manager quotient" 0.875 "$(answer 'AI.getBotManagerQuotient')"
check "sensing share" 0.4 "$(answer 'AIBotManager.getSystemSensingQuotient')"
check "no local player" "Error, could not find local player." "$(answer 'aiCheats.code ZOKEL')"
log=$(debug_log "$root")
check "the AI player" 1 "$(grep -c 'CreatePlayer (AI): #255$' <<<"$log")"
check "the refused quotient" 1 "$(grep -c 'System quotient must be in \[0,1\]' <<<"$log")"
check "no error or assertion" "" "$({ faults <<<"$log"; faults "$root.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
