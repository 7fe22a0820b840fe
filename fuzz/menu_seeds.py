#!/usr/bin/env python3
"""Seeds of the menu file fuzz target: the demo generator's menu files (the
older form and the other classes come from our saves in fuzz_seeds); and of
the menu font targets: the generator's ".dif" and ".font" fonts with a few
edges of their own; and of the lexicon target: the generator's base and mod
lexicons.

    python3 fuzz/menu_seeds.py CORPUS   # CORPUS/lumo_file/generated_*, CORPUS/dif_font/*, CORPUS/table_font/*,
                                        # CORPUS/lexicon/generated_*, CORPUS/console/profile_*,
                                        # CORPUS/control_script/profile_*
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402


def main(argv):
    folder = os.path.join(argv[1], "lumo_file")
    os.makedirs(folder, exist_ok=True)
    for path, data in sorted(make_demo.menu_files().items()):
        with open(os.path.join(folder, "generated_" + path.rsplit("/", 1)[1]), "wb") as f:
            f.write(data)
    fonts = make_demo.menu_font_files()
    settings = make_demo.settings_files()
    seeds = {
        "lexicon": {"generated_base.lex": settings[make_demo.BASE_LEXICON],
                    "generated_mod.lex": settings[make_demo.MOD + "lexiconAll.dat"]},
        "dif_font": {"Menu.dif": fonts[make_demo.MENU_FONT_DIF],
                     "crlf.dif": fonts[make_demo.MENU_FONT_DIF].replace(b"\n", b"\r\n"),
                     "version2.dif": b"header 2 Two Sizes\n10 12 14.5\nkerning 1\n65 86 -1\nglyphs 1\n"
                                     b"65 1 8 1 -2 0 0 8 12\n"},
        "table_font": {"Halvo.font": fonts[make_demo.MENU_FONT_TABLE],
                       "edge.font": b"Version = 1\nTexture = t.tga\nCharacterHeight = 70\n0x41 190 50 30\n"
                                    b"0xff -5 -5 -5\n# a comment\n"},
    }
    # Options, profiles and controls: each file of the generator's profile,
    # for the console and for the control-map and player-name readers.
    profile = make_demo.MOD + "Settings/Profiles/Custom/"
    profile_files = {"profile_" + path[len(profile):].replace("/", "_"): data
                     for path, data in settings.items() if path.startswith(profile) and path.endswith(".con")}
    seeds["console"] = profile_files
    seeds["control_script"] = profile_files
    for kind, files in seeds.items():
        os.makedirs(os.path.join(argv[1], kind), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(argv[1], kind, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
