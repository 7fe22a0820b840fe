#!/usr/bin/env bash
# The rendered client's frame rate against a plain GL program (not a CI test).
#
#     bash bench/gate_fps.sh <build folder> [runs]
#
# Under one Xvfb (640 x 480 x 24), with LP_NUM_THREADS=2 and both programs
# pinned to the same two cores: a client joined to the demo server flies a
# path over the demo (toolBenchmark at setSpeed 2); at the path's end
# toolBenchmark.stop logs "Average FPS: ". The client logs its triangles per
# frame once a second (HALVO_BENCH_STATS). bench_gl_reference then draws that
# many triangles a frame as one textured, depth-tested mesh covering the
# window. Prints each run's ratio (engine FPS / reference FPS) and the
# min/median/max; goal: median 0.4 or more. Needs the build configured with
# -DHALVO_BENCH=ON (for bench_gl_reference).
set -u
build=$(realpath "${1:?build folder}")
runs=${2:-3}
if [ -z "${HALVO_GATE_XVFB:-}" ]; then
    HALVO_GATE_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$build/src/Halvo
reference=${HALVO_GL_REFERENCE:-$build/bench/bench_gl_reference}
[ -x "$reference" ] || { echo "no $reference: configure with -DHALVO_BENCH=ON" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE
export LP_NUM_THREADS=2
cores=${HALVO_GATE_CORES:-0,1}

# A loop over the demo: the plateau, the crates, the lake and back.
path=(100/45/100 180/50/150 256/48/230 330/40/300 400/45/380 330/50/420 200/50/300 120/50/200)

one_run() {
    demo_server_and_client || return 1
    mkdir -p "$client/mods/Halvo/Settings/Profiles/Player"
    printf 'game.setProfile "Player"\n' >"$client/mods/Halvo/Settings/Profile.con"
    printf 'game.setDisplayMode 640 480 32\n' >"$client/mods/Halvo/Settings/Profiles/Player/Video.con"
    start_server
    start "$client" client env DISPLAY="$display" HALVO_BENCH_STATS=1 taskset -c "$cores" "$halvo" \
        +joinServer "127.0.0.1:$port" +playerName Flyer
    local pid=$started feed point fps triangles
    exec {feed}>"$client/client.in"
    wait_until "Sending ack to server" "$client/client.err" "$pid" 60 || return 1
    sleep 3
    { printf 'toolBenchmark.clearAllSplinePoints\n'
      for point in "${path[@]}"; do printf 'toolBenchmark.addSplinePoint %s\n' "$point"; done
      printf '%s\n' 'toolBenchmark.setSpeed 2' 'echo marked' 'toolBenchmark.start 0'; } >&"$feed"
    wait_for "Echo: marked" "$client/client.out" "$pid" || return 1
    local from
    from=$(wc -l <"$client/client.err")
    # The path is about 1,600 units long: 8 s at 200 units a second.
    sleep 9
    printf '%s\n' 'toolBenchmark.stop' >&"$feed"
    wait_until "Average FPS: " "$client/client.err" "$pid" || return 1
    fps=$(sed -n 's/.*Average FPS: \([0-9.e+-]*\)$/\1/p' "$client/client.err" | tail -1)
    triangles=$(tail -n +"$from" "$client/client.err" | sed -n 's/.*Bench stats: .* triangles per frame \([0-9]*\) .*/\1/p' |
        sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    quit_fed client "$feed" "$pid" >/dev/null
    quit_fed server "$server_feed" "$server_pid" >/dev/null
    local frames=${HALVO_GATE_FRAMES:-300}
    local ref
    ref=$(DISPLAY=$display taskset -c "$cores" "$reference" 640 480 "${triangles:-0}" "$frames" |
        sed -n 's/^Reference FPS: \([0-9.]*\).*/\1/p')
    awk -v e="$fps" -v r="$ref" -v t="$triangles" 'BEGIN { printf "engine %.2f FPS, reference %.2f FPS at %d triangles: ratio %.3f\n", e, r, t, e / r }'
}

ratios=()
for ((i = 0; i < runs; i++)); do
    line=$(one_run) || { echo "run $i failed" >&2; continue; }
    echo "$line"
    ratios+=("${line##* }")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "ratio min/median/max: %.3f/%.3f/%.3f (goal: median >= 0.4)\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
