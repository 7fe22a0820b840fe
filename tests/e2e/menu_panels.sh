#!/usr/bin/env bash
# The skirmish under Xvfb, on the demo as it ships (its levels' bots): a
# windowed client clicks "Skirmish" on the main menu (the "skirmish"
# marker and the level list), picks Demo and "Start": a listen server in
# the client's process hosts Demo, its bots spawn (the server's event log)
# and the briefing shows (the "briefing" marker); its "Continue" opens the
# spawn screen. No faults. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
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
for name in ('skirmish', 'briefing', 'spawn'):
    print('%s=%d/%d/%d' % ((name,) + m.MARKERS[name]))
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
print('Skirmish=' + centre(m.BUTTONS['Skirmish']))
print('Start=' + centre(m.SINGLE_BUTTONS['skirmish']['Start']))
print('Continue=' + centre(m.PANEL_BUTTONS['Continue']))
r = m.SINGLE_LISTS['skirmish-levels']
# A list's first row band starts 22 units below its top (the box's edge).
print('levels=%g,%g' % (r[0] + 40, r[1] + 32))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

# The marker's distance from its colour (windowed.bash); the shot is kept on request.
marker_off() { # marker name, tries
    menu_marker_off "$(landmark "$1")" "$2" "${MENU_PANELS_SHOTS:+$MENU_PANELS_SHOTS/$1.tga}"
}
# The rows of a menu list, one a line (asked under a number of its own).
menu_rows() { # list path, number
    printf 'Menu.rows %s\necho rows%s\n' "$1" "$2" >&"$feed"
    wait_for "Echo: rows$2" "$demo/client.out" "$pid" || return 1
    awk -v end="> echo rows$2" '/^> Menu.rows / { on = 1; next } $0 == end { exit } on && !/^[>E]/' "$demo/client.out"
}

pid=""
trap 'kill $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo=$(new_demo_root --bots) || exit 1
# The listen server on loopback only.
printf 'game.serverIP 127.0.0.1\n' >>"$demo/mods/Halvo/Settings/ServerSettings.con"
start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1

menu_click "$(landmark Skirmish)"
check "the skirmish marker" 0 "$(marker_off skirmish 8)"
# The levels that offer single play, Demo among them: its row is clicked.
row=$(menu_rows Skirmish/SkirmishLevelsList 1 | grep -niP '(^|\t)demo(\t|$)' | head -1 | cut -d: -f1)
check "the skirmish list names Demo" yes "$([ -n "$row" ] && echo yes || echo no)"
first=$(landmark levels)
[ -z "$row" ] || menu_click "${first%,*},$(awk -v y="${first#*,}" -v r="$row" 'BEGIN { print y + 20 * (r - 1) }')"
menu_click "$(landmark Start)"

e2e_poll 30 "the server's start" "$demo/client.err" "$pid" grep -q "Server is up and running" "$demo/client.err" ||
    check "the listen server starts" up "(missing)"
# Bots are the players 244 and up; each spawn is an event of the log.
bots_spawned() {
    python3 - "$demo"/mods/Halvo/Logs/ev_*.xml <<'PY'
import re, sys
for name in sys.argv[1:]:
    text = open(name, errors="replace").read()
    for event in re.findall(r'<tw:event name="spawnEvent" [^>]*>(.*?)</tw:event>', text, re.S):
        player = dict(re.findall(r'name="(\w+)">([^<]*)<', event)).get("player_id", "")
        if player.isdigit() and 244 <= int(player) <= 255:
            sys.exit(0)
sys.exit(1)
PY
}
spawned=no
e2e_poll 30 "a bot's spawn in the event log" "$demo/client.err" "$pid" bots_spawned && spawned=yes
check "the skirmish's bots spawn" yes "$spawned"
check "the briefing marker" 0 "$(marker_off briefing 20)"
grep -qa "activateInfoMenu: 0" "$demo/client.out" "$demo/client.err" <(debug_log "$demo") ||
    check "the briefing tells of a skirmish" "activateInfoMenu: 0" "(missing)"
# "Continue" closes it into the spawn screen.
menu_click "$(landmark Continue)"
check "the spawn marker" 0 "$(marker_off spawn 8)"

quit_fed client "$feed" "$pid"
check "no faults" "" "$(faults <(debug_log "$demo") "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
