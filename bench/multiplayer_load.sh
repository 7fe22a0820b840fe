#!/usr/bin/env bash
# The dedicated server under load: pinned to one core, on a bench level made
# from the demo (32 spawn points a team on the plateau, 64 players, no
# control point that bleeds, so the round never ends), K = 0, 32 and 64 wire
# clients (bench_multiplayer_load: real UDP on 127.0.0.1, transport threads
# off) join as LAN clients, choose teams, spawn and walk in circles with 30
# actions a second and a chat line every 20 s for 1,800 ticks. Per K: the
# server's CPU time per tick (utime + stime of /proc/<pid>/stat over the
# measured ticks) over the 33.3 ms budget, beside K = 0; the payload bytes
# per client per second over the LAN type's 20 x 640 = 12,800; and at 32
# clients with a bandwidth choke limit of 200,000 the sum over 200,000; and
# those bytes by part of the packet, by event type and by ghost kind (what
# the driver counts, see bench/multiplayer_load.cpp).
# After the measured ticks the clients drain: no more actions, reading and
# acknowledging until every event they received is acknowledged to the
# server and none came for a third of a second (at most 5 s, else the drain
# is reported as failed); what is left is "unacked at end". The clients
# then leave one at a time, and each one's received count is compared with
# what the server had queued to it (its log line at the leave).
# Goals: CPU at most 0.25 at 32 and 0.5 at 64, bandwidth ratios at most 1.
#
#     [HALVO_BENCH_CORE=<core>] [HALVO_BENCH_RUNS="0 32 64 choke"]
#         [HALVO_BENCH_PERF=<prefix>] bash bench/multiplayer_load.sh [build folder] [ticks]
#
# HALVO_BENCH_RUNS picks the runs (client counts, "choke" for 32 under the
# choke limit); with HALVO_BENCH_PERF each run's server is sampled by
# `perf record` over the measured ticks into <prefix>.<run>.data (stacks by
# DWARF unwinding, as the Release build keeps no frame pointers).
#
# The build folder (default build/bench, -DHALVO_BENCH=ON) holds src/Halvo
# and bench/bench_multiplayer_load. Not run by CI.
set -u
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/bench}")
ticks=${2:-1800}
# The core the server is pinned to (HALVO_BENCH_CORE, default 0).
server_core=${HALVO_BENCH_CORE:-0}
halvo=$build/src/Halvo
driver=$build/bench/bench_multiplayer_load
for program in "$halvo" "$driver"; do
    [ -x "$program" ] || { echo "missing $program (build with -DHALVO_BENCH=ON)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/halvo-mpload.XXXXXX)
trap 'rm -rf "$work"' EXIT

free_ports() {
    python3 -c 'import socket
sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])'
}

# The bench level: the demo with 32 spawn points in each of groups 3 and 4
# and without DemoPoint.
bench_root() {
    local root=$1 level
    python3 scripts/make_demo.py "$root" --duel >/dev/null || return 1
    for level in "$root"/Levels/*/gametypes/conquest.con; do
        sed -i '/^Object.create DemoPoint$/,+1d' "$level"
        python3 - >>"$level" <<'EOF'
for group, team, z0 in ((3, 1, 82), (4, 2, 126)):
    print("SpawnPointManager.group %d" % group)
    print("SpawnPointManager.groupTeam %d" % team)
    for i in range(32):
        if i == 0:
            continue  # the demo's own
        print("Object.create SP%d" % group)
        print("Object.absolutePosition %d/30/%d" % (84 + 7 * (i % 8), z0 + 4 * (i // 8)))
EOF
    done
}

# run <K> [choke limit]: one server, K clients; prints the driver's line.
run() {
    local clients=$1 choke=${2:-} root port query pid line i
    root=$(mktemp -d "$work/root.XXXXXX")
    bench_root "$root" || return 1
    read -r port query < <(free_ports)
    {
        printf 'game.serverMaxPlayers 64\ngame.serverPort %s\ngame.gameSpyLANPort %s\n' "$port" "$query"
        [ -n "$choke" ] && printf 'game.serverBandwidthChokeLimit %s\n' "$choke"
    } >>"$root/mods/Halvo/Settings/ServerSettings.con"
    mkfifo "$root/console"
    (cd "$root" && XDG_DATA_HOME=$root/data exec taskset -c "$server_core" "$halvo" +dedicated 1 <"$root/console" \
        >"$root/server.out" 2>"$root/server.err") &
    pid=$!
    exec 3>"$root/console"
    for ((i = 0; i < 1200; i++)); do
        # A warning, so on the console's output.
        grep -qs "Server is up and running" "$root/server.out" "$root/server.err" && break
        sleep 0.05
    done
    local profiler=
    if [ -n "${HALVO_BENCH_PERF:-}" ]; then
        # Sampled from the driver's "measuring" line to its "measured" line.
        (
            until grep -qs '^measuring$' "$root/driver.err"; do sleep 0.05; done
            perf record -q --call-graph dwarf -F 250 -p "$pid" -o "$HALVO_BENCH_PERF.${choke:+choke}$clients.data" \
                -- sh -c "until grep -qs '^measured\$' '$root/driver.err'; do sleep 0.05; done" 2>/dev/null
        ) &
        profiler=$!
    fi
    line=$("$driver" "$port" "$clients" "$ticks" "$pid" 2>"$root/driver.err" | tail -n 1)
    [ -n "$profiler" ] && wait "$profiler"
    printf 'quit\n' >&3
    exec 3>&-
    wait "$pid"
    # What the server had queued to each client's connection and what of it
    # was still unacknowledged when the client's leave reached it (the
    # events of the leave itself are queued to the leaving connection too
    # and go with it unsent, so they are not counted).
    sed -n 's/.*conn:[0-9]* (Load\([0-9]*\)) closing with \([0-9]*\) of \([0-9]*\) events unacknowledged.*/\1 \2 \3/p' \
        "$root"/mods/Halvo/Logs/Debug_*.log >"$root/closing"
    printf '%s%s\n' "$line" "$(tally "$line" "$root/closing")"
}

# tally <driver line> <closing rows>: per client, the events the server had
# queued before its leave against those the client received: missing (too
# few) and the number of clients whose count differs either way; odd= lists
# queued/received/unacknowledged of each client that differs or left
# something unacknowledged.
tally() {
    python3 - "$1" "$2" <<'EOF'
import re, sys
each = re.search(r"each=(\S+)", sys.argv[1])
received = [int(n) for n in each.group(1).split("/")] if each and each.group(1) != "-" else []
closing = {}
for row in open(sys.argv[2]):
    client, unacked, sent = (int(v) for v in row.split())
    closing[client] = (unacked, sent)
missing = differ = 0
odd = []
for client, got in enumerate(received):
    unacked, sent = closing.get(client, (0, -1))
    missing += max(0, sent - got)
    differ += sent != got
    if sent != got or unacked:
        odd.append("Load%d:%d/%d/%d" % (client, sent, got, unacked))
print(" sent=%d leaveunacked=%d missing=%d differ=%d closed=%d odd=%s" % (
    sum(s for _, s in closing.values()), sum(u for u, _ in closing.values()), missing, differ, len(closing),
    ",".join(odd) or "-"))
EOF
}

field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

runs=()
for name in ${HALVO_BENCH_RUNS:-0 32 64 choke}; do
    if [ "$name" = choke ]; then
        line=$(run 32 200000)
        echo "K=32, choke 200000: $line"
    else
        line=$(run "$name")
        echo "K=$name: $line"
    fi
    runs+=("$name" "$line")
done

python3 - "$ticks" "${runs[@]}" <<'EOF'
import re, sys
ticks = int(sys.argv[1])
def parse(line):
    fields = {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", line)}
    odd = re.search(r"odd=(\S+)", line)
    fields["odd"] = odd.group(1) if odd and odd.group(1) != "-" else ""
    for name in ("parts", "events_by_type", "ghosts_by_type", "ghost_entries"):
        found = re.search(name + r"=(\S+)", line)
        rows = found.group(1).split(",") if found and found.group(1) != "-" else []
        fields[name] = [(row.rsplit(":", 1)[0], int(row.rsplit(":", 1)[1])) for row in rows]
    return fields
# "name bytes" rows per client per second, the largest first, the small ones summed.
def breakdown(rows, k, seconds, shown=8):
    per = [(name, value / k / seconds) for name, value in rows]
    text = ", ".join("%s %.0f" % row for row in per[:shown])
    rest = sum(value for _, value in per[shown:])
    return text + (", %d more %.0f" % (len(per) - shown, rest) if len(per) > shown else "")
budget = 1.0 / 30.0
def cpu(r):
    return r["cpu"] / ticks
for name, line in zip(sys.argv[2::2], sys.argv[3::2]):
    r = parse(line)
    if name == "choke":
        total = r["bytes"] / r["seconds"]
        print("K=32 with choke limit 200000: %.0f bytes per second in all, ratio %.3f (goal <= 1.0)"
              % (total, total / 200000))
        continue
    k = int(name)
    print("K=%d: %.2f ms a tick, ratio %.3f (goal %s); joined %d, spawned %d, lost %d"
          % (k, cpu(r) * 1000, cpu(r) / budget, {32: "<= 0.25", 64: "<= 0.5"}.get(k, "-"),
             r["joined"], r["spawned"], r["lost"]))
    print("      events: %d queued by the server before the leaves, %d received by the clients; %d missing,"
          " %d of %d clients' counts differ" % (r["sent"], r["events"], r["missing"], r["differ"], k))
    print("      unacked at end: %d after a %.2f s drain%s; %d unacknowledged when the leaves reached the server"
          % (r["unacked"], r["drain"], "" if r["drained"] else " (FAILED: still unacknowledged at the 5 s cap)",
             r["leaveunacked"]))
    if r["odd"]:
        print("      at the leaves (queued/received/unacknowledged): %s" % r["odd"])
    if k:
        per = r["bytes"] / k / r["seconds"]
        print("      %.0f payload bytes per client per second, ratio %.3f (goal <= 1.0)" % (per, per / 12800))
        print("      of them by part: %s" % breakdown(r["parts"], k, r["seconds"]))
        print("      events by type: %s" % breakdown(r["events_by_type"], k, r["seconds"]))
        print("      ghosts by kind: %s" % breakdown(r["ghosts_by_type"], k, r["seconds"]))
        print("      ghost entries a client a second: %s" % breakdown(r["ghost_entries"], k, r["seconds"]))
EOF
