#!/usr/bin/env bash
# The menus' text fields as a person edits them, under Xvfb on a fresh demo
# folder, with the window's own mouse and keyboard (xdotool): on the general
# page a click into the player name field, End and six BackSpaces clear
# "Player", "Zed" is typed, Home and "X", End and "!": "Save" writes
# game.setPlayerName "XZed!" into the "Custom" profile. On the profile page
# "New", a click into the name field, "Bob" and "Use" make the profile
# "Bob", which starts from that player name and is listed beside "Custom".
# No faults. Runs itself under xvfb-run.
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

landmarks=$(python3 -B -c "import sys; sys.path[:0] = [sys.argv[1], sys.argv[1] + '/../../scripts']
import menu_markers as m, menu_options as o
def centre(r, x=0, y=0): return '%g,%g' % (r[0] + r[2] / 2 + x, r[1] + r[3] / 2 + y)
for name in ('options-general', 'profile'):
    print('%s=%d/%d/%d' % ((name,) + m.MARKERS[name]))
print('Options=' + centre(m.BUTTONS['Options']))
print('Profile=' + centre(o.tab_rect([t[0] for t in o.TABS].index('Profile'))))
for label, column in (('Save', 0), ('New', 0), ('Use', 1)):
    print('%s=%s' % (label, centre(o.action_rect(column))))
print('name=' + centre(o.value_rect(0), -400, -300))
print('profile-name=' + centre(o.value_rect(1), -400, -300))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
keys() { xdotool key --window "$window" --delay 80 "$@"; }
typed() { xdotool type --window "$window" --delay 80 "$1"; }
# A data object's text, once it reads as expected (the frames take the keys).
shows() { # path, text, number
    local i
    for ((i = 0; i < 40; i++)); do
        printf 'Menu.get %s\necho get%s-%s\n' "$1" "$3" "$i" >&"$feed"
        wait_for "Echo: get$3-$i" "$demo/client.out" "$pid" || return 1
        [ "$(grep -x -A1 "> Menu.get $1" "$demo/client.out" | tail -1)" = "$2" ] && return 0
        sleep 0.25
    done
    return 1
}

pid=""
trap 'kill $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo=$(new_demo_root) || exit 1
profiles=$demo/mods/Halvo/Settings/Profiles
start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1

menu_click "$(landmark Options)"
check "the general page's marker" 0 "$(menu_marker_off "$(landmark options-general)" 8)"
menu_click "$(landmark name)"
keys End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
typed Zed
keys Home
typed X
keys End
typed '!'
shows Options/General/PlayerName 'XZed!' 1 || check "the field reads" 'XZed!' "(not so)"
menu_click "$(landmark Save)"
e2e_poll 20 "the saved name" "$demo/client.out" "$pid" grep -qx 'game.setPlayerName "XZed!"' \
    "$profiles/Custom/GeneralOptions.con"
check "the profile's file holds the edited name" 1 \
    "$(grep -cx 'game.setPlayerName "XZed!"' "$profiles/Custom/GeneralOptions.con")"

menu_click "$(landmark Profile)"
check "the profile page's marker" 0 "$(menu_marker_off "$(landmark profile)" 8)"
menu_click "$(landmark New)"
menu_click "$(landmark profile-name)"
typed Bob
shows Profile/ProfileName Bob 2 || check "the profile name field reads" Bob "(not so)"
menu_click "$(landmark Use)"
e2e_poll 20 "the new profile" "$demo/client.out" "$pid" grep -q Bob "$demo/mods/Halvo/Settings/Profile.con"
check "the new profile starts from the player name" 1 \
    "$(grep -cx 'game.setPlayerName "XZed!"' "$profiles/Bob/GeneralOptions.con" 2>/dev/null)"
printf '%s\n' 'Menu.rows Profile/ProfileList' 'echo rows' >&"$feed"
wait_for "Echo: rows" "$demo/client.out" "$pid" || check "the rows answer" yes no
check "the list shows both profiles" 2 "$(grep -cP '^XZed!\t(Bob|Custom)\t' "$demo/client.out")"

printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the run with" 0 "$?"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
