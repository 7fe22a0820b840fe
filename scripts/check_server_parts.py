#!/usr/bin/env python3
"""The shape of the game server, the game client and their parts in
src/TWMultiPlayer/, and the size of the application object's header:

    python3 scripts/check_server_parts.py            # the figures and the loops
    python3 scripts/check_server_parts.py --check    # fails when a figure passes its ceiling

A unit is a file stem (X.h with X.cpp); a source without a header of its own
belongs to the class whose bodies it holds most. It counts
 - the loops of the unit include graph (strongly connected sets of units),
 - the includes that run back up: a part (a Server* or Client* unit) that
   includes the hub it belongs to (GameServer.h, GameClient.h), and any
   include of the program layer (TWMainNewRend/),
 - the public methods GameServer.h declares, and the out-of-line GameServer
   bodies that only forward one call to a part,
 - the GameClient members (inline or out of line) whose body only forwards
   one call to a part; those that answer an interface the client object
   itself is asked for (override) are counted apart,
 - the lines of the application object's header (TWMainNewRend/Setup.h).
The ceilings below only come down: lower one when a figure drops.
"""
import re
import sys
from pathlib import Path

CEILINGS = {"loop units": 0, "upward includes": 0, "public methods": 34, "one-line forwards": 0,
            "client one-line forwards": 0, "client interface forwards": 4, "Setup.h lines": 296}

FOLDER = "TWMultiPlayer"
HUBS = {"GameServer", "GameClient"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


QUALIFIED = re.compile(r"^[\w:<>&*, ]*?\b(\w+)::~?\w+\(", re.M)


def unit_of(path, text):
    if path.suffix == ".h" or path.with_suffix(".h").exists():
        return path.stem
    owners = [name for name in QUALIFIED.findall(text) if (path.parent / f"{name}.h").exists()]
    return max(set(owners), key=owners.count) if owners else path.stem


def server_back_up(stem, target):
    """A part that includes the hub it belongs to."""
    return target in HUBS and stem not in HUBS and stem.startswith(("Server", "Client"))


def units(src, folder=FOLDER, back_up=server_back_up):
    """The folder's unit graph and the includes that run back up: any of the
    program layer, and those back_up(unit, included unit) names."""
    graph, upward = {}, []
    for path in sorted((src / folder).glob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        stem = unit_of(path, text)
        graph.setdefault(stem, set())
        for header in INCLUDE.findall(text):
            target = Path(header)
            if header.startswith("TWMainNewRend/"):
                upward.append(f"{path.name} includes {header}")
            if target.parent.as_posix() != folder or target.stem == stem:
                continue
            graph[stem].add(target.stem)
            if back_up(stem, target.stem):
                upward.append(f"{path.name} includes {header}")
    return graph, upward


def loops(graph):
    """Tarjan's strongly connected sets of more than one unit."""
    index, low, stack, on, found = {}, {}, [], set(), []
    sys.setrecursionlimit(10000)

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in graph:
                continue
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def public_methods(header):
    text = strip_comments(header.read_text(encoding="utf-8"))
    start = re.search(r"\nclass GameServer\b[^;{]*\{", text)
    if start is None:
        return 0
    body, depth, i = [], 1, start.end()
    while depth and i < len(text):
        c = text[i]
        depth += c == "{"
        depth -= c == "}"
        # Only the class's own level: inline bodies are skipped.
        body.append(c if depth == 1 or (depth == 2 and c == "{") else ("\n" if c == "\n" else ""))
        i += 1
    access, count = "private", 0
    for statement in re.split(r"[;{]", "".join(body)):
        for label in re.findall(r"\b(public|private|protected)\s*:", statement):
            access = label
        statement = re.sub(r"\b(public|private|protected)\s*:", "", statement).strip()
        if access != "public" or "(" not in statement:
            continue
        if re.match(r"(using|static constexpr|friend|typedef)\b", statement):
            continue
        count += 1
    return count


def one_line_forwards(src):
    forward = re.compile(
        r"^[^\n;{}]*\bGameServer::(\w+)\([^;{}]*\)\s*(const\s*)?(override\s*)?\n?\{\s*"
        r"(return\s+)?(m_\w+->|\w+\(\)\.)\w+\([^;{}]*\);\s*\}",
        re.M)
    return sum(len(forward.findall(strip_comments(p.read_text(encoding="utf-8"))))
               for p in sorted((src / FOLDER).glob("*.cpp")))


# One call, maybe returned: a part's (m_part. m_part-> part().), a class's
# static (Class::) or the object's own; nothing done with its result.
ONE_CALL = r"\{\s*(?:return\s+)?(?:m_\w+(?:\.|->)|\w+\(\)\.|\w+::)?\w+\([^;{}]*\)\s*;\s*\}"


def class_body(text, name):
    """The text of class name's body, its nested braces kept."""
    start = re.search(r"\nclass %s\b[^;{]*\{" % name, text)
    if start is None:
        return ""
    depth, i = 1, start.end()
    while depth and i < len(text):
        depth += text[i] == "{"
        depth -= text[i] == "}"
        i += 1
    return text[start.end():i - 1]


def client_forwards(src):
    """(plain, override) counts of GameClient members that forward one call."""
    inline = re.compile(r"\b\w+\s*\([^;{}]*\)\s*(const\s*)?(override\s*)?" + ONE_CALL)
    outside = re.compile(r"\bGameClient::(\w+)\([^;{}]*\)\s*(const\s*)?\n?" + ONE_CALL)
    body = class_body(strip_comments((src / FOLDER / "GameClient.h").read_text(encoding="utf-8")), "GameClient")
    declared = set(re.findall(r"\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?override\b", body))
    plain = overrides = 0
    for match in inline.finditer(body):
        overrides += bool(match.group(2))
        plain += not match.group(2)
    for path in sorted((src / FOLDER).glob("GameClient*.cpp")):
        for match in outside.finditer(strip_comments(path.read_text(encoding="utf-8"))):
            overrides += match.group(1) in declared
            plain += match.group(1) not in declared
    return plain, overrides


def report(figures, ceilings):
    """Prints each figure with its ceiling; with --check, 1 when one is over."""
    failed = False
    for name, value in figures.items():
        over = value > ceilings[name]
        failed |= over
        print(f"{name}: {value} (ceiling {ceilings[name]}){'  <- over the ceiling' if over else ''}")
    return 1 if failed and "--check" in sys.argv[1:] else 0


def main():
    src = Path(__file__).resolve().parent.parent / "src"
    graph, upward = units(src)
    sets = loops(graph)
    figures = {
        "loop units": sum(len(s) for s in sets),
        "upward includes": len(upward),
        "public methods": public_methods(src / FOLDER / "GameServer.h"),
        "one-line forwards": one_line_forwards(src),
    }
    figures["client one-line forwards"], figures["client interface forwards"] = client_forwards(src)
    figures["Setup.h lines"] = len((src / "TWMainNewRend" / "Setup.h").read_text(encoding="utf-8").splitlines())
    for part in sets:
        print(f"loop of {len(part)} units: {' '.join(part)}")
    for line in upward:
        print(f"runs back up: {line}")
    return report(figures, CEILINGS)


if __name__ == "__main__":
    sys.exit(main())
