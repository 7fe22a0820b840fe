#!/usr/bin/env bash
# Round starts of the demo as it ships (twelve bots, both kits drawn at
# random): five rounds, each restarted two and a half seconds after its twelfth
# spawn. No bot dies within two seconds of a spawn (a rifle that fired by
# itself shot the team mate spawned ahead of it), every bot spawns on the
# ground (the bases' points once stood 25 to 30 above it), every round has
# its twelve spawns, and nothing logs an Error or an Assert.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

rounds=5
demo=$(new_demo_root --bots) || exit 1
start_fed "$demo"
# The console tells each spawn (the event log is written at the end); a
# restart kills the bots and spawns them again, and the count goes on.
spawned() { [ "$(grep -caE ": Bot [0-9]+ alive '" "$demo.err")" -ge "$1" ]; }
for ((round = 1; round <= rounds; round++)); do
    e2e_poll 20 "round $round's twelve spawns" "$demo.out" "$pid" spawned $((12 * round)) || break
    sleep 2.5
    [ "$round" -lt "$rounds" ] && printf 'game.restartMap\n' 1>&"$feed"
done
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

report=$(python3 - "$demo" "$(dirname "$0")/../../scripts" <<'PY'
import glob, re, sys
sys.path.insert(0, sys.argv[2])
import make_demo
events = []
for name in sorted(glob.glob(sys.argv[1] + "/mods/Halvo/Logs/ev_*.xml")):
    text = open(name, errors="replace").read()
    for m in re.finditer(r'<tw:event name="(\w+)" timestamp="([0-9.]+)">(.*?)</tw:event>', text, re.S):
        events.append((m.group(1), float(m.group(2)), dict(re.findall(r'name="(\w+)">([^<]*)<', m.group(3)))))
starts = [t for n, t, p in events if n == "roundInit"]
print("rounds", len(starts))
for i, start in enumerate(starts):
    end = starts[i + 1] if i + 1 < len(starts) else float("inf")
    spawns = {p["player_id"] for n, t, p in events if n == "spawnEvent" and start <= t < end}
    print("round", i + 1, "spawned", len(spawns))
last_spawn = {}
seed = dict(make_demo.LEVELS)["Demo"]
for n, t, p in events:
    if n == "spawnEvent":
        last_spawn[p["player_id"]] = t
        x, y, z = (float(v) for v in p["player_location"].split("/"))
        ground = make_demo.ground_height("Demo", seed, x, z)
        if not -0.1 <= y - ground <= 1.5:
            print("spawned %.1f above the ground: player %s at %s" % (y - ground, p["player_id"], p["player_location"]))
    elif n == "scoreEvent" and p.get("score_type", "").startswith("Death"):
        who = p.get("player_id")
        if who in last_spawn and t - last_spawn[who] <= 2.0:
            print("died %.2f s after his spawn: player %s at %s, weapon %s"
                  % (t - last_spawn[who], who, p.get("player_location"), p.get("weapon")))
PY
)
check "round starts" "rounds $rounds
$(for ((i = 1; i <= rounds; i++)); do echo "round $i spawned 12"; done)" "$report"
check "no error or assertion" "" "$({ debug_log "$demo" | faults; faults "$demo.err"; } | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
