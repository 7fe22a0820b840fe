#!/usr/bin/env bash
# Sound scripts in the program: a headless client joined to the packed demo
# server registers a run-time folder on its console and logs its Debug line.
# The demo rifle's template loads a broken copy of the rifle's script (an
# unknown trigger, a map expression of a type no block defines): exactly
# those two reports reach the debug log and the client goes on; the unbroken
# copy reports nothing. The dedicated server parses no script and logs no
# sound-script line.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"

# The rifle's script as the demo generator writes it, and a broken copy.
mkdir -p "$client/soundtest"
python3 - "$(dirname "$0")/../../scripts" "$client/soundtest" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import make_demo
scripts = make_demo.sound_script_files()
folder = sys.argv[2]
rifle = scripts["objects/demo/sound/rifle.ssc"].decode()
broken = rifle.replace("trigger Release", "trigger Later").replace("<Priority::Weapon>", "<Loudness::Weapon>", 1)
assert broken != rifle
for name, text in (("common.ssc", scripts["objects/demo/sound/common.ssc"].decode()), ("rifle.ssc", rifle),
                   ("broken.ssc", broken)):
    with open(os.path.join(folder, name), "w") as out:
        out.write(text)
PY

start_server
start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$client/bob.in"
wait_until "Sending ack to server" "$client/bob.err" "$bob_pid" || check "Bob joins" "yes" "no"

printf '%s\n' 'Sound.addRunTimeDirectory Test sound/test/' 'ObjectTemplate.active DemoRifle' \
    'ObjectTemplate.loadSoundScript soundtest/broken.ssc' 'echo broken' \
    'ObjectTemplate.loadSoundScript soundtest/rifle.ssc' 'echo done' >&"$bob_feed"
wait_until "Echo: done" "$client/bob.out" "$bob_pid" || check "Bob's console" "yes" "no"
quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"

client_log=$(debug_log "$client")
check "the run-time folder's Debug line" 1 \
    "$(grep -c 'Debug: TWSoundEngine: addRunTimeDirectory - id: Test directory: sound/test/$' <<<"$client_log")"
# Both reports of the broken copy, in the order of its lines; none of the
# unbroken copy or of the demo's own scripts, which the client parsed when
# the level's templates loaded.
check "the broken script's reports" "(mapTypeIter != m_preprocessorMap.end()) Map expression: <Loudness::Weapon>
 Unknown type: Loudness
(false) Unknown trigger: Later" \
    "$(awk '/: Assert: TWSoundEngine: / { sub(/^.*: Assert: TWSoundEngine: /, ""); print; on = 1; next }
            on && /^ / { print; next } { on = 0 }' <<<"$client_log")"
check "the client's other faults" "" "$(faults <<<"$client_log" | grep -v ': Assert: TWSoundEngine: ' | head -5)"

server_log=$(debug_log "$server")
check "the server parses no sound script" "" "$(grep -a 'TWSoundEngine' <<<"$server_log" | head -5)"
check "the server's faults" "" "$(faults <<<"$server_log" | head -5)"
exit $fail
