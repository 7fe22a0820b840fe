#!/usr/bin/env python3
"""Seeds of the menu file fuzz target: the demo generator's menu files (the
older form and the other classes come from our saves in fuzz_seeds).

    python3 fuzz/menu_seeds.py CORPUS   # CORPUS/lumo_file/generated_*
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
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
