#!/usr/bin/env bash
# The bot round on the demo server as it ships (packed, bots on): twelve bots
# spawn, six a team, within 20 s of the round's start; the strategic AI runs
# with a strategy for side 1; every bot on foot, sampled each second, stands
# on a free cell of the soldier's level-0 map (one cell of tolerance); three
# bots of each team, on foot or aboard, get 50 m from their own last spawns
# within 120 s of a round (the first or a later one); a bot takes the middle within 180 s and the area follows; a bot
# of one team kills one of the other; a headless client joins at 30 s (13
# players); bots take the boat on the lake and the aircraft at base 1 (the
# event log's entries), whose pilot flies for 60 s in a round (the first
# or a later one, whose samples count for him alone) and passes over the middle's
# control point; every soldier but the medics is
# wounded by 40 at 20 s of each round and a medic bot heals another bot
# within 120 s of a round's start; the round ends by tickets within 300 s.
# The teams meet at the middle shortly before its holder has bled the
# other team dry: until the first kill the bleed is halved, so that the
# meeting lasts long enough to end in a kill.
# Nothing logs an
# Error or an Assert (but the wound's refusal by a soldier seated in a
# vehicle) and both processes quit with 0. The script stops once every
# check holds.
# With --smoke (under the sanitizers) it runs 60 s: the spawns, the
# strategic AI, the positions, the client and the clean exit.
set -u
halvo=$(realpath "$1")
smoke=0
[ "${2:-}" = --smoke ] && smoke=1
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE
# What the wound takes of a soldier's 100 (a bullet does 25).
wound=40

server=$(new_demo_root --packed --bots) || exit 1
client=$(mktemp -d "$e2e_temp/demo.XXXXXX") || exit 1
cp -a "$server/." "$client/" || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"
printf 'ControlMap.create defaultPlayerInputControlMap\n' >>"$client/mods/Halvo/Settings/Default.con"

gate=$e2e_temp/gate.py
cat >"$gate" <<'PY'
# Reads the server's console output and event log; prints one line per
# check: "<name> ok" or "<name> <why not>".
import glob, math, re, sys

root, out, smoke, err = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4]
bots = set(range(244, 256))
def read_log(name):
    events = []
    text = open(name, errors="replace").read()
    for m in re.finditer(r'<tw:event name="(\w+)" timestamp="([0-9.]+)">(.*?)</tw:event>', text, re.S):
        params = dict(re.findall(r'name="(\w+)">([^<]*)<', m.group(3)))
        events.append((m.group(1), float(m.group(2)), params))
    stats = re.search(r'<tw:roundstats timestamp="([0-9.]+)">(.*?)</tw:roundstats>', text, re.S)
    if stats:
        tickets = dict(re.findall(r'<tw:teamtickets team="(\d)">(-?\d+)<', stats.group(2)))
        winner = re.search(r"<tw:winningteam>(\d)<", stats.group(2))
        events.append(("roundstats", float(stats.group(1)), {"winner": winner.group(1) if winner else "", **tickets}))
    return events

# The first round's log: a new one starts with the next level.
logs = sorted(glob.glob(root + "/mods/Halvo/Logs/ev_*.xml"))
events = read_log(logs[0]) if logs else []

start = next((t for n, t, p in events if n == "roundInit"), None)
if start is None:
    print("roundInit missing")
    sys.exit()
team, spawns = {}, {}
for n, t, p in events:
    if n == "spawnEvent" and p.get("player_id", "").isdigit():
        player = int(p["player_id"])
        if t - start <= 20 and player not in team:
            team[player] = p.get("team")
        x, _, z = map(float, p["player_location"].split("/"))
        spawns.setdefault(player, []).append((x, z))
sides = [list(team.values()).count(s) for s in ("1", "2")]
print("spawns", "ok" if set(team) == bots and sides == [6, 6] else "players %s teams %s" % (sorted(team), sides))

# The console: "> command" lines, each followed by its answer among log lines.
lines = open(out, errors="replace").read().splitlines()
def answers(command, pattern):
    found = []
    for i, line in enumerate(lines):
        if line == "> " + command:
            found.append(next((l for l in lines[i + 1:i + 40] if re.fullmatch(pattern, l)), ""))
    return found
first = lambda command, pattern: (answers(command, pattern) or [""])[0]
sai = (first("AI.getBotCount", r"\d+"), first("AI.saiEnable", r"[01]"),
       first("AI.getActiveStrategy 1", r"\w+"))
print("sai", "ok" if sai[:2] == ("12", "1") and sai[2] in ("Attack", "Hold") else "answers %s" % (sai,))

# Samples: "Echo: sample<seconds>" (echo joins its words) and then per bot its side, vehicle, death flag and position.
# A bot's own spawn: its index names its player ("Bot <index> alive '<name>'",
# a trace line once a spawn, and "Id:<id> - <name> is" in the player list),
# and the count of alive lines echoed before a sample ("alive", then
# "<index>:<count>" joined by commas) counts its spawns so far.
player_of = {name: int(i) for i, name in re.findall(r"Id:(\d+) - (.*?) is (?:local|remote)", "\n".join(lines))}
name_of = dict(re.findall(r": Bot (\d+) alive '(.*)'$", open(err, errors="replace").read(), re.M))
free = open(root + "/Levels/Demo/Pathfinding/InfantryMapLevel08Bit.raw", "rb").read()
def on_free_cell(x, z):
    cx, cz = int(math.floor(x)), int(math.floor(z))
    return any(0 <= cx + dx < 512 and 0 <= cz + dz < 512 and free[(cz + dz) * 512 + cx + dx] == 0
               for dx in (-1, 0, 1) for dz in (-1, 0, 1))
number = r"-?[0-9.e+-]+"
blocked = []
# By round (0 the first, then the log's number): the bots of each side that
# got 50 m from their own last spawn within its first 120 s. A round may end
# by tickets before the bots walked out: a later round counts too.
far = {0: {"1": set(), "2": set()}}
later_rounds = [read_log(name) for name in logs[1:]]
# A bot's alive lines count his spawns over every round, in order.
every_spawn = {}
for round_events in [events] + later_rounds:
    for n, t, p in round_events:
        if n == "spawnEvent" and p.get("player_id", "").isdigit():
            x, _, z = map(float, p["player_location"].split("/"))
            every_spawn.setdefault(int(p["player_id"]), []).append((x, z))
round_began = {}
# The smoke fails a bot only once it stands off the map for more than 20 s
# in a row: one that slides off the ramp east of base 1 finds a new way in
# about 14 s (the whole round stays strict).
off_since, stuck = {}, 0
# A pilot's samples in DemoPlane1 by round: (seconds, x, y, z). The later
# rounds' samples ("later") count for the flight only.
flights = {}
seconds, later = None, 0
alive = {}
for i, line in enumerate(lines):
    m = re.fullmatch(r"Echo: alive ?([0-9:,]*)", line)
    if m:
        counts = [pair.split(":") for pair in m.group(1).split(",") if pair]
        alive = {b: (name_of.get(b, ""), int(n)) for b, n in counts}
        continue
    m = re.fullmatch(r"Echo: (sample|later)(\d+)r(\d+)", line)
    if m:
        seconds, later = int(m.group(2)), int(m.group(3) or 0) if m.group(1) == "later" else 0
        continue
    m = re.fullmatch(r"> AI.getBotPosition (\d+)", line)
    if not m or seconds is None:
        continue
    bot = m.group(1)
    before = lines[max(0, i - 30):i]
    def last(command, pattern):
        for j in range(len(before) - 1, -1, -1):
            if before[j] == "> " + command:
                return next((l for l in before[j + 1:] if re.fullmatch(pattern, l)), "")
        return ""
    side, vehicle, dead = (last("AI.getBotSide " + bot, r"[0-9]"), last("AI.getBotVehicle " + bot, r"\S+"),
                           last("AI.getBotVitals " + bot, r"[01]"))
    where = next((l for l in lines[i + 1:i + 30] if re.fullmatch(number + "/" + number + "/" + number, l)), "")
    if vehicle == "DemoPlane1" and dead == "0" and where:
        flights.setdefault((later, bot), []).append((seconds,) + tuple(map(float, where.split("/"))))
    if dead != "0" or not where:
        continue
    x, _, z = map(float, where.split("/"))
    if x == 0 and z == 0:
        continue
    # The spawn the alive lines counted, and the next one in case the sample
    # caught a respawn before its alive line. A crew counts: a pilot who
    # stays up all round never walks. A later round's time counts from its
    # first sample (after the first round's end and before the next log, the
    # samples belong to no round).
    within = seconds <= 120
    if later:
        within = later >= 2 and seconds - round_began.setdefault(later, seconds) <= 120
    name, count = alive.get(bot, ("", 0))
    own = every_spawn.get(player_of.get(name), [])[max(0, count - 1):count + 1] if count else []
    sides_far = far.setdefault(later, {"1": set(), "2": set()})
    if within and side in sides_far and own and min(math.hypot(x - a, z - b) for a, b in own) >= 50:
        sides_far[side].add(bot)
    if later or vehicle != "NoVehicle":
        continue
    if not on_free_cell(x, z):
        blocked.append("bot %s at %s after %d s" % (bot, where, seconds))
        off_since.setdefault(bot, seconds)
        stuck = max(stuck, seconds - off_since[bot])
    else:
        off_since.pop(bot, None)
print("positions", "ok" if not blocked or (smoke and stuck <= 20)
      else "%d off the map (longest %d s), first: %s" % (len(blocked), stuck, "; ".join(blocked[:3])))

joined = [t for n, t, p in events if n == "createPlayer" and p.get("is_ai") == "0"]
listed = 0
for i, line in enumerate(lines):
    if line == "> game.listPlayers":
        listed = sum(1 for l in lines[i + 1:i + 60] if l.startswith("Id:"))
print("client", "ok" if joined and listed == 13 else "joined %s, %d players listed" % (bool(joined), listed))
if smoke:
    sys.exit()

walked = any(min(len(sides["1"]), len(sides["2"])) >= 3 for sides in far.values())
print("far", "ok" if walked else "50 m from spawn within 120 s of a round: %s" % far)
capture = [t for n, t, p in events if n == "scoreEvent" and p.get("score_type") == "FlagCapture"
           and p.get("player_id", "").isdigit() and int(p["player_id"]) in bots and t - start <= 180]
# The area's status follows a capture at its own next update: any answer
# since the capture counts.
status = [s for s in answers("AIStrategicArea.getStatus 1", r"\w+") if s]
owned = any(s in ("Owned", "Hostile") for s in status)
print("capture", "ok" if capture and owned else "capture %s, status %r" % (bool(capture), status[-3:]))
def kills(events, team):
    return [p for n, t, p in events if n == "scoreEvent" and p.get("score_type") == "Kill"
            and team.get(int(p.get("player_id", "0"))) not in (None, team.get(int(p.get("victim_id", "0") or 0)))
            and int(p.get("victim_id", "0") or 0) in team]
def sides_of(events):
    return {int(p["player_id"]): p.get("team") for n, t, p in events
            if n == "spawnEvent" and p.get("player_id", "").isdigit()}
# A round may end by tickets before the bots meet: a kill of a later round
# within the time counts too, its sides from that round's spawns.
kill = kills(events, team) or any(kills(later, sides_of(later)) for later in later_rounds)
print("kill", "ok" if kill else "no kill between the teams")
round_end = next((t for n, t, p in events if n == "roundstats"), float("inf"))
def entered(vehicle):
    return any(n == "enterVehicle" and p.get("vehicle") == vehicle and int(p.get("player_id", "0") or 0) in bots
               and t < round_end for n, t, p in events)
print("boat", "ok" if entered("DemoBoat") else "no bot entered DemoBoat1")
print("aircraft", "ok" if entered("DemoPlane") else "no bot entered DemoPlane1")
# In the air: 45 and up, over every hill of the demo (38 at most). A flight
# goes on across samples the loaded server answered late (up to 10 s: a
# plane that came down would not be up again so soon). The pilot takes part
# by passing within 50 of the middle's control point (248/248).
def flown(samples):
    longest, begun, last, over = 0, None, None, False
    for t, x, y, z in samples:
        if y < 45:
            begun = None
            continue
        if begun is None or t - last > 10:
            begun = t
        last = t
        longest = max(longest, t - begun)
        over = over or math.hypot(x - 248, z - 248) <= 50
    return longest, over
flight = max((flown(samples) for samples in flights.values()), default=(0, False))
print("flight", "ok" if flight[0] >= 60 and flight[1] else "airborne %d s, over the control point %s" % flight)
def heals(events):
    begun = next((t for n, t, p in events if n == "roundInit"), None)
    return [p for n, t, p in events if n == "beginMedPack" and int(p.get("player_id", "0") or 0) in bots
            and p.get("healed_player", "").isdigit() and int(p["healed_player"]) in bots
            and p["healed_player"] != p["player_id"] and begun is not None and t - begun <= 120]
# The medics may all sit in vehicles, or walk far from the wounded, while the
# first round lasts (by tickets it may end in a minute): a heal of a later
# round, whose soldiers are wounded at its 20 s too, counts.
healed = heals(events) or any(heals(later) for later in later_rounds)
print("medic", "ok" if healed else "no medic bot healed another bot within 120 s of a round's start")
end = next(((t, p) for n, t, p in events if n == "roundstats"), None)
if end is None:
    print("end no round end")
else:
    t, p = end
    loser = {"1": "2", "2": "1"}.get(p["winner"])
    good = loser is not None and p.get(loser) == "0" and t - start <= 300
    print("end", "ok" if good else "after %.0f s: winner %r, tickets %s" % (t - start, p["winner"], p))
PY
report() { python3 "$gate" "$server" "$server/server.out" "$smoke" "$server/server.err"; }
# The answer to a console line, once its marker echoed.
answer() { # command marker
    printf '%s\n' "$1" "echo $2" >&"$server_feed"
    wait_for "Echo: $2" "$server/server.out" "$server_pid" || return 1
    grep -A1 -xF "> $1" "$server/server.out" | grep -v -e '^--$' -e '^>' | tail -1
}
wound_all_but_medics() { # round
    local i name medics=" " id soldier
    for ((i = 0; i < 12; ++i)); do
        [ "$(answer "AI.getBotKit $i" "kit$1_$i")" = KTMedic ] || continue
        name=$(grep -aoE ": Bot $i alive '.*'$" "$server/server.err" | tail -1 | sed "s/^: Bot $i alive '\(.*\)'$/\1/")
        medics+="${name}DemoSoldier ${name}DemoSoldier2 "
    done
    printf '%s\n' 'Object.listObjectsOfTemplate DemoSoldier' 'Object.listObjectsOfTemplate DemoSoldier2' \
        "echo soldiers$1" >&"$server_feed"
    wait_for "Echo: soldiers$1" "$server/server.out" "$server_pid"
    # The round's soldiers: the last lists only, as those of a round before are gone.
    while read -r soldier id; do
        [[ $medics == *" $soldier "* ]] || printf 'Object.active id%s\nObject.handleDamage %s\n' "$id" "$wound" >&"$server_feed"
    done < <(awk -v e="Echo: soldiers$1" '$0 == "> Object.listObjectsOfTemplate DemoSoldier" { n = 0 }
        $0 == e { for (i = 0; i < n; i++) print found[i]; exit } { found[n++] = $0 }' "$server/server.out" |
        sed -n 's/^"\([^"]*\)" with ID \([0-9]*\) of template "DemoSoldier2*".*/\1 \2/p' | sort -u)
}
spawned() { [ "$(cat "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null | grep -c 'name="spawnEvent"')" -ge 12 ]; }

start "$server" server "$halvo" +dedicated 1
server_pid=$started
exec {server_feed}>"$server/server.in"
if wait_until "Server is up and running" "$server/server.err" "$server_pid"; then
    began=$SECONDS
    e2e_poll 25 "twelve spawns" "$server/server.err" "$server_pid" spawned
    printf '%s\n' 'AI.getBotCount' 'AI.saiEnable' 'AI.getActiveStrategy 1' 'AI.getActiveStrategy 2' \
        'echo asked' >&"$server_feed"
    limit=$((smoke ? 60 : 380))
    captured=0 bob_pid= wounded=0 rounds=0 round_began=0 killed=0
    while kill -0 "$server_pid" 2>/dev/null && ((SECONDS - began < limit)); do
        now=$((SECONDS - began))
        # Each round's log comes with its start.
        logs=$(ls "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null | wc -l)
        if ((logs > rounds)); then
            rounds=$logs round_began=$now
            # Until the first kill between the teams the middle's holder
            # bleeds its opponent half as fast as the level's 60 a minute:
            # the other team has 40 s, not 20, to come and fight for it.
            ((smoke || killed)) || printf 'game.setTicketLostPerMin %s 30\n' 1 2 >&"$server_feed"
        fi
        # Every soldier then standing but the medics is wounded: a medic's
        # first heal is of another bot, which the log names.
        if ((smoke == 0 && wounded < rounds && now - round_began >= 20)); then
            wounded=$rounds
            wound_all_but_medics "$rounds"
        fi
        if [ -z "$bob_pid" ] && ((now >= 30)); then
            start "$client" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
            bob_pid=$started
            exec {bob_feed}>"$client/bob.in"
            wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" 30 || check "Bob joins" yes no
            printf '%s\n' 'game.listPlayers' >&"$server_feed"
        fi
        if ((captured == 0)) && grep -qa '>FlagCapture<' "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null; then
            captured=1
        fi
        # Asked again each second until the area's status shows the capture.
        if ((captured == 1)); then
            printf '%s\n' 'AIStrategicArea.setActive Mid' 'AIStrategicArea.getStatus 1' >&"$server_feed"
            [ -n "$bob_pid" ] && report | grep '^capture ok$' >/dev/null && captured=2
        fi
        # Positions belong to the round's level: once the first ended only
        # the pilot's count, for his flight ("later" and the round).
        sample=sample
        grep -qa '<tw:roundstats' "$server"/mods/Halvo/Logs/ev_*.xml 2>/dev/null && sample=later
        if [ $sample = sample ] || ((smoke == 0)); then
            # The spawns so far of each bot, among the answers: its alive
            # lines are traces, which reach the debugger output only.
            printf 'echo alive%s\n' "$(grep -aoE ": Bot [0-9]+ alive '" "$server/server.err" |
                awk '{ n[$3]++ } END { for (b in n) printf "%s%s:%d", (o++ ? "," : " "), b, n[b] }')" >&"$server_feed"
            printf 'echo %s%dr%d\n' $sample "$now" "$rounds" >&"$server_feed"
            for ((i = 0; i < 12; ++i)); do
                printf '%s\n' "AI.getBotSide $i" "AI.getBotVehicle $i" "AI.getBotVitals $i" "AI.getBotPosition $i" \
                    >&"$server_feed"
            done
        fi
        sleep 1
        results=$(report)
        if ((killed == 0)) && grep -qx 'kill ok' <<<"$results"; then
            killed=1
            printf 'game.setTicketLostPerMin %s 60\n' 1 2 >&"$server_feed"
        fi
        [ -n "$bob_pid" ] && ! grep -qv ' ok$' <<<"$results" && break
    done
    printf 'echo finished\n' >&"$server_feed"
    wait_for 'Echo: finished' "$server/server.out" "$server_pid"
    [ -n "$bob_pid" ] && quit_fed "the client's" "$bob_feed" "$bob_pid"
else
    check "server start" "up" "(missing)"
fi
quit_fed "the server's" "$server_feed" "$server_pid"
while read -r name result; do
    check "$name" ok "$result"
done < <(report)
# A soldier seated in a vehicle is out of the console's reach: the wound's
# refusal (and its second line) is the script's own.
check "no Error or Assert (server)" "" "$({ debug_log "$server" | faults; faults "$server/server.err"; } |
    grep -v ": Error  (0): Object.handleDamage $wound\$" | head -5)"
check "no Error or Assert (client)" "" "$(faults "$client/bob.err" "$client"/mods/Halvo/Logs/Debug_*.log 2>/dev/null | head -5)"
echo "the gate took $((SECONDS)) s"
exit $fail
