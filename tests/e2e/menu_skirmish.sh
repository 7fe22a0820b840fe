#!/usr/bin/env bash
# A skirmish from start to end under Xvfb, while another program holds the
# port of the client's server settings: a windowed client clicks
# "Skirmish", steps the AI skill up with its "+", and "Start"; the game
# starts all the same (no network of its own, nothing announced) with the
# choices it was given. A console row ends the round (a person would play
# it out); the debriefing's "Replay" plays the level again, and after the
# next end its "Done" restarts the program onto the skirmish screen, the
# choice kept. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
trap '' PIPE
export DISPLAY=$display

landmarks=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
for name in ('skirmish', 'briefing', 'spawn', 'debriefing'):
    print('%s=%d/%d/%d' % ((name,) + m.MARKERS[name]))
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
print('Skirmish=' + centre(m.BUTTONS['Skirmish']))
print('Start=' + centre(m.SINGLE_BUTTONS['skirmish']['Start']))
print('Continue=' + centre(m.PANEL_BUTTONS['Continue']))
print('SkillUp=' + centre(m.SINGLE_STEPS['Skirmish/SkirmishAiSkill'][2]))
for name in ('Replay', 'Done'):
    print(name + '=' + centre(m.DEBRIEFING_BUTTONS[name]))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
marker_off() { # marker name, tries
    menu_marker_off "$(landmark "$1")" "$2" "${MENU_SKIRMISH_SHOTS:+$MENU_SKIRMISH_SHOTS/$1.tga}"
}
# A data object's text, asked under a number of its own.
menu_get() { # path, number
    printf 'Menu.get %s\necho got%s\n' "$1" "$2" >&"$feed"
    wait_for "Echo: got$2" "$demo/client.out" "$pid" || return 1
    awk -v asked="> Menu.get $1" '$0 == asked { getline; value = $0 } END { print value }' "$demo/client.out"
}
replayed() { grep -qa 'name="restartMap"' "$demo"/mods/Halvo/Logs/ev_*.xml; }

pid="" holder=""
trap 'kill $pid $holder 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo=$(new_demo_root --bots) || exit 1
settings=$demo/mods/Halvo/Settings/ServerSettings.con
printf 'game.serverIP 127.0.0.1\n' >>"$settings"
port=$(sed -n 's/^game.serverPort \([0-9]*\).*/\1/p' "$settings" | tail -1)
# Another program on the settings' port, as a server of the player's own would be.
python3 -c "import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', int(sys.argv[1])))
print('held', flush=True); time.sleep(300)" "$port" >"$demo/holder.out" &
holder=$!
e2e_poll 10 "the port held" "$demo/holder.out" "$holder" grep -q held "$demo/holder.out" ||
    check "port $port held" held "(missing)"

start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1

menu_click "$(landmark Skirmish)"
check "the skirmish marker" 0 "$(marker_off skirmish 8)"
menu_click "$(landmark SkillUp)"
check "the AI skill stepped up" 3 "$(menu_get Skirmish/SkirmishAiSkill 1)"
menu_click "$(landmark Start)"

e2e_poll 30 "the skirmish's start" "$demo/client.err" "$pid" grep -q "Server is up and running" "$demo/client.err" ||
    check "the skirmish starts" up "(missing)"
has_lines "the choices reach the game" "$demo/client.err" "single-player game: team 2 ratio 4 : 3 lives 5 bot skill 0.75"
check "the briefing marker" 0 "$(marker_off briefing 20)"
menu_click "$(landmark Continue)"
check "the spawn marker" 0 "$(marker_off spawn 8)"

# The round's end, twice: "Replay" plays the level again, "Done" leaves it.
printf 'game.setCurrentNumberOfTickets 1 0\n' >&"$feed"
check "the debriefing marker" 0 "$(marker_off debriefing 20)"
menu_click "$(landmark Replay)"
e2e_poll 20 "the replayed round" "$demo/client.err" "$pid" replayed ||
    check "Replay restarts the map" restartMap "(missing)"
printf 'game.setCurrentNumberOfTickets 1 0\n' >&"$feed"
check "the debriefing marker again" 0 "$(marker_off debriefing 20)"
menu_click "$(landmark Done)"
wait_until "arguments: +game Halvo +restart 1 +goToInterface 0" "$demo/client.err" "$pid" ||
    check "Done restarts the program" restart "(missing)"
# The same process, a new window.
printf 'echo restarted\n' >&"$feed"
wait_for "Echo: restarted" "$demo/client.out" "$pid" || check "the restarted console" yes no
find_window || exit 1
check "back on the skirmish marker" 0 "$(marker_off skirmish 20)"
check "the AI skill kept" 3 "$(menu_get Skirmish/SkirmishAiSkill 2)"

check "the other program keeps its port" yes "$(kill -0 "$holder" 2>/dev/null && echo yes || echo no)"
check "nothing announced" 0 "$(debug_log "$demo" | grep -c "Adding backend service: second")"
quit_fed client "$feed" "$pid"
check "no faults" "" "$(faults <(debug_log "$demo") "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
