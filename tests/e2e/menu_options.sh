#!/usr/bin/env bash
# The options, profile and controls screens under Xvfb, on a fresh demo
# folder. First run: a scripted pointer clicks the main menu's "Options",
# which shows the general page (its marker in the program's screenshot);
# the player name "Carol Ann" is put into the page's name field and the
# page saved: "Settings/Profiles/Custom/GeneralOptions.con" begins with the
# generated header and holds game.setPlayerName "Carol Ann". Second run
# (a restart): the field shows "Carol Ann"; the profile "Test Two" made on
# the profile screen is the folder "Test_Two" that "Settings/Profile.con"
# names; with the infantry tab's fire control waiting for a key, the
# scripted keyboard's Space binds it and the save writes IDKey_Space into
# the profile's "Controls/Infantry.con". Nothing logs an Error or an
# Assert. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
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
print('marker=%d/%d/%d' % m.MARKERS['options-general'])
x, y, w, h = m.BUTTONS['Options']
print('options=%g,%g' % (x + w / 2, y + h / 2))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

demo=$(new_demo_root) || exit 1
settings=$demo/mods/Halvo/Settings

# The pointer as main_menu.sh moves it (0.12 units per unit of the script):
# homed at tick 90, onto "Options" at tick 100, a click at tick 150.
step_x=$(awk -v x="$(landmark options | cut -d, -f1)" 'BEGIN { print (x + 400) / 0.12 }')
step_y=$(awk -v y="$(landmark options | cut -d, -f2)" 'BEGIN { print (y + 300) / 0.12 }')
printf '%s\n' "90 90 IDAxis_0 -10000" "90 90 IDAxis_1 -10000" "100 100 IDAxis_0 $step_x" "100 100 IDAxis_1 $step_y" \
    "150 152 IDButton_0" >"$demo/options_input.txt"

start "$demo" client env HALVO_INPUT_SCRIPT="$demo/options_input.txt" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
printf '%s\n' 'echo up' >&"$feed"
wait_for "Echo: up" "$demo/client.out" "$pid" || check "the console answers" yes no
shown=no
for ((i = 0; i < 40; i++)); do
    shot=$(menu_shot)
    off=$(python3 "$here/image_regions.py" "$shot" --expect "$(landmark marker)" marker=0.005,0.007,0.015,0.02 |
        sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')
    [ "$off" = 0 ] && { shown=yes; break; }
    sleep 0.25
done
check "the click on Options shows the general page's marker" yes "$shown"
[ -z "${HALVO_E2E_KEEP_SHOT:-}" ] || cp "$shot" "$HALVO_E2E_KEEP_SHOT"

printf '%s\n' 'Menu.set Options/General/PlayerName "Carol Ann"' 'Menu.call Options/General/SaveGeneralOptions' \
    'echo saved' >&"$feed"
wait_for "Echo: saved" "$demo/client.out" "$pid" || check "the save answers" yes no
general=$(cat "$settings/Profiles/Custom/GeneralOptions.con" 2>/dev/null)
check "the general options file begins with the generated header" "rem *** Generated ***|" \
    "$(head -2 <<<"$general" | paste -sd '|')"
check "it holds the quoted player name" 1 "$(grep -cx 'game.setPlayerName "Carol Ann"' <<<"$general")"
printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the first run with" 0 "$?"
check "no Error or Assert in the first run" "" "$(faults "$demo/client.err" | head -5)"
mv "$demo/client.err" "$demo/first.err"
rm -f "$demo/client.in"

# ---- The restart: the name back, a new profile, a key bound ----
# Space held from tick 60 on: the capture takes it once the fire control waits.
printf '%s\n' "60 100000 IDKey_Space" >"$demo/keys_input.txt"
start "$demo" client env HALVO_INPUT_SCRIPT="$demo/keys_input.txt" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
printf '%s\n' 'Menu.get Options/General/PlayerName' 'echo named' >&"$feed"
wait_for "Echo: named" "$demo/client.out" "$pid" || check "the restarted console answers" yes no
check "the restart shows the saved name" 1 "$(grep -cx 'Carol Ann' "$demo/client.out")"

printf '%s\n' 'Menu.set Profile/ProfileName "Test Two"' 'Menu.call Profile/UseProfile' 'echo profiled' >&"$feed"
wait_for "Echo: profiled" "$demo/client.out" "$pid" || check "the profile answers" yes no
check "the new profile's folder" yes "$([ -d "$settings/Profiles/Test_Two" ] && echo yes || echo no)"
check "Settings/Profile.con names it" 'rem ** Test_Two **|game.setProfile "Test_Two"' \
    "$(paste -sd '|' "$settings/Profile.con")"

printf '%s\n' 'Menu.set Options/Controls/Tab 2' 'Menu.set Options/Controls/Key/ActiveKey 13' \
    'Menu.set Options/Controls/Key/Alternate 0' 'Menu.set Options/Controls/WaitForKey 1' 'echo waiting' >&"$feed"
wait_for "Echo: waiting" "$demo/client.out" "$pid" || check "the capture starts" yes no
bound=no
for ((i = 0; i < 40; i++)); do
    printf '%s\n' "Menu.get Options/Controls/Infantry/Primary/Key13" "echo key$i" >&"$feed"
    wait_for "Echo: key$i" "$demo/client.out" "$pid" || break
    grep -qx 'IDKey_Space' "$demo/client.out" && { bound=yes; break; }
    sleep 0.25
done
check "the held Space binds fire" yes "$bound"
printf '%s\n' 'Menu.call Options/Controls/SaveAllControls' 'echo stored' >&"$feed"
wait_for "Echo: stored" "$demo/client.out" "$pid" || check "the controls save answers" yes no
check "the infantry file binds fire to Space" 1 "$(grep -cx \
    'ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Space c_CMPushAndHold' \
    "$settings/Profiles/Test_Two/Controls/Infantry.con" 2>/dev/null)"
printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the second run with" 0 "$?"
check "no Error or Assert in the second run" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
