#!/usr/bin/env bash
# Holds the code to one id table: a class, interface or template class id
# that the ids headers name is written there once, and everywhere else
# through its constant.
#
#   bash scripts/check_ids.sh [<src folder>]   # default: src/
#   bash scripts/check_ids.sh --self-test      # the check fails on an added literal
#
# The known ids are the constants "constexpr uint32_t c_... = <number>;" of
# the ids headers (IDS_HEADERS below). The check fails on
#   - a number outside the ids headers whose value is a known id, and
#   - an id constant (c_iid..., c_classId..., c_class..., c_templateClass...)
#     given as a number in two files: such an id belongs in the ids headers.
# Comments and strings are dropped first, so the docs may quote an id.
# Numbers below 1000 (such as the base interface ids 1 and 2) are too common
# to tell an id from a count, and are left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

scan() {
    # The stripper lives beside this script (strip_cpp.py), shared with the other checks.
    PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 python3 - "$@" <<'PYTHON'
import os
import re
import sys

from strip_cpp import strip_comments_and_strings

IDS_HEADERS = ("Engine/Core/ClassIds.h", "Engine/World/TemplateClassIds.h")
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")
NUMBER = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F']+|[1-9][0-9']*)[uUlL]*(?![\w.'])")
KNOWN = re.compile(r"\bconstexpr\s+uint32_t\s+(c_\w+)\s*=\s*(0[xX][0-9a-fA-F]+|[0-9]+)[uU]?\s*;")
SMALLEST = 1000
ID_CONSTANT = re.compile(r"\b(c_(?:iid|classId|class|templateClass)\w*)\s*=\s*(0[xX][0-9a-fA-F']+|[1-9][0-9']*)[uUlL]*\s*[;,}]")


def value(literal):
    return int(literal.replace("'", ""), 0)


def main(argv):
    src = argv[1]
    known = {}
    for header in IDS_HEADERS:
        with open(os.path.join(src, header), encoding="utf-8") as f:
            for name, number in KNOWN.findall(strip_comments_and_strings(f.read())):
                known.setdefault(value(number), name)
    failed = False
    defined = {}  # value -> [(path, line, name)] of id constants given as numbers
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(SOURCES):
                continue
            full = os.path.join(root, file)
            path = os.path.relpath(full, src)
            if path in IDS_HEADERS:
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = strip_comments_and_strings(f.read())
            for number, line_text in ((m, text.count("\n", 0, m.start()) + 1) for m in NUMBER.finditer(text)):
                v = value(number.group(1))
                if v >= SMALLEST and v in known:
                    print("ids: src/%s:%d: %s is %s: use the constant from the ids headers"
                          % (path, line_text, number.group(0), known[v]))
                    failed = True
            for m in ID_CONSTANT.finditer(text):
                v = value(m.group(2))
                if v >= SMALLEST and v not in known:
                    defined.setdefault(v, []).append((path, text.count("\n", 0, m.start()) + 1, m.group(1)))
    for v, places in sorted(defined.items()):
        if len({path for path, _, _ in places}) > 1:
            print("ids: %s is given as a number in %s: write it once in %s and use that constant"
                  % (hex(v) if v > 0xffffff else v,
                     ", ".join("src/%s:%d (%s)" % place for place in places), IDS_HEADERS[0]))
            failed = True
    return 1 if failed else 0


sys.exit(main(sys.argv))
PYTHON
}

# expect_refusal <src> <output> <pattern> <what>: the scan must fail and say
# the pattern; otherwise the self-test names what slipped.
expect_refusal() {
    local status=0
    scan "$1" >"$2" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "$3" "$2"; then
        echo "ids self-test: $4:"
        cat "$2"
        return 1
    fi
}

self_test() {
    local temp
    temp=$(mktemp -d)
    trap 'rm -rf "$temp"' RETURN
    # The ids headers are all the scan needs to know the ids; the whole tree
    # is the plain check's.
    mkdir -p "$temp/src/Engine/Core" "$temp/src/Engine/World"
    cp "$here/../src/Engine/Core/ClassIds.h" "$temp/src/Engine/Core/"
    cp "$here/../src/Engine/World/TemplateClassIds.h" "$temp/src/Engine/World/"
    scan "$temp/src" >"$temp/clean.txt" || {
        echo "ids self-test: the ids headers fail before a literal is added:"
        cat "$temp/clean.txt"
        return 1
    }
    # A known id written as a number, in hexadecimal with a suffix.
    local known
    known=$(grep -m1 -oE 'c_iidNetworkable = 0x[0-9A-Fa-f]+' "$temp/src/Engine/Core/ClassIds.h" | sed 's/.*= //')
    mkdir -p "$temp/src/Injected"
    printf '%s\n' '#pragma once' '// the id: '"$known" 'inline bool isIt(unsigned iid) { return iid == '"$known"'u; }' \
        >"$temp/src/Injected/Literal.h"
    expect_refusal "$temp/src" "$temp/literal.txt" 'src/Injected/Literal.h:3: .* is c_iidNetworkable' \
        "a known id written as a number went unnoticed" || return 1
    rm "$temp/src/Injected/Literal.h"
    # One new id given as a number in two files.
    printf '%s\n' 'constexpr unsigned c_classIdSomething = 987654;' >"$temp/src/Injected/One.h"
    printf '%s\n' 'struct S { static constexpr unsigned c_classId = 987654; };' >"$temp/src/Injected/Two.h"
    expect_refusal "$temp/src" "$temp/twice.txt" '987654 is given as a number in src/Injected/One.h:1' \
        "an id given as a number in two files went unnoticed" || return 1
    echo "ids self-test: ok"
}

case "${1:-}" in
--self-test) self_test ;;
*) scan "${1:-$here/../src}" ;;
esac
