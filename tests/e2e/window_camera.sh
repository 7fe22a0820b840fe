#!/usr/bin/env bash
# A scout's placed camera seen from the artillery position, by the window's
# keys and mouse: a client in a window, spawned by the server as team 2's
# scout on the plateau (a second player's visit has started the round),
# draws his camera (the 5 key) and sets it down (the left button): his
# HUD's message list tells of his call for artillery. Stood beside the
# artillery position (a console row), E puts him in it; the wheel (the
# next-item input) shows his camera there: the HUD's camera text names him
# and the view looks out of the camera (the screen's upper half changes);
# the right button (alternate fire) toggles the camera view off again, and
# E takes him out. Then 4 draws his binoculars and the left button marks
# the ground: the server's mark reaches his client (his call is told once
# more); back in the position the call is announced with its time left,
# the map shows it (the map's corner differs from the first time in), and
# through his camera the artillery bar shows the position's level gun (the
# bar needs a team call on the map). No faults in either log. Runs itself
# under xvfb-run; WINDOW_CAMERA_SHOTS names a folder for the screenshots.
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

# Console lines to a program, and what its console printed for the last one.
says() { # output file, fd, pid, tag, lines...
    local out=$1 fd=$2 who=$3 tag=$4
    shift 4
    printf '%s\n' "$@" "echo $tag" >&"$fd"
    wait_for "Echo: $tag" "$out" "$who" || return 1
    awk -v last="> ${*: -1}" -v end="Echo: $tag" '$0 == last { on = 1; out = ""; next } /^> / { on = 0; next }
        $0 == end { printf "%s", out; exit } on { out = out $0 "\n" }' "$out"
}
scout_says() { says "$demo/client.out" "$feed" "$pid" "$@"; }
server_says() { says "$server/server.out" "$server_feed" "$server_pid" "$@"; }
# What the scout controls on the server: his soldier or the position he sits in.
vehicle() { server_says "vehicle$RANDOM$RANDOM" 'Player.active Scout' 'Player.vehicle' | tail -1; }
camera_text() { scout_says "text$RANDOM$RANDOM" 'Menu.get Camera/CameraTimerText' | tail -1; }
# The mean colour of the upper half of a new screenshot (the sky and land
# of the view), which is kept under the name given.
upper() { # name
    local shot
    shot=$(menu_shot)
    cp "$shot" "$e2e_temp/$1.tga"
    python3 "$here/image_regions.py" "$shot" upper=0.1,0.05,0.9,0.45 | sed -n 's/.* mean=\([^ ]*\).*/\1/p'
}
# The mean colour of the map's corner of a new screenshot, kept likewise.
# The map sits in the upper right corner.
MAP_BOX=0.79,0.07,0.98,0.32
map_corner() { # name
    local shot
    shot=$(menu_shot)
    cp "$shot" "$e2e_temp/$1.tga"
    python3 "$here/image_regions.py" "$shot" map=$MAP_BOX | sed -n 's/.* mean=\([^ ]*\).*/\1/p'
}
# Whether two mean colours differ by 12 or more over the three channels.
differ() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, "/"); split(b, y, "/"); d = 0
    for (i = 1; i <= 3; i++) d += (x[i] > y[i] ? x[i] - y[i] : y[i] - x[i]); exit !(d >= 12) }'; }
# An input held until the check passes (a busy machine's frame outlasts a
# short press), pressed again now and then, for up to 8 s.
press_until() { # press-command, check-command
    local i
    for ((i = 0; i < 40; i++)); do
        ((i % 8 == 0)) && eval "$1"
        eval "$2" && return 0
        sleep 0.2
    done
    return 1
}

# The screens' marker colours ("R/G/B").
marker() { python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
print('%d/%d/%d' % m.MARKERS[sys.argv[2]])" "$here" "$1"; }
# The screen's marker, over shots for up to 10 s: the pixels off its colour.
marker_off() { # screen
    local off until=$((SECONDS + 10)) colour
    colour=$(marker "$1")
    while :; do
        off=$(menu_marker_off "$colour" 1)
        [ "$off" = 0 ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.3
    done
    printf '%s\n' "${off:-no shot}"
}

server_pid="" pid=""
trap 'kill $server_pid $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
join_in_window Scout || exit 1
# The HUD on: its message list and camera text are read back.
printf '%s\n' 'game.useHud 1' >&"$feed"
wait_until "Local Player named Scout" "$demo/client.out" "$pid" || check "the client joins" yes no
check "the briefing marker" 0 "$(marker_off briefing)"
xdotool key --window "$window" Return
# A second player on the wire comes and goes: with two players the server
# starts the round, in which it takes the scout's keys.
python3 "$here/wire_client.py" "$port" Bob >"$e2e_temp/bob.out" 2>&1
check "Bob's visit" 0 "$?"
printf 'game.setTeam 2\n' >&"$feed"
wait_until "setting team for player Scout team 2" "$server/server.err" "$server_pid" || check "the team" 2 no
printf '%s\n' 'Player.active Scout' 'Player.kit 0' 'Player.spawnGroup 4' >&"$server_feed"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "the scout spawns" yes no
soldier=$(vehicle)
check "he spawns on foot" yes "$([[ $soldier == ScoutDemoSoldier* ]] && echo yes || echo "$soldier")"
check "the hud marker" 0 "$(marker_off hud)"
[ "$fail" -eq 0 ] || exit 1
xdotool mousemove --window "$window" 400 300
sleep 1

# ---- 5 draws the camera, the left button sets it down ----
hold_key() { xdotool keydown --window "$window" "$1"; sleep "$2"; xdotool keyup --window "$window" "$1"; }
# The key goes again with each try: the server's soldier takes no item
# while his drawing of the last one hides his weapon.
use_item() { # key
    hold_key "$1" 0.3
    sleep 0.5
    xdotool mousedown --window "$window" 1
    sleep 0.3
    xdotool mouseup --window "$window" 1
}
called() { scout_says "rows$RANDOM$RANDOM" 'Menu.rows Chat/ChatMessages' | grep -q "Artillery called in"; }
press_until 'use_item 5' called
check "the placed camera is his call for artillery" yes "$(called && echo yes)"

# ---- E beside the artillery position puts him in it ----
place=$(server_says "at$RANDOM$RANDOM" 'Object.active DemoArtillerySpawner1' 'Object.absolutePosition' | tail -1)
beside=$(awk -F/ '{ printf "%g/%g/%g\n", $1 - 2, $2 + 0.5, $3 }' <<<"$place")
server_says "beside$RANDOM$RANDOM" "Object.active $soldier" "Object.absolutePosition $beside" >/dev/null
sleep 0.5
seated() { seat=$(vehicle); [ -n "$seat" ] && [ "$seat" != "$soldier" ]; }
press_until 'hold_key e 0.3' seated
check "E puts him in the artillery position" yes "$(seated && echo yes || echo "$seat")"
[ "$fail" -eq 0 ] || exit 1
sleep 1
inside=$(upper inside)
map_before=$(map_corner map_before)

# ---- The wheel shows his camera, the right button hides it ----
shown() { [[ $(camera_text) == *"Scout Scout: "* ]]; }
press_until 'xdotool click --window "$window" 4' shown
check "the wheel shows the camera, named by its owner" yes "$(shown && echo yes || camera_text)"
sleep 1
camera=$(upper camera)
check "the view looks out of the camera" yes "$(differ "$inside" "$camera" && echo yes || echo "$inside then $camera")"
xdotool click --window "$window" 3
back=""
for ((i = 0; i < 10; i++)); do
    sleep 0.4
    back=$(upper back)
    differ "$back" "$inside" || break
done
check "the right button takes the view back inside" yes "$(differ "$back" "$inside" && echo "$back" || echo yes)"

# ---- Out of the position again ----
press_until 'hold_key e 0.3' '! seated'
check "E takes him out" "$soldier" "$(vehicle)"

# ---- 4 draws the binoculars, the left button marks the ground ----
# The server places the mark; his client, seeing it come, lists its copy
# and tells him of his call once more (the message list gains a row). A
# press of 4 the server's soldier did not take sets his last camera down,
# which tells of a call too: the mark's copy is what counts.
calls() { scout_says "rows$RANDOM$RANDOM" 'Menu.rows Chat/ChatMessages' | grep -c "Artillery called in"; }
before=$(calls)
marks() { scout_says "marks$RANDOM$RANDOM" 'Object.listObjectsOfTemplate DemoArtilleryMark' |
    grep -c ' of template "DemoArtilleryMark"'; }
marked() { [ "$(marks)" -gt 0 ]; }
xdotool mousemove_relative -- 0 120
press_until 'use_item 4' marked
check "the binoculars lay a mark" yes "$(marked && echo yes || echo no)"
told() { [ "$(calls)" -gt "$before" ]; }
press_until : told
check "the mark is a call for artillery" yes "$(told && echo yes || calls)"
[ "$fail" -eq 0 ] || exit 1
xdotool mousemove_relative -- 0 -120

# ---- Back in the position: the call announced, on the map, and the bar ----
press_until 'hold_key e 0.3' seated
announced() { scout_says "rows$RANDOM$RANDOM" 'Menu.rows Chat/ChatMessages' |
    grep -q "Scout called for artillery (time left: [0-9]*)"; }
press_until : announced
check "the position announces his call" yes "$(announced && echo yes)"
sleep 1
map_after=$(map_corner map_after)
check "the map shows the call" yes "$(differ "$map_before" "$map_after" && echo yes || echo "$map_before then $map_after")"
# The bar belongs to the view through a camera: the wheel shows his again
# (the camera's text stays from before, so the bar tells).
bar() { scout_says "bar$RANDOM$RANDOM" "Menu.get DirectionBar/$1" | tail -1; }
bar_shown() { [ "$(bar ShowDirectionBar)" = true ]; }
press_until 'xdotool click --window "$window" 4' bar_shown
check "the artillery bar shows" true "$(bar ShowDirectionBar)"
check "the bar shows the level gun" "128 42.67" "$(printf '%.0f %.2f' "$(bar DirectionBarX)" "$(bar DirectionBarY)")"
sleep 0.5
cp "$(menu_shot)" "$e2e_temp/bar.tga"

[ -z "${WINDOW_CAMERA_SHOTS:-}" ] ||
    cp "$e2e_temp"/{inside,camera,back,map_before,map_after,bar}.tga "$WINDOW_CAMERA_SHOTS"/
quit_fed "the client's" "$feed" "$pid"
check "no faults" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
