#!/usr/bin/env bash
# The menus' walk-through under Xvfb, as a person plays it: the demo server
# (the duel layout, loose), a headless Bob on team 2 who holds his fire
# key, and Alice in a window, in a folder made by make_demo.py --client
# Alice (packed; its data/ folder sends the LAN search to 127.0.0.1), who
# starts at the main menu. With the mouse she clicks "LAN", the server's row
# and "Join"; passes the load menu and the briefing ("Continue", the
# server's welcome lines); picks Axis, the assault kit, the spawn point on
# the map and "Done"; takes the point (the Allies' tickets fall), types
# "hello" on the chat line (J, Enter: the line shows in her HUD's chat area,
# the server's terminal names her, Bob hears it), holds the scoreboard key (her name in
# the Axis list, Bob's in the Allied one), sees the vote feedback of the map
# vote Bob started, holds the map vote key, clicks Ridge once and "Vote"
# (the vote passes), and dies by Bob's fire (the spawn screen again). A
# hostile peer on the wire (a 300-letter name, a chat line of control
# characters, which the server cleans) changes nothing she sees. The round ends by tickets and the
# debriefing shows her result before the server restarts. Each screen is
# told by its marker colour (tests/e2e/menu_markers.py), each value by the
# menus' console rows. "quit" ends all three with 0; no faults and no
# password in any log. Every wait stops after 20 s. Runs itself under
# xvfb-run. With "packed" after the program the server serves the packed demo.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 110 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
# "packed": the server serves the packed demo as well (the players' folders
# are packed in both forms).
form=${2:-loose}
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
for table in (m.BUTTONS, m.SPAWN_BUTTONS, m.PANEL_BUTTONS, getattr(m, 'BRIEFING_BUTTONS', {})):
    for name, r in table.items():
        print('%s=%s' % (name, centre(r)))
for name, r in m.JOIN_BUTTONS['lan-join'].items():
    print('lan-join:%s=%s' % (name, centre(r)))
sys.path.insert(0, sys.argv[1] + '/../../scripts')
import menu_panels as p
# The Allied list's first player (its first row holds the headings), at his name.
x, y, w, h = p.SCOREBOARD_ALLIED
print('scoreboard-allied=%g,%g' % (x - 400 + 100, y - 300 + 32))
# A list's first row band starts 22 units below its top (the box's edge).
r = m.JOIN_LISTS['lan-servers']
print('lan-servers=%g,%g' % (r[0] + 40, r[1] + 32))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

# A click (or n clicks in a row) at a point in menu units (origin at the
# centre), with the window's mouse (windowed.bash).
click() { menu_click "$@"; }
# Console lines to Alice and their echo answered.
ask() { # tag lines...
    local tag=$1
    shift
    printf '%s\n' "$@" "echo $tag" >&"$feed"
    wait_for "Echo: $tag" "$alice/client.out" "$pid"
}
# What Alice's console printed between the line and the echo of the tag.
answer() { # tag line
    awk -v end="Echo: $1" -v line="> $2" '$0 == line { on = 1; out = ""; next } /^> / { on = 0; next }
        $0 == end { printf "%s", out; exit } on { out = out $0 "\n" }' "$alice/client.out"
}
# The marker's distance from its colour, over shots up to the seconds given
# (default 5).
marker_off() { # marker name [seconds]
    local until=$((SECONDS + ${2:-5})) off
    while :; do
        shot=$(menu_shot)
        off=$(python3 "$here/image_regions.py" "$shot" --expect "$(landmark "$1")" marker=0.005,0.007,0.015,0.02 |
            sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')
        [ "$off" = 0 ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.2
    done
    [ -z "${MENU_GATE_SHOTS:-}" ] || cp "$shot" "$MENU_GATE_SHOTS/$(printf "%02d" "$(ls "$MENU_GATE_SHOTS" | wc -l)")-$1.tga"
    printf '%s\n' "$off"
}
shots=0
# Menu.state until its line matches (up to the seconds given).
wait_state() { # pattern seconds
    local until=$((SECONDS + $2)) n=0
    while [ "$SECONDS" -lt "$until" ]; do
        ask "state$((++n))$RANDOM" Menu.state || return 1
        grep -q "$1" "$alice/client.out" && return 0
        sleep 0.2
    done
    return 1
}

server_pid="" pid="" bob_pid=""
trap 'kill $server_pid $pid $bob_pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
if [ "$form" = packed ]; then server=$(new_demo_root --packed --duel); else server=$(new_demo_root --duel); fi || exit 1
# A client finds the level by its archive: the players' folders are packed.
alice=$(new_demo_root --packed --duel --client=Alice) || exit 1
bob=$(new_demo_root --packed --duel) || exit 1
port=$(free_ports)
# A name of its own: other runs on this machine may list servers on loopback
# too. The LAN query port goes back to the range the LAN search asks.
server_name="Menu gate $port"
printf 'game.serverName "%s"\ngame.serverPort %s\ngame.gameSpyLANPort 22000\n%s\n' \
    "$server_name" "$port" 'Debug.turnOnDebug c_DTDebug ReceivedEvents' >>"$server/mods/Halvo/Settings/ServerSettings.con"
# Kick votes off: Alice's kick vote on Bob is refused and he stays.
printf 'admin.enableKickPlayerVote 0\n' >>"$server/mods/Halvo/Settings/ServerAutoexec.con"
printf '1 1000000 IDKey_LeftCtrl\n' >"$bob/keys.txt"

start_server
s=$server_feed
start "$bob" bob env -u DISPLAY HALVO_INPUT_SCRIPT="$bob/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {b}>"$bob/bob.in"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "Bob connects" yes no
printf 'game.setTeam 2\n' >&"$b"

# ---- Alice at the main menu: the demo folder's own data folder (README) ----
demo=$alice
mkfifo "$alice/client.in"
(cd "$alice" && XDG_DATA_HOME=$alice/data exec "$halvo" <"$alice/client.in" >"$alice/client.out" 2>"$alice/client.err") &
pid=$!
exec {feed}>"$alice/client.in"
find_window || exit 1
ask scaled Menu.state || check "Alice's console answers" yes no
check "the main menu's state" "screen 0 target TidewarMenu group 1" "$(answer scaled Menu.state | sed 's/ pointer .*//')"
check "the main-menu marker" 0 "$(marker_off main-menu)"
# The campaign's map list is content: the packed form reads it out of an archive.
ask campaign 'Menu.call Campaign/InitCampaign' 'Menu.rows Campaign/CampaignLevelsList'
check "the campaign's first map" Demo "$(answer campaign 'Menu.rows Campaign/CampaignLevelsList' | awk '{ print $1; exit }')"

# ---- The LAN list and "Join" ----
click "$(landmark LAN)"
check "the lan-join marker" 0 "$(marker_off lan-join)"
# The row number (from 1) of the server in the list now; empty when absent.
server_row() { # tag
    ask "rows$1" 'Menu.rows Join/Lan/LanServerList' || return 1
    answer "rows$1" 'Menu.rows Join/Lan/LanServerList' | awk -v name="$server_name" 'index($0, name) { print NR; exit }'
}
# The search collects answers for 3 s; on a loaded machine the client's
# frames, and so its rows and console answers, come much later.
listed=no
until=$((SECONDS + 30))
for ((i = 0; SECONDS < until; i++)); do
    row=$(server_row "$i")
    [ -n "$row" ] && { listed=yes; break; }
    sleep 0.25
done
check "the LAN list names the server within 30 s" yes "$listed"
first=$(landmark lan-servers)
click "${first%,*},$(awk -v y="${first#*,}" -v r="${row:-1}" 'BEGIN { print y + 20 * (r - 1) }')"
click "$(landmark lan-join:Join)"
wait_until "conn:1 player is connected" "$server/server.err" "$server_pid" || check "the server logs Alice" connected no
wait_state '^screen 1 ' 20 || check "Alice reaches the in-game screen" yes no
debug_log "$alice" >"$alice/client.log"
check "the join passes the load menu into the game" "0 to: 3,3 to: 1" \
    "$(sed -n 's/.*Switching from: \([0-9]\) to: \([0-9]\)$/\1 to: \2/p' "$alice/client.log" | paste -sd,)"
if [ -n "$(landmark briefing)" ]; then
    check "the briefing marker" 0 "$(marker_off briefing)"
    click "$(landmark Continue)"
fi

# ---- The scoreboard's clicks over the spawn screen: Bob's row, "Add buddy", "Kick vote" ----
check "the spawn marker" 0 "$(marker_off spawn)"
# The held key gives the scoreboard the pointer. Bob is on the other team:
# no team kick vote for him. The server has kick votes off, so Bob stays;
# its trace shows the vote Alice's click sent for his player id.
xdotool keydown --window "$window" F1
check "the scoreboard over the spawn screen" 0 "$(marker_off scoreboard)"
ask bobrow 'Menu.rows Scoreboard/AlliedScoreboardList'
bob_id=$(answer bobrow 'Menu.rows Scoreboard/AlliedScoreboardList' | awk -F'\t' '/Bob/ { print $NF; exit }')
click "$(landmark scoreboard-allied)"
ask flags 'Menu.get Scoreboard/EnableAddBuddy' 'Menu.get Scoreboard/EnableVoteKickTeam'
check "a selected row allows buddies, no team kick vote across teams" "true,false" \
    "$(answer flags 'Menu.get Scoreboard/EnableAddBuddy'),$(answer flags 'Menu.get Scoreboard/EnableVoteKickTeam')"
click "$(landmark AddBuddy)"
click "$(landmark KickVote)"
xdotool keyup --window "$window" F1
ask buddies game.buddyList
check "Bob in her buddy list" yes "$(answer buddies game.buddyList | grep -q Bob && echo yes)"
e2e_poll "$e2e_cap" "the kick vote of conn:1" "$server/server.err" "$server_pid" \
    grep -qaE "conn:1 R_GE:[0-9]+ GEVote VoteType:1 voteItem ${bob_id:-none}\$" "$server/server.err" ||
    check "her kick vote on Bob (id ${bob_id:-none}) reaches the server" yes no

# ---- The spawn screen: Axis, the assault kit, the point on the map, "Done" ----
check "the spawn marker again" 0 "$(marker_off spawn)"
# (The server put her on team 1 already, the side with fewer players.)
click "$(landmark Axis)"
click "$(landmark KitAssault)"
# Team 1's spawn point on the big map (group 3, by DemoPoint).
click 30,92
# Team 2 loses a ticket every 2 s once she holds the point, not every
# second: 20 s for the HUD's checks and Bob's kill before the round's end.
printf 'game.setTicketLostPerMin 2 30\n' >&"$s"
click "$(landmark Done)"
wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
    check "Alice spawns" yes no
check "the hud marker" 0 "$(marker_off hud)"
# She stands in DemoPoint: once it is hers the Allies lose a ticket a second.
tickets() { ask "tickets$1" 'Menu.get AlliedTicket' 'Menu.get AxisTicket' && answer "tickets$1" 'Menu.get AlliedTicket'; }
fell=no
for ((i = 0; i < 40; i++)); do
    t=$(tickets "$i")
    [[ $t =~ ^[0-9]+$ ]] && [ "$t" -lt 10 ] && { fell=yes; break; }
    sleep 0.2
done
check "the Allies' tickets fall below 10" yes "$fell"

# ---- Chat, scoreboard and map vote while she holds the point ----
# The chat key (J), typed "hello" and Enter. Her lines stay 10 s, so that
# the screenshot comes in time on a loaded machine.
ask removal 'Chat.timeUntilMessageRemoved 10'
xdotool key --window "$window" j
sleep 0.3
xdotool type --window "$window" --delay 60 hello
sleep 0.2
ask typed 'Menu.get Chat/ChatBox'
check "the chat line holds what she typed" hello "$(answer typed 'Menu.get Chat/ChatBox')"
xdotool key --window "$window" Return
sleep 0.5
ask chat 'Menu.rows Chat/ChatMessages'
check "hello after her name in the chat list" yes \
    "$(answer chat 'Menu.rows Chat/ChatMessages' | grep -q 'Alice.*hello' && echo yes || answer chat 'Menu.rows Chat/ChatMessages')"
# The HUD draws it: the chat section's first row (row 7 of the list at 10,340
# in menu units: its glyphs stand 459 to 466 down) holds white glyphs,
# whatever the world behind them.
light=$(python3 "$here/image_regions.py" "$(menu_shot)" --bright 4 row=0.0625,0.764,0.24,0.778 |
    sed -n 's/.* bright=\([0-9]*\)\/\([0-9]*\)\/\([0-9]*\).*/\1 \2 \3/p')
check "her line in the HUD's chat area" yes "$(awk '{ print ($1 > 180 && $2 > 180 && $3 > 180) ? "yes" : $0 }' <<<"$light")"
wait_for "Alice: hello" "$server/server.out" "$server_pid" || check "the server's terminal names the speaker" yes no
e2e_poll "$e2e_cap" "Alice's line in Bob's log" "$bob/bob.out" "$bob_pid" \
    sh -c "cat '$bob'/mods/Halvo/Logs/Debug_*.log | grep -q 'Alice: hello'" || check "Bob hears her line" yes no
# A hostile peer on the wire: a name of 300 letters (the request holds 32
# bytes, the server keeps 23) and a chat line of control characters, which
# the server cleans. Alice's chat list shows neither more of the name nor
# any control character.
long_name=$(printf 'M%.0s' {1..300})
python3 "$here/wire_client.py" "$port" "$long_name" hostile-chat >"$e2e_temp/wire.out" 2>&1
check "the hostile peer's chat line" "sent the chat line" "$(tail -n 1 "$e2e_temp/wire.out")"
wait_until "Chat of conn:2 cleaned of characters it may not show" "$server/server.err" "$server_pid" ||
    check "the server cleans the line of control characters" yes no
ask hostile 'Menu.rows Chat/ChatMessages'
check "Alice's chat list after the hostile peer" "" \
    "$(answer hostile 'Menu.rows Chat/ChatMessages' | tr -d '\t' | LC_ALL=C grep -aE '[[:cntrl:]]|M{24}')"
printf 'admin.serverMessage hi\n' >&"$s"
xdotool keydown --window "$window" F1
check "the scoreboard marker" 0 "$(marker_off scoreboard)"
ask scores 'Menu.rows Scoreboard/AxisScoreboardList' 'Menu.rows Scoreboard/AlliedScoreboardList'
xdotool keyup --window "$window" F1
check "Alice in the Axis list" yes "$(answer scores 'Menu.rows Scoreboard/AxisScoreboardList' | grep -q Alice && echo yes)"
check "Bob in the Allied list" yes "$(answer scores 'Menu.rows Scoreboard/AlliedScoreboardList' | grep -q Bob && echo yes)"
# The message comes over the wire: on a loaded machine it may come later.
for ((i = 0; i < 20; i++)); do
    ask "message$i" 'Menu.get ServerMessage/ServerMessage'
    [ "$(answer "message$i" 'Menu.get ServerMessage/ServerMessage')" = hi ] && break
    sleep 0.5
done
check "the server's message" hi "$(answer "message$i" 'Menu.get ServerMessage/ServerMessage')"
# The server's trace of a vote received from connection n.
received_vote() { e2e_poll "$e2e_cap" "a vote of conn:$1" "$server/server.err" "$server_pid" \
    grep -qaE "conn:$1 R_GE:[0-9]+ GEVote VoteType:0 voteItem 1" "$server/server.err"; }
# Bob starts a vote for Ridge; Alice sees it and votes Ridge too.
printf 'game.voteMap 1\n' >&"$b"
received_vote 0 || check "Bob's map vote reaches the server" yes no
sleep 0.5
ask feedback 'Menu.get Scoreboard/VoteMessageIngame'
check "the vote feedback line" "Map vote: Ridge" "$(answer feedback 'Menu.get Scoreboard/VoteMessageIngame' | head -n 1)"
xdotool keydown --window "$window" F2
check "the map-vote marker" 0 "$(marker_off map-vote)"
ask maps 'Menu.rows ScoreboardMapVote/MapList22'
check "both maps in the map vote" "Demo Ridge" "$(answer maps 'Menu.rows ScoreboardMapVote/MapList22' | grep -oE 'Demo|Ridge' | xargs)"
# One click on Ridge's row chooses it, no double click (its band lies a
# row above its text).
click -300,-188
click "$(landmark Vote)"
xdotool keyup --window "$window" F2
received_vote 1 || check "Alice's vote reaches the server" yes no
# The server's answer, a passed vote, reaches her map vote panel.
wait_until "Map Vote Result 2 Players voted for map #1, Ridge." "$alice/client.err" "$pid" || check "the vote passes" yes no

# ---- Bob kills her: the spawn screen again ----
type_lines() { local line; for line in "$@"; do printf '%s\n' "$line" >&"$s"; sleep 0.3; done; }
sleep 1.1
type_lines 'Player.active Bob' 'Player.kit 1' 'Player.spawnGroup 4'
wait_count 2 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" || check "Bob spawns" yes no
check "the spawn marker after her death" 0 "$(marker_off spawn 10)"

# ---- The round's end: the debriefing before the server restarts ----
check "the debriefing marker" 0 "$(marker_off debriefing 20)"
ask debriefing 'Menu.get Debriefing/DebriefingHeading'
# Team 1 (hers) wins with the Allies out of tickets and hers all kept but one.
check "the debriefing's heading" "Total victory" "$(answer debriefing 'Menu.get Debriefing/DebriefingHeading')"
check "the server has not restarted yet" 1 "$(grep -c '^cmd:' "$server/server.out")"

# ---- "quit" ends all three; their logs hold no fault and no password ----
quit_fed Alice "$feed" "$pid"
quit_fed Bob "$b" "$bob_pid"
quit_fed server "$s" "$server_pid"
everything=("$server"/server.{out,err} "$alice"/client.{out,err} "$bob"/bob.{out,err} "$server"/mods/Halvo/Logs/*
    "$alice"/mods/Halvo/Logs/* "$bob"/mods/Halvo/Logs/*)
# The round in the server's event log: Alice's capture, team 1 the winner.
check "the event log: Alice's capture and team 1's win" "FlagCapture Alice; winner 1" "$(python3 - "$server"/mods/Halvo/Logs/ev_*.xml <<'PY'
import re, sys
text = open(sys.argv[1], encoding="latin-1").read()
names = {}
for event in re.findall(r'<tw:event name="createPlayer".*?</tw:event>', text, re.S):
    ids = re.search(r'name="player_id">(\d+)<', event)
    name = re.search(r'name="name">([^<]*)<', event)
    if ids and name:
        names[ids.group(1)] = name.group(1)
capture = ""
for event in re.findall(r'<tw:event name="scoreEvent".*?</tw:event>', text, re.S):
    if "FlagCapture" in event:
        capture = names.get(re.search(r'name="player_id">(\d+)<', event).group(1), "?")
        break
winner = re.search(r"<tw:winningteam>(\d+)<", text)
print("FlagCapture %s; winner %s" % (capture, winner.group(1) if winner else "none"))
PY
)"
check "no faults" "" "$(faults "${everything[@]}" | head -5)"
# The round's end made a reconnect password (four digits) for the next
# map's join: every line that names a password shows it masked or not at all.
check "no password shown" "" "$(grep -aiE 'passw[^0-9]*[0-9]{4}' "${everything[@]}" 2>/dev/null | head -3)"
[ -z "${MENU_GATE_SHOTS:-}" ] || cp "$alice/client.out" "$alice/client.err" "$MENU_GATE_SHOTS/"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
