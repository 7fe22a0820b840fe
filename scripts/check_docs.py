#!/usr/bin/env python3
"""Checks that the README, the pages of docs/ and the program's help text
do not say a built thing is missing. A table holds the phrases that said so once, each with the
evidence that the thing is built: a file of the tree, a console row
registered in src/ (its name as a string literal of a .cpp file), or a text
a file holds. A phrase found while its evidence holds fails the check with
the page and line; evidence that no longer holds fails it too, so the table
goes with the code. The README stays a newcomer's page of at most 200
lines. Exits 1 and lists what it found.

    python3 scripts/check_docs.py              # README.md, docs/*.md and the help
    python3 scripts/check_docs.py --self-test  # it notices each phrase planted
"""

import bisect
import functools
import glob
import os
import re
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README_LINES = 200
# The rest of a sentence: a full stop ends it, a dot inside a name does not.
SENTENCE = r"(?:[^.]|\.(?!\s))*?"
# The help text is the program's own page.
HELP_SOURCE = "src/TWMainNewRend/CommandLineOptions.cpp"

# (what the page would say, phrases that say it, the evidence against it, a
# sample of the phrases for the self-test). Evidence: ("file", path), ("row", name) or
# ("text", path, literal). Phrases match case-insensitively over the page's
# text with its line breaks as blanks.
TABLE = [
    ("says the in-game menus are missing",
     [r"\bmenus? (?:do|does) not exist", r"\bno (?:in-game )?menus yet", r"\bmenus past the main menu",
      r"\bthe menu screens but the main menu", r"\bwithout menus, spawning"],
     [("file", "src/TWMenu/JoinMenus.cpp"), ("file", "scripts/menu_spawn.py")],
     "The in-game menus do not exist yet"),
    ("says the spawn screen is missing",
     [r"\bspawn screen is the server's console", r"\bchoose your team, kit and spawn point on the server's console"],
     [("file", "src/TWMenu/SpawnInterface.h"), ("file", "scripts/menu_spawn.py")],
     "menus (the spawn screen is the server's console here)"),
    ("says the HUD is missing",
     [r"\bmissing:? the HUD\b", r"\bthe HUD comes? later", r"\bno HUD\b", r"\bnot built yet:" + SENTENCE + r"\bthe HUD\b"],
     [("file", "src/TWMenu/MenuHud.cpp")],
     "Still missing: the HUD and the rest"),
    ("says the loading and briefing screens are missing",
     [r"\bnot built yet:" + SENTENCE + r"\b(?:loading|briefing)(?: and \w+)? screens?"],
     [("file", "src/TWMenu/LoadMenu.cpp"), ("file", "src/TWMenu/BriefingMenu.cpp")],
     "Not built yet: the loading and briefing screens"),
    ("says the join and filter screens are missing",
     [r"\bnot built yet:" + SENTENCE + r"\bthe join\b", r"\bnot built yet:" + SENTENCE + r"\bfilter screens?"],
     [("file", "src/TWMenu/JoinMenus.cpp"), ("file", "src/TWMenu/Filter.cpp")],
     "Not built yet: the join, filter and loading screens"),
    ("says the HUD's chat is missing",
     [r"\bno menu shows the chat\b", r"\bchat (?:is|are) not built"],
     [("file", "src/TWMenu/HudChat.cpp"), ("row", "timeUntilMessageRemoved")],
     "no menu shows the chat."),
    ("says the scoreboard, map vote or skirmish is missing",
     [r"\b(?:scoreboard|map vote|skirmish)(?: screen| panel)? (?:is |are )?not built", r"\bno (?:map vote|skirmish|scoreboard)\b"],
     [("file", "src/TWMenu/Scoreboard.cpp"), ("file", "src/TWMenu/MapVote.cpp"),
      ("file", "src/TWMenu/SingleplayerMenu.h")],
     "the map vote is not built"),
    ("says the lobby's chat client and the version check are missing",
     [r"\bonline services beyond server listing"],
     [("file", "src/Matchmaking/ChatSession.cpp"), ("text", "src/TWMainNewRend/Installation.cpp", "checkVersion(")],
     "the online services beyond server listing"),
    ("says the object assembler is missing",
     [r"\bobject assembler \(a tool shell answers"],
     [("file", "src/Engine/ToolObjectAssembler/ObjectAssembler.h")],
     "the object assembler (a tool shell answers for it)"),
    ("says the area outline is missing",
     [r"\brenderLines`? draws nothing"],
     [("row", "renderLines")],
     "`Object.renderLines` draws nothing yet"),
    ("says the window draws no sky, meshes or trees",
     [r"\bsky, meshes and trees not yet"],
     [("file", "src/Engine/RendPCOpenGL/GLRenderer.cpp")],
     "sky, meshes and trees not yet"),
    ("says an offered patch is started",
     [r"\bstarts? an offered patch"],
     [("text", "src/TWMainNewRend/Installation.cpp", "it is not downloaded or run")],
     "the same, and start an offered patch"),
]


def pages(root):
    """The pages the check reads, as paths below root."""
    found = ["README.md"] if os.path.exists(os.path.join(root, "README.md")) else []
    found += sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "docs", "*.md")))
    return found + [HELP_SOURCE] if os.path.exists(os.path.join(root, HELP_SOURCE)) else found


@functools.lru_cache(maxsize=None)
def registered_rows(source_root):
    """Every string literal of the .cpp files below src/: the names the
    console rows are registered with among them."""
    literals = set()
    for path in glob.glob(os.path.join(source_root, "src", "**", "*.cpp"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            literals.update(re.findall(r'"([A-Za-z_][A-Za-z0-9_]*)"', f.read()))
    return literals


def evidence_holds(item, source_root, rows):
    kind = item[0]
    if kind == "file":
        return os.path.isfile(os.path.join(source_root, item[1]))
    if kind == "row":
        return item[1] in rows
    path = os.path.join(source_root, item[1])
    if not os.path.isfile(path):
        return False
    with open(path, encoding="utf-8", errors="replace") as f:
        return item[2] in f.read()


def describe(item):
    return {"file": lambda: f"file {item[1]}", "row": lambda: f'console row "{item[1]}"',
            "text": lambda: f'"{item[2]}" in {item[1]}'}[item[0]]()


def words_with_lines(text):
    """The page's text with each run of white space as one blank, and for
    each word its start in that text and its line."""
    starts, lines, words = [], [], []
    at, line, seen = 0, 1, 0
    for match in re.finditer(r"\S+", text):
        line += text.count("\n", seen, match.start())
        seen = match.start()
        starts.append(at)
        lines.append(line)
        words.append(match.group())
        at += len(match.group()) + 1
    return " ".join(words), starts, lines


def check(docs_root, source_root, table=TABLE):
    problems = []
    rows = registered_rows(source_root)
    live = []
    for what, phrases, evidence, _ in table:
        missing = [describe(e) for e in evidence if not evidence_holds(e, source_root, rows)]
        if missing:
            problems.append(f"check_docs.py: the evidence of the row that {what} is gone "
                            f"({', '.join(missing)}): mend the row or take it out")
        else:
            live.append((what, [re.compile(p, re.IGNORECASE) for p in phrases], evidence))
    for page in pages(docs_root):
        with open(os.path.join(docs_root, page), encoding="utf-8") as f:
            text = f.read()
        if page == "README.md" and text.count("\n") > README_LINES:
            problems.append(f"README.md: {text.count(chr(10))} lines, more than {README_LINES}: "
                            "move detail into docs/")
        flat, starts, lines = words_with_lines(text)
        for what, patterns, evidence in live:
            for pattern in patterns:
                for match in pattern.finditer(flat):
                    line = lines[bisect.bisect_right(starts, match.start()) - 1]
                    quote = match.group() if len(match.group()) <= 60 else "..." + match.group()[-57:]
                    problems.append(f"{page}:{line}: {what} (\"{quote}\"), against "
                                    f"{', '.join(describe(e) for e in evidence)}")
    return problems


def self_test():
    failures = []
    with tempfile.TemporaryDirectory(prefix="check_docs_") as temp:
        def fresh():
            shutil.rmtree(temp)
            os.makedirs(os.path.join(temp, "docs"))
            shutil.copy(os.path.join(ROOT, "README.md"), temp)
            for page in glob.glob(os.path.join(ROOT, "docs", "*.md")):
                shutil.copy(page, os.path.join(temp, "docs"))

        fresh()
        if check(temp, ROOT):
            failures.append("the tree's own pages do not pass")
        # Each row's sample, planted in a page with a line break inside it,
        # is found on one of its two lines.
        for what, _, _, sample in TABLE:
            fresh()
            words = sample.split(" ")
            planted = " ".join(words[:len(words) // 2]) + "\n" + " ".join(words[len(words) // 2:])
            with open(os.path.join(temp, "docs", "play.md"), "a", encoding="utf-8") as f:
                f.write("\n" + planted + "\n")
            with open(os.path.join(temp, "docs", "play.md"), encoding="utf-8") as f:
                line = f.read().count("\n") - 1
            found = check(temp, ROOT)
            if not any(p.startswith((f"docs/play.md:{line}: {what} ", f"docs/play.md:{line + 1}: {what} "))
                       for p in found):
                failures.append(f"the planted phrase for {what} is not found: {found}")
        # A README of one line too many.
        fresh()
        with open(os.path.join(temp, "README.md"), "w", encoding="utf-8") as f:
            f.write("line\n" * (README_LINES + 1))
        if not any(p.startswith("README.md: 201 lines") for p in check(temp, ROOT)):
            failures.append("a README of 201 lines passes")
        # A row whose evidence has gone.
        fresh()
        stale = [("says a removed screen is missing", [r"\bnever matched\b"], [("file", "src/NoSuchScreen.cpp")], "")]
        if not any("row that says a removed screen is missing is gone" in p for p in check(temp, ROOT, stale)):
            failures.append("a row without its evidence passes")
    for failure in failures:
        print("check_docs.py --self-test:", failure)
    return 1 if failures else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if argv:
        print("usage: check_docs.py [--self-test]", file=sys.stderr)
        return 2
    problems = check(ROOT, ROOT)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
