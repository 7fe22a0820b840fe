#!/usr/bin/env bash
# The options, profile and controls screens under Xvfb, on a fresh demo
# folder. First run: a scripted pointer clicks the main menu's "Options",
# which shows the general page (its marker in the program's screenshot),
# clicks its name field, clears it with Delete, types "Carol Ann", and
# clicks "Save": "Settings/Profiles/Custom/GeneralOptions.con" begins with the
# generated header and holds game.setPlayerName "Carol Ann". Second run
# (a restart): the field shows "Carol Ann"; the profile "Test Two" made
# through the profile screen's name field and "UseProfile" (set and called
# on the console) is the folder "Test_Two" that "Settings/Profile.con"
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

landmarks=$(python3 -B -c "import sys; sys.path[:0] = [sys.argv[1], sys.argv[1] + '/../../scripts']
import menu_markers as m, menu_options as o
print('marker=%d/%d/%d' % m.MARKERS['options-general'])
x, y, w, h = m.BUTTONS['Options']
print('options=%g,%g' % (x + w / 2, y + h / 2))
x, y, w, h = o.value_rect(0)
print('name=%g,%g' % (x + w / 2 - 400, y + h / 2 - 300))
x, y, w, h = o.action_rect(0)
print('save=%g,%g' % (x + w / 2, y + h / 2))" "$here")
landmark() { [ "$1" = home ] && echo -400,-300 || sed -n "s/^$1=//p" <<<"$landmarks"; }

demo=$(new_demo_root) || exit 1
settings=$demo/mods/Halvo/Settings

# The pointer as main_menu.sh moves it (0.12 units per unit of the script),
# in steps from landmark to landmark: homed at tick 90, onto "Options" at
# tick 100 and a click at 150; onto the name field at 200, a click there
# (editing), six Deletes clear "Player", the name typed from tick 260 and a
# click ends the editing; onto "Save" at 320 and a click at 330.
step() { # from, to: the script's two axis lines' values
    awk -v f="$(landmark "$1")" -v t="$(landmark "$2")" 'BEGIN { split(f, a, ","); split(t, b, ",");
        print (b[1] - a[1]) / 0.12, (b[2] - a[2]) / 0.12 }'
}
read -r ox oy < <(step home options)
read -r nx ny < <(step options name)
read -r sx sy < <(step name save)
{
    printf '%s\n' "90 90 IDAxis_0 -10000" "90 90 IDAxis_1 -10000" "100 100 IDAxis_0 $ox" "100 100 IDAxis_1 $oy" \
        "150 151 IDButton_0" "200 200 IDAxis_0 $nx" "200 200 IDAxis_1 $ny" "210 211 IDButton_0"
    for t in 220 226 232 238 244 250; do printf '%s\n' "$t $t IDKey_Delete"; done
    printf '%s\n' "260 260 TEXT Carol Ann" "290 291 IDButton_0" "320 320 IDAxis_0 $sx" "320 320 IDAxis_1 $sy" \
        "330 331 IDButton_0"
} >"$demo/options_input.txt"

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

# Tick 330 is some 11 s after the start.
e2e_poll 30 "the saved name" "$demo/client.out" "$pid" grep -q '^game.setPlayerName "Carol Ann"$' \
    "$settings/Profiles/Custom/GeneralOptions.con"
general=$(cat "$settings/Profiles/Custom/GeneralOptions.con" 2>/dev/null)
[ -z "${HALVO_E2E_KEEP_SHOT:-}" ] || cp "$(menu_shot)" "$HALVO_E2E_KEEP_SHOT"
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
