#!/usr/bin/env bash
# The join and host screens under Xvfb. The demo server (dedicated, LAN on
# 127.0.0.1) and a windowed client whose LAN search goes to 127.0.0.1: a
# click on "LAN" shows the "lan-join" marker and the server's row; its row
# and "Join" connect the client (the server logs the player), which passes
# the load menu into the game. A second client clicks "Host", adds the
# first level to the rotation and "Host LAN": its LAN query port answers
# with its server name. No faults;
# no password in any log or command line. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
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
for name in ('lan-join', 'host', 'load-menu', 'in-game'):
    print('%s=%d/%d/%d' % ((name,) + m.MARKERS[name]))
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
print('LAN=' + centre(m.BUTTONS['LAN']))
print('Host=' + centre(m.BUTTONS['Host']))
for screen, buttons in m.JOIN_BUTTONS.items():
    for name, r in buttons.items():
        print('%s:%s=%s' % (screen, name.replace(' ', '_'), centre(r)))
for name, r in m.JOIN_LISTS.items():
    # A list's first row band starts 22 units below its top (the box's edge).
    print('%s=%g,%g' % (name, r[0] + 40, r[1] + 32))
# The LAN list's right edge in fractions of the screen: from just right of
# its scroll bar (8 units in) to 40 units past the edge, over its rows.
x, y, w, h = m.JOIN_LISTS['lan-servers']
print('lan-edge=%g,%g,%g,%g' % ((x + w + 397) / 800, (y + 320) / 600, min(x + w + 440, 800) / 800, (y + h + 300) / 600))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

# A click at a point in menu units (origin at the centre), with the
# window's mouse (windowed.bash).
click() { menu_click "$@"; }
# The console answers once the client runs.
console_up() {
    printf '%s\n' "echo $1" >&"$feed"
    wait_for "Echo: $1" "$demo/client.out" "$pid" || check "the console answers ($1)" yes no
}
# The marker's distance from its colour, over a few shots while the click
# takes effect; the last shot's name goes to $demo/shot.
marker_off() { # marker name
    local i off
    for ((i = 0; i < 8; i++)); do
        shot=$(menu_shot)
        off=$(python3 "$here/image_regions.py" "$shot" --expect "$(landmark "$1")" marker=0.005,0.007,0.015,0.02 |
            sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')
        [ "$off" = 0 ] && break
        sleep 0.25
    done
    printf '%s\n' "$shot" >"$demo/shot"
    printf '%s\n' "$off"
}
# Waits up to n tries of Menu.state for a line matching the pattern.
wait_state() { # pattern tries
    local i
    for ((i = 0; i < $2; i++)); do
        printf 'Menu.state\n' >&"$feed" 2>/dev/null || return 1
        sleep 0.25
        grep -q "$1" "$demo/client.out" && return 0
    done
    return 1
}

# A failed check may leave programs running: they go with the script.
server_pid="" pid=""
trap 'kill $server_pid $pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo_server_and_client || exit 1
# A name of its own: other runs on this machine may list servers on loopback
# too. Its LAN query port goes back to the range the LAN search asks.
server_name="Menu join $port"
printf 'game.serverName "%s"\ngame.gameSpyLANPort 22000\n' "$server_name" >>"$server/mods/Halvo/Settings/ServerSettings.con"
# The hosting client's folder, before any run writes logs into the others.
host=$(mktemp -d "$e2e_temp/demo.XXXXXX") || exit 1
cp -a "$client/." "$host/"
start_server

# ---- Joining from the LAN list ----
demo=$client
mkdir -p "$client/client.data/Tidewar Halvo"
printf 'ListingLanTarget=127.0.0.1\n' >"$client/client.data/Tidewar Halvo/registry.cfg"
start "$client" client "$halvo"
pid=$started
exec {feed}>"$client/client.in"
find_window || exit 1
console_up up
click "$(landmark LAN)"
check "the lan-join marker" 0 "$(marker_off lan-join)"
# The row number (from 1) of the server in the list now; empty when absent.
# Each call takes a number of its own (the answers are told apart by it).
server_row() { # number
    local asked=$1
    printf 'Menu.rows Join/Lan/LanServerList\necho rows%s\n' "$asked" >&"$feed"
    wait_for "Echo: rows$asked" "$demo/client.out" "$pid" || return 1
    awk -v end="> echo rows$asked" -v name="$server_name" '
        /^> Menu.rows / { n = 0; found = 0; next }
        $0 == end { if (found) print found; exit }
        /^[>E]/ { next }
        { n++; if (!found && index($0, name)) found = n }' "$demo/client.out"
}
listed=no
for ((i = 0; i < 40; i++)); do
    row=$(server_row "$i")
    [ -n "$row" ] && { listed=yes; break; }
    sleep 0.25
done
check "the LAN list names the server" yes "$listed"
# Rows are 20 units apart; other servers' rows may come and go meanwhile,
# so the click counts when the server's row stood where it was before and
# after it.
first=$(landmark lan-servers)
picked=no
for ((i = 0; i < 5; i++)); do
    [ -n "$row" ] && click "${first%,*},$(awk -v y="${first#*,}" -v r="$row" 'BEGIN { print y + 20 * (r - 1) }')"
    after=$(server_row "after$i")
    [ -n "$row" ] && [ "$after" = "$row" ] && { picked=yes; break; }
    row=$after
done
check "the server's row is picked" yes "$picked"
[ -z "${MENU_JOIN_SHOTS:-}" ] || cp "$demo/client.out" "$MENU_JOIN_SHOTS/lan.out"
lan_shot=${MENU_JOIN_SHOTS:-$e2e_temp}/lan-join.tga
cp "$(menu_shot)" "$lan_shot"
# The rows end inside the list: letters in the map column of its first row
# (from 449 units across, 93 to 100 down), none from right of its scroll
# bar to past its right edge.
regions=$(python3 "$here/image_regions.py" "$lan_shot" --bright 2 map=0.56,0.154,0.6,0.168 "edge=$(landmark lan-edge)")
check "the first row's map name in its column" yes "$(awk '$1 == "map" { split($NF, b, "[=/]");
    print (b[2] > 120) ? "yes" : "no: " $0 }' <<<"$regions")"
check "no letters past the list's scroll bar" yes "$(awk '$1 == "edge" { split($NF, b, "[=/]");
    print (b[2] < 90 && b[3] < 90) ? "yes" : "no: " $0 }' <<<"$regions")"
click "$(landmark lan-join:Join)"
wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" ||
    check "the server logs the player" connected "(missing)"
loaded=no
wait_state '^screen 1 ' 60 && loaded=yes
check "the client reaches the in-game screen" yes "$loaded"
quit_fed client "$feed" "$pid"
debug_log "$client" >"$client/client.log"
[ -z "${MENU_JOIN_SHOTS:-}" ] || cp "$client/client.log" "$MENU_JOIN_SHOTS/client.log"
check "the join passes the load menu into the game" "0 to: 3,3 to: 1" \
    "$(sed -n 's/.*Switching from: \([0-9]\) to: \([0-9]\)$/\1 to: \2/p' "$client/client.log" | paste -sd,)"
check "no faults in the joining client" "" "$(faults "$client/client.log" "$client/client.err" | head -5)"

# ---- Hosting from the create-game screen ----
read -r host_port host_query < <(free_ports 2)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\ngame.gameSpyLANPort %s\n' "$host_port" "$host_query" \
    >>"$host/mods/Halvo/Settings/ServerSettings.con"
demo=$host
start "$host" client "$halvo"
pid=$started
exec {feed}>"$host/client.in"
find_window || exit 1
console_up up2
click "$(landmark Host)"
check "the host marker" 0 "$(marker_off host)"
cp "$(cat "$demo/shot")" "${MENU_JOIN_SHOTS:-$e2e_temp}/host.tga"
printf 'Menu.set Host/Create/ServerName MenuHosted\nMenu.set Host/Create/Password hostpass\n' >&"$feed"
click "$(landmark host-levels)"
click "$(landmark host:Add)"
printf 'Menu.rows Host/Create/SelectedLevelsList\necho rotation\n' >&"$feed"
wait_for "Echo: rotation" "$demo/client.out" "$pid"
click "$(landmark host:Host_LAN)"
answer=$(python3 - "$host_query" <<'PY'
import socket, sys, time
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(0.5)
deadline = time.time() + 25
while time.time() < deadline:
    s.sendto(b"\\status\\", ("127.0.0.1", port))
    try:
        print(s.recvfrom(2048)[0].decode("latin-1"))
        break
    except (socket.timeout, ConnectionRefusedError):
        time.sleep(0.25)
PY
)
case "$answer" in *'\hostname\MenuHosted\'*) hosted=yes ;; *) hosted="no: $answer" ;; esac
check "the hosted game answers its LAN query with its name" yes "$hosted"
debug_log "$host" >"$host/host.log"
check "no password in a log" "" "$(grep -l 'hostpass' "$host/host.log" "$host/client.err")"
check "no password on a command line" 0 "$(tr '\0' ' ' <"/proc/$pid/cmdline" | grep -ci password)"
quit_fed host "$feed" "$pid"
check "no faults in the host" "" "$(faults "$host/host.log" "$host/client.err" | head -5)"
quit_fed server "$server_feed" "$server_pid"
check "no faults in the server" "" "$(faults "$server/server.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
