#!/usr/bin/env bash
# The windowed client under Xvfb: Halvo without "+dedicated" in a demo folder
# opens a window titled with its build stamp, its client area 800 x 600 at
# (50, 50); the log lists the display modes, the chosen mode and the present
# parameters; the window shows the fog colour set on the console. The client
# joins the demo server, so it has a local player: F12, mapped to the
# screenshot key in the game control map, reaches the game keys through the
# window's keyboard and logs "ScreenShot". The close button ends the program
# with exit code 0. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    # Capped below the test's time-out, so that a display that never comes
    # up fails here with xvfb-run's message.
    HALVO_E2E_XVFB=1 exec timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

join_in_window Shot || exit 1

# The window opens before the renderer starts on it.
wait_until "m_d3dpp.FullScreen_PresentationInterval" "$demo/client.err" "$pid" || check "renderer starts" yes no
check "titled with the build stamp" 1 "$(xdotool getwindowname "$window" | grep -c '^Halvo (Ver: .*)$')"
geometry=$(xwininfo -id "$window")
for row in "Absolute upper-left X:  50" "Absolute upper-left Y:  50" "Width: 800" "Height: 600"; do
    check "window: $row" 1 "$(grep -c -- "$row\$" <<<"$geometry")"
done
for line in "Running on OpenGL " "Storing disp mode  W: 800 H: 600 : B: 32 : R: 60" "applyVideoMode" \
    "Windowed Mode" "D3D Present parameters" "m_d3dpp.BackBufferWidth 800" "m_d3dpp.BackBufferHeight 600"; do
    check "log: $line" 1 "$(grep -c -- "RendPCOpenGL: $line" "$demo/client.err")"
done

# The level's settings come with the join; the fog line goes after them.
wait_until "Sending ack to server" "$demo/client.err" "$pid" || check "the client joins" yes no

# The frame clears to the fog colour: 51/102/153 here (the terrain and the
# sky, which the waiting view may see in the middle, switched off).
printf 'renderer.drawTerrain 0\nrenderer.drawSky 0\nrenderer.fogColorVec 0.2/0.4/0.6\necho fog_set\n' >&"$feed"
wait_for "Echo: fog_set" "$demo/client.out" "$pid" || check "console runs" yes no
sleep 0.5
xwd -id "$window" -silent >"$demo/shot.xwd"
centre=$(python3 - "$demo/shot.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, width, height, bpl, colours = fields[0], fields[4], fields[5], fields[12], fields[19]
at = header + colours * 12 + (height // 2) * bpl + (width // 2) * 4
b, g, r = data[at], data[at + 1], data[at + 2]
near = lambda value, wanted: abs(value - wanted) <= 2
print("fog" if near(r, 51) and near(g, 102) and near(b, 153) else "%d/%d/%d" % (r, g, b))
PY
)
check "the window shows the fog colour" fog "$centre"

# The screenshot key, pressed once, acts once.
printf '%s\n' 'ControlMap.create defaultGameControlMap' \
    'ControlMap.addKeyToTriggerMapping c_GIScreenShot IDFKeyboard IDKey_F12 c_CMNonRepetive' 'echo mapped' >&"$feed"
wait_for "Echo: mapped" "$demo/client.out" "$pid" || check "the key is mapped" yes no
xdotool key --window "$window" F12
wait_until "TWMainNewRend: ScreenShot" "$demo/client.err" "$pid" || check "F12 reaches the game keys" yes no
sleep 0.3
check "one ScreenShot line" 1 "$(grep -c "TWMainNewRend: ScreenShot\$" "$demo/client.err")"

python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "closing the window ends the program" 0 "$?"
check "no errors" "" "$(faults "$demo/client.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
