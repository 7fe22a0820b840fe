#!/usr/bin/env python3
"""CPU time of an idle dedicated server on the demo mod (driven by
demo_idle.sh).

Generates the demo in a temporary folder (packed, as scripts/run.sh serves
it), starts "Halvo +dedicated 1" there, waits until its console answers, then
lets it idle for the measured span and reads its user and system time from
/proc/<pid>/stat before and after. Prints the CPU time as a share of one core
and per frame beside the 16.67 ms period of the 60-frames-a-second limit.
The server always gets a free loopback port: on the demo's default port it
failed to start whenever another program held that port, and two servers
there would share its datagrams. With --clients N, N headless clients (each
in its own folder) join it first, and each client's share is printed too.
Goal: below 2% of one core, 0.33 ms a frame.

With --bots N the server runs the loose demo with N bots instead (room for
N players; tickets neither bleed nor run out, so the round lasts), lets them
spawn and fight for --warm-up seconds and prints its CPU time per 1/30 s
tick over the measured span. With --perf FILE, perf samples the server over
the measured span (its own CPU time is not the server's).
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

FRAME_PERIOD = 1.0 / 60.0
GOAL_SHARE = 0.02
TICK = 1.0 / 30.0
GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "make_demo.py")


def cpu_seconds(pid):
    """User plus system time of a process (fields 14 and 15 of its stat line)."""
    with open("/proc/%d/stat" % pid) as stat:
        text = stat.read()
    fields = text[text.rindex(")") + 2:].split()  # the name may hold blanks
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for(path, line, process, seconds, whole=True):
    """Whether the output shows the line (with whole=False, a line ending with it) in time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and process.poll() is None:
        with open(path, "rb") as out:
            lines = out.read().splitlines()
        if any(seen == line.encode() if whole else seen.endswith(line.encode()) for seen in lines):
            return True
        time.sleep(0.05)
    return False


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_clients(halvo, work, template, port, count, clients):
    """Headless clients joining 127.0.0.1:port, appended to clients as (process, stderr path) pairs;
    answers once all joined."""
    for number in range(count):
        root = os.path.join(work, "client%d" % number)
        shutil.copytree(template, root, symlinks=True)
        with open(os.path.join(root, "mods/Halvo/Settings/Default.con"), "a") as settings:
            settings.write("ControlMap.create defaultPlayerInputControlMap\n")
        err = os.path.join(root, "err.txt")
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"))
        with open(err, "wb") as err_file:
            process = subprocess.Popen([halvo, "+joinServer", "127.0.0.1:%d" % port, "+playerName", "P%d" % number],
                                       cwd=root, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=err_file)
        clients.append((process, err))
    for process, err in clients:
        if not wait_for(err, "TWMultiPlayer: Sending ack to server", process, 120, whole=False):
            raise RuntimeError("a client did not join")


def set_bots(root, bots):
    """Edits the loose demo for the bots: their number, the players' limit and endless tickets."""
    edits = [("Levels/%s/AI/AISetup.con" % level, "aiSettings.setMaxNBots 12", "aiSettings.setMaxNBots %d" % bots)
             for level in ("Demo", "Ridge")]
    edits.append(("mods/Halvo/Settings/ServerSettings.con", "game.serverMaxPlayers 16",
                  "game.serverMaxPlayers %d" % max(bots, 16)))
    for path, old, new in edits:
        path = os.path.join(root, path)
        with open(path) as script:
            text = script.read()
        if old not in text:
            raise RuntimeError("%s has no line %r" % (path, old))
        with open(path, "w") as script:
            script.write(text.replace(old, new))
    for folder, _, files in os.walk(os.path.join(root, "Levels")):
        for name in files:
            if not name.endswith(".con"):
                continue
            path = os.path.join(folder, name)
            with open(path) as script:
                lines = script.read().split("\n")
            for i, line in enumerate(lines):
                words = line.split()
                if len(words) == 3 and words[0] == "game.setNumberOfTickets":
                    lines[i] = "game.setNumberOfTickets %s 100000" % words[1]
                elif len(words) == 3 and words[0] == "game.setTicketLostPerMin":
                    lines[i] = "game.setTicketLostPerMin %s 0" % words[1]
            with open(path, "w") as script:
                script.write("\n".join(lines))


def answer(path, echo):
    """The line the console printed after a command's echo."""
    with open(path, "rb") as out:
        text = out.read().decode(errors="replace").splitlines()
    for i, line in enumerate(text[:-1]):
        if line == echo:
            return text[i + 1]
    return "(no answer)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--halvo", required=True)
    parser.add_argument("--seconds", type=float, default=20.0, help="idle span measured (default 20)")
    parser.add_argument("--clients", type=int, default=0, help="headless clients joined first (default 0)")
    parser.add_argument("--bots", type=int, default=0, help="bots on the loose demo (default 0: idle)")
    parser.add_argument("--warm-up", type=float, default=20.0, help="seconds the bots play first (default 20)")
    parser.add_argument("--perf", metavar="FILE",
                        help="sample the server by perf record (DWARF stacks) over the measured span into FILE")
    args = parser.parse_args()
    halvo = os.path.abspath(args.halvo)
    with tempfile.TemporaryDirectory(prefix="halvo-idle-") as work:
        root = os.path.join(work, "demo")
        if args.bots > 0:
            subprocess.run([sys.executable, GENERATOR, root], check=True, stdout=subprocess.DEVNULL)
            set_bots(root, args.bots)
        else:
            subprocess.run([sys.executable, GENERATOR, root, "--packed", "--halvo", halvo], check=True,
                           stdout=subprocess.DEVNULL)
        port = free_port()
        if args.clients > 0:
            template = os.path.join(work, "client")
            shutil.copytree(root, template, symlinks=True)
        with open(os.path.join(root, "mods/Halvo/Settings/ServerSettings.con"), "a") as settings:
            settings.write("game.serverIP 127.0.0.1\ngame.serverPort %d\n" % port)
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"))
        out_path = os.path.join(work, "stdout.txt")
        err_path = os.path.join(work, "stderr.txt")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            server = subprocess.Popen([halvo, "+dedicated", "1"], cwd=root, env=env, stdin=subprocess.PIPE,
                                      stdout=out, stderr=err)
        clients = []
        try:
            server.stdin.write(b"echo ready\n")
            server.stdin.flush()
            if not wait_for(out_path, "Echo: ready", server, 120):
                ended = server.poll()
                print("the server did not answer its console (%s); its last lines:"
                      % ("exit code %d" % ended if ended is not None else "still running after 120 s"),
                      file=sys.stderr)
                for path in (out_path, err_path):
                    with open(path, "rb") as text:
                        for line in text.read().decode(errors="replace").splitlines()[-5:]:
                            print("  " + line, file=sys.stderr)
                return 1
            if args.clients > 0:
                start_clients(halvo, work, template, port, args.clients, clients)
                time.sleep(2)
            if args.bots > 0:
                time.sleep(args.warm_up)
            profiler = None
            if args.perf:
                profiler = subprocess.Popen(["perf", "record", "-q", "--call-graph", "dwarf", "-F", "1000",
                                             "-p", str(server.pid), "-o", args.perf, "--", "sleep",
                                             str(args.seconds)], stderr=subprocess.DEVNULL)
            before, start = cpu_seconds(server.pid), time.monotonic()
            clients_before = [cpu_seconds(process.pid) for process, _ in clients]
            time.sleep(args.seconds)
            after, span = cpu_seconds(server.pid), time.monotonic() - start
            if profiler is not None:
                profiler.wait()
            clients_after = [cpu_seconds(process.pid) for process, _ in clients]
            # Where the crate is tells whether the world was ticking meanwhile.
            server.stdin.write(b"Object.active Crate1\nObject.absolutePosition\necho done\n")
            server.stdin.flush()
            wait_for(out_path, "Echo: done", server, 60)
            crate = answer(out_path, "> Object.absolutePosition")
            server.stdin.write(b"quit\n")
            server.stdin.close()
            server.wait(60)
        finally:
            for process, _ in clients:
                if process.poll() is None:
                    try:
                        process.stdin.write(b"quit\n")
                        process.stdin.close()
                        process.wait(30)
                    except (OSError, subprocess.TimeoutExpired):
                        process.kill()
                        process.wait()
            if server.poll() is None:
                server.kill()
                server.wait()
    share = (after - before) / span
    per_frame = share * FRAME_PERIOD
    if args.bots > 0:
        print("demo server with %d bots, %.1f s after %.0f s of play: CPU %.3f s = %.3f ms a tick "
              "(%.2f%% of one core); load average at the end %.2f"
              % (args.bots, span, args.warm_up, after - before, 1000 * share * TICK, 100 * share,
                 os.getloadavg()[0]))
        return 0
    print("idle demo server, %.1f s: CPU %.3f s = %.2f%% of one core (goal < %.0f%%)"
          % (span, after - before, 100 * share, 100 * GOAL_SHARE))
    print("per frame: %.3f ms of the %.2f ms frame period (goal < %.2f ms)"
          % (1000 * per_frame, 1000 * FRAME_PERIOD, 1000 * GOAL_SHARE * FRAME_PERIOD))
    for number, (first, last) in enumerate(zip(clients_before, clients_after)):
        print("joined headless client %d: CPU %.3f s = %.2f%% of one core" % (number, last - first,
                                                                             100 * (last - first) / span))
    print("load average at the end: %.2f" % os.getloadavg()[0])
    print("the falling crate (256/200/256 at the start): %s" % crate)
    print("ratio to goal: %.2f (goal <= 1)" % (share / GOAL_SHARE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
