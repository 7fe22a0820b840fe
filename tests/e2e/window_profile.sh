#!/usr/bin/env bash
# The video profile's display mode sizes the window: a client whose profile
# asks for 640 x 480 opens a window whose client area is 640 x 480, and the
# level's picture fills it (sky in the top corners, ground in the bottom
# ones). Runs itself under xvfb-run, on a screen larger than the default
# 800 x 600.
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
export DISPLAY=$display

demo_server_and_client || exit 1
mkdir -p "$client/mods/Halvo/Settings/Profiles/Small"
printf 'game.setProfile "Small"\n' >"$client/mods/Halvo/Settings/Profile.con"
printf 'game.setDisplayMode 640 480 32\n' >"$client/mods/Halvo/Settings/Profiles/Small/Video.con"
# The video options' chosen mode (the redirection still names Custom's file),
# which the start applies once the menus have read it.
sed -i 's/^game.setGameDisplayMode .*/game.setGameDisplayMode 640 480 32 0/' \
    "$client/mods/Halvo/Settings/Profiles/Custom/Video.con"
join_client_in_window Small || exit 1

wait_until "Local Player named Small" "$demo/client.out" "$pid" || check "the client joins" yes no
check "the profile's mode" 1 "$(grep -c '): Debug: TWMainNewRend: Found video mode: 640x480 32$' "$demo/client.err")"
check "the back buffer" "m_d3dpp.BackBufferWidth 640 m_d3dpp.BackBufferHeight 480" \
    "$(grep -oE 'm_d3dpp.BackBuffer(Width|Height) [0-9]+' "$demo/client.err" | xargs)"
check "the window's size" "Geometry: 640x480" "$(xdotool getwindowgeometry "$window" | grep -o 'Geometry: .*')"

# The level's own picture reaches every corner: sky at the top, ground at
# the bottom, no margin of another colour.
sleep 1
xwd -id "$window" -silent >"$demo/scene.xwd"
regions=$(python3 "$here/image_regions.py" "$demo/scene.xwd" --size top_left=0,0,0.05,0.05 top_right=0.95,0,1,0.05 \
    bottom_left=0,0.95,0.05,1 bottom_right=0.95,0.95,1,1)
check "the picture's size" "size 640x480" "$(head -1 <<<"$regions")"
# Blue leads the other channels by 40 at the top, green by 20 at the bottom.
check "the frame fills the window" "top_left sky top_right sky bottom_left ground bottom_right ground" \
    "$(awk 'NR > 1 { sub("mean=", "", $2); split($2, c, "/")
        print $1, (c[3] > c[1] + 40 && c[3] > c[2] + 40 ? "sky" : c[2] > c[1] + 20 && c[2] > c[3] + 20 ? "ground" : $2) }' \
        <<<"$regions" | xargs)"

quit_fed "the client's" "$feed" "$pid"
# The start-up runs Profile.con as a script too, where no command takes its line.
check "no errors" "" "$(faults "$demo/client.err" | grep -vF 'Error mods/Halvo/Settings/Profile.con (0)' | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
