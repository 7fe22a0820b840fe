#!/usr/bin/env python3
"""Checks that the demo's lexicons hold every text key the demo can show,
so that no player sees a raw key: the keys the game's code looks up (its
string literals in the form of a key), the keys the demo's menu files look
up (the "String Id" of their locale strings) and the level texts and names
of the demo's levels. A key counts as held in a language when a lexicon
that offers that language holds it (a lexicon without the chosen language
does not load) and the lookup reads that lexicon: the code's lookup reads
the mods' and the levels' lexicons, the menu files' also the game's base
lexicon. Exits 1 and lists each missing key by language and where it was
found.

    python3 scripts/check_demo_lexicon.py              # the demo and the sources
    python3 scripts/check_demo_lexicon.py --self-test  # it notices a key cut out
"""

import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(os.path.dirname(HERE), "src")
sys.path.insert(0, HERE)
import lumo_writer  # noqa: E402
import make_demo  # noqa: E402

# The game's folders whose texts reach a player.
GAME_FOLDERS = ["Matchmaking", "TWGame", "TWMainNewRend", "TWMenu", "TWMultiPlayer", "WorldObjTemplTW"]
# A literal in the form of a key: capitals and digits in two or more parts.
KEY_LITERAL = re.compile(r'"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)"')
# A key of one part, at a call that looks it up.
LOOKUP_CALL = re.compile(r'\b(?:getW?String|lexiconText|hudText|briefingText|debriefingLexicon|showErrorText2?|'
                         r'showInfoText[23]?|showBigError)\(\s*"([A-Z][A-Z0-9]*)"')
# Literals of that form that are not lexicon keys: game play mode names,
# environment variables, blend factors of the menus and a date pattern.
NOT_KEYS = re.compile(r"(GPM_|HALVO_|(ONE_MINUS_)?(SRC|DST)_)[A-Z_]*$|YYYYMMDD_HHMM$")
# The level commands whose argument is a text: all but these.
LEVEL_VALUES = {"setlocalized", "setmapid", "setloadpicture", "setserverinfoicon", "setbackgroundmusic"}


def read_lexicon(data):
    """{language: {key (upper case): text}} of a lexicon file: a header row
    of language names, then one row per key, each cell UTF-16 ended by 0."""
    rows, columns = struct.unpack_from("<ii", data)
    at = 8
    table = []
    for _ in range(rows):
        row = []
        for _ in range(columns):
            end = at
            while data[end:end + 2] != b"\0\0":
                end += 2
            row.append(data[at:end].decode("utf-16-le"))
            at = end + 2
        table.append(row)
    languages = table[0][1:]
    return {language: {row[0].upper(): row[1 + i] for row in table[1:] if row[1 + i]}
            for i, language in enumerate(languages)}


def code_keys(folders=GAME_FOLDERS):
    """{key: first file:line} of the keys the game's sources look up."""
    found = {}
    for folder in folders:
        for base, _, names in sorted(os.walk(os.path.join(SOURCES, folder))):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        keys = KEY_LITERAL.findall(line) + LOOKUP_CALL.findall(line)
                        for key in keys:
                            if not NOT_KEYS.match(key):
                                found.setdefault(key, "%s:%d" % (os.path.relpath(path, SOURCES), number))
    return found


def demo_files():
    """The demo's files as the generator makes them, and the keys its menu
    files look up: the String Id of every locale string they hold."""
    made = []
    make = lumo_writer.make

    def recording(*arguments, **options):
        made.append(make(*arguments, **options))
        return made[-1]

    lumo_writer.make = recording
    try:
        files = make_demo.settings_files()
        files.update(make_demo.content_files())
    finally:
        lumo_writer.make = make
    menu_keys = {}
    for lumo in made:
        if lumo.cls.name == "TwLocaleStringData":
            key = lumo.values.get("String Id")
            if key is not None:
                menu_keys[key.values["String <do not edit>"]] = "menu file, locale string " + str(lumo.path)
    return files, menu_keys


def level_keys(files):
    """The level texts each level's menu script sets (its texts are keys
    when it sets "localized") and each level's name, which the menus look
    up as the level's display name."""
    found = {}
    for name, data in sorted(files.items()):
        parts = name.split("/")
        if len(parts) != 4 or parts[0] != "Levels" or parts[2:] != ["Menu", "init.con"]:
            continue
        found.setdefault(parts[1], name + ", the level's name")
        lines = data.decode("latin-1").splitlines()
        if "game.setLocalized 1" not in lines:
            continue
        for number, line in enumerate(lines, 1):
            words = line.split()
            if len(words) == 2 and words[0].lower().startswith("game.") and \
                    words[0][5:].lower() not in LEVEL_VALUES:
                found.setdefault(words[1], "%s:%d" % (name, number))
    return found


def lexicons(files, with_base):
    """The demo's lexicon files, read: {file name: {language: {key: text}}};
    the game's base lexicon only when asked for (the code's lookup does not
    read it)."""
    return {name: read_lexicon(data) for name, data in sorted(files.items())
            if name.lower().endswith("lexiconall.dat") and (with_base or name != make_demo.BASE_LEXICON)}


def missing_keys(wanted, read):
    """[(language, key, where)] of the wanted keys that no lexicon offering
    the language holds, for every language some lexicon offers."""
    languages = sorted({language for lexicon in read.values() for language in lexicon})
    missing = []
    for language in languages:
        held = set()
        for lexicon in read.values():
            held.update(lexicon.get(language, {}))
        missing += [(language, key, where) for key, where in sorted(wanted.items()) if key.upper() not in held]
    return missing


def self_test(files, menu_keys, code_wanted):
    """The check notices a key of the code, of a menu file and of a level
    gone from the lexicons, in every language; a key no lexicon offers; and
    a key of the code that only the base lexicon holds."""
    failures = []
    cases = [("BRIEFING_CONNECT", code_wanted, False), ("GAMEGALLERY_MOD_TEXT", menu_keys, True),
             ("DEMO_MP_OBJECTIVES", code_wanted, False), ("Ridge", code_wanted, False)]
    for key, wanted, with_base in cases:
        read = lexicons(files, with_base)
        if key not in wanted:
            failures.append("%s is not among the wanted keys" % key)
            continue
        cut = {name: {language: {k: t for k, t in texts.items() if k != key.upper()}
                      for language, texts in lexicon.items()} for name, lexicon in read.items()}
        noticed = {language for language, missing, _ in missing_keys({key: wanted[key]}, cut) if missing == key}
        languages = {language for lexicon in read.values() for language in lexicon}
        if noticed != languages:
            failures.append("%s cut from the lexicons: noticed in %s of %s" % (key, sorted(noticed), sorted(languages)))
    if missing_keys({"NO_SUCH_KEY": "self test"}, lexicons(files, True)) == []:
        failures.append("a key no lexicon holds passes")
    if missing_keys({"MENU_BACK": "self test"}, lexicons(files, False)) == []:
        failures.append("a key of the base lexicon alone passes the code's lookup")
    for failure in failures:
        print("self test: " + failure)
    return 1 if failures else 0


def main(argv):
    files, menu_keys = demo_files()
    code_wanted = level_keys(files)
    for key, where in code_keys().items():
        code_wanted.setdefault(key, where)
    if argv == ["--self-test"]:
        return self_test(files, menu_keys, code_wanted)
    missing = missing_keys(menu_keys, lexicons(files, True)) + missing_keys(code_wanted, lexicons(files, False))
    wanted = {**code_wanted, **menu_keys}
    for language, key, where in missing:
        print("%s: no text for %s (%s)" % (language, key, where))
    if missing:
        print("%d keys without a text in the demo's lexicons" % len(missing))
        return 1
    print("the demo's lexicons hold all %d keys" % len(wanted))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
