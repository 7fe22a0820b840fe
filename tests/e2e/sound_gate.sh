#!/usr/bin/env bash
# Hearing the demo: the demo server and one headless client, Carl, who
# captures what he hears (HALVO_SOUND_CAPTURE) and whose scripted keyboard
# plays the run. Carl joins team 2 and spawns on foot on the plateau (grass);
# the test loads a 0.3 s marker script through EnvironmentSound.load, which
# also replaces the level's ambient sound, so the capture's clock can be
# checked. Carl runs for 2 s (W), fires one shot (left Ctrl), the server
# brings DemoCar1 beside him and he enters it (E, the use key), holds the
# throttle for 3 s and leaves it (E; each use key is pressed twice, the
# second press half a second later, which the server ignores after a use
# that worked). Then the level's ambient sound is loaded again.
# tests/e2e/sound_levels.py measures the capture: step peaks at the run's
# interval, a shot 20 dB above them that dies away within 0.5 s, the engine
# over the throttle with its frequency rising by a third, silence once he has
# left (the engine stopped), then the ambient
# sound. While he runs his console lists the grass step; both processes exit
# 0 and log no error or assertion.
set -u

halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
# E uses: enters and leaves vehicles (a mapping of the control map the file makes).
sed -i '/^ControlMap.create defaultPlayerInputControlMap$/a ControlMap.addKeyToTriggerMapping c_PIUse IDFKeyboard IDKey_E c_CMNonRepetive' \
    "$client/mods/Halvo/Settings/Default.con"
# Input ticks, 30 a second from Carl's start.
run=(330 390)
fire=420
enter=570
throttle=(600 690)
leave=720
cat >"$client/keys.txt" <<EOF
${run[0]} ${run[1]} IDKey_W
$fire $((fire + 1)) IDKey_LeftCtrl
$enter $((enter + 5)) IDKey_E
$((enter + 16)) $((enter + 21)) IDKey_E
${throttle[0]} ${throttle[1]} IDKey_W
$leave $((leave + 5)) IDKey_E
$((leave + 16)) $((leave + 21)) IDKey_E
EOF
# The marker: a 1 kHz tone of 0.3 s. A one-shot ambient script would start
# again at every sound update; a loop whose volume ends after 0.3 s plays
# once. Its clock starts at the load, its voice at the next sound update
# (1/15 s later at most), and the level's wind may sound one update more:
# a shorter tone could be heard clean for too little of a window.
python3 - "$client/marker.wav" <<'EOF'
import math, struct, sys
rate = 11025
data = b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 1000 * i / rate))) for i in range(rate * 3 // 10))
fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
printf '%s\n' newPatch 'load marker.wav' loop beginEffect 'controlSource Time' 'controlDestination Volume' \
    'envelope Ramp' 'param 0.3' 'param 0.31' 'param 1' 'param -1' endEffect >"$client/marker.ssc"

start_server
export HALVO_SOUND_CAPTURE=$client/carl.wav
began=$(date +%s.%N)
start "$client" carl env HALVO_INPUT_SCRIPT="$client/keys.txt" "$halvo" +joinServer "127.0.0.1:$port" +playerName Carl
carl_pid=$started
unset HALVO_SOUND_CAPTURE
exec {carl_feed}>"$client/carl.in"
since() { echo "$(date +%s.%N) - $began" | bc; }
# at <seconds>: waits until that long after Carl's start.
at() {
    local left
    left=$(echo "$1 - $(since)" | bc)
    [ "${left:0:1}" = - ] || sleep "$left"
}

wait_until "Sending ack to server" "$client/carl.err" "$carl_pid" || check "Carl joins" yes no
# A loopback link is a LAN: his client sends its input every frame. At the
# type a client starts with it sends ten packets a second, each with the
# newest three input samples, and about one sample in seven never leaves:
# a use key held down is one sample.
printf '%s\n' 'game.connectionType CTLanT1' 'game.setTeam 2' >&"$carl_feed"
wait_until "setting team for player Carl team 2" "$server/server.err" "$server_pid" || check "Carl's team" 2 no
# He takes the control point he runs towards: no ticket bleeds, so the round goes on.
printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'Player.active Carl' 'Player.kit 1' \
    'Player.spawnGroup 4' >&"$server_feed"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "Carl spawns" yes no
# The run starts at 11 s: he must stand on the plateau well before.
spawned=$(since)
check "Carl spawned before his run" yes "$(echo "$spawned < 9.5" | bc | sed 's/1/yes/; s/0/no ('"$spawned"' s)/')"
at "$(echo "$spawned + 0.5" | bc)"
marker=$(since)
printf '%s\n' 'EnvironmentSound.load marker.ssc' >&"$carl_feed"

# While he runs his console lists what sounds, ten times a second, until
# both of his steps' sounds were listed or 8 s have passed: his keys go by
# his own ticks, which begin after his start-up and on a loaded machine fall
# behind the test's clock (a start-up of 2.7 s put his run at 13.7 s).
at 11.5
grass="Sound/Demo/step_cloth Sound/Demo/step_grass"
for round in $(seq 8); do
    for i in $(seq 10); do
        printf '%s\n' 'Sound.listPlaying' >&"$carl_feed"
        sleep 0.1
    done
    printf 'echo listed%s\n' "$round" >&"$carl_feed"
    wait_until "Echo: listed$round" "$client/carl.out" "$carl_pid" || { check "Carl's console" answers no; break; }
    steps=$(sed -n "/^> Sound.listPlaying\$/,/^Echo: listed$round\$/p" "$client/carl.out" |
        grep -o 'Sound/Demo/step_[a-z]*' | sort -u | xargs)
    [ "$steps" = "$grass" ] && break
done
check "the steps on the plateau's grass" "$grass" "$steps"

# After the shot the car comes beside him, its entry point (1.5 to its
# left) half way between him and the car, its body clear of his, heading away from the control point he ran
# towards (yaw 45): its 3 s of throttle stay on the plateau, clear of the
# trees and outside the point's radius, whose capture would end the round.
# He stands still from the end of his run (tick 390) to his first use key
# (570), and fires at 420: the car comes two seconds after his soldier
# stopped on the server, when the shot has died away, some four before the
# use key. His ticks, not the test's clock, say when that is; and on a
# loaded machine the server's console may answer seconds late.
position() { # <object> <marker>: its position, from the server's console
    printf '%s\n' "Object.active $1" 'Object.absolutePosition' "echo $2" >&"$server_feed"
    wait_until "Echo: $2" "$server/server.out" "$server_pid" || return 1
    grep -A2 -xF '> Object.absolutePosition' "$server/server.out" | grep -E '^[-0-9.]+/[-0-9.]+/[-0-9.]+$' | tail -1
}
place="" still="" i=0
while :; do
    now=$(position CarlDemoSoldier2 "stands$i") || { check "server console" answers no; break; }
    if [ -n "$place" ] && awk -F/ -v a="$place" -v b="$now" 'BEGIN { split(a, p, "/"); split(b, q, "/")
            d = (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2 + (p[3] - q[3]) ^ 2; exit !(d < 0.05 ^ 2) }'; then
        [ -n "$still" ] || still=$(since)
        [ "$(echo "$(since) - $still >= 1.0" | bc)" = 1 ] && break
    else
        still=""
    fi
    place=$now
    [ "$(echo "$(since) < 30.0" | bc)" = 1 ] || { check "Carl stands still after his run" yes "no ($place)"; break; }
    sleep 0.25
    ((++i))
done
at "$(echo "${still:-0} + 2.0" | bc)"
car=$(awk -F/ 'NF == 3 { printf "%.2f/%.2f/%.2f", $1 + 2.12, $2 + 0.5, $3 - 2.12 }' <<<"$place")
printf '%s\n' 'Object.active DemoCar1' "Object.absolutePosition $car" 'Object.rotation 45/0/0' >&"$server_feed"
came=$(since)
# The rest of the run goes by the car's time: on an idle machine it comes
# at 17 s, when his ticks are near 455.
after() { echo "$came + $1" | bc; }
# What Carl is in, asked every quarter second from a time until it is the
# one named or another time has passed. His keys go by his own ticks, which
# on a loaded machine fall behind the test's clock.
vehicle_by() { # from until name marker
    local i=0 now
    at "$1"
    while :; do
        printf '%s\n' 'Player.active Carl' 'Player.vehicle' "echo $4$i" >&"$server_feed"
        wait_until "Echo: $4$i" "$server/server.out" "$server_pid" || { check "server console" answers no; return; }
        now=$(grep -A1 -xF '> Player.vehicle' "$server/server.out" | tail -1)
        [ "$now" = "$3" ] || [ "$(echo "$(since) >= $2" | bc)" = 1 ] && break
        sleep 0.25
        ((++i))
    done
    [ "$now" = "$3" ] || now="$now (the car came at $(printf %.1f "$came") s)"
    check "$5" "$3" "$now"
}
vehicle_by "$(after 6.0)" "$(after 15.0)" DemoCar1 driving "Carl drives the car"
vehicle_by "$(after 11.0)" "$(after 20.0)" CarlDemoSoldier2 walking "Carl left the car"
# Left later than asked: the silence before the ambient sound is measured
# from a second after his exit.
left=$(since)
[ "$(echo "$left > $(after 11.3)" | bc)" = 1 ] && at "$(echo "$left + 2.5" | bc)"
# It drove on the plateau, towards +x and +z.
parked=$(position DemoCar1 parked) || check "server console" answers no
check "the car drove away from the point" yes "$(awk -F/ -v a="$car" -v b="$parked" 'BEGIN {
    split(a, p, "/"); split(b, q, "/"); ok = q[1] - p[1] > 5 && q[3] - p[3] > 5 && q[1] < 140 && q[3] < 138
    print ok ? "yes" : "no (" a " to " b ")" }')"
ambient=$(since)
printf '%s\n' 'EnvironmentSound.load Levels/Demo/Sound/ambient.ssc' >&"$carl_feed"
at "$(echo "if ($ambient + 3.0 > $(after 14.0)) $ambient + 3.0 else $(after 14.0)" | bc)"
quit_fed "Carl's" "$carl_feed" "$carl_pid"
quit_fed "server" "$server_feed" "$server_pid"

levels=$(python3 "$here/sound_levels.py" "$client/carl.wav" --marker "$marker" --run "${run[@]}" --fire "$fire" \
    --throttle "${throttle[@]}" --exit "$leave" --ambient "$ambient")
status=$?
printf '%s\n' "$levels"
check "the capture's measures" 0 "$status"

for log in "$server/server.err" "$client/carl.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
