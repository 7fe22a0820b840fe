#!/usr/bin/env bash
# The framework's gallery under Xvfb: a windowed Halvo in a demo folder
# shows "Menu.preview Gallery". The program's own screenshot taken at once
# shows the marker square of GalleryA in the "gallery-a" colour; 2 s later
# the timeout node has switched the path to GalleryB and its "gallery-b"
# marker shows. Enter, mapped to the menu button Select (c_GIOk) on the
# console and pressed with xdotool in the window, reaches the previewed
# screen through player 0's game input: GalleryB's square lights up. Nothing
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
x, y, w, h = m.GALLERY_LIT_SQUARE
print('square=%g,%g,%g,%g' % ((x + 8) / 800, (y + 8) / 600, (x + w - 8) / 800, (y + h - 8) / 600))" \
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

quit_fed client "$feed" "$pid"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
