#!/usr/bin/env python3
"""Cold-process benchmarks of Halvo, driven by console.sh and startup.sh.

Every run starts a fresh process and is timed by the wall clock from spawn to
exit, the same way on both sides; the median of the runs counts, and the runs
of the two sides alternate so that a busy machine slows both alike. Halvo runs
as a dedicated server in a small game folder written here (the mod's start
script, a map list, LAN server settings and an empty level), reads its console
lines from standard input and ends with "quit".

  console  Halvo running a generated script of typical content lines against
           tclsh running the equivalent Tcl script file.
  startup  the pooled build of Halvo against the build without pools: start-up
           and shutdown with empty input, and a 400,000-line script.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

BLOCK_LINES = 10
# Lines per script file: a part stays far below the size up to which the
# console reads a script file.
PART_LINES = 20000


def halvo_block(n):
    return [
        f"var v_b{n} = {n}",
        f"const c_b{n} = 2.5",
        f"ControlMap.setButtonRiseTime c_b{n}",
        "ControlMap.setButtonFallTime 0.25",
        "Console.maxLineSize 77",
        f"var v_g{n} = tank_hull_{n}",
        f"Utils.mathExprI v_b{n} + 1 -> v_b{n}",
        f"Utils.expr v_b{n} > 3 -> v_ok",
        f"echo v_g{n} _x -> v_last",
        "rem a comment line",
    ]


# The same work in Tcl: variables for var and const, array elements for the
# settings of the active object, expr for the Utils expressions.
def tcl_block(n):
    return [
        f"set v_b{n} {n}",
        f"set c_b{n} 2.5",
        f"set controlMap(riseTime) $c_b{n}",
        "set controlMap(fallTime) 0.25",
        "set console(maxLineSize) 77",
        f"set v_g{n} tank_hull_{n}",
        f"set v_b{n} [expr {{$v_b{n} + 1}}]",
        f"set v_ok [expr {{$v_b{n} > 3}}]",
        f"set v_last ${{v_g{n}}}_x",
        "# a comment line",
    ]


def write_scripts(folder, lines):
    """Writes the parts of both scripts; answers Halvo's input and Tcl's main file."""
    blocks = lines // BLOCK_LINES
    per_part = PART_LINES // BLOCK_LINES
    halvo_input, tcl_main = [], []
    for part, first in enumerate(range(0, blocks, per_part)):
        numbers = range(first, min(first + per_part, blocks))
        with open(os.path.join(folder, f"part{part}.con"), "w") as f:
            f.write("var v_ok = 0\n")
            for n in numbers:
                f.write("\n".join(halvo_block(n)) + "\n")
            f.write("echo v_ok\n")
        with open(os.path.join(folder, f"part{part}.tcl"), "w") as f:
            f.write("set v_ok 0\n")
            for n in numbers:
                f.write("\n".join(tcl_block(n)) + "\n")
        halvo_input.append(f"run part{part}")
        tcl_main.append(f"source [file join [file dirname [info script]] part{part}.tcl]")
    tcl_main.append("puts $v_ok")
    with open(os.path.join(folder, "input.txt"), "w") as f:
        f.write(FIRST_LINE + "\n" + "\n".join(halvo_input) + "\nquit\n")
    with open(os.path.join(folder, "main.tcl"), "w") as f:
        f.write("\n".join(tcl_main) + "\n")
    return len(halvo_input)


FIRST_LINE = "ControlMap.create bench"

# What a dedicated server needs to start: the mod's start script, a map list
# naming a level, server settings for a LAN game, the script that keeps the
# dedicated flag and the level's init script.
GAME_FILES = {
    "mods/Halvo/init.con": "rem the benchmark's mod\n",
    "mods/Halvo/Settings/maplist.con": "game.addLevel Demo GPM_CQ Halvo\ngame.setCurrentLevel Demo GPM_CQ Halvo\n",
    "mods/Halvo/Settings/ServerSettings.con": "game.serverInternet 0\ngame.serverDedicated 1\n",
    "Common/Init.con": "game.serverDedicated -> v_d\nif v_d == 1\ngame.dedicatedServer 1\nendIf\n",
    "Levels/Demo/Init.con": "rem the benchmark's level\n",
}


def write_game_folder(folder):
    for name, text in GAME_FILES.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def halvo_argv(path):
    return [os.path.abspath(path), "+dedicated", "1"]


# GNU time reports the peak resident size. A child spawned from this script
# directly would inherit the interpreter's size as its peak.
TIME = "/usr/bin/time"


def run(argv, folder, stdin_path):
    """One cold run: (wall seconds, peak resident KiB, standard output)."""
    out_path = os.path.join(folder, "out.txt")
    rss_path = os.path.join(folder, "rss.txt")
    argv = [TIME, "-f", "%M", "-o", rss_path] + argv
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
    ]
    cwd = os.getcwd()
    os.chdir(folder)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(cwd)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    with open(rss_path) as f:
        rss = int(f.read().split()[-1])
    with open(out_path) as f:
        return wall, rss, f.read()


def alternate(sides, runs):
    """Runs each (name, argv, folder, stdin, check) side in turn; medians per name."""
    results = {name: ([], []) for name, *_ in sides}
    for _ in range(runs):
        for name, argv, folder, stdin_path, check in sides:
            wall, rss, output = run(argv, folder, stdin_path)
            problem = check(output)
            if problem:
                sys.exit(f"{name}: {problem}")
            results[name][0].append(wall)
            results[name][1].append(rss)
    return {name: (statistics.median(w), statistics.median(r)) for name, (w, r) in results.items()}


def typed_lines_output(output):
    """What the console printed from the first typed line on (start-up's lines before it are the server's)."""
    lines = output.splitlines()
    first = "> " + FIRST_LINE
    return lines[lines.index(first):] if first in lines else None


def halvo_check(parts):
    def check(output):
        lines = typed_lines_output(output)
        if lines is None:
            return "the typed lines did not run"
        errors = [l for l in lines if l.startswith("Error")]
        if errors:
            return "script error: " + errors[0]
        if lines.count("Echo: 1") != parts:
            return f"expected {parts} script results of 1"
        return None
    return check


def console(args):
    tclsh = shutil.which("tclsh")
    if tclsh is None:
        sys.exit("tclsh not found (apt-get install tcl)")
    with tempfile.TemporaryDirectory(prefix="halvo_bench_console") as folder:
        write_game_folder(folder)
        parts = write_scripts(folder, args.lines)
        sides = [
            ("halvo", halvo_argv(args.halvo), folder, os.path.join(folder, "input.txt"), halvo_check(parts)),
            ("tclsh", [tclsh, "main.tcl"], folder, os.devnull,
             lambda out: None if out.strip() == "1" else "unexpected output " + out[:80]),
        ]
        medians = alternate(sides, args.runs)
    halvo_rate = args.lines / medians["halvo"][0]
    tcl_rate = args.lines / medians["tclsh"][0]
    print(f"console, {args.lines} lines, cold processes, median of {args.runs} wall times:")
    print(f"  Halvo {medians['halvo'][0] * 1000:.0f} ms ({halvo_rate / 1000:.0f} k lines/s), "
          f"tclsh {medians['tclsh'][0] * 1000:.0f} ms ({tcl_rate / 1000:.0f} k lines/s)")
    print(f"  ratio Halvo/tclsh lines per second {halvo_rate / tcl_rate:.2f} (goal >= 1.00)")


def startup(args):
    pooled, unpooled = halvo_argv(args.pooled), halvo_argv(args.unpooled)
    with tempfile.TemporaryDirectory(prefix="halvo_bench_startup") as folder:
        write_game_folder(folder)
        quit_path = os.path.join(folder, "quit.txt")
        with open(quit_path, "w") as f:
            f.write("quit\n")
        quits = lambda out: None if "> quit" in out.splitlines() else "no quit in " + out[-80:]
        medians = alternate([("pooled", pooled, folder, quit_path, quits),
                             ("unpooled", unpooled, folder, quit_path, quits)], args.runs)
        (pw, pr), (uw, ur) = medians["pooled"], medians["unpooled"]
        print(f"start-up, hosting the empty level and shutdown on quit, median of {args.runs} cold runs:")
        print(f"  pooled {pw * 1000:.1f} ms, {pr / 1024:.1f} MiB peak; unpooled {uw * 1000:.1f} ms, "
              f"{ur / 1024:.1f} MiB peak")
        print(f"  time ratio {pw / uw:.2f} (goal <= 1.50), peak RSS difference {(pr - ur) / 1024:+.1f} MiB "
              f"(goal <= +4.0)")

        parts = write_scripts(folder, args.lines)
        stdin_path = os.path.join(folder, "input.txt")
        check = halvo_check(parts)
        medians = alternate([("pooled", pooled, folder, stdin_path, check),
                             ("unpooled", unpooled, folder, stdin_path, check)], max(5, args.runs // 2))
        (pw, pr), (uw, ur) = medians["pooled"], medians["unpooled"]
        print(f"{args.lines}-line script, median of {max(5, args.runs // 2)} cold runs:")
        print(f"  pooled {pw * 1000:.0f} ms, {pr / 1024:.1f} MiB peak; unpooled {uw * 1000:.0f} ms, "
              f"{ur / 1024:.1f} MiB peak")
        print(f"  time ratio {pw / uw:.2f} (goal <= 1.00), peak RSS ratio {pr / ur:.2f}")


def main():
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} not found (apt-get install time)")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("console")
    c.add_argument("--halvo", required=True)
    c.add_argument("--lines", type=int, default=100000)
    c.add_argument("--runs", type=int, default=7)
    s = sub.add_parser("startup")
    s.add_argument("--pooled", required=True)
    s.add_argument("--unpooled", required=True)
    s.add_argument("--lines", type=int, default=400000)
    s.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    console(args) if args.command == "console" else startup(args)


if __name__ == "__main__":
    main()
