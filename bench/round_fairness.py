#!/usr/bin/env python3
"""Bot rounds of the demo as it ships: how long they last and who wins.

Generates the demo once (packed, as scripts/run.sh serves it, plus any
--generator options), then plays --rounds rounds on each level of --levels:
every round in a fresh copy of the demo on a dedicated server of its own
(headless, twelve bots, its game and LAN ports counted up from --port-base),
--parallel servers side by side. A round is read from the server's event
log: its length (from "roundInit" to the round's statistics), the winner,
the tickets left and the first capture of the middle. Prints one row a
round and a line a level beside the goals: every round at least
--min-length seconds, neither team more than --max-wins of the rounds.

    python3 bench/round_fairness.py --halvo build/shipped/src/Halvo --port-base 20600
"""
import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "make_demo.py")
SETTINGS = "mods/Halvo/Settings/"


def event_log(root):
    names = sorted(glob.glob(os.path.join(root, "mods/Halvo/Logs/ev_*.xml")))
    if not names:
        return ""
    with open(names[0], errors="replace") as log:
        return log.read()


def near_middle(location):
    """Whether an event log position lies within 30 of the demo's middle control point (250, 250)."""
    try:
        x, _, z = (float(v) for v in location.split("/"))
    except ValueError:
        return False
    return (x - 250.0) ** 2 + (z - 250.0) ** 2 <= 30.0 ** 2


def round_result(text):
    """(length, winner, tickets of team 1 and 2, first middle capture) of a finished round, else None."""
    stats = re.search(r'<tw:roundstats timestamp="([0-9.]+)">(.*?)</tw:roundstats>', text, re.S)
    begun = re.search(r'<tw:event name="roundInit" timestamp="([0-9.]+)"', text)
    if not stats or not begun:
        return None
    start = float(begun.group(1))
    tickets = dict(re.findall(r'<tw:teamtickets team="(\d)">(-?\d+)<', stats.group(2)))
    winner = re.search(r"<tw:winningteam>(\d)<", stats.group(2))
    # A player's team is that of his last spawn.
    capture, teams = "", {}
    for event in re.finditer(r'<tw:event name="(\w+)" timestamp="([0-9.]+)">(.*?)</tw:event>', text, re.S):
        params = dict(re.findall(r'name="(\w+)">([^<]*)<', event.group(3)))
        if event.group(1) == "spawnEvent":
            teams[params.get("player_id")] = params.get("team", "?")
        elif event.group(1) == "scoreEvent" and params.get("score_type") == "FlagCapture" and \
                near_middle(params.get("player_location", "")):
            capture = "team %s at %.0f s" % (teams.get(params.get("player_id"), "?"), float(event.group(2)) - start)
            break
    return (float(stats.group(1)) - start, winner.group(1) if winner else "?",
            tickets.get("1", "?"), tickets.get("2", "?"), capture)


class Round:
    def __init__(self, halvo, template, work, level, number, port):
        self.level, self.number = level, number
        self.root = os.path.join(work, "%s-%d" % (level, number))
        shutil.copytree(template, self.root, symlinks=True)
        with open(os.path.join(self.root, SETTINGS + "maplist.con"), "a") as maps:
            maps.write("game.setCurrentLevel %s GPM_CQ Halvo\n" % level)
        with open(os.path.join(self.root, SETTINGS + "ServerSettings.con"), "a") as settings:
            settings.write("game.serverPort %d\ngame.gameSpyLANPort %d\n" % (port, port + 1))
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root, "data"))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.err = open(os.path.join(self.root, "err.txt"), "wb")
        self.process = subprocess.Popen([halvo, "+dedicated", "1"], cwd=self.root, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=self.err)
        self.started = time.monotonic()

    def poll(self, limit):
        """The round's result once it ended (or None while it runs); a string when it failed."""
        if self.process.poll() is not None:
            return "server ended with %d" % self.process.returncode
        result = round_result(event_log(self.root))
        if result is None and time.monotonic() - self.started > limit:
            return "no round end within %d s" % limit
        return result

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(30)
            except (OSError, subprocess.TimeoutExpired):
                self.process.terminate()
                self.process.wait(30)
        self.err.close()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--halvo", required=True, help="the Halvo program")
    parser.add_argument("--rounds", type=int, default=10, help="rounds a level")
    parser.add_argument("--levels", default="Demo,Ridge")
    parser.add_argument("--parallel", type=int, default=4, help="servers side by side")
    parser.add_argument("--port-base", type=int, default=24600, help="first of the 2 x --parallel ports used")
    parser.add_argument("--limit", type=int, default=1500, help="seconds a round may take before it counts as failed")
    parser.add_argument("--min-length", type=float, default=240.0)
    parser.add_argument("--max-wins", type=int, default=7)
    parser.add_argument("--generator", default="", help="further make_demo.py options, blank separated")
    parser.add_argument("--demo", help="a demo folder to copy for every round instead of a fresh one")
    parser.add_argument("--keep", action="store_true", help="keep the rounds' folders (printed)")
    args = parser.parse_args(argv)
    # A TERM stops the servers as an interrupt does.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    halvo = os.path.abspath(args.halvo)
    work = tempfile.mkdtemp(prefix="round_fairness.")
    template = os.path.abspath(args.demo) if args.demo else os.path.join(work, "demo")
    if not args.demo:
        subprocess.run([sys.executable, GENERATOR, template, "--packed", "--halvo", halvo, *args.generator.split()],
                       check=True)
    pending = [(level, n) for n in range(1, args.rounds + 1) for level in args.levels.split(",")]
    free_ports = [args.port_base + 2 * i for i in range(args.parallel)]
    running, results = {}, {}
    print("%-6s %5s %8s %6s %9s %9s  %s" % ("level", "round", "length", "winner", "tickets1", "tickets2",
                                            "first capture of the middle"), flush=True)
    try:
        while pending or running:
            while pending and free_ports:
                level, n = pending.pop(0)
                port = free_ports.pop(0)
                running[port] = Round(halvo, template, work, level, n, port)
            time.sleep(1)
            for port, game in list(running.items()):
                result = game.poll(args.limit)
                if result is None:
                    continue
                game.stop()
                del running[port]
                free_ports.append(port)
                results.setdefault(game.level, []).append(result)
                if isinstance(result, str):
                    print("%-6s %5d  failed: %s (%s)" % (game.level, game.number, result, game.root), flush=True)
                else:
                    print("%-6s %5d %7.0fs %6s %9s %9s  %s" % (game.level, game.number, *result), flush=True)
    finally:
        for game in running.values():
            game.stop()
    good = True
    for level, rows in results.items():
        played = [row for row in rows if not isinstance(row, str)]
        wins = {team: sum(1 for row in played if row[1] == team) for team in ("1", "2")}
        lengths = [row[0] for row in played]
        short = sum(1 for length in lengths if length < args.min_length)
        ok = (len(played) == len(rows) and short == 0 and max(wins.values()) <= args.max_wins)
        good = good and ok
        print("%s: %d rounds, %d failed; lengths %.0f to %.0f s (goal >= %.0f s, %d shorter); wins team 1 %d, "
              "team 2 %d, draws %d (goal <= %d each) %s" %
              (level, len(rows), len(rows) - len(played), min(lengths, default=0), max(lengths, default=0),
               args.min_length, short, wins["1"], wins["2"], len(played) - wins["1"] - wins["2"], args.max_wins,
               "ok" if ok else "MISSED"))
    if args.keep:
        print("folders in", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
