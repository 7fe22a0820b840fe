#!/usr/bin/env bash
# The main menu under Xvfb: a windowed Halvo in a demo folder, with its
# sound captured and a menu music written (a film with a 440 Hz tone),
# starts at the main menu: Menu.state names screen 0, its target and group
# 1; the program's screenshot shows the "main-menu" marker and a version
# line with bright letters on the dark ground; Menu.get Version prints the
# version line; the capture holds the music's tone. A scripted pointer
# homes with one large move, steps onto "Exit" and clicks: the program ends
# with 0. A second run steps onto "LAN" with the Down key, moves the
# window's mouse (SDL's) by relative motion alone onto "Exit", a pixel a
# menu unit, and clicks it there.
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

landmarks=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
print('marker=%d/%d/%d' % m.MARKERS['main-menu'])
x, y, w, h = m.BUTTONS['Exit']
print('exit=%g,%g' % (x + w / 2, y + h / 2))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
exit_x=$(landmark exit | cut -d, -f1)
exit_y=$(landmark exit | cut -d, -f2)

demo=$(new_demo_root) || exit 1
writer=${HALVO_WRITE_TEST_FILM:-$(dirname "$halvo")/../tests/write_test_film}
mkdir -p "$demo/mods/Halvo/music"
"$writer" "$demo/mods/Halvo/music/menu.ogv" 16 16 75 25 000000 440
check "the menu music is written" 0 "$?"

# The pointer moves 40 units per unit of the game input's mouse axes: the
# mouse's reading per second (a thousandth of its movement over the
# sample's 1/30 s) times the menus' mouse scale (the demo's sensitivity
# makes it 1/1.2), so a unit per unit of the script. Homed to the top left
# (-400, -300) at tick 90, it steps onto Exit's centre at tick 100, and the
# first mouse button clicks at tick 390 (13 s at 30 samples a second), once
# the checks below have run.
step_x=$(awk -v x="$exit_x" 'BEGIN { print x + 400 }')
step_y=$(awk -v y="$exit_y" 'BEGIN { print y + 300 }')
printf '%s\n' "90 90 IDAxis_0 -10000" "90 90 IDAxis_1 -10000" "100 100 IDAxis_0 $step_x" "100 100 IDAxis_1 $step_y" \
    "390 392 IDButton_0" >"$demo/menu_input.txt"

export HALVO_SOUND_CAPTURE=client.wav
start "$demo" client env HALVO_INPUT_SCRIPT="$demo/menu_input.txt" "$halvo"
pid=$started
unset HALVO_SOUND_CAPTURE
exec {feed}>"$demo/client.in"
find_window || exit 1

printf '%s\n' 'Menu.state' 'Menu.get Version' 'echo asked' >&"$feed"
wait_for "Echo: asked" "$demo/client.out" "$pid" || check "the console answers" yes no
check "the main menu is the screen" 1 "$(grep -c '^screen 0 target TidewarMenu group 1 pointer' "$demo/client.out")"
check "the version line" 1 "$(grep -c '^Halvo (Ver: .*) Halvo Community Debug v1\.6$' "$demo/client.out")"

shot=$(menu_shot)
check "the main-menu marker" 0 "$(python3 "$here/image_regions.py" "$shot" --expect "$(landmark marker)" \
    marker=0.005,0.007,0.015,0.02 | sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')"
# The version line: bright letters on the dark ground.
version=$(python3 "$here/image_regions.py" "$shot" --bright 2 version=0.02,0.93,0.9,0.99)
check "the version line has letters" yes "$(awk '{ split($2, m, "[=/]"); split($NF, b, "[=/]");
    print (b[2] > 200 && m[2] < 120) ? "yes" : "no: " $0 }' <<<"$version")"

# Within a unit of Exit's centre (the axes sum in single precision).
near_exit() { # [distance]
    tail -1 <(grep '^screen 0 target TidewarMenu group 1 pointer' "$demo/client.out") |
        awk -v x="$exit_x" -v y="$exit_y" -v r="${1:-1}" '{ d = $8 - x; e = $9 - y; exit !(d * d + e * e < r * r) }'
}
on_exit=no
for ((i = 0; i < 40; i++)); do
    near_exit && { on_exit=yes; break; }
    printf 'Menu.state\n' >&"$feed" 2>/dev/null || break
    sleep 0.25
done
check "the scripted pointer stands on Exit" yes "$on_exit"
wait_exit "$pid" 40
check "a click on Exit ends the program with" 0 "$?"
tone=$(python3 "$here/tone_windows.py" "$demo/client.wav" 440)
check "the menu music's tone sounds" yes "$(awk -F'[ =]' '{ print ($2 >= 20) ? "yes" : "no: " $0 }' <<<"$tone")"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"

# ---- The window's own mouse: SDL's relative motion moves the pointer ----
rm -f "$demo/client.in"
start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
printf '%s\n' 'echo up' >&"$feed"
wait_for "Echo: up" "$demo/client.out" "$pid" || check "the second run answers" yes no
# Down twice steps the pointer from button to button onto "LAN" (the
# main menu's keys walk its buttons); from there plain relative motion, a
# pixel a unit at the demo's sensitivity, takes it onto Exit in steps (the
# desktop's pointer, Xvfb's at its screen's centre, stays in the window).
sleep 1
xdotool key --window "$window" Down
sleep 0.3
xdotool key --window "$window" Down
sleep 0.5
printf '%s\n' 'Menu.state' 'echo stepped' >&"$feed"
wait_for "Echo: stepped" "$demo/client.out" "$pid" || check "the second run answers" yes no
lan=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
x, y, w, h = m.BUTTONS['LAN']; print('%g %g' % (x + w / 2, y + h / 2))" "$here")
check "two steps of Down put the pointer on LAN" "$lan" \
    "$(grep '^screen 0' "$demo/client.out" | tail -1 | awk '{ printf "%g %g", $8, $9 }')"
for ((i = 0; i < 4; i++)); do
    xdotool mousemove_relative -- "$(awk -v x="$exit_x" -v f="${lan% *}" 'BEGIN { print int((x - f) / 4) }')" \
        "$(awk -v y="$exit_y" -v f="${lan#* }" 'BEGIN { print int((y - f) / 4) }')"
    sleep 0.1
done
sleep 0.5
printf '%s\n' 'Menu.state' 'echo moved' >&"$feed"
wait_for "Echo: moved" "$demo/client.out" "$pid" || check "the second run answers again" yes no
check "relative motion takes the pointer onto Exit, a unit a pixel" yes "$(near_exit 4 && echo yes || echo no:
    "$(grep '^screen 0' "$demo/client.out" | tail -1)")"
xdotool click --window "$window" 1
wait_exit "$pid" 20
check "a click with the window's mouse on Exit ends it with" 0 "$?"
check "no Error or Assert in the second run" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
