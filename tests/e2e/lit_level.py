#!/usr/bin/env python3
"""Writes the light-map tracer's test level "Lit" into a demo folder: 64 x 64
units of flat patch terrain at height 1 (one patch, a light-map texel a
unit), a grey colour texture and a grey palette for the merge, a light-mapped 4 x 4 x 4 box standing on it
at (32, 1, 32) with its 24 samples (a row of four a face, in the order
+x, -x, +y, -y, +z, -z), and a lamp: a demo crate of the template
"lamp:1_radius:10_fov:10_intensity:1" four units above (12, 1, 12). The light-map scripts set ambient light 0.1
and one light of intensity 0.4 from 45 degrees above the east (+x). The
level plays the demo's game mode, so a server can host it.

    lit_level.py <demo folder> <scripts folder>
"""
import os
import struct
import sys

LEVEL = "Levels/Lit/"
SIDE = 64
GROUND = 1.0
BOX_CENTRE = (32.0, 3.0, 32.0)
BOX_HALF = 2.0
LAMP = (12.0, 5.0, 12.0)
LAMP_TEMPLATE = "lamp:1_radius:10_fov:10_intensity:1"
AMBIENT, SUN = 0.1, 0.4
LIGHTS = ("RayTracer.ambientIntensity %g" % AMBIENT, "RayTracer.light.create", "RayTracer.light.direction 1/1/0",
          "RayTracer.light.intensity %g" % SUN)
# The faces of the box: axis, side.
FACES = ((0, 1), (0, -1), (1, 1), (1, -1), (2, 1), (2, -1))


def write(root, name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def box_samples():
    """Four samples a face, at the middles of its quarters, a row a face; two
    rows more that the mesh does not cover (all zero) make 4 x 8 texels."""
    out = struct.pack("<ii", 4, 8)
    for axis, side in FACES:
        others = [k for k in range(3) if k != axis]
        for a in (-1.0, 1.0):
            for b in (-1.0, 1.0):
                position = [0.0, 0.0, 0.0]
                position[axis] = side * BOX_HALF
                position[others[0]], position[others[1]] = a, b
                normal = [0.0, 0.0, 0.0]
                normal[axis] = float(side)
                out += struct.pack("<6f", *position, *normal)
    return out + bytes(2 * 4 * 24)


def main(argv):
    root, scripts = argv[1], argv[2]
    sys.path.insert(0, scripts)
    import make_demo as demo

    size = (2 * BOX_HALF,) * 3
    corners = demo.box_corners(size)
    collision = demo.simple_collision_mesh(corners, [tri + (0,) for tri in demo.box_triangles()])
    box = ((-BOX_HALF,) * 3, (BOX_HALF,) * 3)
    write(root, "StandardMesh/litbox.sm",
          demo.standard_mesh(box, [(demo.SIMPLE_COLLISION_MESH, collision)],
                             [[demo.box_render_block(demo.MESH_MATERIALS["crate"], size)]], version=10, lightmap=1))
    write(root, "StandardMesh/litbox.samples", box_samples())
    # A height sample of 0 would read as the sea floor: 1 a sample, one unit at y scale 256.
    write(root, LEVEL + "Heightmap.raw", struct.pack("<H", int(GROUND)) * (SIDE * SIDE))
    write(root, LEVEL + "Textures/tx00x00.tga", demo.targa([[(128, 128, 128, 255)] * SIDE] * SIDE, depth=24))
    # The merge's palette: light value i makes i / 255 of the colour.
    write(root, LEVEL + "Textures/TerrainPalette.act", bytes(i for i in range(256) for _ in range(3)))
    # The world keeps the demo's size: the game mode's spawn points and
    # control points stand where the demo has them.
    write(root, LEVEL + "Init.con", demo.lines(
        "Console.worldsize 512",
        "Object.initGrid 0/0 512/512 0 0/0/0",
        "run Terrain.con"))
    for mode in ("conquest.con", "gametypes/conquest.con"):
        with open(os.path.join(root, "Levels/Demo", mode), "rb") as f:
            write(root, LEVEL + mode, f.read())
    write(root, LEVEL + "Terrain.con", demo.lines(
        "GeometryTemplate.create PatchTerrain LitTerrain",
        "GeometryTemplate.file " + LEVEL + "Heightmap",
        "GeometryTemplate.worldSize %d" % SIDE,
        "GeometryTemplate.yScale 256",
        "GeometryTemplate.waterLevel 0",
        "GeometryTemplate.materialMap none",
        "GeometryTemplate.materialSize %d" % SIDE,
        "GeometryTemplate.texBaseName " + LEVEL + "Textures/tx",
        "GeometryTemplate.texOffsetX 0",
        "GeometryTemplate.texOffsetY 0",
        "GeometryTemplate.shadowPrecision 1",
        "ObjectTemplate.create SimpleObject LitGround",
        "ObjectTemplate.geometry LitTerrain",
        "Object.create LitGround"))
    write(root, LEVEL + "StaticObjects.con", demo.lines(
        "GeometryTemplate.create StandardMesh litbox",
        "GeometryTemplate.file litbox",
        "ObjectTemplate.create SimpleObject LitBox",
        "ObjectTemplate.geometry litbox",
        "Object.create LitBox",
        "Object.absolutePosition %g/%g/%g" % BOX_CENTRE,
        "ObjectTemplate.create SimpleObject " + LAMP_TEMPLATE,
        "ObjectTemplate.geometry crate",
        "Object.create " + LAMP_TEMPLATE,
        "Object.absolutePosition %g/%g/%g" % LAMP))
    write(root, LEVEL + "terrainLightmap.con", demo.lines(*LIGHTS))
    write(root, LEVEL + "objectsLightmap.con", demo.lines(*LIGHTS, "RayTracer.addIgnoreObjectTemplate LitGround"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
