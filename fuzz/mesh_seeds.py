#!/usr/bin/env python3
"""Seeds of the mesh fuzz targets, written with the demo generator's own
writers: ".sm" files of every version and shape the reader takes, and
collision mesh streams (first byte: the class, 0 the simple collision mesh).

    python3 fuzz/mesh_seeds.py CORPUS   # CORPUS/standard_mesh/*.sm, CORPUS/collision_mesh/*
"""

import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402

BOX = ((-1.0, -1.0, -1.0), (1.0, 1.0, 1.0))


def block(vertices, material="paint", flags=0, stride=make_demo.MESH_VERTEX_STRIDE):
    """A triangle-list block of the given number of vertices."""
    data = bytes((i * 7) & 0xFF for i in range(vertices * stride))
    indexes = [i % vertices for i in range(max(3, vertices - vertices % 3))]
    return {"material": material, "vertices": data, "indexes": indexes, "stride": stride, "flags": flags}


def floor_grid(side):
    """side x side cells of two floor triangles each, one material a cell."""
    positions = [(float(x), 0.0, float(z)) for z in range(side + 1) for x in range(side + 1)]
    faces = []
    for z in range(side):
        for x in range(side):
            a = z * (side + 1) + x
            b, c, d = a + 1, a + side + 1, a + side + 2
            faces += [(a, c, b, (x + z) % 91), (b, c, d, 90)]
    return positions, faces


def collision_seeds():
    crate = [tri + (0,) for tri in make_demo.box_triangles()]
    return {
        "box": make_demo.simple_collision_mesh(make_demo.BOX_CORNERS, crate),
        "grid": make_demo.simple_collision_mesh(*floor_grid(12)),
        "flat": make_demo.simple_collision_mesh([(0.0, 0.0, 0.0)] * 3, [(0, 1, 2, 4)]),
    }


def mesh_seeds(collision):
    simple = (make_demo.SIMPLE_COLLISION_MESH, collision["box"])
    grid = (make_demo.SIMPLE_COLLISION_MESH, collision["grid"])
    sm = make_demo.standard_mesh
    return {
        "crate.sm": make_demo.crate_mesh(),
        "lods.sm": sm(BOX, [simple], [[block(300)], [block(120), block(80)], [block(60)], [block(30)]]),
        "shadow.sm": sm(BOX, [simple, None, grid], [[block(24, "/Shaders/plain", 4), block(6, "glass", 1)]],
                        version=9, shadow_lods=[[block(12)], [block(6), block(3)]]),
        "lightmap.sm": sm(BOX, [], [[block(200)], [block(100)], [block(50)]], version=10, lightmap=1),
        "points.sm": sm(BOX, [simple], [[dict(block(9, stride=40), primitive=1)]], version=10),
    }


def main(argv):
    if len(argv) != 1:
        print("usage: mesh_seeds.py CORPUS", file=sys.stderr)
        return 2
    collision = collision_seeds()
    folders = {
        "collision_mesh": {name: struct.pack("<B", 0) + data for name, data in collision.items()},
        "standard_mesh": mesh_seeds(collision),
    }
    for folder, files in folders.items():
        os.makedirs(os.path.join(argv[0], folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(argv[0], folder, name), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
