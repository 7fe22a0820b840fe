#!/usr/bin/env bash
# The desertion warning in a window: a client joined by its command line,
# his HUD on, is spawned by the server at the plateau's group 4 (z 120,
# facing -z); Enter closes his briefing. The server's combat area is narrowed for the run (a console
# row of the set-up) to end 2 units ahead of him. W held walks him out: the
# HUD's warning panel shows (its colour in a screenshot) and its seconds
# count down from the server's limit of 10; S held walks him back in and
# the warning goes. Runs itself under xvfb-run.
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

# The warning panel's colour and a strip of it clear of its text (fractions
# of the 800 x 600 menu space), from the HUD's generator.
read -r panel strip <<<"$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_hud as h
x, y, w, hh = h.HUD_DESERTION
print('%d/%d/%d' % h.HUD_DESERTION_BACK, '%g,%g,%g,%g' % ((x + 1) / 800, (y + 4) / 600, (x + 6) / 800, (y + hh - 4) / 600))" \
    "$here/../../scripts")"

marker() { # name
    python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
print('%d/%d/%d' % m.MARKERS[sys.argv[2]])" "$here" "$1"
}
# The screen's marker, over shots for up to 15 s.
marker_off() { # name
    local off until=$((SECONDS + 15))
    while :; do
        off=$(menu_marker_off "$(marker "$1")" 1)
        [ "$off" = 0 ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.3
    done
    printf '%s\n' "${off:-no shot}"
}

join_in_window Deserter || exit 1
printf 'game.useHud 1\n' >&"$feed"
spawn_joined Deserter
check "the briefing shows" 0 "$(marker_off briefing)"
xdotool keydown --window "$window" Return
sleep 0.3
xdotool keyup --window "$window" Return
check "Enter closes it onto the HUD" 0 "$(marker_off hud)"
printf '%s\n' 'game.setActiveCombatArea 0 118 512 512' >&"$server_feed"

# A HUD value of the client's menus.
hud() { # path
    local tag="hud$RANDOM$RANDOM"
    printf '%s\n' "Menu.get $1" "echo $tag" >&"$feed"
    wait_for "Echo: $tag" "$demo/client.out" "$pid" || return 1
    # The value, then the console's own echo of the tag's line.
    grep -a -B2 -xF "Echo: $tag" "$demo/client.out" | head -1
}
# Polls the HUD value until it reads the wanted text, up to the cap in s.
hud_becomes() { # path wanted seconds
    local until=$((SECONDS + $3)) now=""
    while [ "$SECONDS" -lt "$until" ]; do
        now=$(hud "$1")
        [ "$now" = "$2" ] && break
        sleep 0.2
    done
    printf '%s\n' "$now"
}

xdotool mousemove --window "$window" 400 300
sleep 0.3
check "inside the area, no warning" false "$(hud Outside/ShowDesertionScreen)"
xdotool keydown --window "$window" w
shown=$(hud_becomes Outside/ShowDesertionScreen true 15)
xdotool keyup --window "$window" w
check "walking out shows the warning" true "$shown"
first=$(hud Outside/OutsideTime)
sleep 2.2
later=$(hud Outside/OutsideTime)
check "the seconds left count down from the limit" yes \
    "$(awk -v a="$first" -v b="$later" 'BEGIN { print (a <= 9 && a >= 1 && b < a ? "yes" : "no: " a " then " b) }')"
check "the warning's text" "Back to the combat area! Seconds left:" "$(hud Outside/OutsideText)"
shot=$(menu_shot)
[ -z "${HALVO_E2E_SHOTS:-}" ] || cp "$shot" "$HALVO_E2E_SHOTS/desertion-out.tga"
check "the warning's panel is drawn" 0 \
    "$(python3 "$here/image_regions.py" "$shot" --expect "$panel" --tolerance 24 "panel=$strip" |
        sed -n 's/^panel .* off=\([0-9]*\) .*/\1/p')"

xdotool keydown --window "$window" s
gone=$(hud_becomes Outside/ShowDesertionScreen false 15)
xdotool keyup --window "$window" s
check "walking back in clears the warning" false "$gone"
check "and its seconds" 0 "$(hud Outside/OutsideTime)"
shot=$(menu_shot)
[ -z "${HALVO_E2E_SHOTS:-}" ] || cp "$shot" "$HALVO_E2E_SHOTS/desertion-in.tga"
check "no panel once inside" yes "$(python3 "$here/image_regions.py" "$shot" --expect "$panel" --tolerance 24 \
    "panel=$strip" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^off=/) { split($i, o, "="); split($(i + 1), n, "=")
        print (o[2] > n[2] / 2 ? "yes" : "no: " $0) } }')"

quit_fed "the client's" "$feed" "$pid"
check "no errors" "" "$(faults "$demo/client.err" "$server/server.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
