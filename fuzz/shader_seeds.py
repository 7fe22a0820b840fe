#!/usr/bin/env python3
"""Seeds of the shader file fuzz target: the demo generator's ".rs" files,
with their builder names turned to the target's builder "B", and a few small
files of the syntax the reader takes.

    python3 fuzz/shader_seeds.py CORPUS   # CORPUS/shader_file/*
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402

SMALL = {
    "values.rs": b'subshader A B/v {\r\n  t TRUE; f 2Dmap; v 1 2 3; w 1 2 3 4; s "two words"; // end\r\n}\r\n',
    "comments.rs": b"/* head */ subshader A B/v { k /*/ 1; }\nsubshader C b/w {}\n",
    "broken.rs": b'subshader A B/v { k 1; }\nsubshader B B/x { "open\n',
}


def main(corpus):
    folder = os.path.join(corpus, "shader_file")
    os.makedirs(folder, exist_ok=True)
    seeds = dict(SMALL)
    for name, data in make_demo.shader_files().items():
        if name.endswith(".rs"):
            seeds[os.path.basename(name)] = re.sub(rb"(subshader\s+\S+\s+)[^/\s]+/", rb"\1B/", data)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
