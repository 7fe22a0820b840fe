#!/usr/bin/env bash
# A campaign's first map from the main menu to the next map under Xvfb: a
# windowed client clicks "Campaign", the "Allied" side, "New" and "Start";
# the briefing shows the side's campaign text, "Continue" opens the spawn
# screen, where the player spends the campaign's one life and is told so.
# A console row ends the round by tickets, the Allies ahead (a
# person would play it out); the debriefing's "Next" saves the campaign,
# whose file names the second map and whose first map's statistics name
# the Allies as its winner, and the program restarts into the second map:
# its campaign screen lists both levels, the second as the one to play.
# The second map's end grades the campaign, "Next" shows the final result
# and then leaves it over. Runs itself under xvfb-run.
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
for name in ('campaign', 'briefing', 'spawn', 'hud', 'debriefing'):
    print('%s=%d/%d/%d' % ((name,) + m.MARKERS[name]))
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
print('Campaign=' + centre(m.BUTTONS['Campaign']))
for name in ('Allied', 'New', 'Start'):
    print(name + '=' + centre(m.SINGLE_BUTTONS['campaign'][name]))
print('Continue=' + centre(m.PANEL_BUTTONS['Continue']))
print('SpawnDone=' + centre(m.SPAWN_BUTTONS['Done']))
# The Allies' base point (400/400) on the spawn screen's big map, which
# shows the world a unit a unit with its origin at (-120, 242).
print('AlliedBase=280,-158')
print('Next=' + centre(m.DEBRIEFING_BUTTONS['Next']))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
marker_off() { # marker name, tries
    menu_marker_off "$(landmark "$1")" "$2" "${MENU_CAMPAIGN_SHOTS:+$MENU_CAMPAIGN_SHOTS/$1.tga}"
}
# A console row's answer, asked under a number of its own.
menu_ask() { # row, number
    printf '%s\necho got%s\n' "$1" "$2" >&"$feed"
    wait_for "Echo: got$2" "$demo/client.out" "$pid" || return 1
    awk -v asked="> $1" -v until="> echo got$2" \
        '$0 == asked { rows = ""; on = 1; next } $0 == until { printf "%s", rows; exit } on { rows = rows $0 "\n" }' \
        "$demo/client.out"
}
# A data object's text: the answer's first line (a log line may follow it).
menu_get() { menu_ask "Menu.get $1" "$2" | head -1; }

pid=""
trap 'kill $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo=$(new_demo_root --bots) || exit 1

start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1

menu_click "$(landmark Campaign)"
check "the campaign marker" 0 "$(marker_off campaign 8)"
menu_click "$(landmark Allied)"
check "the Allied side" 2 "$(menu_get Campaign/Team 1)"
menu_click "$(landmark New)"
check "a new campaign" true "$(menu_get Campaign/NewCampaignFlag 2)"
check "its first level to play" Demo "$(menu_ask 'Menu.rows Campaign/CampaignLevelsList' 3 | grep -a $'\t' | tail -1 | awk '{ print $NF }')"
menu_click "$(landmark Start)"

e2e_poll 30 "the campaign's start" "$demo/client.err" "$pid" grep -q "Server is up and running" "$demo/client.err" ||
    check "the campaign starts" up "(missing)"
has_lines "the campaign's lives reach the game" "$demo/client.err" "single-player game: team 2 ratio"
check "the briefing marker" 0 "$(marker_off briefing 20)"
check "the side's campaign text" "The Allies' campaign: win here and march on to the next field." \
    "$(menu_get Briefing/BriefingText 4)"
menu_click "$(landmark Continue)"
check "the spawn marker" 0 "$(marker_off spawn 8)"

# The campaign's one life: the Allies' base point on the big map and "Done"
# spawn him; a console row kills him (a person would fall in the fight);
# the spawn screen then says he has no life left (the server's refusal of
# another spawn is its unit test's).
menu_click "$(landmark AlliedBase)"
menu_click "$(landmark SpawnDone)"
check "he spawns: the HUD marker" 0 "$(marker_off hud 20)"
printf 'game.killPlayer 255\n' >&"$feed"
for ((i = 0; i < 40; i++)); do
    spawn_text=$(menu_get SpawnText "1$i")
    [ "$spawn_text" = "No lives left this round" ] && break
    sleep 0.25
done
check "no life left" "No lives left this round" "$spawn_text"

printf 'game.setCurrentNumberOfTickets 1 0\n' >&"$feed"
check "the debriefing marker" 0 "$(marker_off debriefing 20)"
menu_click "$(landmark Next)"
wait_until "+continueCampaign 1 +campaignProfile" "$demo/client.err" "$pid" ||
    check "Next restarts the program into the campaign" restart "(missing)"
has_lines "on to the next map" "$demo/client.err" "+campaignId 2 +newCampaign 0"

# The saved campaign: the next map, and the first map won by the Allies.
saved=$(find "$demo" -path '*/save/*/2/campaign.con' | head -1)
check "the campaign file names the next map" "game.setCurrentLevel Ridge GPM_CQ halvo" "$(head -1 "$saved" 2>/dev/null)"
check "the first map won by the Allies" "playerStats.setWinner 2" \
    "$(grep -ah '^playerStats.setWinner' "$(dirname "$saved")/Demo.con" 2>/dev/null)"

# The same process, a new window, on the second map.
printf 'echo restarted\n' >&"$feed"
wait_for "Echo: restarted" "$demo/client.out" "$pid" || check "the restarted console" yes no
find_window || exit 1
check "the second map's briefing" 0 "$(marker_off briefing 30)"
rows=$(menu_ask 'Menu.rows Campaign/CampaignLevelsList' 5)
check "the campaign screen's levels" "Demo Ridge" "$(grep -a $'\t' <<<"$rows" | awk '{ print $NF }' | xargs)"

# The last map's end grades the campaign; "Next" shows its final result,
# then leaves for the menus with the campaign over.
menu_click "$(landmark Continue)"
check "the second map's spawn marker" 0 "$(marker_off spawn 8)"
printf 'game.setCurrentNumberOfTickets 1 0\n' >&"$feed"
check "the second map's debriefing" 0 "$(marker_off debriefing 20)"
check "the campaign graded" 2 "$(menu_get ShowDebriefing 6)"
menu_click "$(landmark Next)"
check "the final result shown" 3 "$(menu_get ShowDebriefing 7)"
has_lines "its splash" "$demo/client.err" "Show splash screen!"
heading=$(menu_get Debriefing/DebriefingHeading 8)
holds "the final result names the Allies ($heading)" grep -qE '^Allied (victory|defeat)$' <<<"$heading"
menu_click "$(landmark Next)"
check "the campaign over" true "$(menu_get Campaign/FinishedCampaign 9)"

quit_fed client "$feed" "$pid"
check "no faults" "" "$(faults <(debug_log "$demo") "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
