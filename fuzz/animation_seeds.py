#!/usr/bin/env python3
"""Seeds of the skeleton and bone animation fuzz targets, written with the
demo generator's own writers: the demo soldier's skeleton in both versions
the demo clips and animation caches naming them.

    python3 fuzz/animation_seeds.py CORPUS   # CORPUS/skeleton/*.ske, CORPUS/bone_animation/*.baf,
                                             # CORPUS/animation_cache/*.dat
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402

if __name__ == "__main__":
    make_demo.write_animation_samples(sys.argv[1])
