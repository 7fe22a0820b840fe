#!/usr/bin/env bash
# A whole round on a dedicated server nobody joins: a control point of team
# 1 worth 100 makes team 2 bleed its 10 tickets at one a second; the round
# ends with team 1's total victory, and as the only round it restarts the
# program one second later, which exitAtRestart turns into a clean exit.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

root=$(new_demo_root) || exit 1
# The test level: the demo level with the held point and the round's
# settings; the settings files' last word wins over the demo's.
settings=$root/mods/Halvo/Settings
printf 'game.addLevel Demo GPM_CQ Halvo\ngame.setCurrentLevel Demo GPM_CQ Halvo\n' >"$settings/maplist.con"
printf 'game.serverNumberOfRounds 1\n' >>"$settings/ServerSettings.con"
printf 'game.timeBeforeRestartMap 1\n' >>"$settings/ServerAutoexec.con"
cat >>"$root/Levels/Demo/gametypes/conquest.con" <<'CON'
ObjectTemplate.create ControlPoint RoundEndCP
ObjectTemplate.team 1
ObjectTemplate.areaValueTeam1 100
Object.create RoundEndCP
Object.absolutePosition 300/30/300
game.setNumberOfTickets 1 10
game.setNumberOfTickets 2 10
game.setTicketLostPerMin 1 60
game.setTicketLostPerMin 2 60
game.exitAtRestart 1
CON

mkfifo "$root.in"
(cd "$root" && exec timeout 60 "$halvo" +dedicated 1 <"$root.in" >"$root.out" 2>"$root.err") &
pid=$!
# The console stays open; the restart ends the program.
exec {feed}>"$root.in"
wait "$pid"
status=$?
exec {feed}>&-
check "exit code" 0 "$status"
log=$root.log
debug_log "$root" >"$log"

events=$root/mods/Halvo/Logs/ev_*.xml
check "round start" "roundInit 10 10" "$(awk -F'"' '/<tw:event name="roundInit"/ { line = $2; next }
    line != "" && /name="tickets_team/ { sub(/.*">/, ""); sub(/<.*/, ""); line = line " " $0; next }
    line != "" && /<\/tw:event>/ { print line; line = "" }' $events)"
check "round stats" "1 3 10 0" "$(awk '/<tw:winningteam>|<tw:victorytype>|<tw:teamtickets / {
    sub(/^ *<[^>]*>/, ""); sub(/<.*/, ""); printf "%s%s", sep, $0; sep = " " } END { print "" }' $events)"
# About ten seconds from the round's start to its statistics.
seconds=$(awk -F'"' '/<tw:event name="roundInit"/ { start = $4 } /<tw:roundstats / { print int($2 - start + 0.5) }' $events)
[ -n "$seconds" ] && [ "$seconds" -ge 9 ] && [ "$seconds" -le 12 ] || check "seconds to the round's end" "about 10" "$seconds"
# The saved settings leave the server dedicated: no "+hostServer 1".
has_lines "debug log" "$log" "Next mod: Halvo" "Reconnect password ****" \
    "*** restartHalvo +reconnectPassword **** +reconnectSlots 0"
check "password never logged" "" "$(grep -aE '[Rr]econnect ?[Pp]assword:? [0-9]' "$log" "$root.out" "$root.err")"
check "no error or assertion" "" "$(faults "$log" "$root.out" "$root.err" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
