#!/usr/bin/env bash
# Holds the code to its lifetime rule: no class or struct keeps a raw
# pointer to a world object, a player or a networkable past the frame it
# was found in (see src/Engine/World/IObjectManager.h).
#
#   bash scripts/check_lifetime.sh [<src folder> [<allow-list>]]   # default: src/, scripts/lifetime_allow.txt
#   bash scripts/check_lifetime.sh --list [<src folder>]            # every such member, in allow-list form
#   bash scripts/check_lifetime.sh --self-test                      # the check fails on an added member
#
# It scans the class and struct data members of src/ (headers and sources)
# whose type is a raw pointer, or a container of raw pointers, to IObject,
# IPlayer, Networkable, a class derived from one, or an interface an object
# hands out (IPlayerControlObject, IGamePlayer, IEntryPoint); an alias of
# such a type counts as the type. Each one must be named in the allow-list,
# one line per member, "<path>:<Class>::<member> — why it is safe" (the
# path starts at src/); "#" starts a comment. The check fails on every
# member the list does not name, and on every line that names no such
# member any more. The scan is textual: comments and strings are dropped,
# braces tell class bodies from function bodies and initialisers, and a
# statement of a class body that declares no function is a data member.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

scan() {
    # The stripper lives beside this script (strip_cpp.py), shared with the other checks.
    PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 python3 - "$@" <<'PYTHON'
import os
import re
import sys

from strip_cpp import strip_comments_and_strings

# The types whose raw pointers must not outlive a frame, and the object
# interfaces reached through queryInterface, which live as long as their object.
ROOTS = {"IObject", "IPlayer", "Networkable", "IPlayerControlObject", "IGamePlayer", "IEntryPoint"}

ACCESS = re.compile(r"^\s*(?:public|private|protected)\s*:(?!:)")
CLASS_HEAD = re.compile(r"(?:^|[\s;}])(class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\([^)]*\)\s*)?((?:\w+::)*\w+)?[^;()]*$")
ENUM_HEAD = re.compile(r"(?:^|\W)enum\b")
NAMESPACE_HEAD = re.compile(r"(?:^|\W)namespace\b")
ALIAS_USING = re.compile(r"^\s*using\s+(\w+)\s*=\s*(.+)$", re.S)
ALIAS_TYPEDEF = re.compile(r"^\s*typedef\s+(.+?)\s*(\w+)\s*$", re.S)


def drop_preprocessor(text):
    lines = text.split("\n")
    result = []
    continued = False
    for line in lines:
        directive = continued or line.lstrip().startswith("#")
        continued = directive and line.rstrip().endswith("\\")
        result.append("" if directive else line)
    return "\n".join(result)


def statements(text):
    """Yields (kind, class name, statement text, line) for each statement
    ended by ";" directly in a class body, and each alias anywhere."""
    # Scope stack: ("class", name), ("namespace", None), ("other", None),
    # ("init", None) for a brace initialiser inside a class statement.
    stack = [("namespace", None)]
    current = []
    start_line = 1
    line = 1
    saved = []  # statement text of the enclosing class statement while inside an initialiser
    for c in text:
        if c == "\n":
            line += 1
        if c == "{":
            head = "".join(current)
            head_flat = " ".join(head.split())
            kind = stack[-1][0]
            if ENUM_HEAD.search(head_flat):
                stack.append(("init" if kind in ("class", "init") else "other", None))
                saved.append((head + "{", start_line))
                current = []
                continue
            heads = list(CLASS_HEAD.finditer(head_flat))
            m = heads[-1] if heads else None
            if m and "=" not in head_flat[m.end(1):].split(":")[0]:
                stack.append(("class", m.group(2) or "(anonymous)"))
                current = []
                start_line = line
                continue
            if NAMESPACE_HEAD.search(head_flat) or head_flat.strip().startswith('extern ""'):
                stack.append(("namespace", None))
                current = []
                start_line = line
                continue
            if kind in ("class", "init") and "(" not in head_flat.split("=")[0]:
                # A brace initialiser of a member: the statement goes on after it.
                stack.append(("init", None))
                saved.append((head + "{", start_line))
                current = []
                continue
            stack.append(("other", None))
            current = []
            continue
        if c == "}":
            kind = stack.pop()[0] if len(stack) > 1 else "namespace"
            if kind == "init":
                head, start_line = saved.pop()
                current = [head + "".join(current) + "}"]
            else:
                current = []
                start_line = line
            continue
        if c == ";":
            stmt = "".join(current)
            kind, name = stack[-1]
            if kind == "class":
                yield "member", name, stmt, start_line
            if ALIAS_USING.match(ACCESS.sub("", stmt)) or ALIAS_TYPEDEF.match(ACCESS.sub("", stmt)):
                yield "alias", name, stmt, start_line
            current = []
            start_line = line
            continue
        if not current and c.isspace():
            continue
        if not current:
            start_line = line
        current.append(c)


# The menu framework (namespace tovi::lumo) sits below the engine, so it can
# name no world type (scripts/check_layering.sh holds it to that); its own
# Object, Node and System share their short names with the world's. Its
# folder is not scanned, and a type written as lumo::... elsewhere is the
# framework's.
FRAMEWORK_FOLDER = "TwLumo"
FRAMEWORK_QUALIFIER = "lumo::"


class PointerPattern:
    def __init__(self, names):
        alternatives = "|".join(sorted(re.escape(n) for n in names))
        self.regex = re.compile(r"(?<![\w:])((?:\w+::)*)(?:%s)\s*(?:const\s*)?\*" % alternatives)

    def search(self, text):
        return any(FRAMEWORK_QUALIFIER not in m.group(1) for m in self.regex.finditer(text))


def pointer_pattern(names):
    return PointerPattern(names)


def alias_pattern(names):
    if not names:
        return None
    alternatives = "|".join(sorted(re.escape(n) for n in names))
    return re.compile(r"(?<![\w])(?:(?:\w+::)*)(?:%s)(?![\w])" % alternatives)


def derived_classes(texts, roots):
    """Classes that derive, directly or not, from one of the roots."""
    bases = {}
    head = re.compile(r"(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
    for text in texts:
        flat = " ".join(text.split())
        for m in head.finditer(flat):
            listed = set(re.findall(r"\b\w+\b", m.group(2)))
            bases.setdefault(m.group(1), set()).update(listed)
    found = set(roots)
    changed = True
    while changed:
        changed = False
        for name, listed in bases.items():
            if name not in found and listed & found:
                found.add(name)
                changed = True
    return found


def member_name(decl):
    """The declared name of a data member statement, or None when it is no
    data member (a function, an alias, a friend, a static assertion...)."""
    decl = ACCESS.sub("", decl).strip()
    while ACCESS.match(decl):
        decl = ACCESS.sub("", decl).strip()
    if not decl or re.match(r"(using|typedef|friend|static_assert|template|enum|return|namespace)\b", decl):
        return None, None
    # Drop the initialiser: "= ...", or a trailing "{...}".
    depth = 0
    cut = len(decl)
    for i, c in enumerate(decl):
        if depth == 0 and c == "{":
            cut = i
            break
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        if depth == 0 and c == "=" and decl[i - 1 : i + 1] not in ("==", "!=", "<=", ">=") and decl[i + 1 : i + 2] != "=":
            cut = i
            break
    typed = decl[:cut].strip()
    typed = re.sub(r"\[[^\]]*\]\s*$", "", typed).strip()  # an array's bounds
    typed = re.sub(r":\s*\d+\s*$", "", typed).strip()  # a bit field's width
    if "(" in typed or "operator" in typed:
        return None, None
    # Several declarators ("IObject* m_a, *m_b"): the names after the first.
    parts = split_top_level(typed)
    m = re.search(r"(\w+)\s*$", parts[0])
    if not m:
        return None, None
    names = [m.group(1)]
    for part in parts[1:]:
        extra = re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*(?:=.*|\{.*)?$", part.strip())
        if extra:
            names.append(extra.group(1))
    return names, parts[0][: m.start()].strip() + " " + " ".join(parts[1:])


def split_top_level(text):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def scan(src):
    files = []
    for folder, subfolders, names in os.walk(src):
        if os.path.abspath(folder) == os.path.abspath(src) and FRAMEWORK_FOLDER in subfolders:
            subfolders.remove(FRAMEWORK_FOLDER)
        for name in names:
            if name.endswith((".h", ".hpp", ".cpp")):
                files.append(os.path.join(folder, name))
    files.sort()
    texts = {}
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[path] = drop_preprocessor(strip_comments_and_strings(f.read()))
    types = derived_classes(texts.values(), ROOTS)
    pointer = pointer_pattern(types)
    # Aliases of pointer types, found until no new one turns up.
    aliases = set()
    parsed = {path: list(statements(text)) for path, text in texts.items()}
    while True:
        known = alias_pattern(aliases)
        new = set()
        for entries in parsed.values():
            for kind, _, stmt, _ in entries:
                if kind != "alias":
                    continue
                stmt = ACCESS.sub("", stmt)
                m = ALIAS_USING.match(stmt)
                name, target = (m.group(1), m.group(2)) if m else ALIAS_TYPEDEF.match(stmt).group(2, 1)
                # A function type names pointers it passes, not ones it holds.
                if "(" in target:
                    continue
                if name not in aliases and (pointer.search(target) or (known and known.search(target))):
                    new.add(name)
        if not new:
            break
        aliases |= new
    known = alias_pattern(aliases)
    root = os.path.dirname(os.path.abspath(src))
    found = []
    for path, entries in parsed.items():
        relative = os.path.relpath(os.path.abspath(path), root)
        for kind, owner, stmt, line in entries:
            if kind != "member":
                continue
            names, typed = member_name(" ".join(stmt.split()))
            if names is None or not typed.strip():
                continue
            if pointer.search(typed) or (known and known.search(typed)):
                for name in names:
                    found.append((relative, owner, name, line, typed.strip()))
    return found


def main(argv):
    if len(argv) < 3:
        print("usage: check_lifetime.sh [<src folder> [<allow-list>]]", file=sys.stderr)
        return 2
    src, allow_path = argv[1], argv[2]
    found = scan(src)
    if "--list" in argv[3:]:
        for path, owner, name, line, typed in sorted(found):
            print("%s:%s::%s — (%s, line %d)" % (path, owner, name, typed, line))
        return 0
    allowed = set()
    with open(allow_path, encoding="utf-8") as f:
        for entry in f:
            entry = entry.split("#", 1)[0].strip()
            if not entry:
                continue
            key = re.split(r"\s+(?:—|--|-)\s+", entry, 1)
            if len(key) < 2 or not key[1].strip():
                print("lifetime: %s: an allow-list line without its reason: %s" % (allow_path, entry))
                return 1
            allowed.add(key[0].strip())
    failed = False
    seen = set()
    for path, owner, name, line, typed in sorted(found):
        key = "%s:%s::%s" % (path, owner, name)
        seen.add(key)
        if key not in allowed:
            print("lifetime: %s:%d: %s::%s holds %s past the frame; keep a world::ObjectRef, an id, or clear it "
                  "from a death listener (or name it with its reason in the allow-list)" % (path, line, owner, name, typed))
            failed = True
    for key in sorted(allowed - seen):
        print("lifetime: %s names %s, which holds no such pointer any more: drop the line" % (allow_path, key))
        failed = True
    return 1 if failed else 0


sys.exit(main(sys.argv))
PYTHON
}

# expect_refusal <allow-list> <output> <pattern> <what>: the scan of the
# copy must fail and say the pattern; otherwise the self-test names what slipped.
expect_refusal() {
    local status=0
    scan "$temp/src" "$1" >"$2" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "$3" "$2"; then
        echo "lifetime self-test: $4:"
        cat "$2"
        return 1
    fi
}

self_test() {
    local temp status
    temp=$(mktemp -d)
    trap 'rm -rf "$temp"' RETURN
    # A small tree of its own, with an empty allow-list: the whole tree
    # against the real list is the plain check's.
    mkdir -p "$temp/src/Injected"
    printf '%s\n' '#pragma once' 'namespace x {' 'class IObject;' 'struct Counter {' '    int m_count = 0;' \
        '    unsigned m_objectId = 0;' '};' '}' >"$temp/src/Injected/Counter.h"
    : >"$temp/empty.txt"
    scan "$temp/src" "$temp/empty.txt" >"$temp/clean.txt" || {
        echo "lifetime self-test: the small tree fails before a member is added:"
        cat "$temp/clean.txt"
        return 1
    }
    printf '%s\n' '#pragma once' 'namespace x {' 'class IObject;' 'struct Holder {' \
        '    std::map<int,' '             IObject*> m_kept = {};' '};' '}' >"$temp/src/Injected/Holder.h"
    expect_refusal "$temp/empty.txt" "$temp/added.txt" 'src/Injected/Holder.h:[0-9]*: Holder::m_kept ' \
        "an added member went unnoticed" || return 1
    # A line naming a member that is gone fails too.
    rm "$temp/src/Injected/Holder.h"
    echo 'src/Injected/Holder.h:Holder::m_kept — gone' >"$temp/allow.txt"
    expect_refusal "$temp/allow.txt" "$temp/stale.txt" \
        'names src/Injected/Holder.h:Holder::m_kept, which holds no such pointer' \
        "a stale allow-list line went unnoticed" || return 1
    echo "lifetime self-test: ok"
}

case "${1:-}" in
--self-test) self_test ;;
--list) scan "${2:-$here/../src}" /dev/null --list ;;
*) scan "${1:-$here/../src}" "${2:-$here/lifetime_allow.txt}" ;;
esac
