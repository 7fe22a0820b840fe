#!/usr/bin/env python3
"""What the network bed's logs say, phase by phase, and whether it holds.

netbed_report.py BED SERVER CLIENT REJOIN HZ

BED holds "phases" (name|round trip|cpu0|cpu1|ms|server lines from|to|client
lines from|to) and "samples" (sample number, phase, Bob's soldier's name on
the server and on the client); SERVER, CLIENT and
REJOIN are the programs' folders (server.err/out, bob.err/out). Prints one
line per phase and every check that fails; exits 1 when one does.
"""
import math
import os
import re
import sys

bed, server, client, rejoin, hz = sys.argv[1:6]
hz = float(hz)
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append("FAIL: %s%s" % (name, ": " + detail if detail else ""))


def lines(path):
    with open(path, errors="replace") as f:
        return [line.rstrip("\n") for line in f]


server_err = lines(server + "/server.err")
client_err = lines(client + "/bob.err")
rejoin_err = lines(rejoin + "/bob.err")

phases = []
for line in lines(bed + "/phases"):
    name, rtt, cpu0, cpu1, ms, s0, s1, c0, c1 = line.split("|")
    phases.append(dict(name=name, rtt=rtt, cpu=(float(cpu1) - float(cpu0)) / hz, seconds=float(ms) / 1000,
                       server=(int(s0), int(s1)), client=(int(c0), int(c1))))

# ---- game events: conn:0 S_GE:<n> on the server, R_GE:<n> on the client ----
repeat = r"(?: \(repeated (\d+) times\))?$"
sent_re = re.compile(r"conn:0 S_GE:(\d+) (.*?)" + repeat)
received_re = re.compile(r"conn:0 R_GE:(\d+) (.*?)" + repeat)


def connection_lives(log):
    """The server's writes per connection 0, split where a new one starts at 0:
    a list of lives, each a list of (line index, sequence, text, times)."""
    lives, life = [], []
    for i, line in enumerate(log):
        m = sent_re.search(line)
        if not m:
            continue
        seq, times = int(m.group(1)), 1 + int(m.group(3) or 0)
        if seq == 0 and any(s > 0 for _, s, _, _ in life):
            lives.append(life)
            life = []
        life.append((i, seq, m.group(2), times))
    if life:
        lives.append(life)
    return lives


def received(log):
    out = []
    for i, line in enumerate(log):
        m = received_re.search(line)
        if m:
            out.extend([(i, int(m.group(1)), m.group(2))] * (1 + int(m.group(3) or 0)))
    return out


def compare_stream(who, life, got, written_before):
    """Every event once and in order, as the server wrote it; every event
    written before the line written_before (None: all) received."""
    first = {}
    for _, seq, text, _ in life:
        first.setdefault(seq, text)
    seqs = [seq for _, seq, _ in got]
    check(who + ": events in order, none doubled or skipped", seqs == list(range(len(seqs))),
          "received %s..." % seqs[:40] if seqs != list(range(len(seqs))) else "")
    wrong = [(seq, first.get(seq), text) for _, seq, text in got if first.get(seq) != text]
    check(who + ": events as the server wrote them", not wrong, "%d differ, first %s" % (len(wrong), wrong[:2]))
    due = {seq for i, seq, _, _ in life if written_before is None or i < written_before}
    missing = sorted(due - set(seqs))
    check(who + ": every event written reaches the client", not missing,
          "%d missing, first %s" % (len(missing), missing[:10]))
    return first


lives = connection_lives(server_err)
check("the server wrote events for Bob and for the new join", len(lives) >= 2, "%d connection lives" % len(lives))
bob_got = received(client_err)
new_got = received(rejoin_err)
part40 = next((p for p in phases if p["name"] == "part40"), None)
if lives:
    # What the server wrote in the last 3 s before the long partition may
    # still have been on its way: everything before it must be there.
    cut = int(lines(bed + "/due")[0])
    compare_stream("Bob", lives[0], bob_got, cut)
if len(lives) >= 2:
    compare_stream("the new join", lives[1], new_got, None)

# ---- positions: both consoles' answers, by sample ----
vec_re = re.compile(r"^(-?\d+(?:\.\d+)?)/(-?\d+(?:\.\d+)?)/(-?\d+(?:\.\d+)?)$")
echo_re = re.compile(r"^Echo: (own|mate)-(\d+)$")


name_re = re.compile(r"^[A-Za-z0-9_]+$")


def positions(path):
    """Each sample's position, and the name of Bob's soldier the console gave
    just before it (own samples only)."""
    found, last, named = {}, None, None
    for line in lines(path):
        m = vec_re.match(line)
        if m:
            last = tuple(float(v) for v in m.groups())
            continue
        if name_re.match(line):
            named = line
            continue
        m = echo_re.match(line)
        if m:
            if last is not None:
                found[(m.group(1), int(m.group(2)))] = (last, named)
            last, named = None, None
    return found


srv_pos = positions(server + "/server.out")
cli_pos = positions(client + "/bob.out")
sample_phase, sampled = {}, {}
for line in lines(bed + "/samples"):
    n, name, srv_name, cli_name = line.split()
    sample_phase[int(n)] = name
    sampled[int(n)] = (srv_name, cli_name)


def own(found, n, side):
    """Bob's position of sample n on one side, if that console still named
    the soldier asked for as his."""
    got = found.get(("own", n))
    if got is None or n not in sampled or got[1] != sampled[n][side]:
        return None
    return got[0]


def mate_at(found, n):
    got = found.get(("mate", n))
    return got[0] if got else None
# The first sample of each phase after which Bob was found dead: the server
# gives the body his soldier's name, so its rows may read the body after it.
first_death = {}
if os.path.exists(bed + "/deaths"):
    for line in lines(bed + "/deaths"):
        n, name = line.split()
        first_death.setdefault(name, int(n))


# The fastest a soldier runs, m/s.
c_fastest = 7.0


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def position_errors(name):
    """Largest error of Bob's soldier at rest, in motion, and of his team mate."""
    ns = sorted(n for n, p in sample_phase.items() if p == name)
    rest = motion = mate = 0.0
    rest_n = motion_n = mate_n = 0
    died = first_death.get(name)
    for n in ns:
        s, c = own(srv_pos, n, 0), own(cli_pos, n, 1)
        if died is not None and n >= died:
            s = None
        if s and c:
            before, after, was = own(srv_pos, n - 1, 0), own(srv_pos, n + 1, 0), own(cli_pos, n - 1, 1)
            # At rest on both sides: the server's soldier over a second, the client's since the last sample.
            still = (before and after and was and distance(before, s) < 0.01 and distance(s, after) < 0.01
                     and distance(was, c) < 0.01)
            err = distance(s, c)
            if still:
                rest, rest_n = max(rest, err), rest_n + 1
            else:
                motion, motion_n = max(motion, err), motion_n + 1
        s, c, before = mate_at(srv_pos, n), mate_at(cli_pos, n), mate_at(srv_pos, n - 1)
        # A mate who died and spawned again jumps: the client sees it one update later.
        if s and c and before and distance(before, s) < c_fastest * 0.6:
            mate, mate_n = max(mate, distance(s, c)), mate_n + 1
    return rest, rest_n, motion, motion_n, mate, mate_n


# ---- the client's statistics line, the last one of each phase ----
stats_re = re.compile(r"Log: TWMultiPlayer: C:0 T:[\d.]+ L:(\d+) ms S:([\d.]+) kB/s R: ([\d.]+) kB/s "
                      r"S:([\d.]+) p/s R: ([\d.]+) p/s +actionBufferSz (\d+)")


def last_stats(lo, hi):
    found = None
    for line in client_err[lo:hi]:
        m = stats_re.search(line)
        if m:
            found = m.groups()
    return found


# The server's rate and packet size of each connection type.
rows = {0: (4, 260), 1: (4, 260), 2: (10, 350), 3: (20, 400), 4: (20, 512), 5: (20, 640)}
type_re = re.compile(r"SetConnectionType for client 0 type (\d)")
ctype = 0
for line in server_err:
    m = type_re.search(line)
    if m:
        ctype = int(m.group(1))
rate, size = rows[ctype]
# A data datagram is the payload and 13 bytes of transport header.
byte_limit = rate * (size + 13) / 1000.0

base = next((p for p in phases if p["name"] == "noclient"), None)
base_cpu = base["cpu"] / base["seconds"] if base and base["seconds"] > 0 else 0.0
reference = None
print("bed: connection type %d: the server may send %d packets/s, %.2f kB/s" % (ctype, rate, byte_limit))
print("bed: phase    rtt(med p90 lost/sent)  events sent/resent/recv  own err rest/motion m  mate err m"
      "  R kB/s p/s  ping ms  cpu/s client")
for p in phases:
    if p["name"] in ("noclient", "part40"):
        continue
    (s0, s1), (c0, c1) = p["server"], p["client"]
    life = lives[0] if lives else []
    first_at = {}
    for i, seq, _, _ in life:
        first_at.setdefault(seq, i)
    first_seqs = {seq for seq, i in first_at.items() if s0 <= i < s1}
    resent = sum(times for i, _, _, times in life if s0 <= i < s1) - len(first_seqs)
    got = sum(1 for i, _, _ in bob_got if c0 <= i < c1)
    rest, rest_n, motion, motion_n, mate, mate_n = position_errors(p["name"])
    stats = last_stats(c0, c1)
    cpu = p["cpu"] / p["seconds"] if p["seconds"] > 0 else 0.0
    per_client = cpu - base_cpu
    if p["name"] == "lo":
        reference = cpu
    print("bed: %-7s %-22s  %5d/%4d/%5d           %5.2f/%5.2f (%d/%d)      %5.2f (%d)   %s  %s  %.2f %+.2f" % (
        p["name"], p["rtt"], len(first_seqs), resent, got, rest, motion, rest_n, motion_n, mate, mate_n,
        "%s %s" % (stats[2], stats[4]) if stats else "-", stats[0] if stats else "-", cpu, per_client))
    # A phase in which Bob died, or which began while he was coming back
    # from a death in the phase before, may hold no sample at rest.
    names = [q["name"] for q in phases]
    before = names[names.index(p["name"]) - 1] if names.index(p["name"]) > 0 else None
    if p["name"] != "part5" and p["name"] not in first_death and before not in first_death:
        check(p["name"] + ": Bob's soldier sampled at rest", rest_n > 0)
    if p["name"] in first_death:
        print("bed: %s: Bob died after sample %d; his later samples are left out" % (p["name"], first_death[p["name"]]))
    # At rest the last correction holds the server's own position, and a
    # replay of actions that move nothing leaves it there: what remains is
    # the wire's rounding of the position.
    check(p["name"] + ": Bob's soldier at rest where the server has it", rest < 0.05, "%.3f m" % rest)
    # A team mate far from Bob is a ghost of low priority, sent seconds
    # apart: his error is reported, not bounded.
    if stats:
        check(p["name"] + ": the server's traffic within the connection type's rate",
              float(stats[2]) <= byte_limit * 1.05 and float(stats[4]) <= rate * 1.05,
              "%s kB/s, %s p/s" % (stats[2], stats[4]))
    if reference and p["name"] != "lo":
        check(p["name"] + ": the server's CPU within 1.5 times the reference", cpu <= 1.5 * reference,
              "%.3f against %.3f" % (cpu, reference))

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
