#!/usr/bin/env bash
# Sound without a sound card: a headless client given HALVO_SOUND_CAPTURE
# joins the packed demo server on 127.0.0.1 with the loopback device. The
# demo's settings give it its ring and its profile 24 voices, untyped: its
# console reads back the voices made, the listener factors (1 each) and the
# pitch change rate (15, then 4). Bob
# spawns; the level's ambient sound, which Sound.listPlaying lists, sounds
# from the level's start, and loading it again replaces it. On "quit" the capture file is a 16-bit stereo WAVE as
# long as the run, silent until the server's level reaches Bob (then its wind
# and soldiers sound) and above -66 dBFS from the ambient sound on. The dedicated server, given a
# capture file too, opens no device, writes none and logs that it has no
# sound driver; a client without one joins silent as before. Nothing logs an
# error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"

export HALVO_SOUND_CAPTURE=$server/server.wav
start_server
export HALVO_SOUND_CAPTURE=$client/out.wav
began=$(date +%s.%N)
start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
unset HALVO_SOUND_CAPTURE
exec {bob_feed}>"$client/bob.in"
# The level sounds from its load on: its wind, its soldiers' steps.
wait_until "Setting levelInfo Levels/Demo/" "$client/bob.err" "$bob_pid" || check "Bob loads the level" "yes" "no"
loading=$(echo "$(date +%s.%N) - $began" | bc)
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" || check "Bob joins" "yes" "no"
check "the client opened the loopback device" 1 "$(grep -c 'Debug: SfxPc: PBF set to 11025$' "$client/bob.err")"

printf '%s\n' 'echo voices' 'Sound.maxVoices' 'sound.soundBufferCacheSize' 'echo done' >&"$bob_feed"
wait_until "Echo: done" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "the voices made and their ring" "24 100" \
    "$(sed -n '/^Echo: voices$/,/^Echo: done$/p' "$client/bob.out" | grep -E '^[0-9.]+$' | xargs)"
printf '%s\n' 'echo factors' 'Sound.dopplerFactor' 'Sound.rolloffFactor' 'Sound.distanceFactor' 'Sound.pitchChangeRate' \
    'Sound.pitchChangeRate 4' 'Sound.pitchChangeRate' 'echo listened' >&"$bob_feed"
wait_until "Echo: listened" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "the listener factors and the pitch change rate" "1 1 1 15 4" \
    "$(sed -n '/^Echo: factors$/,/^Echo: listened$/p' "$client/bob.out" | grep -v '^>\|^Echo:' | xargs)"
# Made at start-up, the voices' lines come as one and a count of its repeats
# (two of them stereo, kept for the menus' sounds without a place).
check "24 voices created" 24 "$(awk '/Voice created. [12] channels, 11025 kHz hw: No sw: Yes( \(repeated [0-9]+ times\))?$/ {
    n += match($0, /repeated [0-9]+/) ? substr($0, RSTART + 9, RLENGTH - 9) : 1 } END { print n + 0 }' "$client/bob.err")"
sleep 2
# Bob spawns; the level's ambient sound plays at his listener already.
printf 'game.setTeam 2\n' >&"$bob_feed"
wait_until "setting team for player Bob team 2" "$server/server.err" "$server_pid" || check "Bob's team" 2 no
printf '%s\n' 'Player.active Bob' 'Player.kit 1' 'Player.spawnGroup 4' >&"$server_feed"
wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" || check "Bob spawns" yes no
printf '%s\n' 'echo quiet' 'Sound.listPlaying' 'EnvironmentSound.load Levels/Demo/Sound/ambient.ssc' 'echo ambient' >&"$bob_feed"
wait_until "Echo: ambient" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
ambient=$(echo "$(date +%s.%N) - $began" | bc)
# Two seconds: the measure below leaves out 0.3 s after the load and 0.5 s
# before the quit, and needs whole quarter seconds between.
sleep 2
printf '%s\n' 'echo listing' 'Sound.listPlaying' 'echo listed' >&"$bob_feed"
wait_until "Echo: listed" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
# The level's own sounds, its wind and gusts: Bob's kit may sound beside
# them on the demo's 2D voices.
layers="Levels/Demo/Sound/gust.wav group Default vol 0.8 pitch 1 3d 1
Levels/Demo/Sound/wind.wav group Default vol 0.8 pitch 1 3d 1"
check "the level's ambient sound sounds from its start" "$layers" \
    "$(sed -n '/^Echo: quiet$/,/^Echo: ambient$/p' "$client/bob.out" | grep '^Levels/')"
check "loaded again, it replaces itself" "$layers" \
    "$(sed -n '/^Echo: listing$/,/^Echo: listed$/p' "$client/bob.out" | grep '^Levels/')"
# The run: from the start to the quit, or to the exit when the file is longer.
quitting=$(echo "$(date +%s.%N) - $began" | bc)
quit_fed "Bob's" "$bob_feed" "$bob_pid"
ended=$(echo "$(date +%s.%N) - $began" | bc)

report=$(python3 - "$client/out.wav" "$quitting" "$ended" "$ambient" "$loading" <<'PY'
import math, struct, sys, wave
path, quitting, ended = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
ambient, loading = float(sys.argv[4]), float(sys.argv[5])
with open(path, "rb") as f:
    raw = f.read()
riff, data = struct.unpack_from("<I", raw, 4)[0], struct.unpack_from("<I", raw, 40)[0]
print("sizes agree" if riff == len(raw) - 8 and data == len(raw) - 44 else "sizes %d %d of %d" % (riff, data, len(raw)))
w = wave.open(path)
print(w.getnchannels(), w.getsampwidth() * 8, w.getframerate())
frames = w.getnframes()
seconds = frames / w.getframerate()
matches = 0.9 * quitting <= seconds <= 1.1 * ended
print("length matches the run" if matches else "length %.2f s of a run of %.2f s to the quit, %.2f s to the exit" % (seconds, quitting, ended))
samples = struct.unpack("<%dh" % (2 * frames), w.readframes(frames))
rate = w.getframerate()
def rms(begin, end):
    part = samples[2 * int(begin * rate):2 * int(end * rate)]
    return math.sqrt(sum(s * s for s in part) / max(1, len(part))) / 32768
# A level reached within half a second leaves nothing to measure (and a
# negative end would slice from the far end of the file).
before = rms(0, max(0.0, loading - 0.5))
print("silence before" if before < 1e-4 else "rms %.6f before the level" % before)
# Windows of 0.25 s from the load (the wall clock leads the capture a little) to the quit.
windows = [rms(t, t + 0.25) for t in [ambient + 0.3 + 0.25 * i for i in range(int((quitting - ambient - 0.8) / 0.25))]]
quiet = [round(20 * math.log10(max(v, 1e-9)), 1) for v in windows if v < 0.0005]
print("above -66 dBFS from the load on" if windows and not quiet else "%d windows, quiet: %s" % (len(windows), quiet))
PY
)
check "the capture file" "sizes agree
2 16 11025
length matches the run
silence before
above -66 dBFS from the load on" "$report"

# A client without a capture file has no sound driver and joins as before.
start "$client" ann "$halvo" +joinServer "127.0.0.1:$port" +playerName Ann
ann_pid=$started
exec {ann_feed}>"$client/ann.in"
wait_until "Sending ack to server" "$client/ann.err" "$ann_pid" || check "Ann joins" "yes" "no"
quit_fed "server" "$server_feed" "$server_pid"
wait_until " Conn:0 disconnected from server" "$client/ann.err" "$ann_pid" || check "Ann sees the server leave" "yes" "no"
quit_fed "Ann's" "$ann_feed" "$ann_pid"

for side in "$server/server" "$client/ann"; do
    check "$(basename "$side"): no sound driver" 1 "$(grep -c 'Warning: TWMainNewRend: Failed to create sound driver\.$' "$side.err")"
done
check "the server wrote no capture" "" "$(ls "$server"/*.wav 2>/dev/null)"
# Ann, joining after Bob's soldier was made, fails to make one of its
# parts: a known fault of late joiners, not of sound.
known="GameClientEvents\\([0-9]+\\): Error: TWMultiPlayer: Failed to create requested object templ id13 obj id [0-9]+$"
for log in "$server/server.err" "$client/bob.err" "$client/ann.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | grep -vE "$known" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
