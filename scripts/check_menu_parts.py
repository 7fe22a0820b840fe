#!/usr/bin/env python3
"""The shape of the menus in src/TWMenu/: their host, their pages and the
includes between them:

    python3 scripts/check_menu_parts.py              # the figures and the loops
    python3 scripts/check_menu_parts.py --check      # fails when a figure passes its ceiling
    python3 scripts/check_menu_parts.py --self-test  # it notices each fault put into a copy

Units are those of check_server_parts.py (a file stem; a source without a
header of its own belongs to the class whose bodies it holds most). A page
is a unit whose header declares a class that derives from MenuComponent,
directly or through another class of the folder. It counts
 - the loops of the unit include graph,
 - the includes that run back up: a page that includes the host's class
   (TWMenu.h) or the component holders (MenuComponents.h), which include
   every page, and any include of the program layer (TWMainNewRend/),
 - the singletons (static instance() methods) and the pointers an object
   sets to itself (how a singleton registers).
The ceilings below only come down: lower one when a figure drops.
"""
import re
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_server_parts import loops, report, strip_comments, units  # noqa: E402

CEILINGS = {"loop units": 0, "upward includes": 0, "singletons": 0, "self pointers": 0}

FOLDER = "TWMenu"
HOST = "TWMenu"
HOLDERS = {"MenuComponents"}
BASE = "MenuComponent"
DERIVED = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{")
INSTANCE = re.compile(r"\bstatic\s+[\w:<>]+\s*[*&]\s*instance\s*\(\s*\)")
SELF_POINTER = re.compile(r"\b\w+\s*=\s*this\s*;")


def sources(src):
    for path in sorted((src / FOLDER).glob("*")):
        if path.suffix in (".h", ".cpp"):
            yield path, path.read_text(encoding="utf-8", errors="replace")


def pages(src):
    """The units whose header declares a class derived from the base."""
    parents, unit = {}, {}
    for path, text in sources(src):
        if path.suffix != ".h":
            continue
        for name, bases in DERIVED.findall(strip_comments(text)):
            parents[name] = set(re.findall(r"\b(\w+)\b", bases))
            unit[name] = path.stem

    def derives(name, seen=()):
        return any(p == BASE or (p in parents and p not in seen and derives(p, seen + (name,)))
                   for p in parents.get(name, ()))

    return {unit[name] for name in parents if derives(name)}


def survey(src):
    page_units = pages(src)

    def back_up(stem, target):
        return stem in page_units and stem not in HOLDERS and (target == HOST or target in HOLDERS)

    graph, upward = units(src, FOLDER, back_up)
    singletons, selves = [], []
    for path, text in sources(src):
        code = strip_comments(text)
        singletons += [f"{path.name}: {m.group(0)}" for m in INSTANCE.finditer(code)]
        selves += [f"{path.name}: {m.group(0)}" for m in SELF_POINTER.finditer(code)]
    return graph, upward, singletons, selves


def figures(src):
    graph, upward, singletons, selves = survey(src)
    sets = loops(graph)
    lines = [f"loop of {len(part)} units: {' '.join(part)}" for part in sets]
    lines += [f"runs back up: {line}" for line in upward]
    lines += [f"singleton: {line}" for line in singletons]
    lines += [f"self pointer: {line}" for line in selves]
    return {"loop units": sum(len(s) for s in sets), "upward includes": len(upward),
            "singletons": len(singletons), "self pointers": len(selves)}, lines


def self_test(src):
    """Each fault, put into a copy of the folder, raises its own figure."""
    # What each fault puts at the top of which files, and the figure it raises.
    faults = [
        ("a page includes the host", "upward includes", {"CreateGameMenu.cpp": '#include "TWMenu/TWMenu.h"'}),
        ("a page includes the holders", "upward includes", {"Radio.h": '#include "TWMenu/MenuComponents.h"'}),
        ("an include of the program layer", "upward includes", {"ToolTip.cpp": '#include "TWMainNewRend/Setup.h"'}),
        ("an include loop", "loop units",
         {"MenuHost.h": '#include "TWMenu/LevelManager.h"', "LevelManager.h": '#include "TWMenu/MenuHost.h"'}),
        ("a static instance()", "singletons",
         {"LoadMenu.h": "namespace tovi::tw { struct Held { static Held* instance(); }; }"}),
        ("a self-registering pointer", "self pointers",
         {"Filter.cpp": "namespace { struct Held { Held() { s_held = this; } static inline Held* s_held; }; }"}),
    ]
    failures = []
    base, _ = figures(src)
    for what, figure, lines in faults:
        with tempfile.TemporaryDirectory() as scratch:
            copy = Path(scratch) / "src"
            shutil.copytree(src / FOLDER, copy / FOLDER)
            for name, line in lines.items():
                target = copy / FOLDER / name
                target.write_text(line + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")
            found, _ = figures(copy)
            if found[figure] <= base[figure]:
                failures.append(f"{what} leaves {figure} at {found[figure]}")
    for failure in failures:
        print("self test: " + failure)
    print(f"self test: {len(faults) - len(failures)} of {len(faults)} faults noticed")
    return 1 if failures else 0


def main():
    src = Path(__file__).resolve().parent.parent / "src"
    if "--self-test" in sys.argv[1:]:
        return self_test(src)
    found, lines = figures(src)
    for line in lines:
        print(line)
    return report(found, CEILINGS)


if __name__ == "__main__":
    sys.exit(main())
