#!/usr/bin/env bash
# What the in-game menus cost the windowed client's frame rate (not a CI
# test).
#
#     bash bench/menu_frame.sh <build folder> [runs]
#
# Under one Xvfb (800 x 600 in 1024 x 768 x 24), with LP_NUM_THREADS=2 and
# the client pinned to two cores (HALVO_GATE_CORES, default 0,1): a client
# joined to the demo server waits on the spawn screen, whose big map shows
# the level with its spawn points, the HUD's tickets, time and messages
# around it, and flies toolBenchmark's loop over the demo (setSpeed 2);
# then the same client in the same run flies it again with `game.useHud 0`
# (the in-game screens not painted). Which side flies first alternates from
# run to run. Each flight's figure is toolBenchmark's "Average FPS"; the
# run's ratio is menus / no menus (goal: median 0.7 or more, the menus
# costing at most 30 %). Prints each run and the min/median/max (default 5
# runs).
set -u
build=$(realpath "${1:?build folder}")
runs=${2:-5}
command -v xvfb-run >/dev/null || { echo "no xvfb-run: apt-get install xvfb" >&2; exit 2; }
if [ -z "${HALVO_GATE_XVFB:-}" ]; then
    HALVO_GATE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$build/src/Halvo
[ -x "$halvo" ] || { echo "no $halvo" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE
export LP_NUM_THREADS=2
cores=${HALVO_GATE_CORES:-0,1}

# A loop over the demo: the plateau, the crates, the lake and back.
path=(100/45/100 180/50/150 256/48/230 330/40/300 400/45/380 330/50/420 200/50/300 120/50/200)

# fly <hud 0|1>: one flight of a client joined to the running server; prints its Average FPS.
fly() {
    local hud=$1 feed pid point
    rm -f "$client/client.in" "$client/client.out" "$client/client.err"
    start "$client" client env DISPLAY="$display" taskset -c "$cores" "$halvo" +joinServer "127.0.0.1:$port" \
        +playerName Flyer
    pid=$started
    exec {feed}>"$client/client.in"
    wait_until "Sending ack to server" "$client/client.err" "$pid" 120 || return 1
    sleep 3
    { printf 'game.useHud %s\ntoolBenchmark.clearAllSplinePoints\n' "$hud"
      for point in "${path[@]}"; do printf 'toolBenchmark.addSplinePoint %s\n' "$point"; done
      printf '%s\n' 'toolBenchmark.setSpeed 2' 'toolBenchmark.start 0'; } >&"$feed"
    # The path is about 1,600 units long: 8 s at 200 units a second.
    sleep 8
    printf 'toolBenchmark.stop\n' >&"$feed"
    wait_until "Average FPS: " "$client/client.err" "$pid" || return 1
    quit_fed client "$feed" "$pid" >/dev/null
    grep -ao 'Average FPS: [0-9.]*' "$client/client.err" | tail -n 1 | awk '{ print $3 }'
}

one_run() {
    local i=$1 menus plain
    demo_server_and_client || return 1
    start_server
    if [ $((i % 2)) -eq 0 ]; then
        menus=$(fly 1) && plain=$(fly 0) || return 1
    else
        plain=$(fly 0) && menus=$(fly 1) || return 1
    fi
    quit_fed server "$server_feed" "$server_pid" >/dev/null
    awk -v m="$menus" -v p="$plain" 'BEGIN { printf "menus %.2f FPS, no menus %.2f FPS: ratio %.3f\n", m, p, (p > 0 ? m / p : 0) }'
}

lines=()
for ((i = 0; i < runs; i++)); do
    line=$(one_run "$i") || { echo "run $i failed" >&2; continue; }
    echo "$line"
    lines+=("$line")
done
[ ${#lines[@]} -gt 0 ] || exit 1
printf '%s\n' "${lines[@]}" | sed -n 's/.*ratio \([0-9.]*\)$/\1/p' | sort -n |
    awk '{ v[NR] = $1 } END { printf "ratio min/median/max: %.3f/%.3f/%.3f (goal: median >= 0.7)\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
