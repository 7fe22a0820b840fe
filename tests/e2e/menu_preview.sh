#!/usr/bin/env bash
# The menu preview under Xvfb: a dedicated server has no Menu.preview; a
# windowed Halvo in a demo folder answers Menu.repeatStart with 3, names the
# error of a menu file that is not there,
# and shows the generator's test card with "Menu.preview Preview": in the
# program's own screenshot the marker square in the "preview" colour at the
# top left, each corner picture in its colour and a text row that is not one
# colour; after "Menu.preview" alone the next screenshot shows no card.
# Nothing logs an Error or an Assert. Runs itself under xvfb-run.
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
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

# The card's colours, as the generator draws them.
colours=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import make_demo as m
print('preview=%d/%d/%d' % m.MARKER_COLOURS['preview'])
for name, colour, _ in m.PREVIEW_CORNERS: print('%s=%d/%d/%d' % ((name,) + colour))" "$here/../../scripts")
colour() { sed -n "s/^$1=//p" <<<"$colours"; }

demo=$(new_demo_root) || exit 1
# A dedicated server has no preview (nor does a headless client: neither draws).
server=$(cd "$demo" && printf 'Menu.preview Preview\nMenu.repeatRate\n' | halvo_console 2>/dev/null)
check "no preview on a dedicated server" "Error : Unknown object or method!" \
    "$(sed -n '/^> Menu.preview/,/^>/p' <<<"$server" | grep -m1 'Unknown object')"
check "Menu.repeatRate on a fresh start" 10 "$(sed -n '/^> Menu.repeatRate/{n;p}' <<<"$server")"

start "$demo" client env DISPLAY="$display" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"

# The console's answer to a command: the last line before the echo that
# follows it (the log's Info lines come between).
answer() { awk -v c="> $1" -v e="> echo $2" '$0 == c { on = 1; next } on && $0 == e { print got; exit } on { got = $0 }' "$demo/client.out"; }
printf '%s\n' 'Menu.repeatStart' 'echo start' 'Menu.preview Missing' 'echo missing' 'Menu.preview Preview' \
    'echo shown' >&"$feed"
wait_for "Echo: shown" "$demo/client.out" "$pid" || check "the console runs" yes no
check "Menu.repeatStart on a fresh start" 3 "$(answer Menu.repeatStart start)"
check "a missing menu file" 'Lumo: Error: Unable to open istream "Missing"' "$(answer 'Menu.preview Missing' missing)"
check "the preview is shown" "preview Preview" "$(answer 'Menu.preview Preview' shown)"

# Regions inside the marker (16 x 16 at the top left) and the corner
# pictures (96 x 72, 40 units in), and the text row, of an 800 x 600 shot.
regions() {
    python3 "$here/image_regions.py" "$1" --size --expect "$2" marker=0.005,0.007,0.015,0.02 \
        NW=0.07,0.09,0.15,0.17 NE=0.85,0.09,0.93,0.17 SE=0.85,0.83,0.93,0.91 SW=0.07,0.83,0.15,0.91 \
        text=0.25,0.47,0.75,0.525
}
off() { sed -n "s/^$1 .* off=\([0-9]*\) .*/\1/p" <<<"$2"; }
of() { sed -n "s/^$1 .* of=\([0-9]*\)$/\1/p" <<<"$2"; }

card=$(menu_shot)
measured=$(regions "$card" "$(colour preview)")
check "the shot is 800 x 600" "size 800x600" "$(head -1 <<<"$measured")"
check "the marker in the preview colour" 0 "$(off marker "$measured")"
for corner in NW NE SE SW; do
    check "the $corner picture in its colour" 0 "$(off "$corner" "$(regions "$card" "$(colour "$corner")")")"
done
# Against the white of the letters the row is partly off, partly on.
text=$(regions "$card" 255/255/255)
check "the text row is not one colour" yes \
    "$(o=$(off text "$text"); n=$(of text "$text"); [ "$o" -gt 0 ] && [ "$o" -lt "$n" ] && echo yes || echo "no: $text")"

printf '%s\n' 'Menu.preview' 'echo closed' >&"$feed"
wait_for "Echo: closed" "$demo/client.out" "$pid" || check "Menu.preview alone runs" yes no
closed=$(menu_shot)
check "no marker after the preview" yes \
    "$([ "$(off marker "$(regions "$closed" "$(colour preview)")")" -gt 0 ] && echo yes || echo no)"
check "no corner picture after the preview" yes \
    "$([ "$(off NW "$(regions "$closed" "$(colour NW)")")" -gt 0 ] && echo yes || echo no)"

quit_fed client "$feed" "$pid"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
