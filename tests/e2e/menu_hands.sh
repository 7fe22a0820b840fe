#!/usr/bin/env bash
# The game in a person's hands under Xvfb: every step a person does by hand
# is the window's own mouse or keyboard (xdotool); console rows only read
# state, but for one that stands the soldier beside the car. The demo
# server (no bots) and Alice in a window, in a folder made by make_demo.py
# --client Alice, who starts at the main menu. With plain mouse motion and
# clicks (console rows read where the pointer is before each press) she
# looks at "Host" and goes "Back", clicks "LAN" and the server's row (the
# details below the list show it) and goes "Back". Then the keys alone:
# Down twice and Enter open the LAN screen again, the arrow keys step the
# list's row to the server's (the pointer stays on the list: the arrows
# once stepped the buttons too and took the row chosen away on the way to
# "Join"), Tab steps onto "Join" and Enter joins (after the host screen,
# which loads the server settings, the join still draws: it used to stop
# at the loading screen). Enter closes the briefing; on the spawn screen
# she picks Axis, the assault kit, the plateau's spawn point and "Done" (a
# second player's visit meanwhile starts the round afresh). In the round
# his chat line (a client on the wire) shows in her HUD's chat area and
# the server's log names him; W walks her forward, A and D strafe her
# sideways and back (her position on the server moves across her walk),
# the click on "Done" has fired nothing (a full magazine), the left button
# fires (the HUD's ammunition falls), R reloads it, the mouse moved on to
# one side turns her a full circle (the HUD gives it the infantry page's
# scale), and E beside team 1's car puts her in it. Held F2, a slow double
# click on Ridge's row (1.5 s between the clicks, no double click for the
# list) and "Vote": the vote passes, hers being the only player. No faults
# in any log. Runs itself under xvfb-run.
#
# The rest of the walk-through is elsewhere: main_menu.sh (relative motion
# on the main menu), menu_gate.sh (a click on "Join", the briefing's
# "Continue", the team button, her own chat line, the scoreboard, the map
# vote by one click, the debriefing), window_mouse_look.sh (small moves turn
# the view by small angles), menu_skirmish.sh (a skirmish beside a program
# on the server port, Replay and Done), menu_text_fields.sh and
# menu_options.sh (text fields, profiles, controls).
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 115 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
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
for name, colour in m.MARKERS.items():
    print('%s=%d/%d/%d' % ((name,) + colour))
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
for table in (m.BUTTONS, m.SPAWN_BUTTONS, m.PANEL_BUTTONS):
    for name, r in table.items():
        print('%s=%s' % (name, centre(r)))
for screen in ('lan-join', 'host'):
    for name, r in m.JOIN_BUTTONS[screen].items():
        print('%s:%s=%s' % (screen, name, centre(r)))
r = m.JOIN_LISTS['lan-servers']
print('lan-servers=%g,%g' % (r[0] + 40, r[1] + 32))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

# A key held over a few frames.
hold_key() { # key seconds
    xdotool keydown --window "$window" "$1"
    sleep "$2"
    xdotool keyup --window "$window" "$1"
}
# A key of the menus' walk, and the pointer awaited at the point it steps
# to (a busy machine's slow frames take a while); the pointer's place.
step_key() { # key x,y
    local i at want
    want=$(tr , ' ' <<<"$2")
    hold_key "$1" 0.2
    for ((i = 0; i < 20; i++)); do
        at=$(menu_pointer)
        [ "$at" = "$want" ] && break
        sleep 0.15
    done
    printf '%s\n' "$at"
}
# Console lines to a program, and what its console printed between the
# first line and the echo of the tag: Alice's and the server's.
says() { # output file, fd, pid, tag, lines...
    local out=$1 fd=$2 who=$3 tag=$4
    shift 4
    printf '%s\n' "$@" "echo $tag" >&"$fd"
    wait_for "Echo: $tag" "$out" "$who" || return 1
    awk -v first="> $1" -v end="Echo: $tag" '$0 == first { on = 1; out = ""; next } /^> / { next }
        $0 == end { printf "%s", out; exit } on { out = out $0 "\n" }' "$out"
}
alice_says() { says "$alice/client.out" "$feed" "$pid" "$@"; }
server_says() { says "$server/server.out" "$server_feed" "$server_pid" "$@"; }
# The screen's marker, over shots for up to 10 s (a window that draws no
# more writes no shot either).
marker_off() { # marker name
    local off until=$((SECONDS + 10))
    while :; do
        off=$(menu_marker_off "$(landmark "$1")" 1 "${MENU_HANDS_SHOTS:+$MENU_HANDS_SHOTS/$SECONDS-$1.tga}")
        [ "$off" = 0 ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.3
    done
    printf '%s\n' "${off:-no shot}"
}
# What Alice controls on the server (her soldier, or the car she sits in).
vehicle() { server_says "vehicle$RANDOM$RANDOM" 'Player.active Alice' 'Player.vehicle' | tail -1; }
# Her soldier's position on the server: "x z".
ground() {
    server_says "at$RANDOM$RANDOM" "Object.active $soldier" 'Object.absolutePosition' | tail -1 |
        awk -F/ '{ print $1, $3 }'
}
# The HUD's rounds in the magazine, and the magazine's size.
ammo() { alice_says "ammo$RANDOM$RANDOM" "Menu.get Ammo/${1:-}PrimaryAmmo" | tail -1; }

server_pid="" pid=""
trap 'kill $server_pid $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
server=$(new_demo_root) || exit 1
alice=$(new_demo_root --packed --client=Alice) || exit 1
port=$(free_ports)
# A name of its own among other runs' servers on loopback; the LAN query
# port back in the range the LAN search asks.
server_name="Hands $port"
printf 'game.serverName "%s"\ngame.serverPort %s\ngame.gameSpyLANPort 22000\n%s\n' \
    "$server_name" "$port" 'Debug.turnOnDebug c_DTDebug ReceivedEvents' >>"$server/mods/Halvo/Settings/ServerSettings.con"
start_server

demo=$alice
mkfifo "$alice/client.in"
(cd "$alice" && XDG_DATA_HOME=$alice/data exec "$halvo" <"$alice/client.in" >"$alice/client.out" 2>"$alice/client.err") &
pid=$!
exec {feed}>"$alice/client.in"
find_window || exit 1
check "the main-menu marker" 0 "$(marker_off main-menu)"

# ---- Host and Back, then LAN, the row and Back: the mouse alone ----
menu_click "$(landmark Host)"
check "the host marker" 0 "$(marker_off host)"
menu_click "$(landmark host:Back)"
check "the main-menu marker again" 0 "$(marker_off main-menu)"
menu_click "$(landmark LAN)"
check "the lan-join marker" 0 "$(marker_off lan-join)"
row=""
until=$((SECONDS + 30))
while [ -z "$row" ] && [ "$SECONDS" -lt "$until" ]; do
    row=$(alice_says "rows$RANDOM$RANDOM" 'Menu.rows Join/Lan/LanServerList' |
        awk -v name="$server_name" 'index($0, name) { print NR; exit }')
    [ -n "$row" ] || sleep 0.25
done
check "the LAN list names the server within 30 s" yes "$([ -n "$row" ] && echo yes)"
first=$(landmark lan-servers)
menu_click "${first%,*},$(awk -v y="${first#*,}" -v r="${row:-1}" 'BEGIN { print y + 20 * (r - 1) }')"
# One click on a row shows it in the details beside the list.
check "the details show the row clicked" "127.0.0.1:$port" \
    "$(alice_says "details$RANDOM$RANDOM" 'Menu.get ServerInfo/ServerIpPort' | tail -1)"
menu_click "$(landmark lan-join:Back)"
check "the main-menu marker after Back" 0 "$(marker_off main-menu)"

# ---- LAN, the row and Join: the keys alone ----
check "Down steps onto Skirmish" "$(landmark Skirmish | tr , ' ')" "$(step_key Down "$(landmark Skirmish)")"
check "Down again onto LAN" "$(landmark LAN | tr , ' ')" "$(step_key Down "$(landmark LAN)")"
hold_key Return 0.2
check "Enter opens the LAN screen" 0 "$(marker_off lan-join)"
# Where Enter left the pointer, on the list: the arrow keys step its row.
on_list=$(menu_pointer)
address() { alice_says "details$RANDOM$RANDOM" 'Menu.get ServerInfo/ServerIpPort' | tail -1; }
rows=$(alice_says "count$RANDOM$RANDOM" 'Menu.rows Join/Lan/LanServerList' | grep -c .)
# Down to the last row first: each arrow steps one row and no button.
for ((i = 0; i < rows; i++)); do hold_key Down 0.2; done
for ((i = 0; i < 2 * rows + 4; i++)); do
    [ "$(address)" = "127.0.0.1:$port" ] && break
    hold_key Up 0.2
done
check "the arrow keys step the row to the server's" "127.0.0.1:$port" "$(address)"
check "the arrow keys leave the pointer on the list" "$on_list" "$(menu_pointer)"
check "Tab steps onto Join" "$(landmark lan-join:Join | tr , ' ')" "$(step_key Tab "$(landmark lan-join:Join)")"
# Another row's server is another run's: no join there.
[ "$fail" -eq 0 ] || exit 1
hold_key Return 0.2
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "the server logs Alice" connected no

# ---- Enter on the briefing; kit, point and Done on the spawn screen ----
check "the briefing marker" 0 "$(marker_off briefing)"
# Every later step waits on a window that draws: none of them can pass now.
[ "$fail" -eq 0 ] || exit 1
xdotool key --window "$window" Return
check "the spawn marker" 0 "$(marker_off spawn)"
# A second player on the wire comes and goes: with two players on it the
# server starts the round afresh, under her spawn screen here (in the round
# it would take her soldier), so that his chat line later leaves her be.
python3 "$here/wire_client.py" "$port" Bob >"$e2e_temp/bob.out" 2>&1
check "Bob's first visit" 0 "$?"
menu_click "$(landmark Axis)"
# The map offers her team's points once the server has her in it.
team=""
for ((i = 0; i < 40; i++)); do
    team=$(server_says "team$RANDOM$RANDOM" 'Player.active Alice' 'Player.team' | tail -1)
    [ "$team" = 1 ] && break
    sleep 0.2
done
check "Axis puts her in team 1" 1 "$team"
menu_click "$(landmark KitAssault)"
# Team 1's plateau point (group 3, at 110/100) on the big map, which shows
# the 512 units of the world a unit a unit from (-376, 242) up; the car's
# point lies 18 to the right of it.
menu_click -10,142
menu_click "$(landmark Done)"
wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
    check "Alice spawns" yes no
check "the hud marker" 0 "$(marker_off hud)"
soldier=$(vehicle)
check "she spawns on foot" AliceDemoSoldier "$soldier"
[ "$fail" -eq 0 ] || exit 1

# ---- A second player's chat line: her HUD shows it, the server logs it ----
# Lines stay 10 s, so that the screenshot comes in time on a loaded machine.
alice_says "removal$RANDOM" 'Chat.timeUntilMessageRemoved 10' >/dev/null
python3 "$here/wire_client.py" "$port" Bob chat "hi from Bob" >"$e2e_temp/bob.out" 2>&1
check "Bob's chat line" "sent the chat line" "$(tail -n 1 "$e2e_temp/bob.out")"
wait_for "Bob: hi from Bob" "$server/server.out" "$server_pid" || check "the server's log names Bob" yes no
# The chat section's first row (row 7 of the list at 10,340 in menu units)
# holds white glyphs, whatever the world behind them.
light=$(python3 "$here/image_regions.py" "$(menu_shot)" --bright 4 row=0.0625,0.764,0.24,0.778 |
    sed -n 's/.* bright=\([0-9]*\)\/\([0-9]*\)\/\([0-9]*\).*/\1 \2 \3/p')
check "Bob's line in her HUD's chat area" yes "$(awk '{ print ($1 > 180 && $2 > 180 && $3 > 180) ? "yes" : $0 }' <<<"$light")"
check "her chat list names him" yes \
    "$(alice_says "chat$RANDOM" 'Menu.rows Chat/ChatMessages' | grep -q 'Bob.*hi from Bob' && echo yes)"

# ---- W, A and D: forward, then sideways each way ----
sleep 1
p0=$(ground)
hold_key w 1
p1=$(ground)
hold_key a 1
p2=$(ground)
hold_key d 1
p3=$(ground)
check "W, A and D move her forward, sideways and back" "sideways and back" "$(awk -v p0="$p0" -v p1="$p1" \
    -v p2="$p2" -v p3="$p3" 'BEGIN { split(p0, a, " "); split(p1, b, " "); split(p2, c, " "); split(p3, d, " ")
    wx = b[1] - a[1]; wz = b[2] - a[2]; ax = c[1] - b[1]; az = c[2] - b[2]; dx = d[1] - c[1]; dz = d[2] - c[2]
    w = sqrt(wx ^ 2 + wz ^ 2); l = sqrt(ax ^ 2 + az ^ 2); r = sqrt(dx ^ 2 + dz ^ 2)
    if (w < 0.5 || l < 0.5 || r < 0.5) { printf "moved %.2f %.2f %.2f\n", w, l, r; exit }
    across = (wx * ax + wz * az) / (w * l); back = (ax * dx + az * dz) / (l * r)
    if (across > 0.5 || across < -0.5 || back > -0.5) printf "across %.2f back %.2f\n", across, back
    else print "sideways and back" }')"

# ---- The left button fires, R reloads ----
full=$(ammo)
size=$(ammo Max)
check "the click on Done fires nothing: a full magazine" "$size" "$full"
# Button and key are held until the HUD shows their effect: on a busy
# machine a frame outlasts a short press, and the game reads them once a frame.
xdotool mousedown --window "$window" 1
fired=""
for ((i = 0; i < 20; i++)); do
    fired=$(ammo)
    [[ $fired =~ ^[0-9]+$ && $full =~ ^[0-9]+$ ]] && [ "$fired" -lt "$full" ] && break
    sleep 0.2
done
xdotool mouseup --window "$window" 1
check "the left button fires: the rounds fall from $full" yes \
    "$([[ $fired =~ ^[0-9]+$ && $full =~ ^[0-9]+$ ]] && [ "$fired" -lt "$full" ] && echo yes || echo "$fired")"
# R is pressed again while the magazine stays short: on a busy machine one
# press, held or not, was seen to start no reload.
reloaded=""
for ((i = 0; i < 40; i++)); do
    ((i % 8 == 0)) && hold_key r 0.3
    reloaded=$(ammo)
    [ "$reloaded" = "$size" ] && break
    sleep 0.2
done
check "R reloads the magazine" "$size" "$reloaded"

# ---- The mouse to one side turns her a full circle ----
# Her body's heading on the server (the rotation's first angle). W held
# keeps her walking, so that the body takes every turn (standing, the head
# turns first, up to its limit); the window keeps the mouse far past its
# edge (one that let it go would stop her turn there); a busy server may
# drop a move's sample, so the moves go on up to 1440 pixels.
heading() { server_says "turn$RANDOM$RANDOM" "Object.active $soldier" 'Object.rotation' | tail -1 | cut -d/ -f1; }
xdotool keydown --window "$window" w
previous=$(heading)
circle=0
for ((i = 0; i < 24; i++)); do
    awk -v c="$circle" 'BEGIN { exit !(c >= 360) }' && break
    xdotool mousemove_relative -- 60 0
    sleep 0.3
    now=$(heading)
    circle=$(awk -v c="$circle" -v a="$previous" -v b="$now" 'BEGIN { d = b - a; while (d > 180) d -= 360
        while (d < -180) d += 360; print c + (d < 0 ? -d : d) }')
    previous=$now
done
xdotool keyup --window "$window" w
check "motion to one side turns her a full circle" yes "$(awk -v c="$circle" 'BEGIN { print (c >= 360 ? "yes" : "no: " c) }')"

# ---- E beside the car gets her in ----
# The round's fresh start took the level's own car: the car that team 1's
# pad spawns stands where the pad is.
car=$(server_says "car$RANDOM$RANDOM" 'Object.active DemoBaseCarSpawner1' 'Object.absolutePosition' | tail -1)
beside=$(awk -F/ '{ printf "%g/%g/%g\n", $1 - 2, $2 + 0.5, $3 }' <<<"$car")
server_says "beside$RANDOM$RANDOM" "Object.active $soldier" "Object.absolutePosition $beside" >/dev/null
sleep 0.5
hold_key e 0.3
seat=""
for ((i = 0; i < 20; i++)); do
    seat=$(vehicle)
    [ -n "$seat" ] && [ "$seat" != "$soldier" ] && break
    sleep 0.2
done
check "E beside the car puts her in it" yes "$([ -n "$seat" ] && [ "$seat" != "$soldier" ] && echo yes || echo "$seat")"

# ---- The map vote: a slow double click on Ridge, then Vote ----
xdotool keydown --window "$window" F2
check "the map-vote marker" 0 "$(marker_off map-vote)"
# Ridge's row (its band lies a row above its text), clicked twice 1.5 s apart.
menu_click -300,-188
sleep 1.5
menu_click -300,-188
menu_click "$(landmark Vote)"
xdotool keyup --window "$window" F2
wait_until "GEVote VoteType:0 voteItem 1" "$server/server.err" "$server_pid" || check "her vote for Ridge" yes no
wait_until "Players voted for map #1, Ridge." "$alice/client.err" "$pid" || check "the vote passes" yes no

quit_fed Alice "$feed" "$pid"
quit_fed server "$server_feed" "$server_pid"
check "no faults" "" "$(faults "$server"/server.{out,err} "$alice"/client.{out,err} | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
