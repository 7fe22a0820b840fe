#!/usr/bin/env bash
# The video page as a person uses it, under Xvfb on a fresh demo folder,
# with the window's own mouse (xdotool): "Options", then "Video". Five
# clicks on gamma's "+" make it 1.5 at once: the renderer's gamma row reads
# 1.5 and the page's background in the program's screenshot is brighter.
# Two clicks on graphics quality's "-" and two on effects quality's, the
# light-map switch and "Save": the profile's file holds the qualities 1,
# the renderer's level of detail rows read 0.6 and 0.3, the trees' mesh
# distance 0.5, the effects' intensity 0.3 and the meshes' light maps are
# off. The full-screen switch
# and "Save": the window system reports the window full screen (Xvfb shows
# no difference), the frames are drawn at the desktop's 1024 x 768, and
# the next start opens full screen, the page showing it. No faults. Runs
# itself under xvfb-run.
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
print('marker=%d/%d/%d' % m.MARKERS['options-video'])
print('Options=' + centre(m.BUTTONS['Options']))
print('Video=' + centre(o.tab_rect([t[0] for t in o.TABS].index('Video'))))
print('Save=' + centre(o.action_rect(0)))
for name, part, mark in (('Gamma', 1, 'gamma+'), ('Graphics', 0, 'graphics-'), ('Effects', 0, 'effects-'),
                         ('Light maps', 0, 'lightmaps'), ('Full screen', 0, 'fullscreen')):
    print('%s=%s' % (mark, centre(o.video_setting_rect(name, part), -400, -300)))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
# ask_row <console line>: the line's answer (the row after it).
ask_row() {
    local tag="row$RANDOM$RANDOM"
    printf '%s\necho %s\n' "$1" "$tag" >&"$feed"
    wait_for "Echo: $tag" "$demo/client.out" "$pid" || return 1
    grep -a -x -A1 "> $1" "$demo/client.out" | tail -1
}
# reads <console line> <number>: the row reads the number (within 0.001), polled.
reads() {
    local i
    for ((i = 0; i < 40; i++)); do
        awk -v a="$(ask_row "$1")" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d * d < 1e-6) }' && return 0
        sleep 0.25
    done
    return 1
}
# The mean of the page's empty background right of its title, as "R G B".
background() {
    python3 "$here/image_regions.py" "$1" back=0.8,0.05,0.95,0.12 |
        sed -n 's/^back mean=\([0-9.]*\)\/\([0-9.]*\)\/\([0-9.]*\) .*/\1 \2 \3/p'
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
menu_click "$(landmark Video)"
check "the video page's marker" 0 "$(menu_marker_off "$(landmark marker)" 8)"
before=$(background "$(menu_shot)")

# ---- gamma: at once, in the frame ----
# One held click at a time: a slow frame takes a quick click's press and release together.
for _ in 1 2 3 4 5; do menu_click "$(landmark gamma+)"; done
reads renderer.gammaFactor 1.5 || check "the renderer's gamma" 1.5 "$(ask_row renderer.gammaFactor)"
after=$(background "$(menu_shot)")
# A background near 30 of 255 rises to about 55 at gamma 1.5.
check "the stepped frame's background is brighter in every channel" yes \
    "$(awk -v b="$before" -v a="$after" 'BEGIN { n = split(b, x, " "); split(a, y, " ");
        ok = n == 3; for (i = 1; i <= 3; i++) ok = ok && y[i] >= x[i] + 12; print ok ? "yes" : "no: " b " -> " a }')"

# ---- the qualities and the light maps: on "Save" ----
for _ in 1 2; do menu_click "$(landmark graphics-)"; done
for _ in 1 2; do menu_click "$(landmark effects-)"; done
menu_click "$(landmark lightmaps)"
menu_click "$(landmark Save)"
e2e_poll 20 "the saved qualities" "$demo/client.out" "$pid" grep -qx 'game.setEffectsQuality 1' \
    "$profiles/Custom/Video.con"
check "the profile's file holds the qualities and the light maps" \
    "game.setGraphicsQuality 1|game.setLightmaps 0|game.setEffectsQuality 1" \
    "$(grep -E '^game.set(GraphicsQuality|Lightmaps|EffectsQuality) ' "$profiles/Custom/Video.con" | paste -sd '|')"
for row in "renderer.globalLodPercent 0.6" "renderer.lodObjectDistanceLodFactor 0.3" \
    "TreeRenderer.billboardDistanceScale 0.5" "game.intensityScale 0.3" "StandardMesh.lightmapEnable 0"; do
    reads $row || check "$row" "${row#* }" "$(ask_row "${row% *}")"
done

# ---- full screen: the window system's report ----
check "the window starts framed" 0 "$(ask_row renderer.fullScreen)"
menu_click "$(landmark fullscreen)"
menu_click "$(landmark Save)"
reads renderer.fullScreen 1 || check "the window system reports full screen" 1 "$(ask_row renderer.fullScreen)"
check "the frames are drawn at the desktop's size" 1024x768 "$(python3 -c 'import struct, sys
w, h = struct.unpack("<HH", open(sys.argv[1], "rb").read()[12:16]); print("%dx%d" % (w, h))' "$(menu_shot)")"
check "the choice is kept for the next start" 1 \
    "$(grep -cx 'FullScreen=1' "$demo/client.data/Tidewar Halvo/registry.cfg" 2>/dev/null)"

printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the run with" 0 "$?"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"

# ---- the next start: full screen from the first frame ----
mv "$demo/client.err" "$demo/first.err"
mv "$demo/client.out" "$demo/first.out"
rm -f "$demo/client.in"
start "$demo" client "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
check "the next start's window is full screen" 1 "$(ask_row renderer.fullScreen)"
# The page takes the window's state at the profile's first apply.
shown=""
for ((i = 0; i < 40; i++)); do
    shown=$(ask_row 'Menu.get Options/Video/FullScreen')
    [ "$shown" = true ] && break
    sleep 0.25
done
check "the page shows it" true "$shown"
printf '%s\n' 'Menu.call Exit/Exit' >&"$feed"
wait_exit "$pid" 20
check "Exit ends the next run with" 0 "$?"
check "no Error or Assert in the next run" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
