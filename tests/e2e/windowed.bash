# Shared by the windowed-client scripts: the demo server and a client that
# joins it in a window on the Xvfb display the script runs under.
#
#     source "$here/windowed.bash"
#     join_in_window Painter || exit 1   # sets demo, pid, feed and window
#
# or, to change the client's folder before it starts:
#
#     demo_server_and_client || exit 1
#     ...                                # $client is the client's folder
#     join_client_in_window Painter || exit 1
#
# or, with a server of the caller's already running on $port:
#
#     open_client_window Painter || exit 1   # sets pid, feed and window
#
# or a client of the script's own (demo, pid and feed set): find_window.
# menu_shot takes the program's next screenshot; ask runs console lines on
# the client and waits for them; spawn_joined spawns the joined player.
#
# Needs check.bash and fixture.bash sourced and DISPLAY set.

# The software rasterizer's threads: a few suffice for an 800 x 600 window,
# and one per core only contend with the server on a busy machine.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# The screens' marker squares, which players never see, are drawn for the
# screenshot checks.
export HALVO_SCREEN_MARKERS=1

join_in_window() { # player name
    demo_server_and_client || return 1
    join_client_in_window "$1"
}

# The same once demo_server_and_client has made the folders (which the
# caller may change first).
join_client_in_window() { # player name
    trap '' PIPE
    demo=$client
    start_server
    open_client_window "$1"
}

# The client of $client joining the running server in a window; sets pid,
# feed and window.
open_client_window() { # player name
    start "$client" client "$halvo" +joinServer "127.0.0.1:$port" +playerName "$1"
    pid=$started
    exec {feed}>"$client/client.in"
    # The world's pictures alone: the in-game screen's marker stays off them.
    printf '%s\n' 'game.useHud 0' >&"$feed"

    find_window
}

# Sets window to the visible window of $pid (waiting up to 20 s); kills
# the program and fails when none opens.
find_window() {
    window=""
    local i
    for ((i = 0; i < 400; i++)); do
        [ -z "$window" ] || break
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [ -n "$window" ] || sleep 0.05
    done
    check "a window opens" yes "$([ -n "$window" ] && echo yes || echo no)"
    [ -n "$window" ] || { kill "$pid"; return 1; }
}

# ask <marker> <lines...>: the lines on the client's console, then "echo
# marker", waited for in its output.
ask() {
    local marker=$1
    shift
    printf '%s\n' "$@" "echo $marker" >&"$feed"
    wait_for "Echo: $marker" "$demo/client.out" "$pid"
}

# spawn_joined <player name>: the joined player on team 2, spawned by the
# server's console with kit 1 at spawn group 4.
spawn_joined() {
    wait_until "Local Player named $1" "$demo/client.out" "$pid" || check "the client joins" yes no
    printf 'game.setTeam 2\n' >&"$feed"
    wait_until "setting team for player $1 team 2" "$server/server.err" "$server_pid" || check "the team" 2 no
    printf '%s\n' "Player.active $1" 'Player.kit 1' 'Player.spawnGroup 4' >&"$server_feed"
    wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "the soldier spawns" yes no
}

# menu_shot: the program's next screenshot ($demo/ScreenShots), asked for
# on $feed; prints its path once it is written.
menu_shot() {
    local n=0
    while [ -e "$demo/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    printf '%s\n' 'renderer.createBackBufferImage' "echo shot$n" >&"$feed"
    wait_for "Echo: shot$n" "$demo/client.out" "$pid" || check "shot $n is asked for" yes no
    e2e_poll 10 "ScreenShot$n.tga" "$demo/client.out" "$pid" test -s "$demo/ScreenShots/ScreenShot$n.tga"
    sleep 0.2
    printf '%s\n' "$demo/ScreenShots/ScreenShot$n.tga"
}

# The menus' pointer moved and clicked by the window's mouse, at points in
# menu units (origin at the screen's centre, as menu_markers.py gives them).
# At the demo's default sensitivity a pixel of the mouse moves the pointer a
# menu unit, and the desktop's pointer is kept under the menus' one: a move
# of the desktop's pointer to a pixel of an 800 x 600 window lands the
# menus' pointer there (in a window of another size, a few moves close in).
# menu_pixel prints the window pixel of a point; menu_pointer the pointer
# that Menu.state reports ("x y"); menu_move moves the pointer within a unit
# of a point (false after ten moves that miss); menu_click moves there and
# clicks, n times (default once); menu_marker_off prints how many pixels of
# the screen's marker square are off the colour R/G/B, over up to n shots
# (the last shot copied to the file named third, when one is).
menu_pixel() { # x y
    local size
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    awk -v x="$1" -v y="$2" -v size="$size" 'BEGIN { split(size, g, "x")
        printf "%d %d\n", (x + 400) / 800 * g[1] + 0.5, (y + 300) / 600 * g[2] + 0.5 }'
}
menu_pointer() {
    local tag="pointer$RANDOM$RANDOM"
    printf '%s\n' Menu.state "echo $tag" >&"$feed"
    wait_for "Echo: $tag" "$demo/client.out" "$pid" || return 1
    grep -a '^screen .* pointer ' "$demo/client.out" | tail -1 | awk '{ print $(NF - 1), $NF }'
}
menu_move() { # x,y
    local x=${1%,*} y=${1#*,} i at px py
    read -r px py <<<"$(menu_pixel "$x" "$y")"
    for ((i = 0; i < 10; i++)); do
        # Through a neighbouring pixel: a desktop pointer already there
        # (the menus' pointer elsewhere) makes a motion too.
        xdotool mousemove --window "$window" $((px + 1)) "$py" mousemove --window "$window" "$px" "$py"
        sleep 0.2
        at=$(menu_pointer) || return 1
        awk -v at="$at" -v x="$x" -v y="$y" 'BEGIN { split(at, p, " "); exit !((p[1] - x) ^ 2 + (p[2] - y) ^ 2 <= 1) }' &&
            return 0
    done
    return 1
}
menu_click() { # x,y [n]
    menu_move "$1" || check "the pointer reaches $1" yes no
    if [ "${2:-1}" -gt 1 ]; then
        xdotool click --repeat "$2" --delay 150 --window "$window" 1
    else
        # Held over a few frames: a slow frame (a level with its bots) takes
        # the input of a quick click's press and release together.
        xdotool mousedown --window "$window" 1
        sleep 0.4
        xdotool mouseup --window "$window" 1
    fi
    sleep 0.3
}
menu_marker_off() { # R/G/B tries [copy]
    local i off shot
    for ((i = 0; i < $2; i++)); do
        shot=$(menu_shot)
        off=$(python3 "$(dirname "${BASH_SOURCE[0]}")/image_regions.py" "$shot" --expect "$1" \
            marker=0.005,0.007,0.015,0.02 | sed -n 's/^marker .* off=\([0-9]*\) .*/\1/p')
        [ "$off" = 0 ] && break
        sleep 0.25
    done
    [ -z "${3:-}" ] || cp "$shot" "$3"
    printf '%s\n' "$off"
}
