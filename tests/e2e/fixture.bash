# Shared by the end-to-end scripts: the folder Halvo runs in and the way a
# script drives it.
#
#   source "$(dirname "$0")/fixture.bash"      # after halvo=... is set
#   make_mod_root "$work"                      # mods/Halvo/init.con below $work
#   demo=$(new_demo_root)                      # the demo mod (Levels/Demo)
#   out=$(cd "$work" && printf '%s\n' 'echo x' | halvo_console)
#
# halvo_console runs Halvo as a dedicated server (plus any arguments given)
# with standard input as its console lines, ends the input with "quit" and
# prints what the console printed after start-up: everything before the
# first typed line and after the last one is cut off. Its status is
# Halvo's exit code (124 when it had to be stopped after 100 s); standard
# error passes through.

# Halvo runs headless here whatever the desktop the tests start from: a
# display would give the client a window (the window tests set their own).
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# The scripts read every log line, in the debug log's form, on standard error.
export HALVO_DEBUGGER_OUTPUT=1

# Every file a test makes goes below one temporary folder.
e2e_temp=$(mktemp -d)
trap '[ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
# The per-user settings copy of every program the script runs (start gives
# each its own): a program whose game folder cannot be written writes its
# settings there, and the next one, in any test, would read them.
export XDG_DATA_HOME=$e2e_temp/user-data

# The waits below poll twenty times a second for minutes on end: a process
# started per poll (grep, sleep) costs more CPU than the programs tested, so
# they nap by reading a pipe nobody writes to and read logs in bash.
mkfifo "$e2e_temp/nap"
exec {e2e_nap}<>"$e2e_temp/nap"
e2e_sleep() { read -rt "$1" -u "$e2e_nap" _; }

# make_mod_root <folder> [mod]: the folder as a game's working folder, with
# the mod's "init.con" (default mod Halvo). Created when missing. The default
# mod also gets what a dedicated server starts from: a map list whose current
# level is Demo and server settings for a LAN server (both in the mod's
# "Settings/"), and in the folder itself "Common/Init.con" (which restores the
# dedicated flag that loading the server settings clears) and the level's
# "Levels/Demo/Init.con". The server gets a free port: one that another
# server holds would end its start. Its LAN query port is a free one too:
# the servers of runs side by side would fill the eleven a LAN search asks
# (22000 to 22010), and one that a search must find (which sets
# game.gameSpyLANPort 22000) would bind past them.
make_mod_root() {
    local root=$1 mod=${2:-Halvo}
    mkdir -p "$root/mods/$mod"
    [ -f "$root/mods/$mod/init.con" ] || printf 'rem made by the end-to-end tests\n' >"$root/mods/$mod/init.con"
    [ "$mod" = Halvo ] || return 0
    local dir=$root/mods/Halvo
    mkdir -p "$dir/Settings" "$root/Common" "$root/Levels/Demo"
    [ -f "$dir/Settings/maplist.con" ] ||
        printf 'game.addLevel Demo GPM_CQ Halvo\ngame.setCurrentLevel Demo GPM_CQ Halvo\n' >"$dir/Settings/maplist.con"
    [ -f "$dir/Settings/ServerSettings.con" ] ||
        printf 'game.serverInternet 0\ngame.serverDedicated 1\ngame.serverPort %s\ngame.gameSpyLANPort %s\n' \
            $(free_ports 2) >"$dir/Settings/ServerSettings.con"
    [ -f "$root/Common/Init.con" ] ||
        printf 'game.serverDedicated -> v_d\nif v_d == 1\ngame.dedicatedServer 1\nendIf\n' >"$root/Common/Init.con"
    [ -f "$root/Levels/Demo/Init.con" ] || printf 'rem the demo level of the end-to-end tests\n' >"$root/Levels/Demo/Init.con"
}

# A fresh working folder below the temporary one.
new_mod_root() {
    local root
    root=$(mktemp -d "$e2e_temp/root.XXXXXX")
    make_mod_root "$root" "$@"
    printf '%s\n' "$root"
}

# new_demo_root [--packed] [--duel] [--bots] [--as-made] [--shipped-rounds] [--client=NAME]: a fresh working
# folder holding the demo mod that scripts/make_demo.py writes, its server
# on a free port of its own (--as-made: the generator's bytes, left on the
# default port); --packed puts its content
# into the mod's archives, made by $halvo; --duel gives the level the
# one-point duel layout instead of the bases and the middle; --client=NAME
# makes it that player's folder (make_demo.py --client). Without --bots
# the level has no strategic AI and no bots fill the round (most tests drive
# their own bots or none); --bots gives the demo as it ships. Its rounds are
# the tests' short ones (make_demo.py --short-rounds: 20 tickets a team that
# bleed a ticket a second) unless --shipped-rounds asks for the demo's own,
# of five minutes and more. Fails (and says why) when the generator does.
new_demo_root() {
    local root generator option options=() bots=0 short=1 packed=0 key cache made own_port=1
    generator="$(dirname "${BASH_SOURCE[0]}")/../../scripts/make_demo.py"
    root=$(mktemp -d "$e2e_temp/demo.XXXXXX")
    for option in "$@"; do
        case $option in
            --packed) options+=(--packed --halvo "$halvo") packed=1 ;;
            --duel) options+=(--duel) ;;
            --bots) bots=1 ;;
            --as-made) own_port=0 ;;
            --shipped-rounds) short=0 ;;
            # A player's folder of that name (the menu gate).
            --client=*) options+=(--client "${option#--client=}") ;;
        esac
    done
    [ "$bots" = 1 ] || options+=(--no-bots)
    [ "$short" = 0 ] || options+=(--short-rounds)
    # The generator takes seconds and writes the same bytes each time: the
    # runs of one build share a copy per generator, options (and program, for
    # the archives), made once and copied into each fresh folder.
    key=$({ cat "${generator%/*}"/*.py "${generator%/*}/../tests/e2e/menu_markers.py" \
        "${generator%/*}/../src/TWMenu/HudIcons.cpp"; printf '%s\n' "${options[@]}"; [ "$packed" = 0 ] || stat -L -c '%s %Y' "$halvo"; } |
        md5sum | cut -c1-16)
    cache=$(dirname "$halvo")/e2e-demos/$key
    if [ ! -d "$cache" ]; then
        mkdir -p "${cache%/*}" || return 1
        made=$(mktemp -d "${cache%/*}/made.XXXXXX") || return 1
        python3 "$generator" "$made" "${options[@]}" >&2 || { rm -rf "$made"; return 1; }
        # Another run may have finished first: its copy is the same.
        mv -T "$made" "$cache" 2>/dev/null || rm -rf "$made"
    fi
    cp -a "$cache/." "$root/" || return 1
    # A port of its own: runs side by side must not meet on the default one;
    # and a LAN query port of its own (see make_mod_root).
    [ "$own_port" = 0 ] ||
        printf 'game.serverPort %s\ngame.gameSpyLANPort %s\n' $(free_ports 2) \
            >>"$root/mods/Halvo/Settings/ServerSettings.con" || return 1
    printf '%s\n' "$root"
}

e2e_ready=halvo-e2e-console-ready
e2e_done=halvo-e2e-console-done

halvo_console() {
    local input output status
    input=$(cat; printf x)
    input=${input%x}
    if [ -n "$input" ] && [ "${input: -1}" != $'\n' ]; then
        input+=$'\n'
    fi
    output=$(mktemp "$e2e_temp/out.XXXXXX")
    printf 'echo %s\n%secho %s\nquit\n' "$e2e_ready" "$input" "$e2e_done" | timeout 100 "$halvo" +dedicated 1 "$@" >"$output"
    status=$?
    # A count of repeats shows once its second is over, whenever a run's frames
    # get there: the lines a run printed are compared without them.
    sed -e "1,/^Echo: $e2e_ready\$/d" -e "/^> echo $e2e_done\$/,\$d" -e '/ (repeated [0-9]* times)$/d' "$output"
    rm -f "$output"
    return "$status"
}

# halvo_until <line> [arguments]: like halvo_console, but the input ends as
# given (no "quit", no line feed added). The end of input leaves Halvo
# running; once its console printed the line (or after the wait's cap), it
# is sent SIGTERM (or the signal named in e2e_signal, e.g. INT).
halvo_until() {
    local wanted=$1 input output pid status
    shift
    input=$(mktemp "$e2e_temp/in.XXXXXX")
    output=$(mktemp "$e2e_temp/out.XXXXXX")
    { printf 'echo %s\n' "$e2e_ready"; cat; } >"$input"
    "$halvo" +dedicated 1 "$@" <"$input" >"$output" &
    pid=$!
    wait_for "$wanted" "$output" "$pid"
    kill -"${e2e_signal:-TERM}" "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    sed -e "1,/^Echo: $e2e_ready\$/d" "$output"
    rm -f "$input" "$output"
    return "$status"
}

# Waiting for a process to print something: every wait below gives up after
# e2e_cap seconds (20) unless the call names its own cap, and then says on
# standard error what it waited for and the file's last lines.
e2e_cap=20

# e2e_poll <seconds> <what> <file> <pid> <test...>: true once the test holds;
# false when the process ended first (and the test still fails) or after
# the seconds.
e2e_poll() {
    local seconds=$1 what=$2 file=$3 pid=$4 i why
    shift 4
    why="not there after $seconds s"
    for ((i = 0; i < seconds * 20; i++)); do
        "$@" && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            "$@" && return 0
            why="process $pid ended first"
            break
        fi
        e2e_sleep 0.05
    done
    e2e_poll_failed "$what" "$file" "$why"
}

e2e_poll_failed() {
    { printf 'waited for %s in %s: %s; its last lines:\n' "$1" "$2" "$3"
      tail -n 5 "$2" 2>/dev/null | sed 's/^/    /'; } >&2
    return 1
}

# e2e_matches <how> <line> <text>: the line is the text (how: line) or holds it.
e2e_matches() {
    if [ "$1" = line ]; then [[ $2 == "$3" ]]; else [[ $2 == *"$3"* ]]; fi
}

# e2e_scan <seconds> <what> <file> <pid> <how> <text> [n]: like e2e_poll, for
# n (default 1) lines of the file that hold the text (how: part) or are it
# (how: line). Reads the file once, as it grows, in this shell.
e2e_scan() {
    local seconds=$1 what=$2 file=$3 pid=$4 how=$5 text=$6 want=${7:-1}
    local fd="" line part="" found=0 i ended=0 why="not there after $1 s"
    for ((i = 0; i < seconds * 20; i++)); do
        kill -0 "$pid" 2>/dev/null || ended=1
        [ -n "$fd" ] || { [ -e "$file" ] && exec {fd}<"$file"; }
        if [ -n "$fd" ]; then
            # A line still being written stays in part until its line feed.
            while IFS= read -r -u "$fd" line; do
                line=$part$line
                part=
                e2e_matches "$how" "$line" "$text" && ((++found >= want)) && { exec {fd}<&-; return 0; }
            done
            part+=$line
        fi
        if ((ended)); then
            # The file's last line may end without a line feed.
            [ -n "$part" ] && e2e_matches "$how" "$part" "$text" && ((++found >= want)) &&
                { exec {fd}<&-; return 0; }
            why="process $pid ended first"
            break
        fi
        e2e_sleep 0.05
    done
    [ -z "$fd" ] || exec {fd}<&-
    e2e_poll_failed "$what" "$file" "$why"
}

# wait_until <text> <file> <pid> [seconds]: a line of the file holds the text.
wait_until() {
    e2e_scan "${4:-$e2e_cap}" "\"$1\"" "$2" "$3" part "$1"
}

# wait_for <line> <file> <pid> [seconds]: the file holds the whole line.
wait_for() {
    e2e_scan "${4:-$e2e_cap}" "the line \"$1\"" "$2" "$3" line "$1"
}

# wait_count <n> <text> <file> <pid> [seconds]: n lines of the file hold the text.
e2e_has_count() { [ "$(grep -csaF -- "$2" "$3")" -ge "$1" ]; }
wait_count() {
    e2e_scan "${5:-$e2e_cap}" "$1 lines holding \"$2\"" "$3" "$4" part "$2" "$1"
}

# wait_exit <pid> [seconds]: the status of the background process once it
# ended; when it still runs after the cap it is killed, and the status is 124.
wait_exit() {
    local pid=$1 seconds=${2:-$e2e_cap} i
    for ((i = 0; i < seconds * 20; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        e2e_sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        printf 'process %s still ran after %s s: killed\n' "$pid" "$seconds" >&2
        kill -KILL "$pid" 2>/dev/null
        wait "$pid"
        return 124
    fi
    wait "$pid"
}

# start <folder> <name> <command...>: runs the command in the folder with an
# XDG_DATA_HOME of its own (<folder>/<name>.data), its console fed by the
# named pipe <folder>/<name>.in, its output in <folder>/<name>.out and .err;
# sets $started to its pid. Open the pipe for writing next (exec {fd}>...).
start() {
    local folder=$1 name=$2
    shift 2
    mkfifo "$folder/$name.in"
    (cd "$folder" && XDG_DATA_HOME=$folder/$name.data exec "$@" <"$folder/$name.in" \
        >"$folder/$name.out" 2>"$folder/$name.err") &
    started=$!
}

# start_fed <root> [command...]: the command (default: Halvo as a dedicated
# server) in the folder, its console fed by the named pipe <root>.in, opened
# as $feed; its output in <root>.out and <root>.err; sets $pid.
start_fed() {
    local root=$1
    shift
    [ $# -gt 0 ] || set -- "$halvo" +dedicated 1
    mkfifo "$root.in"
    (cd "$root" && exec "$@" <"$root.in" >"$root.out" 2>"$root.err") &
    pid=$!
    exec {feed}>"$root.in"
}

# free_ports [n]: n (default 1) ports on every address, free right now for
# UDP and TCP, on one line; each is this script's until it ends. A port the
# kernel hands out for binding port 0 would be free only until the next
# program binds port 0 (every client, query and test does), and on a busy
# machine that came before the server bound it: the ports come from outside
# the kernel's ephemeral range and clear of the game's fixed ones. The
# scripts running side by side (in any checkout of this user) pick through
# one folder that names each script's ports; a script that ended gives its
# ports back.
free_ports() {
    python3 - "${1:-1}" "$$" "${TMPDIR:-/tmp}/halvo-e2e-ports-$(id -u)" <<'EOF'
import fcntl, os, random, socket, sys

count, owner, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]

def ranges(text):
    for part in text.replace(",", " ").split():
        low, _, high = part.partition("-")
        yield int(low), int(high or low)

def read(path, default):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return default

ephemeral = next(ranges(read("/proc/sys/net/ipv4/ip_local_port_range", "32768 60999").replace("\t", "-")))
# The game's default port and its second listing port, the LAN search's
# ports and the browser's probes, the listing services' masters.
avoid = [(14567, 14567), (14690, 14690), (22000, 22010), (23000, 23099), (27900, 27900), (28900, 28900),
         ephemeral, *ranges(read("/proc/sys/net/ipv4/ip_local_reserved_ports", ""))]


def allowed(port, avoided):
    return not any(low <= port <= high for low, high in avoided)

# A kernel that hands out (nearly) every port: its range, shared with the
# other programs, but still not among the scripts' own.
if sum(allowed(p, avoid) for p in range(10000, 65536, 64)) < 16:
    avoid = avoid[:6]

def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True

def bindable(port):
    for kind in (socket.SOCK_DGRAM, socket.SOCK_STREAM):
        with socket.socket(socket.AF_INET, kind) as s:
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                return False
    return True

def pick(taken):
    ports = []
    for _ in range(100000):
        port = random.randrange(10000, 65536)
        if port not in taken and port not in ports and allowed(port, avoid) and bindable(port):
            ports.append(port)
            if len(ports) == count:
                return ports
    sys.exit("free_ports: no %d free ports" % count)

try:
    os.makedirs(folder, exist_ok=True)
    lock = open(os.path.join(folder, "lock"), "a")
except OSError:
    print(*pick(set()))
    sys.exit()
with lock:
    fcntl.flock(lock, fcntl.LOCK_EX)
    taken = set()
    for name in os.listdir(folder):
        if not name.isdigit():
            continue
        path = os.path.join(folder, name)
        if int(name) != owner and not alive(int(name)):
            try:
                os.unlink(path)
            except OSError:
                pass
            continue
        taken.update(int(p) for p in read(path, "").split())
    ports = pick(taken)
    with open(os.path.join(folder, str(owner)), "a") as f:
        f.write("".join("%d\n" % p for p in ports))
print(*ports)
EOF
}

# demo_server_and_client: packed demo roots for a dedicated server ($server),
# serving 127.0.0.1 on a free port ($port), and for a client ($client).
demo_server_and_client() {
    server=$(new_demo_root --packed) || return 1
    # The same content: a copy costs nothing, a second generation (archives
    # made by $halvo) many seconds.
    client=$(mktemp -d "$e2e_temp/demo.XXXXXX") || return 1
    cp -a "$server/." "$client/" || return 1
    port=$(free_ports)
    printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"
}

# start_server: Halvo as a dedicated server in $server (start), up and
# running; sets $server_pid and opens its console as $server_feed.
start_server() {
    start "$server" server "$halvo" +dedicated 1
    server_pid=$started
    exec {server_feed}>"$server/server.in"
    wait_until "Server is up and running" "$server/server.err" "$server_pid" || check "server start" "up" "(missing)"
}

# quit_fed <who> <fd> <pid>: "quit" on the console fed through the fd, which
# is then closed; the process must end with 0 within the cap.
quit_fed() {
    printf 'quit\n' >&"$2"
    eval "exec $2>&-"
    wait_exit "$3"
    check "$1 exit code" 0 "$?"
}
