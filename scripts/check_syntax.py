#!/usr/bin/env python3
"""Compiles source files one by one with -fsyntax-only, without the unity
batches and the precompiled headers the builds use, so that a file which
leans on what an earlier file of its batch (or the shared header) included
fails here rather than in a developer's default configure.

    python3 scripts/check_syntax.py BUILD [--jobs N] [--since REV] [FILE...]

BUILD is a configured build folder with compile_commands.json (any unity or
precompiled-header settings: their parts are stripped from each command).
With FILE arguments only those are checked; with --since, the sources and the
sources of the headers changed since REV; with neither, every source.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_DIRS = ("src/", "tests/", "bench/", "fuzz/")


def strip_batching(args):
    """Drops the forced precompiled header and the output of a command."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-include", "-o"):
            skip = True
            continue
        if arg.startswith("-Winvalid-pch") or arg in ("-c",):
            continue
        out.append(arg)
    return out


def commands(build):
    """The compile command of each project source, keyed by its path."""
    entries = json.loads((build / "compile_commands.json").read_text())
    found = {}
    for entry in entries:
        path = Path(entry["file"]).resolve()
        try:
            rel = path.relative_to(ROOT).as_posix()
        except ValueError:
            continue
        if not rel.startswith(SOURCE_DIRS) or "unity_" in path.name:
            continue
        args = entry.get("arguments") or shlex.split(entry["command"])
        found.setdefault(rel, (entry["directory"], strip_batching(args)))
    return found


def changed_since(rev):
    out = subprocess.run(["git", "diff", "--name-only", rev, "--"], cwd=ROOT,
                         capture_output=True, text=True, check=True).stdout.split()
    return [p for p in out if p.startswith(SOURCE_DIRS) and (ROOT / p).exists()]


def pick(known, rev, files):
    if files:
        wanted = [Path(f).resolve().relative_to(ROOT).as_posix() for f in files]
    elif rev:
        wanted = changed_since(rev)
    else:
        return sorted(known)
    picked = set()
    for rel in wanted:
        if rel in known:
            picked.add(rel)
        elif rel.endswith(".h"):
            # A header is checked through its own source, where it has one.
            stem = rel[:-2]
            for ext in (".cpp", ".cc"):
                if stem + ext in known:
                    picked.add(stem + ext)
    return sorted(picked)


def check(item):
    rel, (directory, args) = item
    run = subprocess.run(args + ["-fsyntax-only", "-Wno-unused"], cwd=directory,
                         capture_output=True, text=True)
    return rel, run.returncode, run.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--since")
    opts = parser.parse_intermixed_args()
    known = commands(Path(opts.build).resolve())
    todo = pick(known, opts.since, opts.files)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        for rel, code, err in pool.map(check, ((rel, known[rel]) for rel in todo)):
            if code != 0:
                failed.append(rel)
                sys.stderr.write(f"--- {rel}\n{err}\n")
    print(f"check_syntax: {len(todo)} files, {len(failed)} failed")
    for rel in failed:
        print(f"  {rel}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
