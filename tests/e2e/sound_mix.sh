#!/usr/bin/env bash
# The demo's sound mix, heard by a headless client, Dana, who captures it
# (HALVO_SOUND_CAPTURE) across a map change. She joins the packed demo
# server and, once the engines that sound at the level's start have
# stopped, hears the level's wind alone for four seconds; then she spawns
# and her scripted keyboard runs her (W, held throughout) and fires a shot
# every three seconds (left Ctrl). The server's console runs the next level:
# the server and then Dana re-execute themselves and she hears the second
# level's rain. tests/e2e/sound_mix.py measures the one file: valid and as
# long as the whole run, the wind soft and free of a loop of a few seconds,
# the steps 10 dB above it, the shots 15 dB above the steps and 30 above
# the wind, then the rain, brighter than the wind. Both processes exit 0 and
# log no error or assertion.
set -u

halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
# Held from her first input sample: she runs from her spawn on, and the
# restarted process, which reads the same keys, has no soldier to move.
{
    printf '1 1000000 IDKey_W\n'
    for ((tick = 90; tick < 3000; tick += 90)); do printf '%s %s IDKey_LeftCtrl\n' "$tick" "$((tick + 1))"; done
} >"$client/keys.txt"

start_server
began=$(date +%s.%N)
since() { echo "$(date +%s.%N) - $began" | bc; }
start "$client" dana env HALVO_SOUND_CAPTURE="$client/dana.wav" HALVO_INPUT_SCRIPT="$client/keys.txt" \
    "$halvo" +joinServer "127.0.0.1:$port" +playerName Dana
dana_pid=$started
exec {dana_feed}>"$client/dana.in"

wait_until "Sending ack to server" "$client/dana.err" "$dana_pid" || check "Dana joins" yes no
printf '%s\n' 'game.connectionType CTLanT1' 'game.setTeam 2' >&"$dana_feed"
wait_until "setting team for player Dana team 2" "$server/server.err" "$server_pid" || check "Dana's team" 2 no
# The wind alone: its two layers, once the vehicles' engines, which sound
# for a moment at the level's start, have stopped. Asked until then, for
# 15 s at most.
layers="Levels/Demo/Sound/gust.wav group Default vol 0.8 pitch 1 3d 1 Levels/Demo/Sound/wind.wav group Default vol 0.8 pitch 1 3d 1"
for ((i = 0; i < 30; i++)); do
    printf '%s\n' 'Sound.listPlaying' "echo heard$i" >&"$dana_feed"
    wait_until "Echo: heard$i" "$client/dana.out" "$dana_pid" || break
    heard=$(awk -v echo="Echo: heard$i" '$0 == "> Sound.listPlaying" { out = ""; next } $0 == echo { print out; exit }
        /^(Levels|Sound)\// { out = out (out == "" ? "" : " ") $0 }' "$client/dana.out")
    [ "$heard" = "$layers" ] && break
    e2e_sleep 0.5
done
alone=$(since)
check "the wind's layers, alone" "$layers" "$heard"
e2e_sleep 4
windy=$(since)
# No ticket bleeds: only the console ends the round.
printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' 'Player.active Dana' 'Player.kit 1' \
    'Player.spawnGroup 4' >&"$server_feed"
wait_until "Kit Picked Up" "$server/server.err" "$server_pid" || check "Dana spawns" yes no
spawned=$(since)
e2e_sleep 7
ran=$(since)

printf '%s\n' 'admin.runNextLevel' >&"$server_feed"
wait_count 2 "Sending ack to server" "$client/dana.err" "$dana_pid" 60 || check "Dana follows to the next level" yes no
holds "Dana loads Ridge" grep -q "Setting levelInfo Levels/Ridge/" "$client/dana.err"
ridge=$(since)
e2e_sleep 3
quitting=$(since)
quit_fed "Dana's" "$dana_feed" "$dana_pid"
ended=$(since)
quit_fed "server" "$server_feed" "$server_pid"

printf 'spans (s from her start): wind %.2f-%.2f, running %.2f-%.2f, rain %.2f-%.2f\n' "$alone" "$windy" \
    "$(echo "$spawned + 0.5" | bc)" "$ran" "$(echo "$ridge + 0.5" | bc)" "$(echo "$quitting - 0.3" | bc)"
levels=$(python3 "$here/sound_mix.py" "$client/dana.wav" --wind "$alone" "$windy" \
    --run "$(echo "$spawned + 0.5" | bc)" "$ran" --ridge "$(echo "$ridge + 0.5" | bc)" "$(echo "$quitting - 0.3" | bc)" \
    --quit "$quitting" --ended "$ended")
status=$?
printf '%s\n' "$levels"
check "the capture's measures" 0 "$status"

check "no error or assertion" "" "$(faults "$server/server.err" "$client/dana.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
