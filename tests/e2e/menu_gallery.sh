#!/usr/bin/env bash
# The framework's gallery under Xvfb: a windowed Halvo in a demo folder
# shows "Menu.preview Gallery". The program's own screenshot taken at once
# shows the marker square of GalleryA in the "gallery-a" colour; 2 s later
# the timeout node has switched the path to GalleryB and its "gallery-b"
# marker shows. Enter, mapped to the menu button Select (c_GIOk) on the
# console and pressed with xdotool in the window, reaches the previewed
# screen through player 0's game input: GalleryB's square lights up. Then
# "Menu.preview GameGallery", the game's node classes: its marker shows, the
# list box of 30 rows is no flat colour, the gauge at half value has its
# fill colour in the left half and its background in the right, and "de"
# typed in the window reaches the edit field that has the focus. Nothing
# logs an Error or an Assert. Runs itself under xvfb-run.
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
# xdotool finds the window on the display (the fixture unset it).
export DISPLAY=$display

colours=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import make_demo as m
for name in ('gallery-a', 'gallery-b'): print('%s=%d/%d/%d' % ((name,) + m.MARKER_COLOURS[name]))
print('lit=%d/%d/%d' % m.GALLERY_LIT)
def box(name, x0, y0, x1, y1): print('%s=%g,%g,%g,%g' % (name, x0 / 800, y0 / 600, x1 / 800, y1 / 600))
x, y, w, h = m.GALLERY_LIT_SQUARE
box('square', x + 8, y + 8, x + w - 8, y + h - 8)
print('game-gallery=%d/%d/%d' % m.MARKER_COLOURS['game-gallery'])
print('list-back=%d/%d/%d' % m.GAME_GALLERY_LIST_BACK)
print('gauge-fill=%d/%d/%d' % m.GAME_GALLERY_GAUGE_FILL)
print('gauge-back=%d/%d/%d' % m.GAME_GALLERY_GAUGE_BACK)
x, y, w, h = m.GAME_GALLERY_LIST
box('list', x + 4, y + 30, x + w - 20, y + h - 30)
# The gauge's bar lies 2 units inside its rectangle; the fill ends halfway.
x, y, w, h = m.GAME_GALLERY_GAUGE
box('gauge-left', x + 8, y + 8, x + w / 2 - 8, y + h - 8)
box('gauge-right', x + w / 2 + 8, y + 8, x + w - 8, y + h - 8)
# The edit field's text line, below the cursor's (glyphs hang from the line
# the pen is on), so that the cursor's blinking does not count.
x, y, w, h = m.GAME_GALLERY_EDIT
box('edit', x, y + 17, x + w, y + h)
# The seat dots of seats 0-3 in the states 1-4 (local, empty, friend, enemy).
x, y, w, h = m.GAME_GALLERY_SEATS
for seat, picture in enumerate(('local', 'empty', 'friend', 'enemy')):
    box('seat%d' % seat, x + 30 * seat + 4, y + 4, x + 30 * seat + w - 4, y + h - 4)
    print('seat%d-colour=%d/%d/%d' % ((seat,) + m.GAME_GALLERY_PICTURES['Icon_vehicledot_%s.tga' % picture]))" \
    "$here/../../scripts")
colour() { sed -n "s/^$1=//p" <<<"$colours"; }

demo=$(new_demo_root) || exit 1
start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1

# The pixels inside the marker (16 x 16 at the top left of an 800 x 600
# shot), or inside GalleryB's square, off the colour.
marker_off() { # shot, colour
    python3 "$here/image_regions.py" "$1" --expect "$2" marker=0.005,0.007,0.015,0.02 |
        sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p'
}
square_off() { # shot
    python3 "$here/image_regions.py" "$1" --expect "$(colour lit)" "square=$(colour square)" |
        sed -n 's/^square .* off=\([0-9]*\) .*/\1/p'
}

printf '%s\n' 'ControlMap.create defaultGameControlMap' \
    'ControlMap.addKeyToTriggerMapping c_GIOk IDFKeyboard IDKey_Enter c_CMPushAndHold' \
    'Menu.preview Gallery' 'echo shown' >&"$feed"
wait_for "Echo: shown" "$demo/client.out" "$pid" || check "the console runs" yes no
check "the gallery is shown" 1 "$(grep -c '^preview Gallery$' "$demo/client.out")"

first=$(menu_shot)
check "at once: the gallery-a marker" 0 "$(marker_off "$first" "$(colour gallery-a)")"
sleep 2
second=$(menu_shot)
check "2 s later: the gallery-b marker" 0 "$(marker_off "$second" "$(colour gallery-b)")"
check "the square is dark before Select" yes "$([ "$(square_off "$second")" -gt 0 ] && echo yes || echo no)"

xdotool key --window "$window" Return
lit=no
for ((i = 0; i < 10; i++)); do
    [ "$(square_off "$(menu_shot)")" = 0 ] && { lit=yes; break; }
done
check "Select from the game input lights the square" yes "$lit"

# The game gallery.
off_in() { # shot, colour, region name
    python3 "$here/image_regions.py" "$1" --expect "$2" "$3=$(colour "$3")" |
        sed -n "s/^$3 .* off=\([0-9]*\) of=\([0-9]*\)/\1 \2/p"
}
mean_in() { # shot, region name
    python3 "$here/image_regions.py" "$1" "$2=$(colour "$2")" | sed -n "s/^$2 mean=\([0-9/]*\) .*/\1/p"
}
printf '%s\n' 'Menu.preview GameGallery' 'echo game' >&"$feed"
wait_for "Echo: game" "$demo/client.out" "$pid" || check "the console runs" yes no
check "the game gallery is shown" 1 "$(grep -c '^preview GameGallery$' "$demo/client.out")"
game=$(menu_shot)
echo "game gallery shot: $game"
check "the game-gallery marker" 0 "$(marker_off "$game" "$(colour game-gallery)")"
read -r list_off list_of <<<"$(off_in "$game" "$(colour list-back)" list)"
check "the list shows rows on its background" yes \
    "$([ "${list_off:-0}" -gt 100 ] && [ "$list_off" -lt "$((list_of / 2))" ] && echo yes || echo no)"
check "the gauge's left half is filled" "0 " "$(off_in "$game" "$(colour gauge-fill)" gauge-left | cut -d' ' -f1) "
check "the gauge's right half is its background" "0 " \
    "$(off_in "$game" "$(colour gauge-back)" gauge-right | cut -d' ' -f1) "
for seat in 0 1 2 3; do
    check "seat $seat shows its state's dot" "0 " "$(off_in "$game" "$(colour seat$seat-colour)" seat$seat | cut -d' ' -f1) "
done
before=$(mean_in "$game" edit)
xdotool type --window "$window" de
typed=no
for ((i = 0; i < 10; i++)); do
    after=$(menu_shot)
    [ "$(mean_in "$after" edit)" != "$before" ] && { typed=yes; break; }
done
echo "typed shot: $after"
check "typed characters reach the focused edit field" yes "$typed"

quit_fed client "$feed" "$pid"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
