#!/usr/bin/env bash
# The rendered client's frame rate: its overhead over its own GL work, and
# against another build (not a CI test).
#
#     bash bench/gate_fps.sh <build folder> [<other build folder>] [runs]
#
# Under one Xvfb (640 x 480 x 24), with LP_NUM_THREADS=2 and every client
# pinned to the same two cores (HALVO_GATE_CORES, default 0,1): a client
# joined to the demo server flies a path over the demo (toolBenchmark at
# setSpeed 2, 200 units a second). Its frame rate is the frames it drew
# during the flight over their seconds, from the log lines HALVO_BENCH_STATS
# makes once a second.
#
# Each run gives two figures (and the client's processor time a flight
# frame, utime + stime over the same seconds, steadier than wall time on a
# shared machine):
#   replay: the same flight once more under `apitrace trace`; `glretrace -b`
#     then replays the recorded GL calls on the same cores, and the replay's
#     frame rate over the flight's frames (from `--pframe-times`) is the
#     GL work alone. Engine FPS / replay FPS is the engine's overhead
#     (goal: median 0.9 or more).
#   A/B: with a second build folder (say a build of the landed head), its
#     client flies the same path in the same run, alternating which goes
#     first; engine FPS / other FPS is the change (the goal is the task's).
# Prints each run's figures and the min/median/max. apitrace and glretrace
# come from Debian's package `apitrace` (apt-get install apitrace).
set -u
build=$(realpath "${1:?build folder}")
other=
runs=3
if [ $# -ge 2 ]; then
    if [ -d "$2" ]; then
        other=$(realpath "$2")
        runs=${3:-3}
    else
        runs=$2
    fi
fi
for tool in apitrace glretrace xvfb-run; do
    command -v "$tool" >/dev/null || {
        echo "no $tool: install Debian's packages apitrace and xvfb (apt-get install apitrace xvfb)" >&2
        exit 2
    }
done
if [ -z "${HALVO_GATE_XVFB:-}" ]; then
    HALVO_GATE_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$build/src/Halvo
[ -x "$halvo" ] || { echo "no $halvo" >&2; exit 2; }
[ -z "$other" ] || [ -x "$other/src/Halvo" ] || { echo "no $other/src/Halvo" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE
export LP_NUM_THREADS=2
cores=${HALVO_GATE_CORES:-0,1}

# A loop over the demo: the plateau, the crates, the lake and back.
path=(100/45/100 180/50/150 256/48/230 330/40/300 400/45/380 330/50/420 200/50/300 120/50/200)

# One server for every flight of a run (the demo made once).
run_server() {
    demo_server_and_client || return 1
    mkdir -p "$client/mods/Halvo/Settings/Profiles/Player"
    printf 'game.setProfile "Player"\n' >"$client/mods/Halvo/Settings/Profile.con"
    printf 'game.setDisplayMode 640 480 32\n' >"$client/mods/Halvo/Settings/Profiles/Player/Video.con"
    start_server
}

# sample_at_line <lines>: once the client's log holds more stats lines
# than that, prints their count and the client's processor time so far
# (utime + stime, clock ticks): a window between two such samples is the
# seconds of the lines inside it.
sample_at_line() {
    local lines=$1 now k
    for ((k = 0; k < 300; k++)); do
        now=$(grep -c 'Bench stats: ' "$client/client.err")
        [ "$now" -gt "$lines" ] && break
        e2e_sleep 0.01
    done
    printf '%s %s\n' "$now" "$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null)"
}

# fly <Halvo> [wrapper...]: one client's flight; prints "<frames before the
# flight> <frames of the flight> <FPS of the flight> <processor ms a frame>".
fly() {
    local program=$1 feed point pid from cpuFrom cpuTo
    shift
    rm -f "$client/client.in" "$client/client.out" "$client/client.err"
    start "$client" client env DISPLAY="$display" HALVO_BENCH_STATS=1 taskset -c "$cores" "$@" "$program" \
        +joinServer "127.0.0.1:$port" +playerName Flyer
    pid=$started
    exec {feed}>"$client/client.in"
    wait_until "Sending ack to server" "$client/client.err" "$pid" 120 || return 1
    sleep 3
    { printf 'toolBenchmark.clearAllSplinePoints\n'
      for point in "${path[@]}"; do printf 'toolBenchmark.addSplinePoint %s\n' "$point"; done
      printf '%s\n' 'toolBenchmark.setSpeed 2' 'echo marked' 'toolBenchmark.start 0'; } >&"$feed"
    wait_for "Echo: marked" "$client/client.out" "$pid" || return 1
    from=$(grep -c 'Bench stats: ' "$client/client.err")
    # The first line after the mark may hold frames from before it.
    read -r from cpuFrom <<<"$(sample_at_line "$from")"
    # The path is about 1,600 units long: 8 s at 200 units a second.
    sleep 7
    local to
    read -r to cpuTo <<<"$(sample_at_line "$(grep -c 'Bench stats: ' "$client/client.err")")"
    printf '%s\n' 'toolBenchmark.stop' >&"$feed"
    wait_until "Average FPS: " "$client/client.err" "$pid" || return 1
    quit_fed client "$feed" "$pid" >/dev/null
    # Whole seconds that began after the flight started and ended before it
    # did, and the processor time of the same window.
    sed -n 's/.*Bench stats: frames \([0-9]*\) seconds \([0-9.e+-]*\) .*/\1 \2/p' "$client/client.err" |
        awk -v from="$from" -v to="$to" -v ticks="$((cpuTo - cpuFrom))" -v hz="$(getconf CLK_TCK)" '
            NR <= from { before += $1; next }
            NR <= to { frames += $1; seconds += $2 }
            END { if (seconds > 0) printf "%d %d %.3f %.3f\n", before, frames, frames / seconds, 1000 * ticks / hz / frames }'
}

# replay <trace> <first frame> <frames>: the replay's frame rate over those
# frames: replays of the trace cut after them and cut before them, the
# difference of their times (per-call profiling would slow the replay).
replay() {
    local trace=$1 first=$2 count=$3 long short=0
    seconds() {
        DISPLAY=$display taskset -c "$cores" glretrace -b "$1" 2>/dev/null |
            sed -n 's/^Rendered [0-9]* frames in \([0-9.e+-]*\) secs.*/\1/p'
    }
    apitrace trim --frames="0-$((first + count - 1))" -o "$trace.long" "$trace" >/dev/null 2>&1 || return 1
    long=$(seconds "$trace.long")
    if [ "$first" -gt 0 ]; then
        apitrace trim --frames="0-$((first - 1))" -o "$trace.short" "$trace" >/dev/null 2>&1 || return 1
        short=$(seconds "$trace.short")
    fi
    rm -f "$trace.long" "$trace.short"
    awk -v n="$count" -v l="${long:-0}" -v s="${short:-0}" 'BEGIN { if (l > s) printf "%.3f\n", n / (l - s) }'
}

one_run() {
    local i=$1 engine head=- line replayed trace=$e2e_temp/flight.trace
    local engineCpu headCpu=-
    run_server || return 1
    if [ -n "$other" ] && [ $((i % 2)) -eq 1 ]; then
        line=$(fly "$other/src/Halvo") || return 1
        read -r _ _ head headCpu <<<"$line"
    fi
    line=$(fly "$halvo") || return 1
    read -r _ _ engine engineCpu <<<"$line"
    if [ -n "$other" ] && [ $((i % 2)) -eq 0 ]; then
        line=$(fly "$other/src/Halvo") || return 1
        read -r _ _ head headCpu <<<"$line"
    fi
    rm -f "$trace"
    line=$(fly "$halvo" apitrace trace -o "$trace") || return 1
    local before frames
    read -r before frames _ <<<"$line"
    replayed=$(replay "$trace" "$before" "$frames")
    [ -n "${HALVO_E2E_KEEP:-}" ] || rm -f "$trace"
    quit_fed server "$server_feed" "$server_pid" >/dev/null
    awk -v e="$engine" -v ec="$engineCpu" -v r="${replayed:-0}" -v h="$head" -v hc="$headCpu" 'BEGIN {
        printf "engine %.2f FPS (%.1f ms CPU a frame), replay %.2f FPS: replay ratio %.3f", e, ec, r, (r > 0 ? e / r : 0)
        if (h != "-")
            printf "; other build %.2f FPS (%.1f ms CPU): A/B ratio %.3f, by CPU %.3f", h, hc,
                (h > 0 ? e / h : 0), (ec > 0 ? hc / ec : 0)
        printf "\n" }'
}

summary() {
    sort -n | awk -v what="$1" -v goal="$2" '{ v[NR] = $1 }
        END { if (NR) printf "%s min/median/max: %.3f/%.3f/%.3f (%s)\n", what, v[1], v[int((NR + 1) / 2)], v[NR], goal }'
}

lines=()
for ((i = 0; i < runs; i++)); do
    line=$(one_run "$i") || { echo "run $i failed" >&2; continue; }
    echo "$line"
    lines+=("$line")
done
[ ${#lines[@]} -gt 0 ] || exit 1
printf '%s\n' "${lines[@]}" | sed -n 's/^engine \([0-9.]*\) FPS.*/\1/p' | summary "engine FPS" "measured"
printf '%s\n' "${lines[@]}" | sed -n 's/.*replay ratio \([0-9.]*\).*/\1/p' | summary "replay ratio" "goal: median >= 0.9"
[ -z "$other" ] ||
    printf '%s\n' "${lines[@]}" | sed -n 's/.*A\/B ratio \([0-9.]*\).*/\1/p' | summary "A/B ratio" "this build / the other"
[ -z "$other" ] ||
    printf '%s\n' "${lines[@]}" | sed -n 's/.*by CPU \([0-9.]*\).*/\1/p' |
        summary "A/B ratio by CPU time a frame" "the other's / this build's"
