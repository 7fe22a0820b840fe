# Shared by demo_server_loose.sh and demo_server_packed.sh, which run the
# program's main job: a dedicated server on the demo mod, freshly made by
# scripts/make_demo.py, from loose files and from the mod's archives. Two
# seconds after its console answers, the world is asked about gravity, the
# falling crate and the spawn groups; the server then ends by "quit" or by
# SIGTERM, cleanly both times.
#
#   halvo=$(realpath "$1")
#   source "$(dirname "$0")/demo_server.bash"     # check.bash and fixture.bash too
#   gates loose "$root"                             # quit and TERM, on copies, at once
#   ...                                             # more checks meanwhile
#   wait_gates                                      # their reports; fail set
set -u

source "$(dirname "${BASH_SOURCE[0]}")/check.bash"
source "$(dirname "${BASH_SOURCE[0]}")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
# A console line written after Halvo ended must fail, not end this script.
trap '' PIPE

gate_lines=(Physics.gravity 'Object.active Crate1' Object.absolutePosition 'SpawnPointManager.group 1'
    SpawnPointManager.groupPos SpawnPointManager.listSpawnPoints)
# Ten seconds after the start: the crate has landed on the flat ground under
# it, the second crate on the slab (8 x 1 x 8, scaled to twice its height).
late_lines=('echo late' 'Object.active Crate1' Object.absolutePosition 'echo slab' 'Object.active Crate2'
    Object.absolutePosition 'Object.active Slab1' Object.geometry.scale)

# serve <root> <quit|TERM> <line>...: runs "Halvo +dedicated 1" in the root
# with its console on a pipe: "echo ready" at once, the lines two seconds
# after it was answered, then "echo done"; with "quit", also the late lines
# ten seconds after "echo ready" was answered, then "echo late_done"; once
# the last echo is answered, "quit" or SIGTERM. Standard output and error go
# to <root>.out and <root>.err. The status is Halvo's exit code, 124 when it
# had to be killed after 100 s.
serve() {
    local root=$1 ending=$2 pid feed
    shift 2
    start_fed "$root"
    printf 'echo ready\n' 1>&"$feed"
    if wait_for 'Echo: ready' "$root.out" "$pid"; then
        sleep 2
        printf '%s\n' "$@" 'echo done' 1>&"$feed"
        if wait_for 'Echo: done' "$root.out" "$pid" && [ "$ending" = quit ]; then
            sleep 8
            printf '%s\n' "${late_lines[@]}" 'echo late_done' 1>&"$feed"
            wait_for 'Echo: late_done' "$root.out" "$pid"
        fi
    fi
    if [ "$ending" = quit ]; then
        printf 'quit\n' 1>&"$feed" 2>/dev/null
    else
        kill -TERM "$pid" 2>/dev/null
    fi
    exec {feed}>&-
    wait_exit "$pid"
}

# answer <output> <command> [<echo>]: the line the console printed after the
# command (after the echo of that text, when given).
answer() { awk -v c="> $2" -v e="${3:+Echo: $3}" 'e != "" && $0 == e { e = "" } e == "" && $0 == c { getline; print; exit }' "$1"; }

# The console wraps its lines at 78 characters, going on after a blank.
unwrap() { awk 'NR > 1 && length(prev) == 78 && /^ / { prev = prev substr($0, 2); next }
    NR > 1 { print prev } { prev = $0 } END { if (NR) print prev }' "$1"; }

gate() { # form, root, ending
    local form=$1 root=$2 ending=$3 log status y
    local maplist
    maplist=$(cat "$root/mods/Halvo/Settings/maplist.con")
    serve "$root" "$ending" "${gate_lines[@]}"
    status=$?
    log=$root.log
    debug_log "$root" >"$log"
    check "$form $ending: exit code" 0 "$status"
    check "$form $ending: first line" "cmd:+dedicated 1" "$(head -n 1 "$root.out")"
    check "$form $ending: gravity" "-14.73" "$(answer "$root.out" Physics.gravity)"
    has_lines "$form $ending: debug log" "$log" "tryInitInput" "KeyboardDevice is initialized" \
        "Failed to create sound driver."
    check "$form $ending: map list written back, the next level current" \
        "${maplist/setCurrentLevel Demo/setCurrentLevel Ridge}" "$(cat "$root/mods/Halvo/Settings/maplist.con")"
    check "$form $ending: pid file" 1 "$(find "$root" -maxdepth 1 -name Halvo.pid | wc -l)"
    has_lines "$form $ending: map list read" "$root.out" "using gpm 'GPM_CQ' mod Halvo" \
        " from mods/Halvo/Settings/maplist.con"
    check "$form $ending: mod path warning" 1 "$(unwrap "$root.out" |
        grep -cE '^Warning\[[A-Za-z]+\] : setting mod path based on maplist.con \(mods/Halvo/Settings/maplist.con\)$')"
    check "$form $ending: server log" 1 "$(find "$root/mods/Halvo/Logs" -name 'Debug_*_Server.log' | wc -l)"
    has_lines "$form $ending: start, level load and shutdown" "$log" "Setup::loadServerSettings" \
        "Dedicated Server, textbased running.." "startHostGame: Halvo M1 maxplayers: 16 scoreLimit: 0" \
        "StartServer" "loadAllConFiles from objects/" "Adding networkable for spawnPointManager" \
        "Adding networkable for ScoreManager" \
        "geom::geometryTemplateManager->deleteAll() temporarly removed, must be put back in order to restart levels"
    # The level load clears the console's own display, not the terminal.
    check "$form $ending: no 30 blank lines in a row" 0 "$(awk '$0 == " " { n++; if (n == 30) hit = 1; next }
        { n = 0 } END { print hit + 0 }' "$root.out")"
    y=$(answer "$root.out" Object.absolutePosition | awk -F/ '$1 == 256 && $3 == 256 && $2 <= 192.8805 { print "fell" }')
    check "$form $ending: the crate fell for 30 ticks" fell "$y"
    if [ "$ending" = quit ]; then
        y=$(answer "$root.out" Object.absolutePosition late | awk -F/ 'function off(a, b) { return a > b ? a - b : b - a }
            off($1, 256) <= 0.05 && off($3, 256) <= 0.05 && off($2, 33.5) <= 0.05 { print "landed" }')
        check "$form $ending: the crate rests on the ground" landed "$y"
        # The slab's top: 33.5 + 0.5 x 2; the crate's half height 0.5.
        y=$(answer "$root.out" Object.absolutePosition slab | awk -F/ 'function off(a, b) { return a > b ? a - b : b - a }
            off($1, 264) <= 0.05 && off($3, 248) <= 0.05 && off($2, 35.0) <= 0.05 { print "landed" }')
        check "$form $ending: the second crate rests on the scaled slab" landed "$y"
        check "$form $ending: the slab's scale" 1/2/1 "$(answer "$root.out" Object.geometry.scale slab)"
    fi
    check "$form $ending: group position on the plateau" 100/30/105 "$(answer "$root.out" SpawnPointManager.groupPos)"
    check "$form $ending: eight spawn points" 8 "$(sed -n '/^> SpawnPointManager.listSpawnPoints$/,/^> /p' "$root.out" |
        grep -x 'id[0-9][0-9]*' | sort -u | wc -l)"
    check "$form $ending: loading profile" 1 "$(find "$root" -maxdepth 1 -name LoadingProfile.txt | wc -l)"
    check "$form $ending: no error, assertion or failing script line" "" \
        "$(faults "$log" "$root.out" "$root.err" | head -5)"
}

# gates <form> <root>: a gate ending with "quit" and one ending with SIGTERM,
# each on a copy of the root that never ran, both at once in the background
# (their waits overlap); wait_gates collects their reports.
gates() {
    local form=$1 root=$2 ending copy
    gate_pids=()
    gate_reports=()
    for ending in quit TERM; do
        copy=$e2e_temp/$form-$ending
        cp -a "$root" "$copy"
        # Side by side: each copy's server on a port of its own.
        printf 'game.serverPort %s\n' "$(free_ports)" >>"$copy/mods/Halvo/Settings/ServerSettings.con"
        (fail=0; gate "$form" "$copy" "$ending"; exit "$fail") >"$copy.report" 2>&1 &
        gate_pids+=($!)
        gate_reports+=("$copy.report")
    done
}

wait_gates() {
    local pid
    for pid in "${gate_pids[@]}"; do
        wait "$pid" || fail=1
    done
    cat "${gate_reports[@]}"
}
