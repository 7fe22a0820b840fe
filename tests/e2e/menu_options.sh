#!/usr/bin/env bash
# The options, profile and controls screens under Xvfb, on a fresh demo
# folder. First run: a scripted pointer clicks the main menu's "Options",
# which shows the general page (its marker in the program's screenshot),
# clicks its name field, moves the cursor to the start with the arrows,
# clears the field with Delete, types "Carol Ann", and
# clicks "Save": "Settings/Profiles/Custom/GeneralOptions.con" begins with the
# generated header and holds game.setPlayerName "Carol Ann". Second run
# (a restart): the field shows "Carol Ann"; on the profile page the
# pointer clicks "New", types "Test Two" into the name field and clicks
# "Use": the folder "Test_Two" is made and "Settings/Profile.con" names
# it; the pointer opens the controls page, its "On foot" tab and fire's
# binding, the scripted keyboard's H binds it and a click on "Save" writes
# IDKey_H into the profile's "Controls/Infantry.con". The second run
# starts from a profile whose video file names 640 x 480 (as the video
# page saves it): the window and the renderer's frames take that size.
# Nothing logs an Error or an Assert. Runs itself under xvfb-run.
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
print('save=%g,%g' % (x + w / 2, y + h / 2))
tabs = [t[0] for t in o.TABS]
for name in ('Controls', 'Profile'):
    x, y, w, h = o.tab_rect(tabs.index(name))
    print('%s=%g,%g' % (name.lower(), x + w / 2, y + h / 2))
for name, column in (('new', 0), ('use', 1)):
    x, y, w, h = o.action_rect(column)
    print('%s=%g,%g' % (name, x + w / 2, y + h / 2))
x, y, w, h = o.value_rect(1)
print('field=%g,%g' % (x + w / 2 - 400, y + h / 2 - 300))
x, y, w, h = o.control_tab_rect(1)
print('onfoot=%g,%g' % (x + w / 2 - 400, y + h / 2 - 300))
x, y, w, h = o.binding_rect(2, 13, 0)
print('fire=%g,%g' % (x + w / 2 - 400, y + h / 2 - 300))" "$here")
landmark() { [ "$1" = home ] && echo -400,-300 || sed -n "s/^$1=//p" <<<"$landmarks"; }

demo=$(new_demo_root) || exit 1
settings=$demo/mods/Halvo/Settings

# The pointer as main_menu.sh moves it (a unit per unit of the script),
# in steps from landmark to landmark. The steps stand a good part of a
# second apart: a loaded machine's frame may take several input samples,
# and each click must have done its work before the next input comes.
step() { # from, to: the script's two axis lines' values
    awk -v f="$(landmark "$1")" -v t="$(landmark "$2")" 'BEGIN { split(f, a, ","); split(t, b, ",");
        print b[1] - a[1], b[2] - a[2] }'
}
move() { # tick, from, to
    local x y
    read -r x y < <(step "$2" "$3")
    printf '%s\n' "$1 $1 IDAxis_0 $x" "$1 $1 IDAxis_1 $y"
}
click() { printf '%s\n' "$1 $(($1 + 1)) IDButton_0"; }
home() { printf '%s\n' "90 90 IDAxis_0 -10000" "90 90 IDAxis_1 -10000"; }
# "Options" clicked at tick 150, the name field at 200 (editing, the
# cursor after the text), six Leftwards put it before "Player" and six
# Deletes clear it, the name typed from tick 290, a click at 330 keeps the
# field editing, "Save" clicked at 380 ends it and saves.
{
    home
    move 100 home options; click 150
    move 180 options name; click 200
    for t in 206 212 218 224 230 236; do printf '%s\n' "$t $t IDKey_ArrowLeft"; done
    for t in 242 248 254 260 266 272; do printf '%s\n' "$t $t IDKey_Delete"; done
    printf '%s\n' "290 290 TEXT Carol Ann"
    click 330
    move 360 name save; click 380
} >"$demo/options_input.txt"

start "$demo" client env HALVO_INPUT_SCRIPT="$demo/options_input.txt" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
printf '%s\n' 'echo up' >&"$feed"
wait_for "Echo: up" "$demo/client.out" "$pid" || check "the console answers" yes no
# The script's ticks are the client's frames: on a loaded machine its
# clicks come later than the times below say.
shown=no
until=$((SECONDS + 60))
while [ "$SECONDS" -lt "$until" ]; do
    shot=$(menu_shot)
    off=$(python3 "$here/image_regions.py" "$shot" --expect "$(landmark marker)" marker=0.005,0.007,0.015,0.02 |
        sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')
    [ "$off" = 0 ] && { shown=yes; break; }
    sleep 0.25
done
check "the click on Options shows the general page's marker" yes "$shown"

# Tick 380 is some 13 s after the start.
e2e_poll 60 "the saved name" "$demo/client.out" "$pid" grep -q '^game.setPlayerName "Carol Ann"$' \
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
check "the menu files load whole" "" "$(grep -a 'Lumo: Error' "$demo/client.out" | head -3)"
mv "$demo/client.err" "$demo/first.err"
rm -f "$demo/client.in"

# ---- The restart: the name back, a new profile, a key bound ----
# "Options" clicked at tick 150; the "Profile" page at 200, "New" at 250,
# the name field at 300, "Test Two" typed from 330, a click inside at 370
# (the field goes on editing), "Use" at 420 ends the editing and uses the
# name; the "Controls" page at 480, its "On foot" tab at 530, fire's
# binding at 580; H held from 610 to 670 binds fire; "Save" at 720.
{
    home
    move 100 home options; click 150
    move 180 options profile; click 200
    move 230 profile new; click 250
    move 280 new field; click 300
    printf '%s\n' "330 330 TEXT Test Two"
    click 370
    move 400 field use; click 420
    move 460 use controls; click 480
    move 510 controls onfoot; click 530
    move 560 onfoot fire; click 580
    printf '%s\n' "610 670 IDKey_H"
    move 700 fire save; click 720
} >"$demo/keys_input.txt"
# The video page's choice of another mode (its row saved).
sed -i 's/^game.setGameDisplayMode .*/game.setGameDisplayMode 640 480 32 0/' "$settings/Profiles/Custom/Video.con"
start "$demo" client env HALVO_INPUT_SCRIPT="$demo/keys_input.txt" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
window_size() { xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/^ *Geometry: //p'; }
window_is() { [ "$(window_size)" = "$1" ]; }
e2e_poll 20 "the window at 640 x 480" "$demo/client.out" "$pid" window_is 640x480
check "the profile's mode sizes the window" 640x480 "$(window_size)"
printf '%s\n' 'Menu.rows Options/Video/DisplayModeList' 'echo rows' >&"$feed"
wait_for "Echo: rows" "$demo/client.out" "$pid" || check "the rows answer" yes no
check "the video page lists it" 1 "$(grep -c '^640x480x32' "$demo/client.out")"
check "the frame is drawn at that size" 640x480 "$(python3 -c 'import struct, sys
w, h = struct.unpack("<HH", open(sys.argv[1], "rb").read()[12:16]); print("%dx%d" % (w, h))' "$(menu_shot)")"
# The console may answer before the menus have read the profile.
named=no
for ((i = 0; i < 40; i++)); do
    printf '%s\n' 'Menu.get Options/General/PlayerName' "echo named$i" >&"$feed"
    wait_for "Echo: named$i" "$demo/client.out" "$pid" || break
    grep -qx 'Carol Ann' "$demo/client.out" && { named=yes; break; }
    sleep 0.25
done
check "the restart shows the saved name" yes "$named"

e2e_poll 60 "the new profile" "$demo/client.out" "$pid" grep -q Test_Two "$settings/Profile.con"
check "the new profile's folder" yes "$([ -d "$settings/Profiles/Test_Two" ] && echo yes || echo no)"
check "Settings/Profile.con names it" 'rem ** Test_Two **|game.setProfile "Test_Two"' \
    "$(paste -sd '|' "$settings/Profile.con")"

# Tick 670 is some 22 s after the start.
infantry=$settings/Profiles/Test_Two/Controls/Infantry.con
bound='ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_H c_CMPushAndHold'
e2e_poll 60 "fire bound to H" "$demo/client.out" "$pid" grep -qsx "$bound" "$infantry"
check "the infantry file binds fire to H" 1 "$(grep -cx "$bound" "$infantry" 2>/dev/null)"
printf '%s\n' 'Menu.get Options/Controls/Infantry/Primary/Key13' 'echo key' >&"$feed"
wait_for "Echo: key" "$demo/client.out" "$pid" || check "the key answers" yes no
check "the screen shows the key by its name" 1 "$(grep -cx 'H' "$demo/client.out")"
printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the second run with" 0 "$?"
check "no Error or Assert in the second run" "" "$(faults "$demo/client.err" | head -5)"
check "its menu files load whole" "" "$(grep -a 'Lumo: Error' "$demo/client.out" | head -3)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
