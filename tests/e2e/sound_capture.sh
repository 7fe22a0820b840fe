#!/usr/bin/env bash
# Sound without a sound card: a headless client given HALVO_SOUND_CAPTURE
# joins the packed demo server on 127.0.0.1 with the loopback device. Its
# console sets the ring and 24 voices and reads back the voices made, the
# listener factors (1 each) and the pitch change rate (15, then 4); on
# "quit" its capture file is a 16-bit stereo WAVE as long as the run that
# holds only silence (nothing plays yet). The dedicated server, given a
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
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" || check "Bob joins" "yes" "no"
check "the client opened the loopback device" 1 "$(grep -c 'Debug: SfxPc: PBF set to 11025$' "$client/bob.err")"

printf '%s\n' 'sound.soundBufferCacheSize 100' 'Sound.maxVoices 24' 'echo voices' 'Sound.maxVoices' 'echo done' >&"$bob_feed"
wait_until "Echo: done" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "the voices made" "24" "$(sed -n '/^Echo: voices$/,/^Echo: done$/p' "$client/bob.out" | grep -v '^>\|^Echo:')"
printf '%s\n' 'echo factors' 'Sound.dopplerFactor' 'Sound.rolloffFactor' 'Sound.distanceFactor' 'Sound.pitchChangeRate' \
    'Sound.pitchChangeRate 4' 'Sound.pitchChangeRate' 'echo listened' >&"$bob_feed"
wait_until "Echo: listened" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
check "the listener factors and the pitch change rate" "1 1 1 15 4" \
    "$(sed -n '/^Echo: factors$/,/^Echo: listened$/p' "$client/bob.out" | grep -v '^>\|^Echo:' | xargs)"
check "24 voices created" 24 "$(grep -c 'Voice created. 1 channels, 11025 kHz hw: No sw: Yes$' "$client/bob.err")"
sleep 6
# The run: from the start to the quit, or to the exit when the file is longer.
quitting=$(echo "$(date +%s.%N) - $began" | bc)
quit_fed "Bob's" "$bob_feed" "$bob_pid"
ended=$(echo "$(date +%s.%N) - $began" | bc)

report=$(python3 - "$client/out.wav" "$quitting" "$ended" <<'PY'
import math, struct, sys, wave
path, quitting, ended = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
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
rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32768
print("silence" if rms < 1e-4 and max(map(abs, samples)) <= 2 else "rms %.6f peak %d" % (rms, max(map(abs, samples))))
PY
)
check "the capture file" "sizes agree
2 16 11025
length matches the run
silence" "$report"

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
for log in "$server/server.err" "$client/bob.err" "$client/ann.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
