#!/usr/bin/env python3
"""Seeds of the mesh fuzz targets, written with the demo generator's own
writers: ".sm" files of every version and shape the reader takes,
collision mesh streams (first byte: the class, 0 the simple collision mesh,
1 the grid collision mesh, 2 the portal mesh), ".samples" light
sampling files and ".tm" tree files.

    python3 fuzz/mesh_seeds.py CORPUS   # CORPUS/standard_mesh/*.sm, CORPUS/ai_mesh/*.sm,
                                        # CORPUS/collision_mesh/*, CORPUS/light_sampling/*,
                                        # CORPUS/tree_mesh/*.tm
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


# Two doors one behind the other and a triangle; a quad on its own.
PORTALS = [[(-1.0, 0.0, 0.0), (-1.0, 2.0, 0.0), (1.0, 2.0, 0.0), (1.0, 0.0, 0.0)],
           [(-1.0, 0.0, -2.0), (-1.0, 2.0, -2.0), (1.0, 2.0, -2.0), (1.0, 0.0, -2.0)],
           [(3.0, 0.0, 0.0), (4.0, 1.0, 0.0), (5.0, 0.0, 0.0)]]


def collision_seeds():
    """Each (class byte, stream data)."""
    crate = [tri + (0,) for tri in make_demo.box_triangles()]
    floor = floor_grid(12)
    normals = [(0.0, 1.0, 0.0)] * len(floor[0])
    return {
        "box": (0, make_demo.simple_collision_mesh(make_demo.BOX_CORNERS, crate)),
        "grid": (0, make_demo.simple_collision_mesh(*floor)),
        "flat": (0, make_demo.simple_collision_mesh([(0.0, 0.0, 0.0)] * 3, [(0, 1, 2, 4)])),
        "grid_floor": (1, make_demo.grid_collision_mesh(*floor, top_cells=3, patch_cells=4)),
        "grid_smooth": (1, make_demo.grid_collision_mesh(*floor, top_cells=2, patch_cells=6, vertex_normals=normals)),
        "portals": (2, make_demo.portal_mesh(PORTALS)),
        "portals_v1": (2, make_demo.portal_mesh(PORTALS[:1], version=1)),
        "portals_v3": (2, make_demo.portal_mesh(PORTALS, version=3)),
    }


def mesh_seeds(collision):
    simple = (make_demo.SIMPLE_COLLISION_MESH, collision["box"][1])
    grid = (make_demo.SIMPLE_COLLISION_MESH, collision["grid"][1])
    floor = (make_demo.GRID_COLLISION_MESH, collision["grid_floor"][1])
    portals = (make_demo.PORTAL_MESH, collision["portals"][1])
    sm = make_demo.standard_mesh
    return {
        "crate.sm": make_demo.crate_mesh(),
        "lods.sm": sm(BOX, [simple], [[block(300)], [block(120), block(80)], [block(60)], [block(30)]]),
        "shadow.sm": sm(BOX, [simple, None, grid], [[block(24, "/Shaders/plain", 4), block(6, "glass", 1)]],
                        version=9, shadow_lods=[[block(12)], [block(6), block(3)]]),
        "lightmap.sm": sm(BOX, [], [[block(200)], [block(100)], [block(50)]], version=10, lightmap=1),
        "points.sm": sm(BOX, [simple], [[dict(block(9, stride=40), primitive=1)]], version=10),
        "building.sm": sm(BOX, [floor, simple], [[block(36)]], version=9, portal=portals),
        # Unit boxes whose corners the animated reading's skin covers.
        "animated.sm": sm(BOX, [], [[make_demo.box_render_block("skin"), make_demo.box_render_block("cap")],
                                    [make_demo.box_render_block("skin")]]),
    }


def samples_file(width, height, lit):
    """A ".samples" file: the sizes, then a position and normal per texel;
    texels not in lit are uncovered (position 0, 0, 0)."""
    out = struct.pack("<ii", width, height)
    for i in range(width * height):
        position = (float(i % width), 0.5, float(i // width)) if i in lit else (0.0, 0.0, 0.0)
        out += struct.pack("<6f", *position, 0.0, 1.0, 0.0)
    return out


def light_sampling_seeds():
    return {
        "centre.samples": samples_file(7, 7, {24}),
        "rows.samples": samples_file(8, 4, set(range(0, 32, 3))),
        "dark.samples": samples_file(2, 2, set()),
    }


def tree_seeds(collision):
    """The demo's tree, and the same tree with the box as its collider."""
    return {"demotree.tm": make_demo.tree_mesh(),
            "collider.tm": make_demo.tree_mesh((make_demo.SIMPLE_COLLISION_MESH, collision["box"][1]))}


def main(argv):
    if len(argv) != 1:
        print("usage: mesh_seeds.py CORPUS", file=sys.stderr)
        return 2
    collision = collision_seeds()
    folders = {
        "collision_mesh": {name: struct.pack("<B", kind) + data for name, (kind, data) in collision.items()},
        "standard_mesh": mesh_seeds(collision),
        # An AI mesh is a standard mesh read from the level's AI mesh folder.
        "ai_mesh": mesh_seeds(collision),
        "light_sampling": light_sampling_seeds(),
        "tree_mesh": tree_seeds(collision),
    }
    for folder, files in folders.items():
        os.makedirs(os.path.join(argv[0], folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(argv[0], folder, name), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
