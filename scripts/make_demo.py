#!/usr/bin/env python3
"""Writes the demo mod: a game folder whose dedicated server loads the level
"Demo" (a patch terrain, a falling crate, two rocks, two spawn groups) and
then "Ridge", the same layout on hills of another seed.

    python3 scripts/make_demo.py ROOT                       # loose files
    python3 scripts/make_demo.py ROOT --packed --halvo BIN  # content in archives

The packed form is what a released mod looks like: the content folders go into
the mod folder's archives ("Common.rfa", "Objects.rfa", "Animations.rfa",
"StandardMesh.rfa") and
each level into "mods/Halvo/Levels/<level>.rfa", each made by Halvo's own
"+makeArchive" tool in a private scratch folder; only the mod's start script
and settings stay loose.

Everything is deterministic: the same bytes on every run (the height map comes
from a fixed seed, archive entries carry a fixed file time). The generator
writes only below ROOT and deletes nothing there: a file that already holds
the same bytes is left alone, one that differs stops the run before anything
is written.
"""

import argparse
import functools
import math
import os
import struct
import subprocess
import sys
import tempfile

import lumo_writer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import menu_markers  # noqa: E402  (the checks' copy of the screens' landmarks)
import menu_join  # noqa: E402  (the join, host and loading screens)
import menu_hud  # noqa: E402  (the in-game screen's HUD)
import menu_panels  # noqa: E402  (the in-game panels' overlays)
import menu_single  # noqa: E402  (the single-player screens)
# Options, profiles and controls.
import menu_options  # noqa: E402
import menu_spawn  # noqa: E402  (spawn screen and debriefing)
import menu_icons  # noqa: E402  (the lists' and panels' icons)
import menu_texts  # noqa: E402  (the game's messages no screen words)

MOD = "mods/Halvo/"
# The levels of the map list, in order, each with the seed of its height map.
LEVELS = [("Demo", 20261214), ("Ridge", 20270307)]

# The demo's battle layout: two bases and a contested middle. The duel
# layout (--duel) keeps the neutral DemoPoint where team 1 spawns and ten
# tickets a team, for the tests of a round played on one point.
DUEL = False
# Without the strategic AI and the bots that fill the round (the duel has none either).
NO_BOTS = False
# The battle's rounds of a minute or two that the tests play, not the demo's longer ones.
SHORT_ROUNDS = False

# Height map: 256 x 256 little-endian 16-bit samples, rows along x.
HEIGHTMAP_SIDE = 256
HEIGHT_MIN = 8192
HEIGHT_MAX = 16383
FLAT_HEADER_SIZE = 156

# File time of every archive entry (2026-01-01 00:00:00 UTC).
FIXED_TIME = 1767225600


def lines(*text):
    return "".join(line + "\n" for line in text).encode("ascii")


def heightmap(seed=LEVELS[0][1], mirrored=False):
    """Rolling hills: a coarse random lattice, smoothly interpolated, with
    the flat squares of every level; mirrored, the half beyond the middle
    is the other half turned round it, with base 1's plateau at base 2."""
    state = seed
    lattice_side = 9  # 8 x 8 cells of 32 samples each, edges included
    lattice = []
    for _ in range(lattice_side * lattice_side):
        # Lehmer generator modulo 2^31 - 1, the engine's own random numbers.
        state = state * 16807 % 2147483647
        lattice.append(state / 2147483647.0)

    def smooth(t):
        return t * t * (3.0 - 2.0 * t)

    span = HEIGHT_MAX - HEIGHT_MIN
    cell = HEIGHTMAP_SIDE // (lattice_side - 1)
    out = bytearray()
    for z in range(HEIGHTMAP_SIDE):
        gz, fz = divmod(z, cell)
        tz = smooth(fz / cell)
        for x in range(HEIGHTMAP_SIDE):
            gx, fx = divmod(x, cell)
            tx = smooth(fx / cell)
            a = lattice[gz * lattice_side + gx]
            b = lattice[gz * lattice_side + gx + 1]
            c = lattice[(gz + 1) * lattice_side + gx]
            d = lattice[(gz + 1) * lattice_side + gx + 1]
            top = a + (b - a) * tx
            bottom = c + (d - c) * tx
            value = HEIGHT_MIN + int((top + (bottom - top) * tz) * span)
            value = min(HEIGHT_MAX, max(HEIGHT_MIN, value))
            out += value.to_bytes(2, "little")
    if not mirrored:
        return ramp(flatten(flatten(bytes(out), PLATEAU), CRATE_GROUND), CRATE_GROUND, MIDDLE_RAMP)
    middle = (min(CRATE_GROUND[0], MIRROR_AXIS - CRATE_GROUND[1]), CRATE_GROUND[1], CRATE_GROUND[2])
    samples = flatten(flatten(mirror(bytes(out)), PLATEAU), turned(PLATEAU))
    return ramp(flatten(samples, middle), middle, MIDDLE_RAMP)


# A mirrored level turns sample (i, j) into (MIRROR_AXIS - i, MIRROR_AXIS - j)
# round world (250, 250), halfway between the bases (100, 100) and (400,
# 400), and what stands at base 1 for both teams stands at base 2 too.
# Without it the bots of Ridge's team 2 won seven rounds of ten and more.
MIRROR_AXIS = 125 * 2
MIRRORED_LEVELS = ("Ridge",)


def turned_place(x, z):
    """The world position (x, z) turned round the middle of a mirrored level."""
    return (2.0 * MIRROR_AXIS - x, 2.0 * MIRROR_AXIS - z)


def turned(square):
    """A flat square turned round the middle."""
    first, last, value = square
    return (MIRROR_AXIS - last, MIRROR_AXIS - first, value)


def mirror(samples):
    """The samples with each one beyond the middle's diagonal (and the far
    half of the diagonal) taken from its turned place: both bases have the
    same ground between them and the middle."""
    out = bytearray(samples)
    for j in range(HEIGHTMAP_SIDE):
        for i in range(HEIGHTMAP_SIDE):
            mi, mj = MIRROR_AXIS - i, MIRROR_AXIS - j
            if mi < 0 or mj < 0 or not (i + j > MIRROR_AXIS or (i + j == MIRROR_AXIS and i > j)):
                continue
            source = (mj * HEIGHTMAP_SIDE + mi) * 2
            offset = (j * HEIGHTMAP_SIDE + i) * 2
            out[offset:offset + 2] = samples[source:source + 2]
    return bytes(out)


# The plateau: samples 40 to 70 in x and z (world 80 to 140) at height 30.0
# (12800 x yScale 0.6 / 256), flat ground for the bots' path tests.
PLATEAU = (40, 70, 12800)

# The ground under the falling crate: samples 120 to 136 in x and z (world
# 240 to 272) at height 33.0 (14080 x yScale 0.6 / 256).
CRATE_GROUND = (120, 136, 14080)


# The samples around the crate's ground over which the hills ease into its
# height: without them the ground round the middle stood as a cliff of up
# to 11 units on Ridge, and the bots took the middle from its foot, on the
# side one team reached first.
MIDDLE_RAMP = 12


def ramp(samples, square, width):
    """The samples with a ring of the given width round the flat square
    eased from the square's height to the ground's own."""
    first, last, value = square
    out = bytearray(samples)
    for z in range(max(0, first - width), min(HEIGHTMAP_SIDE - 1, last + width) + 1):
        for x in range(max(0, first - width), min(HEIGHTMAP_SIDE - 1, last + width) + 1):
            d = max(first - x, x - last, first - z, z - last)
            if d <= 0:
                continue
            t = d / float(width + 1)
            t = t * t * (3.0 - 2.0 * t)
            offset = (z * HEIGHTMAP_SIDE + x) * 2
            own = int.from_bytes(out[offset:offset + 2], "little")
            out[offset:offset + 2] = int(value + (own - value) * t).to_bytes(2, "little")
    return bytes(out)


def flatten(samples, square):
    """The samples with the square (first and last sample in x and z, value) made flat."""
    first, last, value = square
    out = bytearray(samples)
    for z in range(first, last + 1):
        for x in range(first, last + 1):
            offset = (z * HEIGHTMAP_SIDE + x) * 2
            out[offset:offset + 2] = value.to_bytes(2, "little")
    return bytes(out)


# --- Standard meshes (".sm") and their collision meshes ----------------------
#
# The writers follow the engine's readers byte for byte. The collision tree is
# built as the engine's build step builds it, in single precision, so the
# engine builds the same tree from the demo's triangles (whose coordinates
# are exact in binary).

SIMPLE_COLLISION_MESH = 0xEB97C2FA
SIMPLE_COLLISION_MESH_VERSION = 5
GRID_COLLISION_MESH = 0x62FCC2FE
GRID_COLLISION_MESH_VERSION = 2
PORTAL_MESH = 0x99C3C2FC
PORTAL_MESH_VERSION = 4
TRIANGLE_LIST = 4
# Position, normal and one texture coordinate: 32 bytes a vertex.
MESH_VERTEX_FORMAT = 0x411
MESH_VERTEX_STRIDE = 32


def f32(x):
    """x rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def i32(v):
    return struct.pack("<i", v)


def vec3(v):
    return struct.pack("<3f", *v)


def sub(a, b):
    return tuple(f32(x - y) for x, y in zip(a, b))


def dot3(a, b):
    return f32(f32(f32(a[0] * b[0]) + f32(a[1] * b[1])) + f32(a[2] * b[2]))


def cross3(a, b):
    return (f32(a[1] * b[2] - a[2] * b[1]), f32(a[2] * b[0] - a[0] * b[2]), f32(a[0] * b[1] - a[1] * b[0]))


def normalized(v):
    """As the engine normalises: near-unit vectors stay, tiny ones become zero."""
    s = dot3(v, v)
    if abs(s - 1.0) < 1.1920929e-7:
        return v
    if s < 1.1920929e-7:
        return (0.0, 0.0, 0.0)
    scale = f32(1.0 / f32(math.sqrt(s)))
    return tuple(f32(c * scale) for c in v)


def face_normal(positions, face):
    """The tree's face normal: normalize((c - b) x (b - a))."""
    a, b, c = (positions[i] for i in face[:3])
    return normalized(cross3(sub(c, b), sub(b, a)))


def collision_box(positions):
    """The mesh box: grown from the origin to hold every vertex."""
    lo = [0.0, 0.0, 0.0]
    hi = [0.0, 0.0, 0.0]
    for p in positions:
        for k in range(3):
            lo[k] = min(lo[k], p[k])
            hi[k] = max(hi[k], p[k])
    return tuple(lo), tuple(hi)


class CollisionTree:
    """The engine's tree of collision triangles: split passes along the axes
    until leaves hold fewer than ten faces."""

    def __init__(self, positions, faces):
        self.positions = positions
        self.normals = [face_normal(positions, f) for f in faces]
        self.faces = faces
        self.root = {"faces": list(range(len(faces))), "point": (0.0, 0.0, 0.0), "normal": (0.0, 0.0, 0.0),
                     "front": None, "back": None}
        self.node_count = 0
        self.entry_count = len(faces)

    def classify(self, face, point, normal):
        bits = 0
        for index in self.faces[face][:3]:
            bits |= 1 if dot3(sub(self.positions[index], point), normal) >= 0.0 else 2
        return bits

    def split(self, lo, hi, axis):
        self.split_node(self.root, lo, hi, axis)

    def split_node(self, node, lo, hi, axis):
        faces = node["faces"]
        if not faces:
            for child in ("front", "back"):
                if node[child] is not None:
                    self.split_node(node[child], lo, hi, axis)
            return
        if len(faces) < 10:
            return
        point = tuple(lo[k] if axis[k] != 0.0 else 0.0 for k in range(3))
        n = float(len(faces))
        best, best_point = 10.0, None
        while True:
            bits = [self.classify(f, point, axis) for f in faces]
            score1 = abs(f32(f32(sum(1 for b in bits if b & 1) / n) - 0.5))
            score2 = abs(f32(f32(sum(1 for b in bits if b & 2) / n) - 0.5))
            if score1 < best:
                best, best_point = score1, point
            if score2 < best:
                best, best_point = score2, point
            step = tuple(f32(point[k] + axis[k]) for k in range(3))
            if step == point or not all(step[k] <= hi[k] for k in range(3)):
                break
            point = step
        node["point"], node["normal"] = best_point, axis
        front = [f for f in faces if self.classify(f, best_point, axis) & 1]
        back = [f for f in faces if self.classify(f, best_point, axis) & 2]
        for child, listed in (("front", front), ("back", back)):
            if listed:
                node[child] = {"faces": listed, "point": (0.0, 0.0, 0.0), "normal": (0.0, 0.0, 0.0),
                               "front": None, "back": None}
                self.node_count += 1
                self.entry_count += len(listed)
        node["faces"] = []

    def build(self, box=None):
        """The pass sequence of the collision meshes over the box (by
        default the simple collision mesh's, which holds the origin); the
        simple collision mesh makes no passes over a degenerate box."""
        lo, hi = box if box is not None else collision_box(self.positions)
        size = sub(hi, lo)
        if box is None and math.sqrt(dot3(size, size)) < 0.001:
            return
        x, y, z = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)
        passes = [y, y] + ([y, y] if size[1] > 100 else []) + [z, x] * 3
        for axis in passes:
            self.split(lo, hi, axis)
        while True:
            applied = False
            if size[2] > 100:
                self.split(lo, hi, z)
                self.split(lo, hi, z)
                applied = True
            if size[0] > 100:
                self.split(lo, hi, x)
                self.split(lo, hi, x)
                applied = True
            if not applied:
                break
            size = tuple(f32(c - 100.0) for c in size)

    def node_bytes(self, node):
        out = vec3(node["point"]) + vec3(node["normal"]) + u32(len(node["faces"]))
        out += b"".join(u32(f) for f in node["faces"])
        out += u8(node["front"] is not None) + u8(node["back"] is not None)
        for child in ("front", "back"):
            if node[child] is not None:
                out += self.node_bytes(node[child])
        return out

    def to_bytes(self):
        out = u32(self.entry_count) + u32(self.node_count) + u32(len(self.faces))
        for face, normal in zip(self.faces, self.normals):
            # Normal, query stamp 0, three vertex indexes, material.
            out += vec3(normal) + i32(0) + struct.pack("<3i", *face[:3]) + i32(face[3])
        return out + self.node_bytes(self.root)


def simple_collision_mesh(positions, faces):
    """A simple collision mesh's stream data: faces are (a, b, c, material);
    each vertex carries the material of the last face that uses it."""
    materials = [0] * len(positions)
    for face in faces:
        for index in face[:3]:
            materials[index] = face[3]
    tree = CollisionTree(positions, faces)
    tree.build()
    out = u32(SIMPLE_COLLISION_MESH_VERSION) + u32(len(positions))
    out += b"".join(vec3(p) + u16(m) + u16(0) for p, m in zip(positions, materials))
    out += u32(len(faces)) + b"".join(struct.pack("<4H", *face) for face in faces)
    return out + tree.to_bytes()


def grid_collision_mesh(positions, faces, top_cells=4, patch_cells=8, vertex_normals=None):
    """A grid collision mesh's stream data. faces are (a, b, c, material),
    their normals those of the collision tree (normalize((c - b) x (b - a))).
    The area is the square from the smallest x and z of the vertices that
    holds them all; each top cell has one patch over its own rectangle with
    patch_cells x patch_cells cells, and a triangle is listed in every patch
    cell its (x, z) bounds touch. vertex_normals, one per vertex, give the
    smooth normals."""
    min_x = min(p[0] for p in positions)
    min_z = min(p[2] for p in positions)
    side = max(max(p[0] for p in positions) - min_x, max(p[2] for p in positions) - min_z)
    width = side / top_cells
    cells_per_unit = f32(patch_cells / width)
    # A little slack so that the engine's single-precision cells find
    # every triangle that touches them.
    slack = 1e-3 / cells_per_unit
    short = len(faces) < 0xFFFF
    end = 0xFFFF if short else 0xFFFFFFFF
    patches = []
    for i in range(top_cells):
        for j in range(top_cells):
            lo_x, lo_z = min_x + i * width, min_z + j * width
            cells = [[] for _ in range(patch_cells * patch_cells)]
            for t, face in enumerate(faces):
                xs = [positions[k][0] for k in face[:3]]
                zs = [positions[k][2] for k in face[:3]]
                x0 = int(math.floor((min(xs) - slack - lo_x) * cells_per_unit))
                x1 = int(math.floor((max(xs) + slack - lo_x) * cells_per_unit))
                z0 = int(math.floor((min(zs) - slack - lo_z) * cells_per_unit))
                z1 = int(math.floor((max(zs) + slack - lo_z) * cells_per_unit))
                for x in range(max(x0, 0), min(x1, patch_cells - 1) + 1):
                    for z in range(max(z0, 0), min(z1, patch_cells - 1) + 1):
                        cells[x * patch_cells + z].append(t)
            starts, lists = [], []
            for listed in cells:
                starts.append(len(lists))
                lists += listed + [end]
            patches.append(((lo_x, lo_z, lo_x + width, lo_z + width), starts, lists,
                            any(listed for listed in cells)))
    top_starts, top_lists = [], []
    for index, patch in enumerate(patches):
        top_starts.append(len(top_lists))
        top_lists += ([index] if patch[3] else []) + [0xFFFF]
    indexes = [k for face in faces for k in face[:3]]
    normals = vertex_normals or []
    out = u32(GRID_COLLISION_MESH_VERSION) + struct.pack("<4f", min_x, min_z, min_x + side, min_z + side)
    out += u32(top_cells) + u32(len(top_starts)) + b"".join(u32(v) for v in top_starts)
    out += u32(len(top_lists)) + b"".join(u16(v) for v in top_lists)
    out += u32(len(positions)) + b"".join(vec3(p) for p in positions)
    out += u32(len(indexes)) + b"".join(u32(v) for v in indexes)
    out += u32(len(normals)) + b"".join(vec3(n) for n in normals)
    out += u32(len(indexes) if normals else 0) + (b"".join(u32(v) for v in indexes) if normals else b"")
    out += u32(len(faces)) + b"".join(u8(face[3]) for face in faces)
    out += u32(len(faces)) + b"".join(vec3(face_normal(positions, face)) for face in faces)
    out += u32(len(patches))
    for rectangle, starts, lists, _ in patches:
        out += struct.pack("<4f", *rectangle) + struct.pack("<f", cells_per_unit) + u32(patch_cells) + u8(short)
        out += u32(len(starts)) + b"".join(u32(v) for v in starts)
        out += u32(len(lists) if short else 0) + (b"".join(u16(v) for v in lists) if short else b"")
        out += u32(0 if short else len(lists)) + (b"" if short else b"".join(u32(v) for v in lists))
    return out


def portal_mesh(portals, version=PORTAL_MESH_VERSION):
    """A portal mesh's stream data: portals are lists of vertices in order
    around each polygon; versions 2 to 4 carry the tree of the portals' fan
    triangles (the engine builds it again for versions before 4)."""
    out = u32(version) + u32(len(portals))
    for portal in portals:
        out += u32(len(portal)) + b"".join(vec3(v) for v in portal)
    if version < 2:
        return out
    positions, faces = [], []
    for k, portal in enumerate(portals):
        base = len(positions)
        positions += [tuple(f32(c) for c in v) for v in portal]
        faces += [(base, base + i - 1, base + i, k) for i in range(2, len(portal))]
    if positions:
        box = (tuple(min(p[k] for p in positions) for k in range(3)),
               tuple(max(p[k] for p in positions) for k in range(3)))
    else:
        box = ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0))
    tree = CollisionTree(positions, faces)
    tree.build(box)
    return out + tree.to_bytes()


def mesh_string(text):
    data = text.encode("ascii")
    return i32(len(data)) + data


def mesh_block_list(blocks):
    """Blocks are dicts: material, vertices (bytes), indexes (list), and
    optionally primitive, format, stride, flags."""
    out = u32(len(blocks))
    for block in blocks:
        stride = block.get("stride", MESH_VERTEX_STRIDE)
        out += mesh_string(block["material"]) + bytes(12)
        out += i32(block.get("primitive", TRIANGLE_LIST)) + u32(block.get("format", MESH_VERTEX_FORMAT))
        out += u32(stride) + u32(len(block["vertices"]) // stride) + u32(len(block["indexes"]))
        out += u32(block.get("flags", 0))
    for block in blocks:
        out += block["vertices"] + b"".join(u16(i) for i in block["indexes"])
    return out


def standard_mesh(box, collision_meshes, lods, version=8, lightmap=0, shadow_lods=None, portal=None):
    """A ".sm" file: collision_meshes and portal are (class id, data), or None
    for an empty entry; lods and shadow_lods are lists of block lists."""
    out = u32(version) + u32(0) + vec3(box[0]) + vec3(box[1])
    if version >= 10:
        out += u8(lightmap)
    out += u32(len(collision_meshes))
    for entry in collision_meshes:
        out += u32(0) if entry is None else u32(1) + u32(entry[0]) + entry[1]
    out += u32(len(lods)) + b"".join(mesh_block_list(lod) for lod in lods)
    if version >= 9:
        if shadow_lods:
            out += u32(1) + u32(len(shadow_lods)) + b"".join(mesh_block_list(lod) for lod in shadow_lods)
        else:
            out += u32(0)
        out += u32(0) if portal is None else u32(1) + u32(portal[0]) + portal[1]
    return out


# The corners of the unit box centred on the origin: bit 0 x, bit 1 y, bit 2 z.
BOX_CORNERS = [(-0.5 + (i & 1), -0.5 + ((i >> 1) & 1), -0.5 + ((i >> 2) & 1)) for i in range(8)]
# Its six sides: the axis, the side (+1 or -1) and the four corners in order around it.
BOX_SIDES = [(0, -1, (0, 4, 6, 2)), (0, 1, (1, 3, 7, 5)), (1, -1, (0, 1, 5, 4)),
             (1, 1, (2, 6, 7, 3)), (2, -1, (0, 2, 3, 1)), (2, 1, (4, 5, 7, 6))]


def box_triangles():
    """Twelve triangles whose tree normals point out of the box."""
    faces = []
    for axis, side, (a, b, c, d) in BOX_SIDES:
        for tri in ((a, b, c), (a, c, d)):
            if face_normal(BOX_CORNERS, tri)[axis] * side < 0:
                tri = (tri[0], tri[2], tri[1])
            faces.append(tri)
    return faces


def box_corners(size):
    """The corners of a box of the given size centred on the origin."""
    return [tuple(f32(c * s) for c, s in zip(corner, size)) for corner in BOX_CORNERS]


def box_render_block(material, size=(1.0, 1.0, 1.0)):
    """The box as 24 vertices (a side each: position, normal, texture
    coordinate) and 36 indexes."""
    vertices = b""
    indexes = []
    uv = ((0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0))
    for side_index, (axis, side, corners) in enumerate(BOX_SIDES):
        normal = tuple(float(side) if k == axis else 0.0 for k in range(3))
        for corner, (u, v) in zip(corners, uv):
            vertices += vec3(box_corners(size)[corner]) + vec3(normal) + struct.pack("<2f", u, v)
        base = side_index * 4
        indexes += [base, base + 1, base + 2, base, base + 2, base + 3]
    return {"material": material, "vertices": vertices, "indexes": indexes}


# The demo's mesh materials: blocks of "Shaders/demo.rs", each with a Targa
# texture of one colour. The crate and the slab are unlit, so a screenshot
# reads their colours as they are; the rock and the car take the sun.
MESH_MATERIAL_COLOURS = {"crate": (150, 100, 50), "slab": (128, 128, 128), "rock": (60, 55, 50),
                         "car": (200, 40, 40), "boat": (230, 230, 235), "plane": (90, 110, 60),
                         "marker": (255, 60, 200), "rifle": (40, 42, 48), "riflewood": (105, 70, 38)}
MESH_UNLIT = ("crate", "slab", "marker")
MESH_MATERIALS = {name: "/Shaders/demo/" + name for name in MESH_MATERIAL_COLOURS}


def mesh_texture_name(name):
    return "texture/demo/%s.tga" % name


def mesh_texture_files():
    """One 8 x 8 Targa texture of its colour per mesh material."""
    return {mesh_texture_name(name): targa([[colour + (255,)] * 8 for _ in range(8)], depth=24)
            for name, colour in MESH_MATERIAL_COLOURS.items()}


def mesh_material_blocks():
    """The "StandardMesh" blocks of the demo's shader file."""
    out = []
    for name in MESH_MATERIAL_COLOURS:
        out += ["subshader %s StandardMesh/Default" % name, "{",
                "    texture %s;" % mesh_texture_name(name)]
        if name in MESH_UNLIT:
            out.append("    lighting false;")
        out.append("}")
    return out


def boxes_render_block(material, boxes):
    """Boxes of (size, centre) as one block: each box's 24 vertices moved to its centre."""
    vertices = b""
    indexes = []
    for size, centre in boxes:
        block = box_render_block(material, size)
        raw = bytearray(block["vertices"])
        for at in range(0, len(raw), MESH_VERTEX_STRIDE):
            position = struct.unpack_from("<3f", raw, at)
            struct.pack_into("<3f", raw, at, *(p + c for p, c in zip(position, centre)))
        base = len(vertices) // MESH_VERTEX_STRIDE
        vertices += bytes(raw)
        indexes += [base + i for i in block["indexes"]]
    return {"material": material, "vertices": vertices, "indexes": indexes}


# The demo rifle, in its own frame (+z the barrel, +y up), its origin at the
# grip: (size, centre) of the metal boxes and of the wooden ones. The muzzle
# lies at z 0.66; the flash burns a little ahead of it, where the barrel
# hides none of it.
RIFLE_METAL = [((0.06, 0.09, 0.42), (0.0, 0.0, 0.05)),      # receiver
               ((0.026, 0.026, 0.4), (0.0, 0.02, 0.45)),    # barrel
               ((0.04, 0.14, 0.07), (0.0, -0.1, 0.12)),     # magazine
               ((0.04, 0.1, 0.045), (0.0, -0.09, -0.07)),   # grip
               ((0.012, 0.05, 0.012), (0.0, 0.06, 0.6))]    # front sight
RIFLE_WOOD = [((0.05, 0.1, 0.26), (0.0, -0.02, -0.27)),     # stock
              ((0.07, 0.06, 0.2), (0.0, -0.02, 0.34))]      # fore-end
RIFLE_FLASH = (0.0, 0.02, 0.74)


def rifle_mesh():
    """StandardMesh/demorifle.sm: the rifle's two materials, no collision."""
    box = ((-0.05, -0.2, -0.41), (0.05, 0.1, 0.66))
    return standard_mesh(box, [], [[boxes_render_block(MESH_MATERIALS["rifle"], RIFLE_METAL),
                                    boxes_render_block(MESH_MATERIALS["riflewood"], RIFLE_WOOD)]], version=9)


def car_body_mesh():
    """StandardMesh/carbody.sm: the crate's box and collision mesh with the
    car's red material, at the crate's size (the car's physics stay those of
    the crate box)."""
    faces = [tri + (0,) for tri in box_triangles()]
    collision = simple_collision_mesh(BOX_CORNERS, faces)
    box = ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))
    return standard_mesh(box, [(SIMPLE_COLLISION_MESH, collision)], [[box_render_block(MESH_MATERIALS["car"])]])


def crate_portals():
    """The crate's four sides as portals, each wound so that its normal
    (cross(v2 - v0, v1 - v0)) points into the crate: the bots' cover search
    then finds its cover points outside the side facing away from a danger."""
    portals = []
    for axis, side, corners in BOX_SIDES:
        if axis == 1:
            continue
        quad = [BOX_CORNERS[i] for i in corners]
        a = [quad[2][k] - quad[0][k] for k in range(3)]
        b = [quad[1][k] - quad[0][k] for k in range(3)]
        normal = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
        if normal[axis] * side > 0:
            quad.reverse()
        portals.append(quad)
    return portals


def crate_mesh():
    """StandardMesh/crate.sm: version 9, the unit box as one collision mesh,
    one LOD of one triangle-list block and its sides as portals."""
    faces = [tri + (0,) for tri in box_triangles()]
    collision = simple_collision_mesh(BOX_CORNERS, faces)
    box = ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))
    return standard_mesh(box, [(SIMPLE_COLLISION_MESH, collision)], [[box_render_block(MESH_MATERIALS["crate"])]],
                         version=9, portal=(PORTAL_MESH, portal_mesh(crate_portals())))


# The rock's AI mesh: a pyramid of four triangles over a square base.
ROCK_CORNERS = ((-2.0, 0.0, -2.0), (2.0, 0.0, -2.0), (0.0, 0.0, 2.0), (0.0, 3.0, 0.0))


def rock_ai_mesh():
    """AIMeshes/rock_a1.sm: the shape pathfinding cuts a rock with, four
    collision triangles."""
    faces = [(0, 1, 3, 0), (1, 2, 3, 0), (2, 0, 3, 0), (0, 2, 1, 0)]
    collision = simple_collision_mesh(ROCK_CORNERS, faces)
    box = ((-2.0, 0.0, -2.0), (2.0, 3.0, 2.0))
    return standard_mesh(box, [(SIMPLE_COLLISION_MESH, collision)], [[box_render_block("rock")]])


# The slab: a flat box a crate can land on.
SLAB_SIZE = (8.0, 1.0, 8.0)


def slab_mesh():
    """StandardMesh/slab.sm: version 9 without shadow or portals, a box of
    SLAB_SIZE centred on the origin as one collision mesh and one LOD."""
    corners = box_corners(SLAB_SIZE)
    faces = [tri + (0,) for tri in box_triangles()]
    collision = simple_collision_mesh(corners, faces)
    half = tuple(s / 2 for s in SLAB_SIZE)
    box = (tuple(-h for h in half), half)
    return standard_mesh(box, [(SIMPLE_COLLISION_MESH, collision)], [[box_render_block(MESH_MATERIALS["slab"], SLAB_SIZE)]],
                         version=9)


# The terrain editor's marker: a thin post, half of it above the ground.
MARKER_SIZE = (0.6, 3.0, 0.6)


def marker_mesh():
    """StandardMesh/terrainmarker.sm: a post without collision, one LOD."""
    half = tuple(s / 2 for s in MARKER_SIZE)
    box = (tuple(-h for h in half), half)
    return standard_mesh(box, [], [[box_render_block(MESH_MATERIALS["marker"], MARKER_SIZE)]], version=9)


def mesh_files():
    """The standard meshes of the demo, and the AI's."""
    return {"StandardMesh/crate.sm": crate_mesh(), "StandardMesh/slab.sm": slab_mesh(),
            "StandardMesh/terrainmarker.sm": marker_mesh(), "StandardMesh/demorifle.sm": rifle_mesh(),
            "StandardMesh/carbody.sm": car_body_mesh(), "AIMeshes/rock_a1.sm": rock_ai_mesh(), **sky_mesh_files(),
            **vehicle_mesh_files()}


# The sky: a box about the camera showing a blue gradient on its inside, and
# a flat cloud layer whose white texture is mostly see-through. Both are
# unlit, so a screenshot reads the sky's blue as it is.
SKY_BOX_SIZE = 20.0
# Ridge's rain falls from an overcast sky: its own box, in greys.
SKY_MATERIALS = {"sky": "/Shaders/demo/sky", "cloud": "/Shaders/demo/cloud", "overcast": "/Shaders/demo/overcast"}
SKY_TEXTURES = {"sky": "texture/demo/sky.tga", "cloud": "texture/demo/cloud.tga",
                "overcast": "texture/demo/overcast.tga"}
OVERCAST_TOP, OVERCAST_BOTTOM = (96, 104, 116), (168, 174, 182)


def sky_gradient_picture(side=16, top=(50, 110, 230), bottom=(130, 175, 245)):
    """From the top row's colour to the bottom row's: by default deep blue to
    pale blue, blue leading by at least 60 everywhere."""
    return [[tuple(t + (b - t) * y // (side - 1) for t, b in zip(top, bottom)) + (255,) for _ in range(side)]
            for y in range(side)]


def cloud_picture(side=32):
    """White puffs: alpha from a few overlapping rings, at most 96."""
    centres = ((8, 8, 7), (22, 12, 9), (14, 24, 8))
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            a = 0
            for cx, cy, r in centres:
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                a = max(a, int(96 * max(0.0, 1.0 - d / r)))
            row.append((255, 255, 255, a))
        rows.append(row)
    return rows


# The sun's lens flare: three flares along the line through the screen's
# centre and one corona on the sun, white glows the flare sprites tint.
FLARE_TEXTURES = {"flare": "texture/demo/flare.tga", "corona": "texture/demo/corona.tga"}
# The rain's streak, for Ridge's weather.
RAIN_TEXTURE = "texture/demo/rain.tga"


def glow_picture(side, falloff):
    """A white disc whose alpha falls from 255 in the middle to 0 at the rim."""
    half = (side - 1) / 2.0
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            d = min(1.0, (((x - half) ** 2 + (y - half) ** 2) ** 0.5) / half)
            row.append((255, 255, 255, int(255 * (1.0 - d) ** falloff)))
        rows.append(row)
    return rows


def rain_picture(width=8, height=32):
    """A thin vertical streak, brightest in its two middle columns and
    fading at both ends. Its sides are powers of two: the texture manager
    refuses other sizes and draws its default checker instead."""
    columns = {2: 90, 3: 255, 4: 255, 5: 90}
    rows = []
    for y in range(height):
        fade = min(1.0, min(y + 1, height - y) / 6.0)
        rows.append([(255, 255, 255, int(columns.get(x, 0) * fade)) for x in range(width)])
    return rows


def sky_texture_files():
    return {SKY_TEXTURES["sky"]: targa(sky_gradient_picture(), depth=24),
            SKY_TEXTURES["overcast"]: targa(sky_gradient_picture(top=OVERCAST_TOP, bottom=OVERCAST_BOTTOM), depth=24),
            SKY_TEXTURES["cloud"]: targa(cloud_picture()),
            FLARE_TEXTURES["flare"]: targa(glow_picture(32, 1.5)),
            FLARE_TEXTURES["corona"]: targa(glow_picture(64, 2.0)),
            RAIN_TEXTURE: targa(rain_picture())}


def flare_program_files():
    """"Shaders/FlareShader.vert": the program each lens flare geometry loads
    (position through c0-c3, colour and one uv pair passed on)."""
    return {"Shaders/FlareShader.vert": b"""#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_diffuse;
layout(location = 6) in vec2 a_uv;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
void main()
{
    vec4 p = vec4(a_position, 1.0);
    vec4 clip = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));
    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    v_diffuse = a_diffuse;
    v_specular = vec4(0.0);
    v_fog = 1.0;
    v_tex[0] = vec4(a_uv, 0.0, 1.0);
    v_tex[1] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[2] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[3] = vec4(0.0, 0.0, 0.0, 1.0);
}
"""}


def sun_flare_lines():
    """The lens flare template "DemoSun" (three flares, one corona), one
    object of it, and the sky's sun set to that object."""
    out = ["ObjectTemplate.create LensFlare DemoSun", "ObjectTemplate.setLensFlareCount 3",
           "ObjectTemplate.setCoronaCount 1", "ObjectTemplate.initLensFlares"]
    flares = ((1.6, "255/230/170/150"), (0.9, "190/220/255/130"), (2.4, "255/200/140/110"))
    for i, (size, colour) in enumerate(flares):
        out += ["ObjectTemplate.setFlareTexture %s %d" % (FLARE_TEXTURES["flare"][len("texture/"):], i),
                "ObjectTemplate.setFlareSize %g/%g %d" % (size, size, i),
                "ObjectTemplate.setFlareSize2 %g/%g %d" % (size * 1.3, size * 1.3, i),
                "ObjectTemplate.setFlareColor %s %d" % (colour, i),
                "ObjectTemplate.setFlareColor2 %s %d" % (colour, i),
                "ObjectTemplate.setFlareRot 0 %d" % i]
    out += ["ObjectTemplate.setCoronaTexture %s 0" % FLARE_TEXTURES["corona"][len("texture/"):],
            "ObjectTemplate.setCoronaSize 5/5 0", "ObjectTemplate.setCoronaSize2 5/5 0",
            "ObjectTemplate.setCoronaColor 255/250/225/255 0", "ObjectTemplate.setCoronaColor2 255/250/225/255 0",
            "ObjectTemplate.setCoronaRot 0 0",
            "Object.create DemoSun", "Object.name DemoSun", "Sky.setSun DemoSun"]
    return out


def rain_lines():
    """Levels/Ridge/Weather.con: a light rain of thin streaks about the camera."""
    return lines("Weather.initWeather", "WPart.type 0", "WPart.random 0.3", "WPart.partSize 0.04/0.7",
                 "WPart.speed 0/-14/0", "WPart.color 0.75/0.8/0.9/0.45",
                 "WPart.setTexture 0 " + RAIN_TEXTURE[len("texture/"):], "WPart.fadeZ 8",
                 "WPart.radius 25", "WPart.numParticles 600")


def sky_material_blocks():
    """The sky's and the clouds' blocks of the demo's shader file."""
    out = []
    for name in SKY_MATERIALS:
        out += ["subshader %s StandardMesh/Default" % name, "{", "    texture %s;" % SKY_TEXTURES[name],
                "    lighting false;", "}"]
    return out


def inward_box_block(material, size):
    """The box's block with each triangle in both windings, so that it shows
    from inside whatever the cull mode."""
    block = box_render_block(material, size)
    indexes = block["indexes"]
    block["indexes"] = indexes + [i for k in range(0, len(indexes), 3) for i in (indexes[k], indexes[k + 2], indexes[k + 1])]
    return block


def sky_box_block(material, size):
    """The inward box with the gradient running down every side face (v 0 at
    its top edge, 1 at its bottom edge), the top face wholly at v 0 and the
    bottom face at v 1: neighbouring faces meet in the same colours."""
    block = inward_box_block(material, size)
    vertices = bytearray(block["vertices"])
    for at in range(0, len(vertices), 32):
        y, normal_y = struct.unpack_from("<f", vertices, at + 4)[0], struct.unpack_from("<f", vertices, at + 16)[0]
        v = 0.0 if normal_y > 0.5 else 1.0 if normal_y < -0.5 else 0.0 if y > 0 else 1.0
        struct.pack_into("<f", vertices, at + 28, v)
    block["vertices"] = bytes(vertices)
    return block


def sky_mesh_files():
    """StandardMesh/skybox.sm (seen from inside too) and StandardMesh/cloud.sm (a
    thin square the sky flattens and widens); neither has collision."""
    half = SKY_BOX_SIZE / 2
    sky_box = ((-half, -half, -half), (half, half, half))
    cloud_size = (100.0, 1.0, 100.0)
    cloud_box = ((-50.0, -0.5, -50.0), (50.0, 0.5, 50.0))
    return {"StandardMesh/skybox.sm": standard_mesh(sky_box, [], [[sky_box_block(SKY_MATERIALS["sky"], (SKY_BOX_SIZE,) * 3)]]),
            "StandardMesh/skybox_overcast.sm":
                standard_mesh(sky_box, [], [[sky_box_block(SKY_MATERIALS["overcast"], (SKY_BOX_SIZE,) * 3)]]),
            "StandardMesh/cloud.sm": standard_mesh(cloud_box, [], [[box_render_block(SKY_MATERIALS["cloud"], cloud_size)]])}


def sky_geometry_lines(box="skybox"):
    """The geometry templates the sky draws: "SkyBox" (from the box's mesh) and "Cloud"."""
    return ("GeometryTemplate.create StandardMesh SkyBox", "GeometryTemplate.file " + box,
            "GeometryTemplate.create StandardMesh Cloud", "GeometryTemplate.file cloud")


def sky_level_lines(name):
    """Levels/<level>/Sky.con: the sky's geometry templates (the level's init
    runs before the object scripts), then the sky with its cloud layer: on
    Demo a blue sky with one slowly drifting layer and the sun's flare, on
    Ridge an overcast one whose clouds drive by faster with the rain."""
    if name == "Demo":
        return lines(*sky_geometry_lines(), "Sky.initSky", "Sky.addCloud", "Cloud.setTexScale 4",
                     "Cloud.setSpeed 0.01 0.005", *sun_flare_lines())
    return lines(*sky_geometry_lines("skybox_overcast"), "Sky.initSky", "Sky.addCloud", "Cloud.setTexScale 4",
                 "Cloud.setSpeed 0.03 0.012")


# Trees: "TreeMesh/demotree.tm" (version 3), a trunk box and a crown of two
# crossed quads, each a batch with its Targa texture, and the billboard strip
# the tree renderer would generate for it, so a fresh demo needs no
# createBillboards run.
TREE_MESH_VERSION = 3
TREE_VERTEX_FORMAT_BYTES = 44
TREE_BARK = (110, 70, 30)
TREE_LEAVES = (40, 150, 40)
TREE_TRUNK_SIZE = (0.5, 2.5, 0.5)
TREE_CROWN = ((-2.0, 2.0, -2.0), (2.0, 6.0, 2.0))
TREE_BOUNDS = ((-2.0, 0.0, -2.0), (2.0, 6.0, 2.0))
# Slice width, slice height, slice count of the demo tree's billboard.
TREE_BILLBOARD = (32, 64, 8)
TREE_BILLBOARD_PATH = "Billboards"
# Eight trees in a row along the plateau's north edge (flat at height 30).
TREE_ROW = [(82.0 + 8.0 * i, 30.0, 138.0) for i in range(8)]


def tree_texture_name(name):
    return "texture/demo/tree_%s.tga" % name


def leaves_covered(x, y, side):
    """The leaves' shape: a disc filling the texture."""
    r = side / 2.0
    return (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r


def tree_texture_files():
    """Bark brown and opaque; leaves green, transparent outside their disc."""
    side = 16
    leaves = [[TREE_LEAVES + (255,) if leaves_covered(x, y, side) else TREE_LEAVES + (0,) for x in range(side)]
              for y in range(side)]
    return {tree_texture_name("bark"): targa([[TREE_BARK + (255,)] * 8 for _ in range(8)]),
            tree_texture_name("leaves"): targa(leaves)}


def tree_vertex(position, normal, uv):
    """Vertex format 0x2451: position, normal, white diffuse, two coordinate pairs."""
    return vec3(position) + vec3(normal) + u32(0xFFFFFFFF) + struct.pack("<4f", uv[0], uv[1], 0.0, 0.0)


def tree_batch_list(batches):
    return i32(len(batches)) + b"".join(i32(first) + i32(triangles) + mesh_string(texture)
                                        for first, triangles, texture in batches)


def tree_mesh(collider=None):
    """The demo tree: the trunk box (list 1), then the crossed crown quads
    (list 0, one sort direction); collider is (class id, stream data) or none."""
    vertices = b""
    indexes = []
    uv = ((0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0))
    lift = TREE_TRUNK_SIZE[1] / 2.0
    for side_index, (axis, side, corners) in enumerate(BOX_SIDES):
        normal = tuple(float(side) if k == axis else 0.0 for k in range(3))
        for corner, texel in zip(corners, uv):
            x, y, z = box_corners(TREE_TRUNK_SIZE)[corner]
            vertices += tree_vertex((x, y + lift, z), normal, texel)
        base = side_index * 4
        indexes += [base, base + 1, base + 2, base, base + 2, base + 3]
    (x0, y0, z0), (x1, y1, z1) = TREE_CROWN
    quads = [([(x0, y0, 0.0), (x1, y0, 0.0), (x1, y1, 0.0), (x0, y1, 0.0)], (0.0, 0.0, 1.0)),
             ([(0.0, y0, z0), (0.0, y0, z1), (0.0, y1, z1), (0.0, y1, z0)], (1.0, 0.0, 0.0))]
    for quad, normal in quads:
        base = len(vertices) // TREE_VERTEX_FORMAT_BYTES
        for corner, texel in zip(quad, uv):
            vertices += tree_vertex(corner, normal, texel)
        indexes += [base, base + 1, base + 2, base, base + 2, base + 3]
    out = i32(TREE_MESH_VERSION) + i32(0) + i32(1)
    out += struct.pack("<6f", *TREE_BOUNDS[0], *TREE_BOUNDS[1]) + struct.pack("<6f", *TREE_CROWN[0], *TREE_CROWN[1])
    out += tree_batch_list([(36, 4, tree_texture_name("leaves"))])
    out += tree_batch_list([(0, 12, tree_texture_name("bark"))])
    out += tree_batch_list([]) + tree_batch_list([])
    out += u32(collider[0]) + collider[1] if collider else u32(0)
    out += i32(len(vertices) // TREE_VERTEX_FORMAT_BYTES) + vertices
    return out + i32(len(indexes)) + b"".join(u16(i) for i in indexes)


def tree_billboard_slice(width, height):
    """The tree seen from the side: the crown's disc of leaves over the
    brown trunk, transparent around them (colours with coverage divided out)."""
    (bx0, by0, _), (bx1, by1, _) = TREE_BOUNDS
    half_width = max(abs(bx0), abs(bx1))
    rows = []
    for py in range(height):
        y = by1 - (py + 0.5) / height * (by1 - by0)
        row = []
        for px in range(width):
            x = -half_width + (px + 0.5) / width * 2.0 * half_width
            cx = (x - TREE_CROWN[0][0]) / (TREE_CROWN[1][0] - TREE_CROWN[0][0]) * 16
            cy = (TREE_CROWN[1][1] - y) / (TREE_CROWN[1][1] - TREE_CROWN[0][1]) * 16
            if 0 <= cx < 16 and 0 <= cy < 16 and leaves_covered(int(cx), int(cy), 16):
                row.append(TREE_LEAVES + (255,))
            elif abs(x) <= TREE_TRUNK_SIZE[0] / 2.0 and y <= TREE_TRUNK_SIZE[1]:
                row.append(TREE_BARK + (255,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def tree_billboard_files():
    """The billboard strip of the demo tree: its slices side by side."""
    width, height, count = TREE_BILLBOARD
    piece = tree_billboard_slice(width, height)
    strip = [row * count for row in piece]
    return {"%s/DemoTree.tga" % TREE_BILLBOARD_PATH: targa(strip)}


def tree_template_lines():
    """The tree template and its object template."""
    return ["treeRenderer.billboardPath " + TREE_BILLBOARD_PATH,
            "GeometryTemplate.create TreeMesh DemoTree",
            "GeometryTemplate.file demotree",
            "GeometryTemplate.billboard 1",
            "GeometryTemplate.billboardDistance 120",
            "GeometryTemplate.billboardResolution %d/%d/%d" % TREE_BILLBOARD,
            "ObjectTemplate.create SimpleObject DemoTree",
            "ObjectTemplate.geometry DemoTree"]


def tree_level_lines():
    """The eight demo trees, the first named DemoTree1."""
    out = []
    for i, (x, y, z) in enumerate(TREE_ROW):
        out += ["Object.create DemoTree", "Object.absolutePosition %g/%g/%g" % (x, y, z),
                "Object.name DemoTree%d" % (i + 1)]
    return out


def tree_files():
    return {"TreeMesh/demotree.tm": tree_mesh()}


# The lexicon's columns after the keys, in the order of the game's language numbers.
LANGUAGES = ["English", "German", "French", "Italian", "Spanish", "Swedish", "Japanese", "Korean", "Chinese"]


# The game's base lexicon, below every mod, and the texts of the keys the
# demo's menu files look up; MOD_MENU_TEXTS, the mod's lexicon, holds the
# texts the program's code looks up (its lookup reads the mods' and the
# levels' lexicons, not the base) and the mod's own wording of a few of the
# menus' texts (GAMEGALLERY_MOD_TEXT shows whose lexicon won).
# On disk in the lower-case folder the mods share; the game finds "Mods/LexiconAll.dat"
# there, as it resolves every path without regard to case.
BASE_LEXICON = "mods/LexiconAll.dat"
MENU_TEXTS = [
    ("MENU_OK", "OK"),
    ("MENU_BACK", "Back"),
    ("MENU_QUIT", "Quit"),
    ("GAMEGALLERY_TITLE", "Game gallery"),
    ("GAMEGALLERY_MOD_TEXT", "Base text"),
    ("GAMEGALLERY_EDIT", "Edit field"),
]
MOD_MENU_TEXTS = [
    ("GAMEGALLERY_MOD_TEXT", "Mod text"),
    ("MENU_QUIT", "Leave"),
] + menu_options.KEY_TEXTS  # the controls' key names, which the game looks up in the mod's lexicon


def lexicon(rows):
    """A lexicon file: a header row naming the languages, then one row per
    key, each cell UTF-16 ended by 0; the trailer counts the bytes each
    column needs in memory (keys one a character, texts two)."""
    columns = len(rows[0]) + 1
    table = [[""] + list(rows[0])] + [list(row) for row in rows[1:]]
    out = bytearray(i32(len(table)) + i32(columns))
    needs = [0] * columns
    for r, row in enumerate(table):
        for c, cell in enumerate(row):
            out += cell.encode("utf-16-le") + b"\0\0"
            if r > 0:
                needs[c] += (len(cell) + 1) * (1 if c == 0 else 2)
    for need in needs:
        out += i32(need)
    return bytes(out)


def settings_files():
    """The mod folder: start script, logs folder and settings (always loose)."""
    files = {
        MOD + "init.con": lines("game.addModPath mods/Halvo/"),
        MOD + "Settings/maplist.con": lines(
            *["game.addLevel %s GPM_CQ Halvo" % name for name, _ in LEVELS],
            "game.setCurrentLevel Demo GPM_CQ Halvo"),
        MOD + "Settings/ServerSettings.con": lines(
            "game.serverName Halvo_M1",
            "game.serverDedicated 1",
            "game.serverInternet 0",
            "game.serverIP 127.0.0.1",
            "game.serverMaxPlayers 16",
            # One round a map: the round's end moves the server on.
            "game.serverNumberOfRounds 1",
            # The round's clock at the top of the HUD counts down the 20
            # minutes a round may last; one that has not ended by tickets
            # by then goes to the team with the larger share of its tickets.
            "game.serverGameTime 20",
            # The share of the level's tickets each team starts with, in per
            # cent: 200 makes the rounds about twice as long.
            "game.serverTicketRatio 100",
            "game.serverEventLogging 1",
            "game.serverGameStartDelay 0",
            "game.serverSpawnDelay 0",
            # The briefing's comments.
            'game.setServerWelcomeMessage 0 "Welcome to the Halvo demo."',
            'game.setServerWelcomeMessage 1 "Take the control points; the team out of tickets loses."'),
    }
    for name in ("Profile.con", "AdminSettings.con", "banlist.con"):
        files[MOD + "Settings/" + name] = b""
    # Options, profiles and controls: the two profiles and the files that name "Custom".
    files.update(menu_options.profile_files(sys.modules[__name__]))
    # The game's texts ("Mods/LexiconAll.dat") and the mod's, read at every
    # start: the texts the code looks up, the levels' menu texts and the few
    # menu texts the mod words in its own way. Both in English in every
    # language's column: a lexicon without the chosen language is not loaded.
    files[BASE_LEXICON] = lexicon([LANGUAGES] + [[key] + [text] * len(LANGUAGES) for key, text in MENU_TEXTS])
    files[MOD + "lexiconAll.dat"] = lexicon([LANGUAGES] + level_lexicon_rows() +
                                            [[key] + [text] * len(LANGUAGES) for key, text in MOD_MENU_TEXTS])
    # The demo ships no vertex programs: skinned meshes are skinned on the CPU.
    files[MOD + "Settings/VideoDefault.con"] = lines("Renderer.forceSwSkinning 1")
    # The player's controls, read at every start (a restarted client skips
    # the start-up script): the menus' common and infantry bindings
    # (menu_options.KEYS), which a client without menus has alone. At a
    # mouse scale of 1 a pixel turns a soldier by about 5 degrees; at 0.1 a
    # full turn takes some 700 pixels.
    files[MOD + "Settings/Default.con"] = lines(
        "InputDevices.setAxisScale IDFMouse IDAxis_0 0.1",
        "InputDevices.setAxisScale IDFMouse IDAxis_1 0.1",
        *menu_options.default_controls(),
        # Each voice streams through a ring of 100 ms.
        "sound.soundBufferCacheSize 100",
        # Two mono and two stereo voices of each quality kept for sounds
        # without a place: the menus' clicks and their music.
        "sound.reserve2dMonoChans 2/2/2",
        "sound.reserve2dStereoChans 2/2/2",
        # The menus' music, relative to the mod folder: named, not shipped
        # (a missing file plays no music).
        "game.setMenuMusicFilename music/menu.bik",
        "game.setLoadMusicFilename music/load.bik",
        "game.setWinMusicFilename music/win.bik",
        "game.setLoseMusicFilename music/lose.bik",
        "game.setCampaignLoseMusicFilename music/campaign_lose.bik",
        "game.setDebriefingMusicFilename music/debriefing.bik")
    # The sound options: start-up copies the profile template into the
    # profiles, and Sound.con runs the current one's: 24 voices at 11 kHz.
    files[MOD + "Settings/Default/SoundLow.con"] = lines(
        "game.setChannels 24", "game.setQuality 0", "game.setSoundDetail 1", "game.setHardware 0")
    files[MOD + "Settings/Sound.con"] = lines("rem ** Custom **", "run Profiles/Custom/Sound.con")
    # Players spawn as soon as their spawn delay has passed, not with waves;
    # a round over moves on after 15 seconds, time for the debriefing (shown
    # 6 s after the end); players may vote for the next map. (A client runs
    # the admin settings file too, where the admin object does not exist.)
    files[MOD + "Settings/ServerAutoexec.con"] = lines("game.spawnWaves 0", "game.timeBeforeRestartMap 15",
                                                        "admin.enableMapVote 1")
    return files


def effect_files():
    """Effect templates: the blood emitter the start-up's blood setting
    selects, and an explosion (a bundle whose sparks emitter starts at once)."""
    return {
        "objects/effects/effects.con": lines(
            "ObjectTemplate.create SpriteParticle DemoBlood",
            "ObjectTemplate.timeToLive CRD_UNIFORM/0.4/0.8/0",
            "ObjectTemplate.size CRD_UNIFORM/0.1/0.3/0",
            "ObjectTemplate.texture effects/blood",
            "ObjectTemplate.colorRGBAOverTime 0/128/0/0/255|100/64/0/0/0",
            "ObjectTemplate.create Emitter Em_blood02",
            "ObjectTemplate.template DemoBlood",
            "ObjectTemplate.timeToLive CRD_NONE/0.1/0/0",
            "ObjectTemplate.intensity CRD_NONE/100/0/0",
            "ObjectTemplate.positionalSpeedInUp CRD_UNIFORM/1/3/0",
            # Sparks glow for a second (a sprite particle lives as long as its
            # distribution's first value) and drag keeps them within a few
            # units of the blast: a screenshot finds them where the explosion
            # was made however late in that second a loaded machine takes it.
            "ObjectTemplate.create SpriteParticle DemoSpark",
            "ObjectTemplate.timeToLive CRD_NONE/1/0/0",
            "ObjectTemplate.size CRD_NONE/0.3/0/0",
            "ObjectTemplate.drag CRD_NONE/4/0/0",
            "ObjectTemplate.gravityModifier CRD_NONE/0.2/0/0",
            "ObjectTemplate.texture effects/spark",
            "ObjectTemplate.srcBlendMode BMSourceAlpha",
            "ObjectTemplate.destBlendMode BMOne",
            "ObjectTemplate.create Emitter DemoExplosionSparks",
            "ObjectTemplate.template DemoSpark",
            "ObjectTemplate.startAtCreation 1",
            "ObjectTemplate.timeToLive CRD_NONE/0.2/0/0",
            "ObjectTemplate.intensity CRD_NONE/200/0/0",
            "ObjectTemplate.positionalSpeedInDof CRD_NORMAL/0/3/0",
            "ObjectTemplate.positionalSpeedInUp CRD_UNIFORM/2/8/0",
            "ObjectTemplate.positionalSpeedInRight CRD_NORMAL/0/3/0",
            "ObjectTemplate.create EffectBundle DemoExplosion",
            "ObjectTemplate.addTemplate DemoExplosionSparks",
            "ObjectTemplate.timeToLive CRD_NONE/2/0/0"),
    }


# The sorter's sprite vertex programs (GLSL 330). They read the sprite vertex
# at the shared attribute slots (centre 0, colour 4, corner offset 6, sine and
# cosine of the turn 7, texture coordinates 8) and the constants c[96]: c0-c3
# and c4-c7 the transposed view and projection matrices, c8 (0, 1, 0, 0.5),
# c10 the fog (start, end, 1 / (end - start), 255), c17-c21 a lit material's
# gradient, c26 its second stage. Their outputs are what the fixed-function
# fragment part reads.
SPRITE_PROGRAM_HEAD = """#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_diffuse;
layout(location = 6) in vec2 a_corner;
layout(location = 7) in vec2 a_sinCos;
layout(location = 8) in vec3 a_uvw;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
void main()
{
    vec4 centre = vec4(a_position, 1.0);
    vec4 view = vec4(dot(centre, c[0]), dot(centre, c[1]), dot(centre, c[2]), 1.0);
"""

SPRITE_PROGRAM_TAIL = """    vec4 clip = vec4(dot(view, c[4]), dot(view, c[5]), dot(view, c[6]), dot(view, c[7]));
    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    v_specular = vec4(0.0);
    v_tex[1] = vec4(uv, 0.0, 1.0);
    v_tex[2] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[3] = vec4(0.0, 0.0, 0.0, 1.0);
}
"""

# The corner turned about the view axis, then the texture coordinates as given.
SPRITE_TURNED_CORNER = """    vec2 corner = vec2(a_corner.x * a_sinCos.y - a_corner.y * a_sinCos.x,
                       a_corner.x * a_sinCos.x + a_corner.y * a_sinCos.y);
    view.xy += corner;
    vec2 uv = a_uvw.xy;
    v_tex[0] = vec4(a_uvw, 1.0);
"""

# The quad stays upright; its texture turns about its middle instead.
SPRITE_TURNED_TEXTURE = """    view.xy += a_corner;
    vec2 middle = a_uvw.xy - vec2(c[8].w);
    vec2 uv = vec2(middle.x * a_sinCos.y - middle.y * a_sinCos.x,
                   middle.x * a_sinCos.x + middle.y * a_sinCos.y) + vec2(c[8].w);
    v_tex[0] = vec4(uv, a_uvw.z, 1.0);
"""

# A point sprite: one vertex at the centre, its corner offset the half width.
# Its size in pixels shrinks with distance, within 1 to 64; the view's height
# is no constant of the program, so a 600-pixel view is assumed.
SPRITE_POINT = """    gl_PointSize = clamp(2.0 * a_corner.x * 300.0 / max(view.z, 0.0001), 1.0, 64.0);
    vec2 uv = vec2(c[8].w);
    v_tex[0] = vec4(uv, 0.0, 1.0);
"""

SPRITE_PLAIN_COLOUR = """    v_diffuse = a_diffuse;
    v_fog = c[8].y;
"""

SPRITE_FOGGED_COLOUR = """    v_diffuse = a_diffuse;
    v_fog = clamp((c[10].y - view.z) * c[10].z, 0.0, 1.0);
"""

# The gradient: c17 at the sprite's foot to c21 at its head, in five steps.
SPRITE_LIT_COLOUR = """    float height = clamp(a_corner.y * c[8].w / max(abs(a_corner.y), 0.0001) + c[8].w, 0.0, 1.0) * 4.0;
    int band = min(int(height), 3);
    vec4 light = mix(c[17 + band], c[18 + band], height - float(band));
    v_diffuse = vec4(a_diffuse.rgb * light.rgb, a_diffuse.a);
    v_fog = c[8].y;
"""


def sprite_program_files():
    """The five sprite vertex programs the translucency sorter loads."""
    parts = {
        "Sprite": (SPRITE_TURNED_CORNER, SPRITE_PLAIN_COLOUR),
        "SpriteFog": (SPRITE_TURNED_CORNER, SPRITE_FOGGED_COLOUR),
        "SpriteLighting": (SPRITE_TURNED_CORNER, SPRITE_LIT_COLOUR),
        "SpriteUVRot": (SPRITE_TURNED_TEXTURE, SPRITE_PLAIN_COLOUR),
        "SpriteUVRotLighting": (SPRITE_TURNED_TEXTURE, SPRITE_LIT_COLOUR),
    }
    files = {"Shaders/%s.vert" % name: (SPRITE_PROGRAM_HEAD + placing + colour + SPRITE_PROGRAM_TAIL).encode()
             for name, (placing, colour) in parts.items()}
    files["Shaders/SpritePointSprite.vert"] = (SPRITE_PROGRAM_HEAD + SPRITE_POINT + SPRITE_PLAIN_COLOUR
                                               + SPRITE_PROGRAM_TAIL).encode()
    return files


# The tree sprite programs: corners of the sprite list placed by c0-c7 and
# scaled by c8, shaded along the crown's light gradient (c9, c10, c13)
# between the light (c11) and shadow (c12) colours; the fog variant fogs by
# c15 itself. The billboard pixel program blends the two slices by the
# specular alpha and takes the diffuse colour (doubled) and alpha.
TREE_SPRITE_PROGRAM = """#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_diffuse;
layout(location = 6) in vec2 a_tex0;
layout(location = 7) in vec2 a_tex1;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
void main()
{
    vec4 p = vec4(a_position, 1.0);
    vec4 view = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
    view.xy += a_tex1 * c[8].xy;
    vec3 q = (a_position - c[9].xyz) * c[13].xyz;
    float shade = clamp(length(q) * c[10].x, 0.0, 1.0);
    v_diffuse = vec4(mix(c[11].rgb, c[12].rgb, shade) * a_diffuse.rgb, a_diffuse.a);
    v_fog = %s;
    vec4 clip = vec4(dot(view, c[4]), dot(view, c[5]), dot(view, c[6]), dot(view, c[7]));
    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    v_specular = vec4(0.0);
    v_tex[0] = vec4(a_tex0, 0.0, 1.0);
    v_tex[1] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[2] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[3] = vec4(0.0, 0.0, 0.0, 1.0);
}
"""

TREE_BILLBOARD_PROGRAM = """#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec4 v_tex[4];
in float v_fog;
in float v_depth;
uniform sampler2D u_stageSampler0;
uniform sampler2D u_stageSampler1;
out vec4 o_colour;
void main()
{
    vec4 first = texture(u_stageSampler0, v_tex[0].xy);
    vec4 second = texture(u_stageSampler1, v_tex[1].xy);
    vec4 texel = mix(second, first, v_specular.a);
    o_colour = vec4(clamp(texel.rgb * v_diffuse.rgb * 2.0, 0.0, 1.0), texel.a * v_diffuse.a);
}
"""


# The tyre tracks' programs: the strip placed by c0-c7 (the track's world
# and view matrices, then the projection), its alpha scaled by the intensity
# in c9; the bump pair also turns the sun's direction (c8) into the strip's
# frame for the normalisation cube map on stage 2, and lights the bump
# texture's normals by it, as strongly as pc0 says.
TRACK_VERTEX_PROGRAM = """#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_diffuse;
layout(location = 6) in vec2 a_tex0;
layout(location = 7) in vec3 a_binormal;
layout(location = 8) in vec3 a_tangent;
layout(location = 9) in vec3 a_normal;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
void main()
{
    vec4 p = vec4(a_position, 1.0);
    vec4 view = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
    vec4 clip = vec4(dot(view, c[4]), dot(view, c[5]), dot(view, c[6]), dot(view, c[7]));
    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    v_diffuse = vec4(a_diffuse.rgb, a_diffuse.a * c[9].x);
    v_specular = vec4(0.0);
    v_tex[0] = vec4(a_tex0, 0.0, 1.0);
    v_tex[1] = vec4(a_tex0, 0.0, 1.0);
    vec3 sun = c[8].xyz;
    v_tex[2] = vec4(dot(sun, a_tangent), dot(sun, a_binormal), dot(sun, a_normal), 1.0);
    v_tex[3] = vec4(0.0, 0.0, 0.0, 1.0);
    v_fog = 1.0;
}
"""

TRACK_PIXEL_HEAD = """#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec4 v_tex[4];
in float v_fog;
in float v_depth;
uniform sampler2D u_stageSampler0;
uniform vec4 pc[8];
out vec4 o_colour;
"""

TRACK_PIXEL_PLAIN = TRACK_PIXEL_HEAD + """void main()
{
    o_colour = texture(u_stageSampler0, v_tex[0].xy) * v_diffuse;
}
"""

TRACK_PIXEL_BUMP = TRACK_PIXEL_HEAD + """uniform sampler2D u_stageSampler1;
uniform samplerCube u_stageSampler2;
void main()
{
    vec4 texel = texture(u_stageSampler0, v_tex[0].xy);
    vec3 normal = texture(u_stageSampler1, v_tex[1].xy).rgb * 2.0 - 1.0;
    vec3 sun = texture(u_stageSampler2, v_tex[2].xyz).rgb * 2.0 - 1.0;
    float lit = clamp(mix(1.0, dot(normal, sun), clamp(pc[0].x, 0.0, 1.0)), 0.0, 1.0);
    o_colour = vec4(texel.rgb * v_diffuse.rgb * lit, texel.a * v_diffuse.a);
}
"""


def track_program_files():
    """The tyre tracks' two program pairs, plain and bump-mapped."""
    return {"Shaders/skidMarkNoBump.vert": TRACK_VERTEX_PROGRAM.encode(),
            "Shaders/skidMarkBump.vert": TRACK_VERTEX_PROGRAM.encode(),
            "Shaders/skidMarkNoBump.frag": TRACK_PIXEL_PLAIN.encode(),
            "Shaders/skidMarkBump.frag": TRACK_PIXEL_BUMP.encode()}


def tracks_picture(width=64, height=64):
    """The tracks' colours: one column per ground material (32 of them), all
    dark rubber here, with a tread of darker bars across the strip."""
    rows = []
    for y in range(height):
        bar = (y // 4) % 2 == 0
        rows.append([(30, 26, 22, 230) if bar else (45, 40, 34, 200) for _ in range(width)])
    return rows


def tracks_bump_picture(width=64, height=64):
    """The tread's normals: ridges across the strip, tilted along it."""
    rows = []
    for y in range(height):
        tilt = math.sin(2.0 * math.pi * y / 8.0) * 0.5
        length = math.sqrt(1.0 + tilt * tilt)
        nx, ny, nz = 0.0, tilt / length, 1.0 / length
        texel = tuple(int(v * 127 + 128) for v in (nx, ny, nz)) + (255,)
        rows.append([texel] * width)
    return rows


def track_texture_files():
    """The tracks' colour texture and bump texture."""
    return {"texture/tracks.tga": targa(tracks_picture()),
            "texture/tracksBump.tga": targa(tracks_bump_picture())}


def tree_program_files():
    """The tree renderer's sprite vertex programs and billboard pixel program."""
    return {"Shaders/Tree/Sprite.vert": (TREE_SPRITE_PROGRAM % "1.0").encode(),
            "Shaders/Tree/SpriteFog.vert": (TREE_SPRITE_PROGRAM % "clamp((c[15].y - view.z) * c[15].z, 0.0, 1.0)").encode(),
            "Shaders/Tree/Billboard.frag": TREE_BILLBOARD_PROGRAM.encode()}


# Textures: Targa files (uncompressed or run-length, rows top-down or
# bottom-up), DXT1 DDS files with their mip chains, and RCM cube maps that
# name six Targa faces. Pictures are lists of rows, top row first, of
# (red, green, blue, alpha) texels.


def targa(picture, depth=32, run_length=False, top_down=False):
    """A Targa file of 24 or 32 bits; run-length packets never cross a row."""
    height, width = len(picture), len(picture[0])
    descriptor = (0x20 if top_down or run_length else 0) | (8 if depth == 32 else 0)
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if run_length else 2, 0, 0, 0, 0, 0, width, height,
                                depth, descriptor))
    rows = picture if top_down or run_length else list(reversed(picture))
    for row in rows:
        pixels = [bytes((b, g, r, a)[:depth // 8]) for r, g, b, a in row]
        if not run_length:
            out += b"".join(pixels)
            continue
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 128 and pixels[x + run] == pixels[x]:
                run += 1
            if run > 1:
                out += bytes((0x80 | (run - 1),)) + pixels[x]
            else:
                raw = 1
                while x + raw < width and raw < 128 and (x + raw + 1 >= width or pixels[x + raw + 1] != pixels[x + raw]):
                    raw += 1
                out += bytes((raw - 1,)) + b"".join(pixels[x:x + raw])
                run = raw
            x += run
    return bytes(out)


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def expand565(c):
    r5, g6, b5 = c >> 11 & 31, c >> 5 & 63, c & 31
    return (r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2)


def dxt1_block(texels):
    """One DXT1 block of 16 (r, g, b) texels: the darkest and brightest as
    end points in four-colour mode, each texel its nearest colour."""
    bright = max(texels, key=lambda t: (sum(t), t))
    dark = min(texels, key=lambda t: (sum(t), t))
    c0, c1 = rgb565(*bright), rgb565(*dark)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        return struct.pack("<HHI", c0, c1, 0)
    e0, e1 = expand565(c0), expand565(c1)
    palette = [e0, e1, tuple((2 * a + b + 1) // 3 for a, b in zip(e0, e1)),
               tuple((a + 2 * b + 1) // 3 for a, b in zip(e0, e1))]
    indexes = 0
    for i, texel in enumerate(texels):
        best = min(range(4), key=lambda k: sum((p - t) ** 2 for p, t in zip(palette[k], texel)))
        indexes |= best << (2 * i)
    return struct.pack("<HHI", c0, c1, indexes)


def half_size(picture):
    """The next mip level: 2 x 2 box averages, rounded down."""
    height, width = len(picture), len(picture[0])
    h, w = max(1, height // 2), max(1, width // 2)
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            box = [picture[min(height - 1, 2 * y + j)][min(width - 1, 2 * x + i)] for j in (0, 1) for i in (0, 1)]
            row.append(tuple(sum(t[c] for t in box) // 4 for c in range(4)))
        out.append(row)
    return out


def dds_dxt1(picture):
    """A DXT1 DDS file with the whole mip chain (sides powers of two)."""
    height, width = len(picture), len(picture[0])
    levels = []
    level = picture
    while True:
        levels.append(level)
        if len(level) == 1 and len(level[0]) == 1:
            break
        level = half_size(level)
    data = bytearray()
    for level in levels:
        h, w = len(level), len(level[0])
        for by in range(0, max(h, 4), 4):
            for bx in range(0, max(w, 4), 4):
                texels = [level[min(h - 1, by + j)][min(w - 1, bx + i)][:3] for j in range(4) for i in range(4)]
                data += dxt1_block(texels)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000
    description = struct.pack("<7I", 124, flags, height, width, max(1, width // 4) * max(1, height // 4) * 8, 0,
                              len(levels))
    description += bytes(44)
    description += struct.pack("<2I4s5I", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    description += struct.pack("<5I", 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    return b"DDS " + description + bytes(data)


def cube_map(faces):
    """An RCM text file naming six face textures."""
    return lines("[CubeMap]", *("face%d = %s" % (i, name) for i, name in enumerate(faces)))


def blood_picture(side=32):
    """A dark red drop whose alpha falls off from the middle."""
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            d = math.hypot(x - side / 2 + 0.5, y - side / 2 + 0.5) / (side / 2)
            a = max(0, min(255, int(255 * (1.0 - d) * 1.5)))
            row.append((150, 10, 10, a) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def spark_picture(side=16):
    """A yellow star, bright on its axes, with a white-hot core."""
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            dx, dy = abs(x - side / 2 + 0.5), abs(y - side / 2 + 0.5)
            v = max(0.0, 1.0 - min(dx, dy) / 2.0) * max(0.0, 1.0 - max(dx, dy) / (side / 2))
            # White within a quarter of the side from the middle, yellow beyond.
            hot = max(0.0, 1.0 - max(dx, dy) / (side / 4))
            row.append((255, int(240 + 15 * hot), int(150 + 105 * hot), int(255 * v)))
        rows.append(row)
    return rows


def ground_detail_picture(side=64):
    """Grey-brown grain from a fixed hash, so every run makes the same bytes."""
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            h = (x * 73856093 ^ y * 19349663) & 0xFF
            v = 96 + (h >> 2) + ((x // 8 + y // 8) % 2) * 24
            row.append((v, v - 12, v - 30, 255))
        rows.append(row)
    return rows


CUBE_FACES = ["texture/demo_sky_%d" % i for i in range(6)]
CUBE_FACE_COLOURS = [(200, 120, 60), (60, 120, 200), (120, 200, 250), (90, 80, 60), (150, 170, 210), (150, 170, 200)]


def checker_picture(first, second, side=16, square=4):
    return [[(first if (x // square + y // square) % 2 == 0 else second) + (255,) for x in range(side)]
            for y in range(side)]


def sky_face(colour, side=16):
    """One cube face: its colour darkening towards the bottom."""
    return [[tuple(c * (2 * side - y) // (2 * side) for c in colour) + (255,) for _ in range(side)]
            for y in range(side)]


def texture_files():
    """The demo's textures: the effects' sprites, the ground detail and a sky cube map."""
    files = {
        "texture/effects/blood.tga": targa(blood_picture(), run_length=True),
        "texture/effects/spark.tga": targa(spark_picture()),
        "texture/demo_ground_detail.dds": dds_dxt1(ground_detail_picture()),
        "texture/demo_sky.rcm": cube_map([name + ".tga" for name in CUBE_FACES]),
        # The band behind the console's lines.
        "texture/white.tga": targa([[(255, 255, 255, 255)] * 8 for _ in range(8)]),
        # What a texture that fails to load is drawn with: a loud checker.
        "texture/defaultTexture.tga": targa(checker_picture((255, 0, 255), (40, 40, 40))),
        # The control points' flags, loaded with every level: a team's colour a half.
        "texture/flags_o.tga": targa([[(200, 40, 40, 255)] * 8 + [(40, 80, 200, 255)] * 8 for _ in range(16)]),
    }
    files.update(water_texture_files())
    for name, colour in zip(CUBE_FACES, CUBE_FACE_COLOURS):
        files[name + ".tga"] = targa(sky_face(colour), depth=24)
    files.update(mesh_texture_files())
    files.update(sky_texture_files())
    files.update(tree_texture_files())
    files.update(tree_billboard_files())
    files.update(track_texture_files())
    return files


# The text font: a 5 x 7 pixel font kept here as rows of bits (bit 4 the
# left column), drawn white into a Targa glyph texture whose alpha marks the
# glyph's pixels, and its font description: every printable ASCII
# character, lower-case letters drawn with the capitals' glyphs.
PIXEL_FONT = {
    "0": "0E 11 13 15 19 11 0E", "1": "04 0C 04 04 04 04 0E", "2": "0E 11 01 02 04 08 1F",
    "3": "1F 02 04 02 01 11 0E", "4": "02 06 0A 12 1F 02 02", "5": "1F 10 1E 01 01 11 0E",
    "6": "06 08 10 1E 11 11 0E", "7": "1F 01 02 04 08 08 08", "8": "0E 11 11 0E 11 11 0E",
    "9": "0E 11 11 0F 01 02 0C", "A": "0E 11 11 11 1F 11 11", "B": "1E 11 11 1E 11 11 1E",
    "C": "0E 11 10 10 10 11 0E", "D": "1C 12 11 11 11 12 1C", "E": "1F 10 10 1E 10 10 1F",
    "F": "1F 10 10 1E 10 10 10", "G": "0E 11 10 17 11 11 0F", "H": "11 11 11 1F 11 11 11",
    "I": "0E 04 04 04 04 04 0E", "J": "07 02 02 02 02 12 0C", "K": "11 12 14 18 14 12 11",
    "L": "10 10 10 10 10 10 1F", "M": "11 1B 15 15 11 11 11", "N": "11 11 19 15 13 11 11",
    "O": "0E 11 11 11 11 11 0E", "P": "1E 11 11 1E 10 10 10", "Q": "0E 11 11 11 15 12 0D",
    "R": "1E 11 11 1E 14 12 11", "S": "0F 10 10 0E 01 01 1E", "T": "1F 04 04 04 04 04 04",
    "U": "11 11 11 11 11 11 0E", "V": "11 11 11 11 11 0A 04", "W": "11 11 11 15 15 15 0A",
    "X": "11 11 0A 04 0A 11 11", "Y": "11 11 11 0A 04 04 04", "Z": "1F 01 02 04 08 10 1F",
    ".": "00 00 00 00 00 0C 0C", ",": "00 00 00 00 0C 04 08", ":": "00 0C 0C 00 0C 0C 00",
    ";": "00 0C 0C 00 0C 04 08", "-": "00 00 00 1F 00 00 00", "+": "00 04 04 1F 04 04 00",
    "=": "00 00 1F 00 1F 00 00", "/": "00 01 02 04 08 10 00", "(": "02 04 08 08 08 04 02",
    ")": "08 04 02 02 02 04 08", "%": "18 19 02 04 08 13 03", "!": "04 04 04 04 04 00 04",
    "?": "0E 11 01 02 04 00 04", '"': "0A 0A 0A 00 00 00 00", "'": "04 04 08 00 00 00 00",
    "_": "00 00 00 00 00 00 1F", "*": "00 04 15 0E 15 04 00", "#": "0A 0A 1F 0A 1F 0A 0A",
    "<": "02 04 08 10 08 04 02", ">": "08 04 02 01 02 04 08", "[": "0E 08 08 08 08 08 0E",
    "]": "0E 02 02 02 02 02 0E", "|": "04 04 04 04 04 04 04", "&": "0C 12 14 08 15 12 0D",
    "@": "0E 11 01 0D 15 15 0E", "\\": "00 10 08 04 02 01 00", "{": "02 04 04 08 04 04 02",
    "}": "08 04 04 02 04 04 08", "~": "00 00 08 15 02 00 00", "$": "04 0F 14 0E 05 1E 04",
    "^": "04 0A 11 00 00 00 00", "`": "08 04 02 00 00 00 00",
}
FONT_TEXTURE = "font/Halvo.tga"
FONT_SIZE = (256, 32)
FONT_CELL = (8, 10)  # a glyph's cell in the texture; its pixels start one row down
FONT_LINE_HEIGHT = 9


def font_cells():
    """Each glyph of the table and the top-left corner of its cell."""
    per_row = FONT_SIZE[0] // FONT_CELL[0]
    return [(c, (i % per_row) * FONT_CELL[0], (i // per_row) * FONT_CELL[1]) for i, c in enumerate(PIXEL_FONT)]


def font_picture():
    width, height = FONT_SIZE
    rows = [[(255, 255, 255, 0)] * width for _ in range(height)]
    for c, left, top in font_cells():
        for y, bits in enumerate(int(row, 16) for row in PIXEL_FONT[c].split()):
            for x in range(5):
                if bits & (0x10 >> x):
                    rows[top + 1 + y][left + x] = (255, 255, 255, 255)
    return rows


def font_description():
    """The font description: the header, then "character left top right" per glyph."""
    glyphs = []
    for c, left, top in font_cells():
        glyphs.append("%s %d %d %d" % (c, left, top, left + 4))
        if c.isalpha():
            glyphs.append("%s %d %d %d" % (c.lower(), left, top, left + 4))
    return lines("Texture = " + FONT_TEXTURE, "TextureWidth = %d" % FONT_SIZE[0], "TextureHeight = %d" % FONT_SIZE[1],
                 "BetweenWidth = 1", "SpaceWidth = 4", "Height = %d" % FONT_LINE_HEIGHT, "AlphaTest = 1",
                 "AlphaBlend = 0", "Glyphs: character, left x, top y, right x", *glyphs)


def font_files():
    files = {"font/Halvo.font": font_description(), FONT_TEXTURE: targa(font_picture())}
    files.update(menu_font_files())
    return files


# The menus' two fonts, both drawn from the pixel font at twice its size: the
# table font "Halvo.font" of the language folder (the renderer font's
# description of the same name lies in the font folder itself; names resolve
# whatever their case, so both live below "font") and the ".dif" font
# "Menu.dif". Each glyph's cell is 12 x 16 texels; its pixels start one texel
# in. The space is the first, empty cell; lower-case letters use the capitals.
MENU_FONT_TABLE = "font/English/Halvo.font"
MENU_FONT_TABLE_TEXTURE = "font/English/Halvo.tga"
MENU_FONT_DIF = "font/Menu.dif"
MENU_FONT_DIF_TEXTURE = "font/Menu.tga"
MENU_FONT_SIZE = (256, 64)
MENU_FONT_CELL = (12, 16)
MENU_FONT_SCALE = 2
MENU_FONT_HEIGHT = 16
# One kerning pair of the ".dif" font: "A" then "V" moves one unit closer.
MENU_FONT_KERNING = [("A", "V", -1.0)]
# The small ".dif" font: the pixel font at its own size, six units a
# character, for the lists' many columns, the HUD's message lines and the
# tool tips' texts; its glyphs stand on the pen's line too.
MENU_FONT_SMALL = "font/Small.dif"
MENU_FONT_SMALL_TEXTURE = "font/Small.tga"
SMALL_FONT = "Small.dif"
# Each font's texture size, cell, texels a pixel of the pixel font and line height.
MENU_FONT_FORMS = {"menu": (MENU_FONT_SIZE, MENU_FONT_CELL, MENU_FONT_SCALE, MENU_FONT_HEIGHT),
                   "small": ((128, 32), (6, 8), 1, 10)}


def menu_font_cells(form="menu"):
    """Each character of the menu fonts and the top-left corner of its cell."""
    size, cell, _, _ = MENU_FONT_FORMS[form]
    per_row = size[0] // cell[0]
    return [(c, (i % per_row) * cell[0], (i // per_row) * cell[1]) for i, c in enumerate([" "] + list(PIXEL_FONT))]


def menu_font_picture(form="menu"):
    (width, height), _, scale, _ = MENU_FONT_FORMS[form]
    rows = [[(255, 255, 255, 0)] * width for _ in range(height)]
    # The big font's pixels start one texel into their cell, the small one's at its corner.
    inset = 1 if scale > 1 else 0
    for c, left, top in menu_font_cells(form):
        if c == " ":
            continue
        for y, bits in enumerate(int(row, 16) for row in PIXEL_FONT[c].split()):
            for x in range(5):
                if bits & (0x10 >> x):
                    for dy in range(scale):
                        for dx in range(scale):
                            rows[top + inset + scale * y + dy][left + inset + scale * x + dx] = (255, 255, 255, 255)
    return rows


def menu_font_codes(c):
    """The codes a cell serves: the character, and a capital's lower case."""
    return [ord(c)] + ([ord(c.lower())] if c.isalpha() else [])


def menu_table_font():
    """The table font: "0x<code> x y width" per character, in texels."""
    glyphs = ["0x%x %d %d %d" % (code, left, top, MENU_FONT_CELL[0])
              for c, left, top in menu_font_cells() for code in menu_font_codes(c)]
    return lines("# The menus' table font: the pixel font at twice its size.", "Version = 1",
                 "Texture = " + MENU_FONT_TABLE_TEXTURE, "CharacterHeight = %d" % MENU_FONT_HEIGHT,
                 "# code, x, y, width", *glyphs)


def menu_dif_font(form="menu"):
    """A ".dif" font: the header, the kerning pair and one record per code
    (before, width, after, y offset, the glyph's texel rectangle). The y
    offset is the glyph's height: each glyph stands on the pen's line, as
    the list boxes need, which draw a row's text on the row's bottom line."""
    _, _, scale, height = MENU_FONT_FORMS[form]
    glyph_width = 5 * scale
    glyph_height = 7 * scale
    # The big font keeps a unit before and after each glyph, the small one a unit after.
    before = 1 if scale > 1 else 0
    inset = 1 if scale > 1 else 0
    space = 4 if scale > 1 else 3
    records = []
    for c, left, top in menu_font_cells(form):
        for code in menu_font_codes(c):
            width = space if c == " " else glyph_width
            records.append("%d %d %d 1 %d %d %d %d %d" % (code, before, width, glyph_height, left + inset, top + inset,
                                                          left + inset + glyph_width, top + inset + glyph_height))
    kerning = ["%d %d %.1f" % (ord(a), ord(b), amount) for a, b, amount in MENU_FONT_KERNING if form == "menu"]
    name = "Halvo Menu" if form == "menu" else "Halvo Small"
    return lines("header", "1", name, str(height), "%.1f" % height,
                 "kerning", str(len(kerning)), *kerning, "glyphs", str(len(records)), *records)


def menu_font_files():
    picture = targa(menu_font_picture())
    return {MENU_FONT_TABLE: menu_table_font(), MENU_FONT_TABLE_TEXTURE: picture,
            MENU_FONT_DIF: menu_dif_font(), MENU_FONT_DIF_TEXTURE: picture,
            MENU_FONT_SMALL: menu_dif_font("small"), MENU_FONT_SMALL_TEXTURE: targa(menu_font_picture("small"))}


# Every generated screen shows a 16 x 16 square of its own colour at its
# top-left corner (-400, -300), where screenshot checks look for it; only
# while the program runs for them (HALVO_SCREEN_MARKERS set).
MARKER_COLOURS = {"preview": (40, 220, 200), "gallery-a": (204, 51, 153), "gallery-b": (51, 153, 204),
                  "game-gallery": (153, 204, 51), **menu_markers.MARKERS}
# The preview card: a dark background, the marker, a flat picture in each
# corner and one line of text, a 256 x 256 picture each, every picture drawn
# over the whole 800 x 600 menu area (the engine's picture node fills its
# rectangle); transparent elsewhere. Corners 40 units in from the edges,
# 96 x 72 units.
PREVIEW_PICTURE_SIDE = 256
PREVIEW_BACKGROUND = (24, 28, 36)
PREVIEW_CORNERS = [("NW", (220, 40, 40), (40, 40)), ("NE", (40, 200, 60), (664, 40)),
                   ("SE", (50, 80, 230), (664, 488)), ("SW", (230, 210, 40), (40, 488))]
PREVIEW_CORNER_SIZE = (96, 72)
PREVIEW_TEXT = "MENU PREVIEW"
PREVIEW_TEXT_COLOUR = (255, 255, 255)
# The text's top row and height in menu units (the pixel font at twice its
# size in the picture's texels).
PREVIEW_TEXT_ROW = (282, 33)


def preview_picture(blocks):
    """A preview picture: (x0, y0, x1, y1, colour) blocks in menu units,
    800 x 600, sampled into the picture's texels."""
    side = PREVIEW_PICTURE_SIDE
    rows = [[(0, 0, 0, 0)] * side for _ in range(side)]
    for x0, y0, x1, y1, colour in blocks:
        for ty in range(side):
            y = (ty + 0.5) * 600 / side
            if not y0 <= y < y1:
                continue
            for tx in range(side):
                if x0 <= (tx + 0.5) * 800 / side < x1:
                    rows[ty][tx] = colour + (255,)
    return rows


def preview_text_picture():
    """The text line: the pixel font at two texels a pixel, centred."""
    side = PREVIEW_PICTURE_SIDE
    rows = [[(0, 0, 0, 0)] * side for _ in range(side)]
    scale = 2
    width = len(PREVIEW_TEXT) * 6 * scale
    left = (side - width) // 2
    top = int(PREVIEW_TEXT_ROW[0] * side / 600)
    for i, c in enumerate(PREVIEW_TEXT):
        if c == " ":
            continue
        for y, bits in enumerate(int(row, 16) for row in PIXEL_FONT[c].split()):
            for x in range(5):
                if bits & (0x10 >> x):
                    for d in range(scale * scale):
                        rows[top + scale * y + d // scale][left + (6 * i + x) * scale + d % scale] = \
                            PREVIEW_TEXT_COLOUR + (255,)
    return rows


def preview_pictures():
    """The preview card's pictures by name, in drawing order."""
    marker = MARKER_COLOURS["preview"]
    pictures = [("PreviewBack.tga", [[PREVIEW_BACKGROUND + (255,)] * 8 for _ in range(8)]),
                ("PreviewMarker.tga", preview_picture([(0, 0, 16, 16, marker)]))]
    w, h = PREVIEW_CORNER_SIZE
    for name, colour, (x, y) in PREVIEW_CORNERS:
        pictures.append(("Preview%s.tga" % name, preview_picture([(x, y, x + w, y + h, colour)])))
    pictures.append(("PreviewText.tga", preview_text_picture()))
    return pictures


def menu_texture_files():
    """The menus' pictures, below "menu/Texture" (the engine asks for
    "Menu/Texture/<name>")."""
    files = {"menu/Texture/" + name: targa(picture, run_length=True) for name, picture in preview_pictures()}
    # The pointer and the pictures the menu host preloads: tiny flat ones,
    # but for those the game gallery colours (its seat dots by state).
    flat = [[(128, 128, 128, 255)] * 4 for _ in range(4)]
    for name in hud_icon_names() + MENU_ICON_EXTRAS:
        picture = menu_icons.picture(name, PIXEL_FONT) or flat
        files["menu/Texture/" + name] = dds_dxt1(picture) if name.lower().endswith(".dds") else targa(picture)
    # The mod's own picture in the server lists' rows.
    files[MOD + "serverInfo.tga"] = targa(menu_icons.mod_picture(PIXEL_FONT))
    files.update(game_gallery_texture_files())
    for name, colour in HOST_PICTURES:
        files["menu/Texture/" + name] = targa([[colour + (255,)] * 4 for _ in range(4)])
    return files


# Pictures the lists and panels ask for beyond those the menu host
# preloads: the places of the scoreboard and the debriefing, the tool tip's
# key cap, the server lists' content-check mark and the rocket pack's class.
MENU_ICON_EXTRAS = (["ToolTip/%d_16x16.tga" % n for n in range(1, 11)] +
                    ["ToolTip/key_16x16.tga", "Menu/serverinfo/menu_icon_pure_16x16.tga",
                     "Debriefing/classes/class_jetpack_16x16.dds", "Debriefing/classes/class_bot_jetpack_16x16.dds"])


def hud_icon_names():
    """The HUD's pictures the menu host preloads, from its own table."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "TWMenu", "HudIcons.cpp")
    with open(path) as source:
        text = source.read()
    table = text[text.index("// hud icons begin"):text.index("// hud icons end")]
    return [line.strip()[1:-2] for line in table.splitlines()[1:] if line.strip().startswith('"')]


def menu_files():
    """The menu files: a sample path with two screens until the real menus
    come (SampleB follows SampleA in its chain, so one load brings both), and
    the preview card "Preview": a chain of picture nodes, one per picture,
    and the gallery of the framework's classes."""
    make = lumo_writer.make
    second = make("NameNode", "SampleB", {"Next node": make("Node")})
    first = make("NameNode", "SampleA", {"Next node": make("Node", None, {"Next node": second})})
    sample = make("PathNode", "Sample", {"Next node": first})
    chain = None
    for name, _ in reversed(preview_pictures()):
        values = {"First part": make("StringData", None, {"String <do not edit>": name})}
        if chain is not None:
            values["Next node"] = chain
        chain = make("VariablePictureNode", None, values)
    preview = make("NameNode", "Preview", {"Next node": chain})
    return {**lumo_writer.menu_files([sample, first, second, preview]), **gallery_menu_files(),
            **game_gallery_menu_files(), **host_menu_files()}


# The gallery's fonts (the menus' table font and their ".dif" font) draw
# white on its dark background.
GALLERY_BACKGROUND = (30, 34, 44)
# GalleryB's square that Select lights: its colour, and X, Y, width and
# height in menu units from the top left.
GALLERY_LIT = (240, 200, 40)
GALLERY_LIT_SQUARE = (360, 400, 80, 80)
GALLERY_FONT = "Halvo.font"
GALLERY_DIF_FONT = "Menu.dif"


# The parts the generated screens are built of: flat squares, placed,
# coloured and chained nodes, each screen's background and marker.
def menu_unit(rgb):
    """Bytes 0-255 as the colour components that give them again (the
    engine truncates component x 255)."""
    return tuple((c + 0.5) / 255 for c in rgb)


def menu_value(number):
    return lumo_writer.make("FloatData", None, {"Value <do not edit>": float(number)})


def menu_text(words):
    return lumo_writer.make("StringData", None, {"String <do not edit>": words})


def menu_coloured(rgb, node, alpha=1.0):
    r, g, b = menu_unit(rgb)
    effect = lumo_writer.make("ColorEffect", None, {"Red": r, "Green": g, "Blue": b, "Alpha": alpha})
    return lumo_writer.make("EffectNode", None, {"Effect": effect, "Next node": node})


def menu_square(rgb):
    return menu_coloured(rgb, lumo_writer.make("PictureNode"))


def menu_placed(x, y, width, height, node, after=None):
    return lumo_writer.make("TransformNode", None, {"X": float(x), "Y": float(y), "Width": float(width),
                                                    "Height": float(height), "Transformed node": node,
                                                    "Next node": after})


def menu_chain(*nodes):
    """The nodes linked in order; the last keeps its own next node."""
    for node, after in zip(nodes, nodes[1:]):
        node.values["Next node"] = after
    return nodes[0]


# The program sets this data only for screenshot checks (HALVO_SCREEN_MARKERS).
SCREEN_MARKERS_SHOWN = "Checks/ShowScreenMarkers"


def menu_marker(name):
    """The screen's marker square, drawn only while the checks ask for it."""
    make = lumo_writer.make
    shown = make("CullNode", None, {"Data": make("BoolData", SCREEN_MARKERS_SHOWN),
                                    "Next node": menu_square(MARKER_COLOURS[name])})
    return menu_placed(0, 0, 16, 16, shown)


def menu_fading(node):
    return lumo_writer.make("TransitionalEffectNode", None, {"Effect": lumo_writer.make("AlphaFadeEffect"),
                                                            "Next node": node})


def menu_background():
    return menu_placed(0, 0, 800, 600, menu_square(GALLERY_BACKGROUND))


def gallery_menu_files():
    """menu/Gallery: a path with two screens. GalleryA shows a text sample
    of each style class (the old SingleLineStyle logs an error on every
    draw and is left out), a slider, a clip node, an edit node and a rotated
    square; after 1.0 s its timeout node switches the path to GalleryB with
    fades of 0.25 s. On GalleryB the menu button Select lights and puts
    out a square (GALLERY_LIT_SQUARE). Each screen has a dark background
    and its marker square (MARKER_COLOURS)."""
    make = lumo_writer.make
    value, text, coloured, square = menu_value, menu_text, menu_coloured, menu_square
    placed, chain, marker, fading, background = menu_placed, menu_chain, menu_marker, menu_fading, menu_background

    # Glyphs hang from the line the pen is on, one font height below the
    # top of their rectangle: each sample has two lines' room.
    styles = [
        ("Style", {}, "Style wraps at the right edge of its area"),
        ("CenterAlignedStyle", {}, "CenterAlignedStyle"),
        ("RightAlignedStyle", {}, "RightAlignedStyle"),
        ("SizeStyle", {"Size constant": 1.5}, "SizeStyle 1.5"),
        ("SingleLineSizeStyle", {"Size constant": 1.0}, "SingleLineSizeStyle cut with dots at the edge"),
        ("RowDistanceStyle", {"Row distance": 18.0}, "RowDistanceStyle\r\nsecond row"),
    ]
    samples = []
    for row, (cls, fields, words) in enumerate(styles):
        font = GALLERY_DIF_FONT if cls == "Style" else GALLERY_FONT
        style = make(cls, None, dict(fields, **{"Font handle": font}))
        node = make("TextNode", None, {"String": text(words), "Style": style})
        samples.append(placed(20, 40 + row * 60, 280, 40, node))

    slider = make("SliderNode", None, {"Cursor node": square((255, 230, 50)), "Data": value(0.5),
                                       "Minimum value": 0.0, "Maximum value": 1.0, "Number visible": 0.2})
    track = placed(440, 60, 300, 20, coloured((77, 77, 77), make("PictureNode")), None)
    knob = placed(440, 60, 300, 20, slider)
    clip = placed(440, 110, 100, 20, make("ClipNode", None, {"Next node": placed(0, 0, 300, 20,
                                                                                  square((77, 204, 77)))}))
    edit = placed(440, 150, 300, 36, make("EditNode", None, {"Font": GALLERY_FONT, "String": text("edit me"),
                                                             "Max characters(-1 = no limit)": 16}))
    rotation = make("RotateEffect", None, {"Start angle": value(0.5)})
    rotated = placed(540, 240, 60, 60, make("EffectNode", None, {"Effect": rotation,
                                                                 "Next node": square((230, 128, 25))}))

    b_title = placed(200, 264, 400, 60, make("TextNode", None, {
        "String": text("Gallery B\nSelect lights the square"),
        "Style": make("CenterAlignedStyle", None, {"Font handle": GALLERY_FONT})}))
    path = make("PathNode", "Gallery")
    screen_a = make("NameNode", "GalleryA")
    screen_b = make("NameNode", "GalleryB")

    # Select toggles the lit square: one data object, named so that the
    # action and the cull node share it.
    lit = make("FloatData", "GalleryLit", {"Value <do not edit>": 0.0})
    toggle = make("CullEventActionNode", None, {
        "Event": make("ButtonEvent", None, {"Event type": 1, "Button type": 1}),
        "Action": make("ToggleVariableAction", None, {"Variable": lit})})
    x, y, w, h = GALLERY_LIT_SQUARE
    shown = make("CullNode", None, {"Data": lit, "Next node": placed(x, y, w, h, square(GALLERY_LIT))})
    screen_b.values["Next node"] = fading(chain(background(), marker("gallery-b"), b_title, toggle, shown))
    switch = make("SetPathAction", None, {"Path node": path, "Destination node": screen_b, "In time": 0.25,
                                          "Out time": 0.25})
    timeout = make("TimeoutActionNode", None, {"Timeout time": 1.0, "Action": switch})
    screen_a.values["Next node"] = fading(chain(
        background(), marker("gallery-a"), *samples, track, knob, clip, edit, rotated, timeout))
    path.values["Next node"] = screen_a
    return lumo_writer.menu_files([path, screen_a, screen_b])



# The game gallery's parts: X, Y, width and height in menu units from the top
# left, and the colours the checks look for. The list box shows the menu
# preview's sample rows ("Preview/Rows", 30 rows the program fills), the
# seat dots its sample vehicle ("Preview/Seats", seats 0-3 in states 1-4).
GAME_GALLERY_LIST = (20, 40, 360, 330)
GAME_GALLERY_LIST_BACK = (20, 50, 80)
GAME_GALLERY_TEXT = (420, 40, 360, 40)
GAME_GALLERY_CROSSHAIR = (640, 110, 80, 80)
GAME_GALLERY_GAUGE = (420, 220, 200, 40)
GAME_GALLERY_GAUGE_FILL = (220, 60, 40)
GAME_GALLERY_GAUGE_BACK = (70, 70, 70)
GAME_GALLERY_FILL = (420, 280, 200, 30)
GAME_GALLERY_SEATS = (420, 330, 20, 20)
GAME_GALLERY_EDIT = (420, 390, 300, 36)
GAME_GALLERY_EDIT_TEXT = "abc"
# The picture fill's two pictures and the seat dots' pictures by state.
GAME_GALLERY_PICTURES = {"GameGalleryFillBack.tga": (40, 40, 120), "GameGalleryFill.tga": (90, 200, 250),
                         "Icon_vehicledot_local.tga": (250, 250, 250), "Icon_vehicledot_empty.tga": (120, 120, 120),
                         "Icon_vehicledot_friend.tga": (60, 220, 60), "Icon_vehicledot_enemy.tga": (230, 40, 40)}


def game_gallery_texture_files():
    """The game gallery's flat pictures, below "menu/Texture"."""
    return {"menu/Texture/" + name: targa([[rgb + (255,)] * 8 for _ in range(8)])
            for name, rgb in GAME_GALLERY_PICTURES.items()}


def game_gallery_menu_files():
    """menu/GameGallery: one screen of the game's node classes: a list box,
    a game text showing a key only the mod's lexicon words its own way, a
    crosshair, a gauge at half value, a picture fill at three quarters,
    four seat dots and an edit field holding "abc" that has the focus from
    the start, so typed characters reach it."""
    make = lumo_writer.make

    def colour(rgb):
        r, g, b = menu_unit(rgb)
        return make("TwColorData", None, {"Red": r, "Green": g, "Blue": b, "Alpha": 1.0})

    def at(box, node):
        return menu_placed(*box, node)

    locale = make("TwLocaleData", "Locale/Locale")
    valid = make("BoolData", "Locale/Valid")
    rows = make("TwListBoxData", "Preview/Rows")
    seats = make("TwOccupiedVehicleData", "Preview/Seats")
    r, g, b = menu_unit(GAME_GALLERY_LIST_BACK)
    list_box = make("TwNewListBoxNode", None, {
        "Listbox data": rows, "Font": GALLERY_FONT, "Row height": 24.0, "Background color red": r,
        "Background color green": g, "Background color blue": b, "Background color alpha": 1.0})
    mod_text = make("TwTextNode", None, {
        "String": make("TwLocaleStringData", "GameGalleryModText", {"Locale": locale, "Valid": valid,
                                                    "String Id": menu_text("GAMEGALLERY_MOD_TEXT")}),
        "Style": make("TwStyle", None, {"Font handle": GALLERY_FONT}), "Type": menu_value(0)})
    crosshair = make("TwCrosshairNode", None, {
        "Radius": menu_value(10), "Thickness": menu_value(3), "outline thickness": menu_value(1),
        "Deviation": menu_value(4), "color": colour((255, 255, 255)), "outline": colour((0, 0, 0))})
    gauge = make("TwGaugeNode", None, {
        "color": colour(GAME_GALLERY_GAUGE_FILL), "background color": colour(GAME_GALLERY_GAUGE_BACK),
        "Data": menu_value(0.5), "Maximum value": menu_value(1), "Horizontal align": True})
    fill = make("TwPictureFillNode", None, {
        "Picture": "GameGalleryFillBack.tga", "Fill picture": "GameGalleryFill.tga", "Data": menu_value(0.75),
        "Maximum value": menu_value(1), "Horizontal align": True})
    x, y, w, h = GAME_GALLERY_SEATS
    dots = [at((x + 30 * seat, y, w, h), make("TwOccupiedVehicleNode", None, {"Position": seat,
                                                                                "TwOccupiedVehicleData": seats}))
            for seat in range(4)]
    edit_text = make("StringData", "GameGalleryEditText", {"String <do not edit>": GAME_GALLERY_EDIT_TEXT})
    edit = make("TwEditNode", None, {"Font": GALLERY_FONT, "String": edit_text,
                                     "Max characters(-1 = no limit)": 16, "Focus": True})
    # The focus follows the pointer; the focus node holds it on the field
    # (the pointer counts from the screen's centre).
    x, y, w, h = GAME_GALLERY_EDIT
    focus = make("FocusNode", None, {"Focus X": menu_value(x + w / 2 - 400), "Focus Y": menu_value(y + h / 2 - 300),
                                     "Next node": at(GAME_GALLERY_EDIT, edit)})
    screen = make("NameNode", "GameGallery")
    screen.values["Next node"] = menu_chain(
        menu_background(), menu_marker("game-gallery"), make("TwLocaleNode", None, {"Locale": locale}),
        at(GAME_GALLERY_LIST, list_box), at(GAME_GALLERY_TEXT, mod_text), at(GAME_GALLERY_CROSSHAIR, crosshair),
        at(GAME_GALLERY_GAUGE, gauge), at(GAME_GALLERY_FILL, fill), *dots, focus)
    return lumo_writer.menu_files([screen])

# The host's pictures: the pointer and the server-information icons it
# preloads, flat colours.
HOST_PICTURES = [("mouse_s2.tga", (250, 250, 250)), ("MenuButton.tga", (52, 72, 96)),
                 ("MenuButtonLit.tga", (84, 116, 150)),
                 ("Menu/serverInfo/serverInfo_virev2.tga", (90, 120, 160)),
                 ("Menu/serverInfo/serverInfo_redaz1.tga", (160, 90, 90)),
                 ("Menu/serverInfo/unknown_game.tga", (120, 120, 120))]
HOST_BACKGROUND = (22, 30, 40)
HOST_FONT = "Halvo.font"
# The list boxes' font. A list box draws each row's text on the row's
# bottom line; the table font's glyphs hang below their line (its metrics
# have no y offset), so its rows would show one row below their bands.
LIST_FONT = "Menu.dif"
# What each main-menu button calls after the click sound: "Exit" is the
# host's; the others belong to screens still to come, whose functions the
# file makes (they only log their call).
HOST_BUTTON_FUNCTIONS = {"LAN": "Join/Lan/StartLanJoin", "Host": "Host/Create/InitCreateGame",
                         "Options": "Options/ShowOptions", "Exit": "Exit/Exit"}


def host_background():
    return menu_placed(0, 0, 800, 600, menu_square(HOST_BACKGROUND))


# The labels' fonts stand their glyphs on the pen's line, one line height
# below the top of a text's box: each font's line height and glyph height.
LABEL_FONT = "Menu.dif"
LABEL_FONT_LINES = {LABEL_FONT: (MENU_FONT_HEIGHT, 14), SMALL_FONT: (MENU_FONT_FORMS["small"][3], 7)}


def label_lines(font, h):
    """How many lines of the font a box of height h holds: the game's
    styles step 1.5 line heights from line to line and draw a line only
    while it lies above the box's bottom."""
    line, _ = LABEL_FONT_LINES[font]
    count = 0
    while line + 1.5 * line * count < h:
        count += 1
    return count


def host_label(words, x, y, w, h, data=None, font=LABEL_FONT, centred=None):
    """A text inside (x, y, w, h): words centred, or the text of a data
    object from the box's left, wrapped at words (centred with centred).
    A box of one line holds its line in its middle, a taller one its lines
    from its top; what does not fit the box is left out."""
    make = lumo_writer.make
    centred = data is None if centred is None else centred
    style = make("TwCenterStyle" if centred else "TwStyle", None, {"Font handle": font})
    line, glyph = LABEL_FONT_LINES[font]
    if data is None or label_lines(font, h) <= 1:
        # The line's glyphs, line - glyph below the text's top, in the box's middle.
        y, h = y + (h - glyph) / 2.0 - (line - glyph), line
    return menu_placed(x, y, w, h, make("TextNode", None, {"String": data or menu_text(words), "Style": style}))


def list_headings(box, row_height, columns, font=SMALL_FONT):
    """Column headings in a list's first row, which the list leaves free: a
    (column x, words) pair a column, each over its column up to the next
    one (a list's text starts 10 units in; the last heading ends before the
    scroll bar)."""
    x, y, w, _ = box
    ends = [cx for cx, _ in columns[1:]] + [w - 30]
    return [host_label(words, x + 10 + cx, y, end - cx - 2, row_height, font=font, centred=False)
            for (cx, words), end in zip(columns, ends)]


def host_call(path):
    return lumo_writer.make("CallFunctionAction", None, {"Function": lumo_writer.make("Function", path)})


def host_button(name, function=None, rect=None, actions=None):
    """The game's picture button, lit under the pointer, and its label; by
    default its rectangle from menu_markers.BUTTONS and its function from
    HOST_BUTTON_FUNCTIONS, or the actions HOST_BUTTON_ACTIONS gives it."""
    make = lumo_writer.make
    x, y, w, h = rect or menu_markers.BUTTONS[name]
    if actions is None and function is None and name in HOST_BUTTON_ACTIONS:
        actions = HOST_BUTTON_ACTIONS[name]()
    if actions is None:
        actions = [host_call(function or HOST_BUTTON_FUNCTIONS[name])]
        # Join and host screens: a main-menu button that opens a screen of its own.
        if rect is None and name in menu_join.BUTTON_SCREENS:
            actions.append(make("SetPathAction", None, {"Path node": make("PathNode", "Path"),
                                                        "Destination node": make("NameNode",
                                                                                 menu_join.BUTTON_SCREENS[name])}))
    action = make("ActionListAction", None, {"Action list": [host_call("Sound/PlayMenuOk")] + actions})
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": action, "Width": float(w), "Height": float(h)})
    return menu_placed(x + 400, y + 300, w, h, menu_chain(face, host_label(name, 0, -2, w, h)))


# Keyboard walks through a screen's buttons: each screen's navigation tree,
# a file of its own, by name.
NAVIGATION_TREES = {}
# The menu buttons that step (as the game's inputs send them).
STEP_BUTTONS = {"Downwards": 8, "Tab": 16, "Upwards": 6}


def menu_navigation(name, points, arrows=True):
    """The nodes that let the arrow keys and Tab walk a screen's buttons:
    Down and Tab step to the next of the points (the buttons' centres in
    menu units, origin at the centre, in order), Up to the one before, by
    putting the pointer there, which lights the button; Enter then clicks
    it as the first mouse button does. The steps go through a navigation
    tree whose first entry (where a shown screen starts) moves nothing. They
    go before the screen's buttons in its chain. Without arrows only Tab
    steps: on a screen with a list the arrow keys choose its row, and a key
    that did both would step the row chosen away on the way to "Join"."""
    make = lumo_writer.make
    entries = [(None, None, [])] + [(None, make("SetFocusAction", None, {"x": menu_value(x), "y": menu_value(y)}), [])
                                    for x, y in points]
    tree = make("NavigateTree", name + "Keys", {"Entries": [(None, None, entries)]})
    NAVIGATION_TREES[tree.path] = tree

    def step(button, move):
        # Move the choice, enter it (its action puts the pointer there), come back up.
        walk = [make(action, None, {"Action tree": tree})
                for action in (move, "NavigateChildAndRunAction", "NavigateParentAction")]
        return make("CullEventActionNode", None, {
            "Event": make("ButtonEvent", None, {"Event type": 1, "Button type": STEP_BUTTONS[button]}),
            "Action": make("ActionListAction", None, {"Action list": walk})})
    # A focused button takes every button press: the steps come first, in a
    # frame over the whole screen, whose subtree the presses reach before
    # the nodes after it.
    steps = [step("Tab", "NavigateNextSiblingAction")]
    if arrows:
        steps += [step("Downwards", "NavigateNextSiblingAction"), step("Upwards", "NavigatePreviousSiblingAction")]
    return [menu_placed(0, 0, 800, 600, menu_chain(*steps))]


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


# Each menu area adds its own screens: a function returning the named
# screen nodes of a file ("Tidewar", "InGame" or "LoadMenu"). The Tidewar
# screens hang below the main menu's path; the host switches "Path" to them.
HOST_SCREEN_AREAS = []
# Join and host screens.
HOST_SCREEN_AREAS.append(lambda f: menu_join.screens(f, sys.modules[__name__]))
# A main-menu button that leads to an area's screen: its actions after the click sound.
HOST_BUTTON_ACTIONS = {}
# Options, profiles and controls.
HOST_SCREEN_AREAS.append(lambda f: menu_options.screens(f, sys.modules[__name__]))
HOST_BUTTON_ACTIONS["Options"] = lambda: menu_options.open_options(sys.modules[__name__])
MOD_MENU_TEXTS.extend(menu_options.LEXICON)
MOD_MENU_TEXTS.extend(menu_texts.TEXTS)


def host_area_screens(file):
    return [node for area in HOST_SCREEN_AREAS for node in area(file)]


# HUD: the in-game screen's HUD and the texts of its keys (the game
# looks them up in the mod's lexicon).
HOST_SCREEN_AREAS.append(lambda f: menu_hud.screens(f, sys.modules[__name__]))
MOD_MENU_TEXTS.extend(menu_hud.TEXTS)
# Spawn screen and debriefing (over the HUD): their screens, and the texts
# the game looks up in the mod's lexicon.
HOST_SCREEN_AREAS.append(lambda f: menu_spawn.screens(f, sys.modules[__name__]))
MOD_MENU_TEXTS.extend(menu_spawn.LEXICON)
# In-game panels: the briefing's texts.
MOD_MENU_TEXTS.extend(menu_panels.LEXICON)
# Single-player screens: the skirmish and campaign screens behind the main
# menu's "Skirmish" and "Campaign", the campaign's end over its debriefing.
HOST_SCREEN_AREAS.append(lambda f: menu_single.screens(f, sys.modules[__name__]))
HOST_BUTTON_ACTIONS["Skirmish"] = lambda: menu_single.open_skirmish(sys.modules[__name__])
HOST_BUTTON_ACTIONS["Campaign"] = lambda: menu_single.open_campaign(sys.modules[__name__])
MOD_MENU_TEXTS.extend(menu_single.LEXICON)
# The vote feedback's and the map vote's texts.
MOD_MENU_TEXTS.extend(menu_panels.TEXTS)


def host_menu_files():
    """The host's three menu files. "Tidewar" holds the path node "Path",
    which shows "TidewarMenu" (the main menu: background, marker, the
    buttons of menu_markers.BUTTONS and the version line of the host's
    "Version" data); "InGame" holds the screens "InGame" and "Map",
    "LoadMenu" the load menu. The host points "Path" at a screen's node."""
    make = lumo_writer.make
    chain = menu_chain

    version = make("StringData", "Version")
    main = make("NameNode", "TidewarMenu")
    main.values["Next node"] = chain(host_background(), menu_marker("main-menu"),
                                     *menu_navigation("TidewarMenu", [centre(r) for r in menu_markers.BUTTONS.values()]),
                                     *[host_button(name) for name in menu_markers.BUTTONS],
                                     host_label(None, 16, 560, 776, 30, version),
                                     *menu_join.main_menu_parts(sys.modules[__name__]))
    path = make("PathNode", "Path", {"Next node": main})
    tidewar = make("NameNode", "Tidewar", {"Next node": path})

    # The map has no file of its own: the in-game file brings it, behind a
    # cull node that never shows it there.
    game_map = make("NameNode", "Map", {"Next node": menu_marker("in-game")})
    hidden_map = make("CullNode", None, {"Data": menu_value(0), "Next node": game_map})
    # The areas' in-game screens (the HUD and those to come) draw over the
    # in-game marker, each in a full-screen frame of its own.
    in_game_screens = host_area_screens("InGame")
    in_game_layers = [menu_placed(0, 0, 800, 600, screen) for screen in in_game_screens]
    # The in-game panels' overlays come after them.
    in_game = make("NameNode", "InGame", {"Next node": chain(menu_marker("in-game"), *in_game_layers,
                                                            *menu_panels.overlays(sys.modules[__name__]),
                                                            hidden_map)})
    load_menu = make("NameNode", "LoadMenu", {"Next node": chain(host_background(), menu_marker("load-menu"),
                                                                 *menu_join.load_menu_parts(sys.modules[__name__]))})
    screens = [tidewar, path, main, *host_area_screens("Tidewar"), in_game, game_map, *in_game_screens, load_menu,
               *host_area_screens("LoadMenu")]
    return lumo_writer.menu_files(screens + list(NAVIGATION_TREES.values()))


def content_files():
    """The game's content: common scripts, object templates and the level."""
    files = {
        "Common/Init.con": lines(
            "game.serverDedicated -> v_d",
            "if v_d == 1",
            "game.dedicatedServer 1",
            "endIf"),
        # Soldiers are material 41 (defence group 1); the demo bullet, 200
        # (attack group 2), deals 25 to them. On the ground (material 0,
        # defence group 0) it raises dust, the level's objects being loaded
        # when this runs.
        "Common/MaterialManagerSettings.con": lines(
            "MaterialManager.material 0",
            "MaterialManager.materialDefGroup 0",
            "MaterialManager.material 41",
            "MaterialManager.materialDefGroup 1",
            "MaterialManager.material 200",
            "MaterialManager.materialAttGroup 2",
            "MaterialManager.materialDamage 25",
            "MaterialManager.attGroup 2",
            "MaterialManager.setCell 1 1.0",
            "MaterialManager.setCell 0 1.0 DemoImpact"),
        # The points each kind of scoring event is worth.
        "Common/ScoreManagerSettings.con": lines(
            "ScoreManager.death -1",
            "ScoreManager.kill 3",
            "ScoreManager.TK -3",
            "ScoreManager.capture 20",
            "ScoreManager.attack 5",
            "ScoreManager.defence 5",
            "ScoreManager.Objective 5",
            "ScoreManager.ObjectiveTK -15"),
        "Common/GlobalSpawnGroups.con": b"",
        # In-game panels and single-player screens: the campaign's maps.
        **menu_panels.content_files(),
        "Common/Startup.con": b"",
        "Animations/AnimationStates.con": animation_state_lines() + soldier_state_lines() + weapon_state_lines()
        + hand_sign_state_lines(),
        "objects/demo/demo.con": lines(
            *crate_geometry_lines(),
            "ObjectTemplate.create SimpleObject Crate",
            # Bots hide behind crates (on AI levels, where the AI template exists).
            "ObjectTemplate.aiTemplate DemoCrateAI",
            "ObjectTemplate.hasMobilePhysics 1",
            "ObjectTemplate.geometry crate",
            "ObjectTemplate.hasCollisionPhysics 1",
            # Shots leave their marks on crates.
            "ObjectTemplate.hasDecalEmitter 1",
            # Crates and the car cast dynamic shadows on the ground.
            "ObjectTemplate.hasDynamicShadow 1",
            "GeometryTemplate.create StandardMesh slab",
            "GeometryTemplate.file slab",
            "ObjectTemplate.create SimpleObject Slab",
            "ObjectTemplate.geometry slab",
            "ObjectTemplate.hasCollisionPhysics 1",
            "ObjectTemplate.create SimpleObject Rock",
            "ObjectTemplate.create SpawnPoint SP1",
            "ObjectTemplate.setGroup 1",
            "ObjectTemplate.create SpawnPoint SP2",
            "ObjectTemplate.setGroup 2",
            "ObjectTemplate.create SpawnPoint SP3",
            "ObjectTemplate.setGroup 3",
            "ObjectTemplate.create SpawnPoint SP4",
            "ObjectTemplate.setGroup 4") + area_template_lines() + soldier_object_lines() + soldier_mesh_lines() + bullet_lines() + rifle_lines() + kit_lines() + car_lines()
            + goal_template_lines() + lines(*tree_template_lines()),
        "objects/demo/soldier.con": soldier_template_lines(),
        # After demo.con: the rifle, the crate's geometry and the infos they use.
        "objects/demo/medic.con": medic_lines(),
        "objects/demo/vehicles.con": boat_lines() + plane_lines() + artillery_lines() + artillery_spawner_lines(),
        # Read on AI levels only (the folder name "ai").
        "objects/demo/ai/soldier.con": ai_soldier_lines(),
        "objects/demo/ai/rifle.con": ai_rifle_lines(),
        "objects/demo/ai/car.con": ai_car_lines(),
        "objects/demo/ai/kits.con": ai_kit_lines(),
        "objects/demo/ai/crate.con": ai_crate_lines(),
        "objects/demo/ai/boat.con": ai_boat_lines(),
        "objects/demo/ai/plane.con": ai_plane_lines(),
        "objects/demo/ai/medic.con": ai_medic_lines(),
        "objects/effects/impacts.con": impact_effect_lines(),
        "SinglePlayer/Skirmish.con": b"",
    }
    files.update(sound_script_files())
    files.update(sound_sample_files())
    files.update(menu_sound_files())
    files.update(menu_sample_files())
    for name, seed in LEVELS:
        files.update(level_files(name, seed))
        files.update(level_menu_files(name, seed))
    files.update(mesh_files())
    files.update(tree_files())
    files.update(tree_program_files())
    files.update(track_program_files())
    files.update(effect_files())
    files.update(sprite_program_files())
    files.update(texture_files())
    files.update(shader_files())
    files.update(font_files())
    files.update(menu_files())
    files.update(menu_texture_files())
    files.update(menu_spawn.files(sys.modules[__name__]))  # spawn screen and debriefing
    files.update(player_files())
    files.update(soldier_files())
    files.update(terrain_editor_files())
    files["Shaders/demo.rs"] += soldier_material_lines()
    return files


# The water's vertex program, which a renderer with blocks loads: it places
# the grid by the view-projection rows in constants 0-3 and passes the colour
# stream on, writing every output the fixed-function pixel part reads.
WATER_VERTEX_PROGRAM = """#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 4) in vec4 a_diffuse;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
void main()
{
    vec4 position = vec4(a_position.xyz, 1.0);
    gl_Position = vec4(dot(position, c[0]), dot(position, c[1]), dot(position, c[2]), dot(position, c[3]));
    v_diffuse = a_diffuse;
    v_specular = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        v_tex[i] = vec4(0.0);
    v_fog = 1.0;
    v_depth = gl_Position.z;
}
"""


# A pixel program (GLSL 330) that pairs with the fixed-function vertex part:
# the diffuse colour tinted by the pixel constant pc0.
TINT_PIXEL_PROGRAM = """#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec4 v_tex[4];
in float v_fog;
in float v_depth;
uniform vec4 pc[8];
out vec4 o_colour;
void main()
{
    o_colour = clamp(v_diffuse * pc[0], 0.0, 1.0);
}
"""


def shader_files():
    """The demo's shader file, one block per builder the demo has, the
    water's vertex program and a tinting pixel program as GLSL text."""
    return {
        "Shaders/demoTint.frag": TINT_PIXEL_PROGRAM.encode(),
        "Shaders/demo.rs": lines(
            "subshader Ground PatchTerrain/Single",
            "{",
            "}",
            "subshader WaterElala PatchTerrain/Water",
            "{",
            "}",
            *mesh_material_blocks(),
            *sky_material_blocks()),
        "waterColor.vert": WATER_VERTEX_PROGRAM.encode(),
    }


# The lake of Demo: a round basin north-east of the plateau, centred on
# world (330, 330), with the water at 20.0. Its floor lies at 12.0 (5120);
# the ground rises to 21.2 at the rim (46 units out; the water's edge lies
# about 43 units out) and back to the hills' own height 28 units further.
# Everything placed in the level stands more than 80 units from its centre.
LAKE_CENTRE = (165, 165)
LAKE_RADIUS = 23
LAKE_SLOPE = 0.6
LAKE_FLOOR = 5120
LAKE_RIM = 9045
WATER_LEVEL = 20
# Elsewhere no ground lies under the water: lower samples are raised to 20.6.
DRY_GROUND = 8790


def dig_lake(samples):
    """The samples with the lake's basin dug and every other low spot raised above the water."""
    values = list(struct.unpack("<%dH" % (HEIGHTMAP_SIDE * HEIGHTMAP_SIDE), samples))
    cx, cz = LAKE_CENTRE
    for z in range(HEIGHTMAP_SIDE):
        for x in range(HEIGHTMAP_SIDE):
            d = math.hypot(x - cx, z - cz) / LAKE_RADIUS
            i = z * HEIGHTMAP_SIDE + x
            v = values[i]
            if d <= 1.0:
                v = min(v, int(LAKE_FLOOR + (LAKE_RIM - LAKE_FLOOR) * d * d))
            elif d < 1.0 + LAKE_SLOPE:
                t = (d - 1.0) / LAKE_SLOPE
                t = t * t * (3.0 - 2.0 * t)
                v = min(v, int(LAKE_RIM + (v - LAKE_RIM) * t)) if v > LAKE_RIM else v
                v = max(v, DRY_GROUND)
            else:
                v = max(v, DRY_GROUND)
            values[i] = v
    return struct.pack("<%dH" % len(values), *values)


@functools.lru_cache(maxsize=None)
def level_heightmap(name, seed):
    """A level's height map: Demo has the lake; Ridge is mirrored."""
    if name in MIRRORED_LEVELS:
        return heightmap(seed, mirrored=True)
    return dig_lake(heightmap(seed)) if name == "Demo" else heightmap(seed)


def ground_height(name, seed, x, z):
    """The level's ground at the world position (x, z), rounded up to a
    hundredth: a sample's own height on the samples' grid (every 2 units),
    else the highest corner of the cell, so that what stands there is on
    the ground or just above it."""
    values = struct.unpack("<%dH" % (HEIGHTMAP_SIDE * HEIGHTMAP_SIDE), level_heightmap(name, seed))
    corners = {(math.floor(x / 2.0), math.floor(z / 2.0)), (math.ceil(x / 2.0), math.ceil(z / 2.0)),
               (math.floor(x / 2.0), math.ceil(z / 2.0)), (math.ceil(x / 2.0), math.floor(z / 2.0))}
    highest = max(values[j * HEIGHTMAP_SIDE + i] for i, j in corners)
    return math.ceil(highest * 0.6 / 256.0 * 100.0 - 1e-9) / 100.0


# The terrain editor's brushes: square 16-bit maps of weights (65535 applies
# an edit fully, 0 not at all). The numbered ones are what the editor counts
# ("brush1", "brush2", ...); "level/brush8" is the brush it starts with.
BRUSHES = {
    "brush1.raw": (16, "cone"),
    "brush2.raw": (16, "disc"),
    "brush3.raw": (32, "soft"),
    "level/brush8.raw": (8, "soft"),
}


def brush_weight(shape, d):
    """The weight at d, the distance from the centre over the radius."""
    if d >= 1.0:
        return 0
    if shape == "cone":
        return int(65535 * (1.0 - d))
    if shape == "disc":
        return 65535
    t = 1.0 - d
    return int(65535 * t * t * (3.0 - 2.0 * t))


def brush_picture(side, shape):
    centre = (side - 1) / 2.0
    radius = side / 2.0
    return b"".join(u16(brush_weight(shape, math.hypot(x - centre, z - centre) / radius))
                    for z in range(side) for x in range(side))


def terrain_editor_files():
    """The brushes and the template of the markers that show where a brush lies."""
    files = {name: brush_picture(side, shape) for name, (side, shape) in BRUSHES.items()}
    files["objects/demo/terrainMarker.con"] = lines(
        "GeometryTemplate.create StandardMesh terrainmarker",
        "GeometryTemplate.file terrainmarker",
        "ObjectTemplate.create SimpleObject terrainMarker",
        "ObjectTemplate.geometry terrainmarker",
        # Seen from the editor's camera, 150 units away, small as they are.
        "ObjectTemplate.cullRadiusScale 4")
    return files


def terrain_script(name):
    """A level's Terrain.con: the patch terrain with its colour and detail
    textures, and on Demo the lake's water and its look."""
    level = "Levels/" + name + "/"
    out = [
        "GeometryTemplate.create PatchTerrain DemoTerrain",
        "GeometryTemplate.file " + level + "Heightmap",
        "GeometryTemplate.worldSize 512",
        "GeometryTemplate.yScale 0.6",
        "GeometryTemplate.waterLevel " + (str(WATER_LEVEL) if name == "Demo" else "0"),
        "GeometryTemplate.texBaseName " + level + "Textures/tx",
        "GeometryTemplate.texOffsetX 0",
        "GeometryTemplate.texOffsetY 0",
        "GeometryTemplate.detailTexName texture/demo_ground_detail",
        "GeometryTemplate.detailTexScale 0.25",
        "ObjectTemplate.create SimpleObject DemoGround",
        "ObjectTemplate.geometry DemoTerrain",
        "Object.create DemoGround"]
    if name == "Demo":
        out += [
            "Water.texLayer1 texture/wadif1",
            "Water.texLayer2 texture/wadif2",
            "Water.normalmap texture/normalMap",
            "Water.tileLayer1 0.25",
            "Water.tileLayer2 0.5",
            "Water.scrollLayer1 0.02",
            "Water.scrollLayer2 0.03",
            "Water.shallowColor 0.7/0.85/1",
            "Water.deepColor 0.25/0.4/0.7",
            "Water.waterAlphaDepth 1.5",
            "Water.waterColorDepth 6"]
    return lines(*out)


# Patch colour textures: one 64 x 64 texel DXT1 texture per patch of 64 x 64
# samples, a texel per sample: sand by the lake's water, rock grey on slopes
# steeper than about 25 degrees, grass green on the rest.
PATCH_TEXELS = 64
SAND_HEIGHT = 22.0
ROCK_NORMAL_Y = 0.9


def ground_colour(values, x, z):
    n = HEIGHTMAP_SIDE
    scale = 0.6 / 256.0
    def at(i, j):
        return values[(j % n) * n + (i % n)] * scale
    h = at(x, z)
    gx = (at(x + 1, z) - at(x - 1, z)) / 4.0
    gz = (at(x, z + 1) - at(x, z - 1)) / 4.0
    normal_y = 1.0 / math.sqrt(1.0 + gx * gx + gz * gz)
    grain = ((x * 73856093) ^ (z * 19349663)) >> 3 & 15
    near_lake = math.hypot(x - LAKE_CENTRE[0], z - LAKE_CENTRE[1]) < LAKE_RADIUS * (1.0 + LAKE_SLOPE)
    if h < SAND_HEIGHT and near_lake:
        return (190 + grain, 172 + grain, 120)
    if normal_y < ROCK_NORMAL_Y:
        return (120 + grain, 120 + grain, 118 + grain)
    return (60 + grain, 128 + grain, 44)


def patch_texture_files(name, seed):
    """The level's patch textures "Textures/txXXxZZ.dds", one per patch, with
    the 24-bit Targa of each that the light-map tool's merge lights
    (+mergeTerrainShadows; the game loads the .dds) and the merge's palette,
    a grey ramp: light value i gives i / 255 of the colour."""
    samples = level_heightmap(name, seed)
    values = struct.unpack("<%dH" % (HEIGHTMAP_SIDE * HEIGHTMAP_SIDE), samples)
    per_side = HEIGHTMAP_SIDE // PATCH_TEXELS
    folder = "Levels/%s/Textures/" % name
    files = {folder + "TerrainPalette.act": bytes(i for i in range(256) for _ in range(3))}
    for pz in range(per_side):
        for px in range(per_side):
            picture = [[ground_colour(values, px * PATCH_TEXELS + i, pz * PATCH_TEXELS + j) + (255,)
                        for i in range(PATCH_TEXELS)] for j in range(PATCH_TEXELS)]
            files[folder + "tx%02dx%02d.dds" % (px, pz)] = dds_dxt1(picture)
            files[folder + "tx%02dx%02d.tga" % (px, pz)] = targa(picture, depth=24)
    return files


# The light-map tool's scripts (+traceTerrainShadows, +traceObjectShadows,
# which traces the terrain's object too). A trace on the renderer takes its
# lights from them: the sky's sun and the ambient light that a trace on the
# processor takes (0.3, full sun 1.0). The terrain's light maps get the size
# of the patch colour textures, a texel a height sample, which the merge
# needs at least.
PATCH_WORLD_UNITS = 512 // (HEIGHTMAP_SIDE // PATCH_TEXELS)
LIGHTMAP_LINES = ("GeometryTemplate.active DemoTerrain",
                  "GeometryTemplate.shadowPrecision %g" % (PATCH_TEXELS / PATCH_WORLD_UNITS),
                  "RayTracer.ambientIntensity 0.3", "RayTracer.light.create",
                  "RayTracer.light.direction 0/0.707/0.707", "RayTracer.light.intensity 0.7")


def lightmap_files(level):
    return {level + script: lines(*LIGHTMAP_LINES) for script in ("terrainLightmap.con", "objectsLightmap.con")}


def water_texture_files():
    """The water's two layers and its normal map."""
    def ripples(base, swing, side=32):
        return [[tuple(min(255, c + swing * (((x * 5 + y * 3) // 4) % 3 - 1)) for c in base) + (255,)
                 for x in range(side)] for y in range(side)]
    flat = [[(128, 128, 255, 255)] * 16 for _ in range(16)]
    return {
        "texture/wadif1.dds": dds_dxt1(ripples((70, 120, 210), 12)),
        "texture/wadif2.dds": dds_dxt1(ripples((190, 215, 250), 8)),
        "texture/normalMap.dds": dds_dxt1(flat),
    }


def wave_file(samples, rate):
    """A 16-bit mono PCM WAVE of the samples (floats in -1..1)."""
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    return (b"RIFF" + u32(36 + len(data)) + b"WAVE" + b"fmt " + u32(16) + u16(1) + u16(1) + u32(rate)
            + u32(2 * rate) + u16(2) + u16(16) + b"data" + u32(len(data)) + data)


def noise_source(seed):
    """White noise in -1..1 from a fixed-seed generator."""
    state = [seed]

    def value():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return state[0] / 0x3FFFFFFF - 1.0
    return value


def low_pass(samples, share):
    """A one-pole low pass: a small share of each new sample is a dull sound."""
    out, value = [], 0.0
    for v in samples:
        value += share * (v - value)
        out.append(value)
    return out


def band_pass(samples, upper, lower):
    """What a low pass of the upper share keeps and one of the lower share does not."""
    return [a - b for a, b in zip(low_pass(samples, upper), low_pass(samples, lower))]


def joined_loop(samples, count):
    """The first count samples of a longer run, made to loop: the run's
    samples past count fade (at equal power) into its start, so the last
    sample leads into the first as it led into the next."""
    out = list(samples[:count])
    fade = len(samples) - count
    for i in range(fade):
        turn = 0.5 * math.pi * i / fade
        out[i] = samples[i] * math.sin(turn) + samples[count + i] * math.cos(turn)
    return out


def at_level(samples, level_db):
    """The samples scaled to an RMS of level_db dBFS."""
    rms = math.sqrt(sum(v * v for v in samples) / len(samples))
    gain = 10.0 ** (level_db / 20.0) / rms
    return [v * gain for v in samples]


def ambient_layer(seed, seconds, colour, swells, level_db, rate=11025):
    """One looping layer of a level's ambient sound: noise from its own seed,
    coloured (a list of noise -> noise steps), that swells by whole cycles
    per loop ((cycles, depth, phase) each), so that the loop joins."""
    count = int(rate * seconds)
    noise = noise_source(seed)
    # A second before the loop lets the filters settle; a quarter second after it is the join's fade.
    run = [noise() for _ in range(count + rate + rate // 4)]
    for step in colour:
        run = step(run)
    out = joined_loop(run[rate:], count)
    for i in range(count):
        out[i] *= max(0.0, 1.0 + sum(depth * math.sin(2.0 * math.pi * cycles * i / count + phase)
                                     for cycles, depth, phase in swells))
    return at_level(out, level_db)


def rain_drops(seed, seconds, level_db, rate=11025):
    """A loop of drops: short bright pings at random moments and pitches."""
    count = int(rate * seconds)
    noise = noise_source(seed)
    out = [0.0] * count
    for _ in range(int(14 * seconds)):
        start = int((noise() + 1.0) * 0.5 * (count - 1))
        frequency = 2600.0 + 900.0 * noise()
        strength = 0.4 + 0.3 * noise()
        for i in range(int(0.03 * rate)):
            # Wrapped round the loop's end: a drop may fall across the join.
            out[(start + i) % count] += (strength * math.sin(2.0 * math.pi * frequency * i / rate)
                                         * math.exp(-180.0 * i / rate))
    return at_level(out, level_db)


# The levels' ambient sounds: two looping layers each, of lengths whose
# common multiple is minutes long, so the mix never comes round again within
# a listen (a single loop of a few seconds is heard as one). Quiet: about
# -55 dBFS RMS in a capture, some 14 dB under running steps (-40 in 50 ms
# windows) and near 40 under a shot (-16). Their levels are in the samples,
# as the steps' and the shots' are; the script plays them at 0.8.
def wind_layers(rate=11025):
    """The Demo's wind: a low rumble swelling over seven seconds, and a
    thinner moan that rises in two gusts every 4.6 seconds."""
    return {
        "wind.wav": ambient_layer(20261216, 7.0, [lambda run: low_pass(low_pass(run, 0.08), 0.08)],
                                  [(1, 0.3, 0.0), (3, 0.15, 1.3)], -50.0, rate),
        "gust.wav": ambient_layer(5309, 4.6, [lambda run: low_pass(band_pass(run, 0.3, 0.05), 0.5)],
                                  [(2, 0.6, 0.4), (5, 0.2, 2.1)], -56.0, rate),
    }


def rain_layers(rate=11025):
    """The Ridge's rain: a soft hiss over six seconds, and drops that come
    round every 4.4 seconds."""
    return {
        "rain.wav": ambient_layer(7741, 6.0, [lambda run: band_pass(run, 1.0, 0.2)],
                                  [(1, 0.15, 0.7), (4, 0.08, 0.0)], -50.0, rate),
        "drops.wav": rain_drops(90210, 4.4, -57.0, rate),
    }


def speech_wave(rate=11025, seconds=0.6):
    """A short voiced call: a falling tone with a few harmonics."""
    out = []
    count = int(rate * seconds)
    phase = 0.0
    for i in range(count):
        t = i / count
        phase += 2.0 * math.pi * (220.0 - 60.0 * t) / rate
        envelope = min(1.0, 20.0 * t) * min(1.0, 8.0 * (1.0 - t))
        out.append(0.5 * envelope * (math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)))
    return wave_file(out, rate)


def ambient_sound_files(level, layers):
    """The level's ambient sound ("EnvironmentSound.load Sound/ambient.ssc"
    from a script of the level): one patch whose looping layers sound
    together."""
    script = ["newPatch"]
    for name in layers:
        script += ["load " + level + "Sound/" + name, "loop", "volume 0.8"]
    files = {level + "Sound/ambient.ssc": lines(*script)}
    files.update({level + "Sound/" + name: wave_file(samples, 11025) for name, samples in layers.items()})
    return files


# What each level's menu script tells the menus: (command, lexicon key
# suffix, English text). The texts are lexicon keys (the script sets
# "localized"), since a command keeps one word of its argument.
LEVEL_MENU_TEXTS = [
    ("setAlliedSkirmish", "ALLIED_SKIRMISH", "Take the middle and hold it against the Axis."),
    ("setAlliedObjectives", "ALLIED_OBJECTIVES", "Capture the middle point; keep your base."),
    ("setAlliedHints", "ALLIED_HINTS", "The car waits by your base: drive it up the plateau."),
    ("setAxisSkirmish", "AXIS_SKIRMISH", "Drive the Allies off the middle before your tickets run out."),
    ("setAxisObjectives", "AXIS_OBJECTIVES", "Capture the middle point; keep your base."),
    ("setAxisHints", "AXIS_HINTS", "The crates on the plateau give cover."),
    ("setAlliedCampaign", "ALLIED_CAMPAIGN", "The Allies' campaign: win here and march on to the next field."),
    ("setAxisCampaign", "AXIS_CAMPAIGN", "The Axis' campaign: win here and march on to the next field."),
    ("setMultiplayerBriefingObjectives", "MP_OBJECTIVES", "Hold more points than the enemy."),
    ("setMultiplayerBriefingMapType", "MP_MAP_TYPE", "Conquest"),
    ("setAlliedDebriefingMajorVictory", "ALLIED_MAJOR_VICTORY", "The Allies swept the field."),
    ("setAlliedDebriefingMinorVictory", "ALLIED_MINOR_VICTORY", "The Allies won a close fight."),
    ("setAlliedDebriefingMajorDefeat", "ALLIED_MAJOR_DEFEAT", "The Allies were routed."),
    ("setAlliedDebriefingMinorDefeat", "ALLIED_MINOR_DEFEAT", "The Allies lost a close fight."),
    ("setAxisDebriefingMajorVictory", "AXIS_MAJOR_VICTORY", "The Axis swept the field."),
    ("setAxisDebriefingMinorVictory", "AXIS_MINOR_VICTORY", "The Axis won a close fight."),
    ("setAxisDebriefingMajorDefeat", "AXIS_MAJOR_DEFEAT", "The Axis was routed."),
    ("setAxisDebriefingMinorDefeat", "AXIS_MINOR_DEFEAT", "The Axis lost a close fight."),
]


def level_text_key(level, suffix):
    return "%s_%s" % (level.upper(), suffix)


def level_lexicon_rows():
    """The level texts' rows of the mod's lexicon, and the levels' names (the
    menus look a level's name up as its display name): the English text in
    every language's column."""
    return [[level_text_key(name, suffix)] + [text] * len(LANGUAGES)
            for name, _ in LEVELS for _, suffix, text in LEVEL_MENU_TEXTS] + \
        [[name] + [name] * len(LANGUAGES) for name, _ in LEVELS]


# The maps' relief: the light comes from the north-west; contour lines
# every MAP_CONTOUR units of height; the lake's water below its level.
MAP_CONTOUR = 12.0
MAP_WATER = (40, 84, 150)


def level_map_picture(values, side, water_level=None):
    """The level seen from above, side x side: its ground colours, lighter
    the higher they lie, shaded by their slopes and ringed by contour
    lines; water below the water level."""
    n = HEIGHTMAP_SIDE
    step = n // side
    scale = 0.6 / 256.0

    def at(i, j):
        return values[(min(max(j, 0), n - 1)) * n + min(max(i, 0), n - 1)] * scale

    heights = [at(i, j) for j in range(0, n, step) for i in range(0, n, step)]
    low, high = min(heights), max(heights)
    rows = []
    for z in range(side):
        row = []
        for x in range(side):
            i, j = x * step, z * step
            h = at(i, j)
            if water_level is not None and h < water_level:
                depth = min(1.0, (water_level - h) / 8.0)
                row.append(tuple(int(c * (1.0 - 0.4 * depth)) for c in MAP_WATER) + (255,))
                continue
            gx = (at(i + step, j) - at(i - step, j)) / (2.0 * step)
            gz = (at(i, j + step) - at(i, j - step)) / (2.0 * step)
            shade = min(1.35, max(0.45, 1.0 - 1.6 * (gx + gz)))
            lift = 0.8 + 0.4 * ((h - low) / (high - low) if high > low else 0.5)
            contour = int(h // MAP_CONTOUR) != int(at(i + step, j) // MAP_CONTOUR) or \
                int(h // MAP_CONTOUR) != int(at(i, j + step) // MAP_CONTOUR)
            factor = shade * lift * (0.7 if contour else 1.0)
            row.append(tuple(min(255, int(c * factor)) for c in ground_colour(values, i, j)) + (255,))
        rows.append(row)
    return rows


def level_menu_files(name, seed):
    """What the menus show of a level: its menu script with its texts and
    music, the loading screen's picture and the thumbnail, both the level
    from above. The game types are the level's mode scripts ("gametypes")."""
    level = "Levels/" + name + "/"
    values = struct.unpack("<%dH" % (HEIGHTMAP_SIDE * HEIGHTMAP_SIDE), level_heightmap(name, seed))
    return {
        level + "Menu/init.con": lines(
            "rem What the menus show of the level.",
            "game.setLocalized 1",
            "game.setMapId Halvo",
            *["game.%s %s" % (command, level_text_key(name, suffix)) for command, suffix, _ in LEVEL_MENU_TEXTS],
            # Named, not shipped: the menus play no music for a missing file.
            "game.setBackgroundMusic music/%s.bik" % name.lower()),
        level + "Menu/Load.tga": targa(level_map_picture(values, 64), depth=24),
        level + "Menu/thumbnail.tga": targa(level_map_picture(values, 32), depth=24),
    }


KIT_TYPES = ["KTScout", "KTAssault", "KTAT", "KTMedic", "KTEngineer"]


def level_kits():
    """The levels' kits as (team, kit index, kit template), in the order the
    level's script names them; the spawn screen offers a team these only.
    In the duel only team 2 has the second kit: team 1's player takes the first."""
    kits = [(1, 1, "DemoKit"), (2, 1, "DemoKit")]
    if not DUEL:
        kits.append((1, 0, "DemoSentryKit"))
    kits.append((2, 0, "DemoSentryKit"))
    if not DUEL:
        kits += [(1, 3, "DemoMedicKit"), (2, 3, "DemoMedicKit")]
    return kits


# The combat area's corners (x, z): the terrain's edges, which the bots'
# aircraft turns back short of. A soldier beyond them is warned, then hurt.
COMBAT_AREA = (0, 0, 512, 512)


def ticket_lines():
    """A round's tickets and their bleed, for 16 players (the server's
    ticket ratio scales the tickets): a team whose opponent holds a base and
    the middle loses a ticket every 7.5 s, and every death costs one, so
    the battle's 40 last a bot round of several minutes (the bleed alone
    takes five). The duel's 10, and the battle's 20 with --short-rounds,
    bleed a ticket a second while the opponent holds more (DemoPoint in the
    duel): the tests' rounds end in a minute or two."""
    tickets, bleed = (10, 60) if DUEL else (20, 60) if SHORT_ROUNDS else (40, 8)
    return [f"game.setNumberOfTickets {team} {tickets}" for team in (1, 2)] + \
        [f"game.setTicketLostPerMin {team} {bleed}" for team in (1, 2)]


def level_files(name, seed):
    """One level of the map list: its scripts, its terrain on the height map
    of its own seed, and the common layout of plateau, spawn groups, goals
    and static objects."""
    level = "Levels/" + name + "/"
    # The car drives on coarser levels than a soldier walks, from the same spawn points.
    car_map = ("AI.addSearchMap CarMap 0 0.5 30 2 0.5 1.5 1 1 3",
               "AI.addSearchType Car 1 1",
               "AI.setMapSpawnPoints 1 100/100,400/400",
               *boat_map_lines())
    # With bots the plateau's duel groups and the car's stay for humans:
    # the bot spawner draws among a team's groups, and bots belong at the bases.
    human_only = [] if DUEL or NO_BOTS else ["SpawnPointManager.onlyForHuman 1"]
    return {
        level + "Init.con": lines(
            # Every level of the rotation has its bots and their maps.
            "game.isAiLevel 1",
            "Console.worldsize 512",
            "Object.initGrid 0/0 512/512 0 0/0/0",
            "run Terrain.con",
            # The ground sounds like grass under a soldier's steps.
            "SoldierSound.addMaterialToSound 0 DemoGrass",
            # Its ambient sound, at the listener of every client with sound.
            "EnvironmentSound.load Sound/ambient.ssc",
            "run Sky.con",
            *(["run Weather.con"] if name == "Ridge" else [])),
        level + "Terrain.con": terrain_script(name),
        **lightmap_files(level),
        level + "Heightmap.raw": level_heightmap(name, seed),
        **patch_texture_files(name, seed),
        level + "Sky.con": sky_level_lines(name),
        **ambient_sound_files(level, wind_layers() if name == "Demo" else rain_layers()),
        # A call soldiers can speak.
        **({level + "Sound/call.wav": speech_wave()} if name == "Demo" else {}),
        **({level + "Weather.con": rain_lines()} if name == "Ridge" else {}),
        # A client runs the mode scripts with "join": the game server's own
        # rows stay on the "host" side, where they exist.
        level + "conquest.con": lines(
            "if v_arg1 == host",
            # The battle is fought by bots; the duel is left to its players.
            f"game.autoSpawnBots {0 if DUEL or NO_BOTS else 1}",
            "game.materialToGiveDamage 9",
            "endIf",
            "game.setActiveCombatArea %g %g %g %g" % COMBAT_AREA,
            "game.isAiLevel -> v_ai",
            "if v_ai == 1",
            "run AI/AISetup.con",
            "endIf",
            "run gametypes/conquest.con v_arg1"),
        # Single-player screens: a skirmish on either side is the level's conquest.
        **{level + "SinglePlayer" + side + ".con": lines("run conquest.con v_arg1") for side in ("Allied", "Axis")},
        level + "AI/AISetup.con": lines(
            "aiSettings.setNVehiclesTypes 4",
            "aiSettings.setVehicle 0 Infantry",
            "aiSettings.setVehicle 1 Car",
            "aiSettings.setVehicle 2 Boat",
            "aiSettings.setVehicle 3 Plane",
            "aiSettings.setMaxNBots 12",
            "aiSettings.setNBehaviours 10",
            "aiSettings.setNSides 2",
            "aiSettings.setWorldMapSize 512 512",
            "aiSettings.setBehaviour 0 Idle",
            "aiSettings.setBehaviour 1 MoveTo",
            "aiSettings.setBehaviour 2 Avoid",
            "aiSettings.setBehaviour 3 Fire",
            "aiSettings.setBehaviour 4 Change",
            "aiSettings.setBehaviour 5 BailOut",
            "aiSettings.setBehaviour 6 TakeCover",
            "aiSettings.setBehaviour 7 Roam",
            "aiSettings.setBehaviour 8 Scout",
            "aiSettings.setBehaviour 9 MedicAssist",
            # One personality for both sides: every behaviour weighs the same
            # but Idle, which wins only when nothing else wants the bot. The
            # weights are ten: looking around and roaming take no weight and
            # are at most 1 and 0.8 urgent, so a soldier with a waypoint
            # (urgent by at least a tenth of its weight) or a clear target
            # does not stop for them; Idle, at a twentieth of the rest,
            # yields to both.
            "aiSettings.createBehaviourModifiers Default",
            "aiSettings.setBehaviourModifier Idle 0.5",
            "aiSettings.setBehaviourModifier MoveTo 10",
            "aiSettings.setBehaviourModifier Avoid 10",
            "aiSettings.setBehaviourModifier Fire 10",
            "aiSettings.setBehaviourModifier Change 10",
            "aiSettings.setBehaviourModifier BailOut 10",
            # Hiding weighs less than fighting back; roaming's and looking
            # around's urgencies are their own (a weight above 0 lets them run).
            "aiSettings.setBehaviourModifier TakeCover 5",
            "aiSettings.setBehaviourModifier Roam 1",
            "aiSettings.setBehaviourModifier Scout 1",
            # A medic heals a hurt friend within some 30 before he follows orders.
            "aiSettings.setBehaviourModifier MedicAssist 20",
            "aiSettings.setStandardPersonality Default 1",
            "aiSettings.setStandardPersonality Default 2",
            # Idle is the baseline: the soldier stands still when nothing else is urgent.
            "aiSettings.createUCConstant Steady 1",
            "aiSettings.setVehicleBehaviour Infantry Idle BBIdle BBPIdleInfantery 0 0 Steady Default",
            # Going where the console sends it: as urgent as its waypoint is far.
            "aiSettings.setVehicleBehaviour Infantry MoveTo BBMoveTo BBPGotoWaypointInfantery 0 0 Steady Default",
            # Stepping aside from a vehicle on a collision course: as urgent as it is heavy, fast and near.
            "aiSettings.setVehicleBehaviour Infantry Avoid BBAvoid BBPAvoidCollisionInfantery 0 0 Steady Default",
            # Fighting what it remembers: the best-scored enemy, aimed at and fired on in bursts.
            "aiSettings.setVehicleBehaviour Infantry Fire BBFireInfantery BBPFireInfantery 0 0 Steady Default",
            # Under fire he hides behind the nearest cover, less eagerly the
            # longer he stays hidden; unseen enemies nearby draw him out, for
            # a minute at most.
            "aiSettings.createUCXInverse Settling 1 1 0.05 0",
            "aiSettings.createUCLinear Restless -0.0167 1",
            "aiSettings.setVehicleBehaviour Infantry TakeCover BBTakeCoverInfantry BBPTakeCoverInfantry 0 0 Settling Default",
            "aiSettings.setVehicleBehaviour Infantry Roam BBRoam BBPRoam2d 0 0 Restless Default",
            # Standing at his point he looks around, the side he has not
            # watched for longest first: an idle soldier never turns.
            "aiSettings.setVehicleBehaviour Infantry Scout BBScout BBPScoutInfantery 0 0 Steady Default",
            # A soldier walks to a car worth more than his legs and gets in;
            # a driver gets out when his car is worth less than walking.
            "aiSettings.setVehicleBehaviour Infantry Change BBChange BBPChange 0 0 Steady Default",
            "aiSettings.setVehicleDefaultBehaviour Infantry Idle",
            # A driver idles, drives to his waypoint, swerves from other vehicles and leaves a wreck.
            "aiSettings.setVehicleBehaviour Car Idle BBIdle BBPIdle2d 0 0 Steady Default",
            "aiSettings.setVehicleBehaviour Car MoveTo BBMoveTo BBPGotoWaypoint2d 0 0 Steady Default",
            "aiSettings.setVehicleBehaviour Car Avoid BBAvoid BBPAvoidCollision2d 0 0 Steady Default",
            "aiSettings.setVehicleBehaviour Car BailOut BBBailOut BBPBailOut 0 0 Steady Default",
            "aiSettings.setVehicleBehaviour Car Change BBChange BBPChange 0 0 Steady Default",
            "aiSettings.setVehicleDefaultBehaviour Car Idle",
            *medic_ai_setup_lines(),
            *vehicle_ai_setup_lines(),
            "aiSettings.setStandardMoralAdmin default 1",
            "aiSettings.setStandardMoralAdmin default 2",
            "aiSettings.setBasicBotWeights Default",
            # Statements that run themselves.
            *[f"aiSettings.activateDefaultInterpreter {vehicle} {statement} BLLFull"
              for vehicle in ("Infantry", "Car", "Boat", "Plane")
              for statement in ("BAPSTParallel", "BAPSTSerial", "BAPSTPlanEnd", "BAPSTIf", "BAPSTWait",
                                "BAPSTWhile", "BAPSTInfoWrapper", "BAPSTAimingWrapper", "BAPSTFinishedWrapper",
                                "BAPSTWeaponWrapper", "BAPSTUpdateVehicle", "BAPSTChangeWeapon",
                                "BAPSTICChangeVehicle", "BAPSTICScout", "BAPSTICTurnLock", "BAPSTEvaluate",
                                "BAPSTNotifyBot")],
            # Far from every player the bots move without physics. The light
            # entries come first: an entry fills its level and the empty ones
            # after it, so each level keeps its own.
            *[f"aiSettings.addInterpreterEntry {vehicle} {entry} BLLLight"
              for vehicle, entry in (("Infantry", "MoveToLightSoldier"), ("Car", "MoveToLight"))],
            *[f"aiSettings.addInterpreterEntry {vehicle} {entry} BLLMedium"
              for vehicle, entries in (("Infantry", ("MoveToMediumSoldier", "MoveToObjectMediumSoldier")),
                                       ("Car", ("MoveToMedium", "MoveToObjectMedium")))
              for entry in entries],
            # The soldier walks, follows, takes poses and lets go through his own entries.
            *[f"aiSettings.addInterpreterEntry Infantry {entry}"
              for entry in ("InfanteryMoveTo", "InfanteryMoveToObject", "InfanteryResetControls", "SoldierPose")],
            # The driver steers, follows and lets go through the car's entries.
            *[f"aiSettings.addInterpreterEntry Car {entry}"
              for entry in ("CarMoveTo", "CarMoveToObject", "CarResetControls", "Sense")],
            # The driver presses use to get out and the seat keys to change seat.
            *[f"aiSettings.addInterpreterEntry Car {entry}" for entry in ("Trigger", "TriggerContinously")],
            # He presses, holds and senses through the entries every vehicle kind shares.
            *[f"aiSettings.addInterpreterEntry Infantry {entry}"
              for entry in ("Sense", "Trigger", "TriggerContinously")],
            # The soldier aims and looks through his view, as a player's mouse turns it.
            *[f"aiSettings.addInterpreterEntry Infantry {entry}"
              for entry in ("MouseTurretAimAt", "MouseTurretLookAt")],
            # The calls the bots listen to, once the radio exists.
            "AIRadio.subscribeToMessage RMPickup 10 0.5",
            "AIRadio.subscribeToMessage RMReinforcement 20 0.5",
            "AIRadio.subscribeToMessage RMLocalCoverMe 5 0.8",
            "AI.init 0"),
        # The maps are declared once: a map restart runs this again.
        level + "AI/Pathfinding.con": lines(
            "AI.getNSearchMaps -> v_n",
            "if v_n == 0",
            # Soldiers walk faces up to 40 degrees: their grip falls with the
            # fifth power of the ground normal's height, and walking across a
            # steeper face a soldier drifts along it onto ground he slides off.
            "AI.addSearchMap InfantryMap 0 1.2 40 1 0.5 1.5 1 0 2",
            "AI.addSearchType Infantry 0 0",
            "AI.setMapSpawnPoints 0 100/100,400/400",
            "AI.numAStarResources 1",
            "fileManager.fileExists " + level + "Pathfinding/InfantryMapLevel0.raw -> v_e",
            "if v_e == 1",
            # The car's maps load only when both of them were saved: a root
            # made before the car drove keeps walking alone.
            "fileManager.fileExists " + level + "Pathfinding/CarMapLevel1.raw -> v_c",
            "fileManager.fileExists " + level + "Pathfinding/Car.raw -> v_s",
            *boat_map_checks(level),
            "if v_c == 1",
            "if v_s == 1",
            "if v_b == 1",
            "if v_t == 1",
            *car_map,
            "endIf",
            "endIf",
            "endIf",
            "endIf",
            "AI.loadMaps",
            "else",
            *car_map,
            "AI.createAllMaps",
            "endIf",
            # The areas, once (a map restart keeps them), where the maps
            # were declared: a level loaded without the AI has none.
            "AI.getNSearchMaps -> v_m",
            "if v_m != 0",
            "run StrategicAreas.con",
            "endIf",
            "endIf"),
        level + "AI/StrategicAreas.con": strategic_areas_lines(),
        level + "gametypes/conquest.con": lines(
            *base_spawn_lines(name, seed),
            "SpawnPointManager.group 5",
            "SpawnPointManager.groupTeam 1",
            *human_only,
            "Object.create DemoCarSpawn",
            "Object.absolutePosition 128/31/100",
            # Two single-point groups on the plateau, facing each other 20 apart.
            "SpawnPointManager.group 3",
            "SpawnPointManager.groupTeam 1",
            *human_only,
            "Object.create SP3",
            "Object.absolutePosition 110/30/100",
            "SpawnPointManager.group 4",
            "SpawnPointManager.groupTeam 2",
            *human_only,
            "Object.create SP4",
            "Object.absolutePosition 110/30/120",
            "Object.rotation 180/0/0",
            *["game.setTeamSkin %d %s" % (team, name) for team, (name, _, _) in enumerate(SOLDIER_TEAMS, 1)],
            *["game.setKit %d %s %s" % (team, KIT_TYPES[kit], name) for team, kit, name in level_kits()],
            "if v_arg1 == host",
            *ticket_lines(),
            "endIf") + goal_level_lines(name),
        level + "StaticObjects.con": lines(
            "Object.create Crate",
            "Object.absolutePosition 256/200/256",
            "Object.name Crate1",
            "Object.create Slab",
            "Object.absolutePosition 264/33.5/248",
            "Object.geometry.scale 1/2/1",
            "Object.name Slab1",
            "Object.create Crate",
            "Object.absolutePosition 264/120/248",
            "Object.name Crate2",
            "Object.create Rock",
            "Object.absolutePosition 300/40/200",
            "Object.create Rock",
            "Object.absolutePosition 200/40/320",
            "Object.create DemoCar",
            "Object.absolutePosition %g/%g/%g" % DEMO_CAR_PLACE,
            "Object.name DemoCar1",
            *vehicle_level_lines(name),
            *turned_vehicle_lines(name, seed),
            # A little below and 25 ahead of where a joining client's camera
            # waits, above the ground at (150, 150).
            "Object.create DemoArea",
            "Object.absolutePosition 150/30/175",
            "Object.name DemoArea1",
            *tree_level_lines(),
            # The mode script's AI set-up gives the AI its sides; a load
            # without it (the light-map tool's) has no AI to hand these to.
            # One if around the runs: each if and each script takes one of
            # the console's ten levels, and the map scripts nest deep.
            "game.isAiLevel -> v_ai",
            "aiSettings.getNSides -> v_sides",
            "if v_sides == 0",
            "v_ai = 0",
            "endIf",
            "if v_ai == 1",
            "run AI/Pathfinding.con",
            "run AI/Strategies.con",
            *([] if DUEL or NO_BOTS else ["run AI/SAI.con"]),
            "endIf"),
        # Each side's strategic AI chooses between the two strategies and
        # sends its bots over the areas.
        level + "AI/SAI.con": lines(
            "AI.createSAI",
            *[f"AI.addSAIStrategy {side} {name}" for side in (1, 2) for name in ("Attack", "Hold")],
            "AI.saiEnable 1"),
        # Run after the strategic areas: the completing rows look their names up.
        # A map restart runs it again: the strategies stay from the first
        # run (it ends with Hold active) until AI.kill empties them.
        level + "AI/Strategies.con": lines(
            "aiStrategy.getActiveStrategyName -> v_s",
            "if v_s != Hold",
            "aiStrategy.createStrategy Attack",
            "aiStrategy.aggression 0.8",
            "aiStrategy.numberOfAttacks 1",
            "aiStrategy.numberOfDefences 1",
            "aiStrategy.addSpecificObjectModifier Mid 2",
            "aiStrategy.createStrategy Hold",
            "aiStrategy.aggression 0.3",
            "aiStrategy.numberOfDefences 2",
            # Attack while the side has units; hold while the middle is ours.
            "aiStrategy.createConstantCondition HasUnits Crisp EqualGreater Friendly UnitConstant 1",
            "aiStrategy.createAreaCondition MidOwned Mid Owned",
            "aiStrategy.setConditionStrength Advisory",
            "aiStrategy.createPrerequisite Ready",
            "aiStrategy.addCondition HasUnits",
            "aiStrategy.createPrerequisite MidHeld",
            "aiStrategy.addCondition MidOwned 2",
            "aiStrategy.setActiveStrategy Attack",
            "aiStrategy.setPrerequisite Ready",
            "aiStrategy.setActiveStrategy Hold",
            "aiStrategy.setPrerequisite MidHeld",
            "aiStrategy.completeStrategies",
            "aiStrategy.completeConditions",
            "endIf"),
    }


# The bases' spawn points (x, z), two a team, base 2's turned round the
# middle from base 1's (its second once stood 14 further from the middle);
# a soldier spawns where his point stands, a unit above it, so each stands
# on its level's ground.
BASE_SPAWN_POINTS = ((1, ((100, 100), (100, 110))), (2, ((400, 400), (400, 390))))


def base_spawn_lines(name, seed):
    """The bases' spawn groups 1 and 2 with their points on the ground."""
    out = []
    for team, points in BASE_SPAWN_POINTS:
        out += ["SpawnPointManager.group %d" % team, "SpawnPointManager.groupTeam %d" % team]
        for x, z in points:
            out += ["Object.create SP%d" % team, "Object.absolutePosition %g/%g/%g" % (x, ground_height(name, seed, x, z), z)]
    return out


def strategic_areas_lines():
    """The demo's battle layout, as the strategic areas' save writes it:
    the two bases and the contested middle between them."""
    # Order positions per vehicle: the soldier's and the car's (on the car's
    # coarser map); the boat's lie on the lake. The middle's area and order
    # positions lie as far from one base as from the other.
    areas = (("Base1", "60/60", "100/100", ["Mid"], [], ("100/100", "100/100"), 1),
             ("Base2", "360/360", "400/400", ["Mid"], [], ("400/400", "400/400"), 2),
             ("Mid", "210/210", "250/250", ["Base1", "Base2"], ["ControlPoint"], ("240/260", "244/256"), 0))
    text = ["rem *** Create vehicle groups ***", "",
            "aiSettings.createVehicleGroup Land",
            "aiSettings.createVehicleGroup Water",
            "aiSettings.createVehicleGroup Air", "",
            "rem * add vehicles to the groups *", "",
            "aiSettings.addVehicleToVehicleGroup 0 Land",
            "aiSettings.addVehicleToVehicleGroup 1 Land",
            "aiSettings.addVehicleToVehicleGroup 2 Water",
            "aiSettings.addVehicleToVehicleGroup 3 Air", "", "",
            "rem *** Create categories ***", "", "",
            "rem *** Create strategic areas ***"]
    for name, corner, centre, _, _, _, _ in areas:
        text += [f"aiStrategicArea.create {name} {corner} {centre} 10", ""]
    for name, _, centre, neighbours, flags, order, side in areas:
        text.append(f"aiStrategicArea.setActive {name}")
        # No area is the boat's: its lake lies outside them all.
        text += ["AIStrategicArea.addAllowedVehicleGroup Land", "AIStrategicArea.addAllowedVehicleGroup Air",
                 "AIStrategicArea.addExpelledUnit Boat"]
        text += [f"AIStrategicArea.addNeighbour {n}" for n in neighbours]
        text += [f"aiStrategicArea.addObjectTypeFlag {f}" for f in flags]
        text += [f"AIStrategicArea.setOrderPosition Infantry {order[0]}",
                 f"AIStrategicArea.setOrderPosition Car {order[1]}",
                 f"AIStrategicArea.setOrderPosition Boat {BOAT_ORDER_POSITIONS[name]}",
                 # The areas keep no position of the aircraft's own: the
                 # save writes the centre.
                 f"AIStrategicArea.setOrderPosition Plane {centre}",
                 f"aiStrategicArea.setSide {side}", ""]
    return lines(*text)


def area_template_lines():
    """An area object: a square 6 wide around its object, whose outline
    Object.renderLines draws."""
    return lines(
        "ObjectTemplate.create AreaObject DemoArea",
        "ObjectTemplate.triggerRadius 5",
        "ObjectTemplate.addLinePoint -3/-3",
        "ObjectTemplate.addLinePoint 3/-3",
        "ObjectTemplate.addLinePoint 3/3",
        "ObjectTemplate.addLinePoint -3/3")


def car_body_lines():
    """The car body's geometry template, read from StandardMesh/carbody.sm."""
    return ["GeometryTemplate.create StandardMesh carbody", "GeometryTemplate.file carbody"]


def car_lines():
    """DemoCar: a driver's position with a red box body (the crate's box), an engine on four
    springs, an entry point on its left, a camera, a driver's seat and a
    level of detail whose third child is the wreck."""
    wheels = [("-1/-0.5/1.5"), ("1/-0.5/1.5"), ("-1/-0.5/-1.5"), ("1/-0.5/-1.5")]
    out = car_body_lines() + [
        "LodSelectorTemplate.create DistCompareSelector2 DemoCarLods",
        "LodSelectorTemplate.addLodDistance 50",
        "LodSelectorTemplate.hasDestroyedLod 1",
        "ObjectTemplate.create SimpleObject DemoCarIntact",
        "ObjectTemplate.geometry carbody",
        "ObjectTemplate.create SimpleObject DemoCarFar",
        "ObjectTemplate.geometry carbody",
        "ObjectTemplate.create SimpleObject DemoCarWreck",
        "ObjectTemplate.geometry carbody",
        "ObjectTemplate.create LodObject DemoCarLod",
        "ObjectTemplate.lodSelector DemoCarLods",
        "ObjectTemplate.addTemplate DemoCarIntact",
        "ObjectTemplate.addTemplate DemoCarFar",
        "ObjectTemplate.addTemplate DemoCarWreck",
        "ObjectTemplate.create Spring DemoCarWheel",
        "ObjectTemplate.strength 40",
        "ObjectTemplate.damping 4",
        # Crate-box wheels reaching half a unit below the body, which take
        # the engine's drive where they touch the ground.
        "ObjectTemplate.geometry crate",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.grip c_PGFEngineGrip",
        "ObjectTemplate.create Engine DemoCarEngine",
        "ObjectTemplate.setEngineType c_ETTank",
        # About 8 units a second at full throttle: the plateau is 60 long.
        "ObjectTemplate.differential 2",
        # The throttle sets the lever's roll, back to idle when let go; the
        # yaw sets its steering, which drives one side's wheels harder.
        "ObjectTemplate.setInputToRoll c_PIThrottle",
        "ObjectTemplate.setInputToYaw c_PIYaw",
        "ObjectTemplate.setMinRotation -1/0/-1",
        "ObjectTemplate.setMaxRotation 1/0/1",
        "ObjectTemplate.setMaxSpeed 1/0/1",
        "ObjectTemplate.setAcceleration 4/0/4",
        "ObjectTemplate.setAutomaticReset 1",
        "ObjectTemplate.loadSoundScript sound/car.ssc",
    ]
    for wheel in wheels:
        out += ["ObjectTemplate.addTemplate DemoCarWheel", "ObjectTemplate.setPosition " + wheel]
    out += [
        "ObjectTemplate.create EntryPoint DemoCarEntry",
        "ObjectTemplate.create Camera DemoCarCamera",
        "ObjectTemplate.create SeatObject DemoCarSeat",
        "ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier",
        "ObjectTemplate.create SpawnPoint DemoCarSpawn",
        "ObjectTemplate.setGroup 5",
        "ObjectTemplate.setEnterOnSpawn 1",
        "NetworkableInfo.createNewInfo CarInfo",
        "ObjectTemplate.create PlayerControlObject DemoCar",
        "ObjectTemplate.aiTemplate DemoCarAI",
        "ObjectTemplate.networkableInfo CarInfo",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.mass 10",
        "ObjectTemplate.geometry carbody",
        "ObjectTemplate.hasDynamicShadow 1",
        "ObjectTemplate.hasArmor 1",
        "ObjectTemplate.hitPoints 120",
        "ObjectTemplate.setSoldierExitLocation -2/0/0 0/0/0",
        "ObjectTemplate.addTemplate DemoCarEngine",
        "ObjectTemplate.addTemplate DemoCarEntry",
        "ObjectTemplate.setPosition -1.5/0/0",
        "ObjectTemplate.addTemplate DemoCarCamera",
        "ObjectTemplate.setPosition 0/1.5/-4",
        "ObjectTemplate.addTemplate DemoCarSeat",
        "ObjectTemplate.setPosition 0/0.5/0",
        "ObjectTemplate.addTemplate DemoCarLod",
    ]
    return lines(*out)


def goal_template_lines():
    """The round's goals: a team-1 control point, a neutral one that hands
    spawn group 6 and the car spawners of id 6 to its owner, a neutral one
    that makes the other team bleed, a healing depot, a spawner of team-2
    cars and the bases' spawners, each of a car for its base's team."""
    return lines(
        "ObjectTemplate.create ControlPoint DemoCP1",
        "ObjectTemplate.team 1",
        "ObjectTemplate.create ControlPoint DemoCP2",
        "ObjectTemplate.team 0",
        "ObjectTemplate.radius 10",
        "ObjectTemplate.spawnGroupId 6",
        "ObjectTemplate.objectSpawnerId 6",
        "ObjectTemplate.create SpawnPoint SP6",
        "ObjectTemplate.setGroup 6",
        # Neutral at the start, so an empty round never ends; worth a full
        # bleed of the other team to whoever takes it.
        "ObjectTemplate.create ControlPoint DemoPoint",
        "ObjectTemplate.team 0",
        "ObjectTemplate.radius 10",
        "ObjectTemplate.timeToGetControl 0",
        "ObjectTemplate.areaValueTeam1 100",
        "ObjectTemplate.areaValueTeam2 100",
        # The bases hold their teams' spawn groups 1 and 2 and never change
        # hands; the middle, beside the crate, is taken in five seconds.
        "ObjectTemplate.create ControlPoint DemoBase1",
        "ObjectTemplate.team 1",
        "ObjectTemplate.unableToChangeTeam 1",
        "ObjectTemplate.spawnGroupId 1",
        "ObjectTemplate.objectSpawnerId 1",
        "ObjectTemplate.areaValueTeam1 50",
        "ObjectTemplate.create ControlPoint DemoBase2",
        "ObjectTemplate.team 2",
        "ObjectTemplate.unableToChangeTeam 1",
        "ObjectTemplate.spawnGroupId 2",
        "ObjectTemplate.objectSpawnerId 2",
        "ObjectTemplate.areaValueTeam2 50",
        "ObjectTemplate.create ControlPoint DemoMid",
        "ObjectTemplate.team 0",
        "ObjectTemplate.radius 20",
        "ObjectTemplate.timeToGetControl 5",
        "ObjectTemplate.areaValueTeam1 50",
        "ObjectTemplate.areaValueTeam2 50",
        "ObjectTemplate.create SupplyDepot DemoDepot",
        "ObjectTemplate.setHealth -1 10 0",
        "ObjectTemplate.radius 3",
        "ObjectTemplate.create ObjectSpawner DemoCarSpawner",
        "ObjectTemplate.setObjectTemplate 2 DemoCar",
        # A base's second car: a wreck is replaced 20 s after it burnt out.
        "ObjectTemplate.create ObjectSpawner DemoBaseCarSpawner",
        "ObjectTemplate.setObjectTemplate 1 DemoCar",
        "ObjectTemplate.setObjectTemplate 2 DemoCar",
        "ObjectTemplate.spawnDelay 20")


# Each base's car pad (x, ground y, z), where the car's search map lets it
# drive off; base 1's lies farther from the team's spawn points than
# DemoCar1, so that a bot from the base walks to DemoCar1 first.
BASE_CAR_PADS = ((135.0, 30.0, 85.0), (385.0, 36.1, 395.0))


def base_car_pads(name):
    """The level's car pads; on a mirrored level base 2's is base 1's turned."""
    if name not in MIRRORED_LEVELS:
        return BASE_CAR_PADS
    x, y, z = BASE_CAR_PADS[0]
    return (BASE_CAR_PADS[0], (turned_place(x, z)[0], y, turned_place(x, z)[1]))


def base_car_spawner_lines(name):
    """The bases' car spawners, made before the bases: a base hands its
    spawners (object spawner id 1 or 2) its team as it starts."""
    out = []
    for team, (x, y, z) in enumerate(base_car_pads(name), 1):
        out += ["Object.create DemoBaseCarSpawner",
                f"Object.absolutePosition {x:g}/{y + 1.0:g}/{z:g}",
                f"Object.name DemoBaseCarSpawner{team}",
                f"Object.setOSId {team}"]
    return out


def goal_level_lines(name):
    """Group 6 follows DemoCP2; the goal objects of the demo level: the
    bases and the middle, or in the duel DemoPoint on SP3, where team 1
    spawns."""
    return lines(
        "SpawnPointManager.group 6",
        "SpawnPointManager.groupTeam 0",
        "SpawnPointManager.groupEnableToChangeTeam 1",
        # With bots a team that takes DemoCP2 would spawn inside the other's
        # base, which base 2 offers nobody: the group is the players'.
        *([] if DUEL or NO_BOTS else ["SpawnPointManager.onlyForHuman 1"]),
        "Object.create SP6",
        "Object.absolutePosition 90/30/130",
        "Object.create DemoCP1",
        "Object.absolutePosition 90/30/90",
        "Object.create DemoCP2",
        "Object.absolutePosition 110/30/124",
        *(["Object.create DemoPoint",
           "Object.absolutePosition 110/30/100"] if DUEL else
          [*base_car_spawner_lines(name),
           "Object.create DemoBase1",
           "Object.absolutePosition 100/30/100",
           "Object.create DemoBase2",
           "Object.absolutePosition 400/30/400",
           "Object.create DemoMid",
           "Object.absolutePosition 250/33/250"]),
        "Object.create DemoDepot",
        "Object.absolutePosition 110/30/120",
        "Object.create DemoCarSpawner",
        "Object.absolutePosition 130/31/130",
        "Object.name DemoCarSpawner1",
        "Object.setOSId 6",
        *artillery_level_lines())


def player_files():
    """What a joining client's player is made with: its free camera, networked
    so that every client is told of it."""
    return {
        "objects/players/camera.con": lines(
            "NetworkableInfo.createNewInfo MultiPlayerFreeCameraInfo",
            "ObjectTemplate.create FreeCamera MultiPlayerFreeCamera",
            "ObjectTemplate.networkableInfo MultiPlayerFreeCameraInfo"),
    }


def crate_geometry_lines():
    """The crate's geometry template, read from StandardMesh/crate.sm."""
    return ("GeometryTemplate.create StandardMesh crate", "GeometryTemplate.file crate")


# Skeletons (".SKE") and bone animation clips (version 3).

# The demo soldier: (name, parent index or None, local position), parents
# first. Head is Spine + 5, the bone the soldier's twist turns; R UpperArm,
# R Forearm and R Hand lie at three consecutive indexes, as a limb must.
# The soldier hangs the skeleton from a root at its character height (0.9
# below its centre) turned a quarter about x, which lays a skeleton's y axis
# along the body's -z: Bip01 stands 1.0 above that root along z and turns
# back a quarter, so the bones below it stand upright about the centre,
# inside the soldier's bounding sphere, which a shot must pass through.
DEMO_BONES = [
    ("Bip01", None, (0.0, 0.0, 1.0)),
    ("Bip01 Pelvis", 0, (0.0, 0.0, 0.0)),
    ("Bip01 Spine", 1, (0.0, 0.1, 0.0)),
    ("Bip01 Spine1", 2, (0.0, 0.12, 0.0)),
    ("Bip01 Spine2", 3, (0.0, 0.12, 0.0)),
    ("Bip01 Spine3", 4, (0.0, 0.12, 0.0)),
    ("Bip01 Neck", 5, (0.0, 0.1, 0.0)),
    ("Bip01 Head", 6, (0.0, 0.08, 0.0)),
    ("Bip01 R Clavicle", 6, (0.08, 0.0, 0.0)),
    ("Bip01 R UpperArm", 8, (0.12, 0.0, 0.0)),
    ("Bip01 R Forearm", 9, (0.28, 0.0, 0.0)),
    ("Bip01 R Hand", 10, (0.25, 0.0, 0.0)),
    ("Bip01 L Thigh", 1, (-0.1, -0.05, 0.0)),
    ("Bip01 R Thigh", 1, (0.1, -0.05, 0.0)),
    ("Bip01 L Calf", 12, (0.0, -0.42, 0.0)),
    ("Bip01 R Calf", 13, (0.0, -0.42, 0.0)),
]
DEMO_THIGHS = (12, 13)
DEMO_ROOT_TURN = -math.pi / 2.0
# Fraction bits of the demo clips: values up to +-2 units.
CLIP_PRECISION = 14
RUN_FRAMES = 10


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def axis_angle(axis, angle):
    length = math.sqrt(sum(c * c for c in axis))
    s = math.sin(angle / 2.0) / length
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(angle / 2.0))


def demo_rotation(index):
    """A small turn of its own for every bone, so both file versions carry
    real rotations."""
    return axis_angle((1.0 + index % 3, 2.0, 0.5 * index - 3.0), 0.05 * ((index % 7) - 3))


def quat_matrix(q):
    """Rows 0 to 2 of the rotation matrix the engine makes of a quaternion."""
    x, y, z, w = (f32(c) for c in q)
    e = 2.0 / (x * x + y * y + z * z + w * w)
    return [[1.0 - e * (y * y + z * z), e * (x * y - w * z), e * (x * z + w * y)],
            [e * (x * y + w * z), 1.0 - e * (x * x + z * z), e * (y * z - w * x)],
            [e * (x * z - w * y), e * (y * z + w * x), 1.0 - e * (x * x + y * y)]]


def skeleton_file(bones, version):
    """bones: (name, parent or None, rotation quaternion, position). Version 2
    stores the quaternion and position; version 1 the 3 x 4 matrix whose
    transpose is the bone's local matrix."""
    out = i32(version) + i32(len(bones))
    for name, parent, rotation, position in bones:
        raw = name.encode("ascii")
        out += u16(len(raw)) + raw + u16(0xFFFF if parent is None else parent)
        if version == 1:
            m = quat_matrix(rotation)
            for column in range(3):
                out += floats([m[row][column] for row in range(3)] + [position[column]])
        else:
            out += floats(rotation) + vec3(position)
    return out


def skin_file(vertices, bones, version=2):
    """vertices: (position, [(skin bone, weight, offset), ...]); bones: the
    skin bones' names, looked up in the skeleton by name."""
    out = i32(version) + i32(len(vertices))
    for position, influences in vertices:
        out += vec3(position) + u8(len(influences))
        for bone, weight, offset in influences:
            out += u16(bone) + struct.pack("<f", weight) + vec3(offset)
    out += u16(len(bones))
    for name in bones:
        raw = name.encode("ascii")
        out += u16(len(raw)) + raw
    return out


def sample_skins():
    """Skins of the fuzz seeds: one and two influences, more than two, light
    ones only, a vertex without influence and a bone the skeleton lacks."""
    names = [name for name, _, _ in DEMO_BONES[:4]] + ["Bip01 Tail"]
    vertices = [
        ((0.0, 1.0, 0.0), [(1, 1.0, (0.0, 0.1, 0.0))]),
        ((0.1, 1.1, 0.0), [(2, 0.5, (0.1, 0.0, 0.0)), (3, 0.3, (0.0, 0.0, 0.1)), (0, 0.2, (0.0, 0.0, 0.0))]),
        ((0.2, 1.2, 0.0), [(2, 0.005, (0.0, 0.0, 0.0)), (3, 0.004, (0.0, 0.1, 0.0))]),
        ((0.3, 1.3, 0.0), [(b, 0.2, (0.0, 0.0, 0.0)) for b in range(5)]),
        ((0.4, 1.4, 0.0), []),
        ((0.5, 1.5, 0.0), [(4, 1.0, (0.0, 0.0, 0.0))]),
    ]
    return {"skin/mixed_v1.skn": skin_file(vertices, names, 1), "skin/mixed_v2.skn": skin_file(vertices, names, 2)}


def bone_rotation(index):
    """Bip01 turns the root's quarter turn back; every other bone its own small turn."""
    return axis_angle((1.0, 0.0, 0.0), DEMO_ROOT_TURN) if index == 0 else demo_rotation(index)


def demo_skeleton(version):
    return skeleton_file([(name, parent, bone_rotation(i), position)
                          for i, (name, parent, position) in enumerate(DEMO_BONES)], version)


def quantized(value, precision):
    v = int(round(value * ((1 << precision) - 1)))
    if not -32768 <= v <= 32767:
        raise ValueError("%r does not fit %d fraction bits" % (value, precision))
    return v


def track_runs(values):
    """A track's runs: one constant run when every frame holds the same value,
    else runs of their frames' values (127 frames at most a run). A header's
    low byte is the length and the constant flag (0x80), its high byte the
    distance to the next header."""
    runs = []
    if all(v == values[0] for v in values):
        left = len(values)
        while left > 0:
            n = min(left, 127)
            runs += [n | 0x80 | (2 << 8), values[0]]
            left -= n
        return runs
    for start in range(0, len(values), 127):
        chunk = values[start:start + 127]
        runs += [len(chunk) | ((len(chunk) + 1) << 8)] + chunk
    return runs


def clip_file(names, frames, precision):
    """frames: per frame, per bone a (rotation quaternion, position) pose."""
    out = i32(3) + u16(len(names))
    for name in names:
        raw = name.encode("ascii")
        out += u16(len(raw)) + raw
    out += i32(len(frames)) + u8(precision)
    for bone in range(len(names)):
        tracks = []
        for k in range(7):
            values = [quantized((pose[bone][0] + pose[bone][1])[k], precision) for pose in frames]
            tracks.append(track_runs(values))
        out += u16(sum(len(t) for t in tracks))
        for t in tracks:
            out += struct.pack("<H%dh" % len(t), len(t), *[v - 0x10000 if v > 32767 else v for v in t])
    return out


def bind_pose():
    return [(bone_rotation(i), position) for i, (_, _, position) in enumerate(DEMO_BONES)]


def stand_clip():
    """The bind pose held over ten frames: constant runs only."""
    return clip_file([b[0] for b in DEMO_BONES], [bind_pose()] * RUN_FRAMES, CLIP_PRECISION)


def run_clip():
    """Ten frames of the thighs swinging about x in opposite phases."""
    frames = []
    for f in range(RUN_FRAMES):
        pose = bind_pose()
        swing = 0.5 * math.sin(2.0 * math.pi * f / RUN_FRAMES)
        for side, bone in zip((1.0, -1.0), DEMO_THIGHS):
            pose[bone] = (axis_angle((1.0, 0.0, 0.0), side * swing), pose[bone][1])
        frames.append(pose)
    return clip_file([b[0] for b in DEMO_BONES], frames, CLIP_PRECISION)


def bullet_lines():
    """A replicated bullet that ends in the demo explosion."""
    return lines(
        "NetworkableInfo.createNewInfo BulletInfo",
        "ObjectTemplate.create Projectile DemoBullet",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.networkableInfo BulletInfo",
        "ObjectTemplate.timeToLive CRD_NONE/3/0/0",
        "ObjectTemplate.material 200",
        "ObjectTemplate.endEffectTemplate DemoExplosion")


def sound_script_files():
    """The sound scripts of the demo's objects, beside their object scripts.
    Samples are named below the game's root through the run-time folder
    "@ROOT/"; the shared priorities come from a map in common.ssc."""
    return {
        "objects/demo/sound/common.ssc": lines(
            "/* Shared by the demo's sound scripts: tone priorities,",
            "   lowest first. */",
            "#beginMap Priority",
            "Ambient",
            "Vehicle",
            "Weapon",
            "#endMap"),
        # Patch 0: the shot, fading out over 150 units, with a far tail on
        # the high sound quality only; patch 1: the reload, at the listener;
        # patches 2 to 4 the weapon at rest after a shot.
        "objects/demo/sound/rifle.ssc": lines(
            "#include common.ssc",
            "",
            "newPatch",
            "    load @ROOT/Sound/Demo/rifle_fire.wav",
            "    volume 0.9",
            "    priority #map <Priority::Weapon>",
            "    randomStartPitch -0.05,0.05",
            "    addGroup Volume Default",
            "    beginEffect",
            "        controlSource Distance",
            "        controlDestination Volume",
            "        envelope Ramp",
            "        param 0",
            "        param 150",
            "        param 1",
            "        param -1",
            "    endEffect",
            "#templateLevel HIGH",
            "    load @ROOT/Sound/Demo/rifle_tail.wav",
            "    volume 0.4",
            "    minDistance 20",
            "    stop FinishSample",
            "#templateLevel",
            "",
            "newPatch",
            "    stream @ROOT/Sound/Demo/rifle_reload.wav",
            "    stereo",
            "    volume 0.7",
            "    trigger Release",
            *rifle_idle_patch_lines()),
        # The engine: a loop whose volume and pitch follow the engine's speed
        # (extern 0, 0 idle to 1.2 flat out) and that fades out half a
        # second after release.
        "objects/demo/sound/car.ssc": lines(
            "#include common.ssc",
            "",
            "newPatch",
            "    load @ROOT/Sound/Demo/car_engine.wav",
            "    loop",
            "    priority #map <Priority::Vehicle>",
            "    relativePosition 0/0.5/1.5",
            "    trigger Volume",
            "    beginEffect",
            "        controlSource Extern 0",
            "        controlDestination Volume",
            "        envelope Linear",
            "        param 0.4",
            "        param 0.6",
            "    endEffect",
            "    beginEffect",
            "        controlSource TimeRelease",
            "        controlDestination Volume",
            "        envelope Ramp",
            "        param 0",
            "        param 0.5",
            "        param 1",
            "        param -1",
            "    endEffect",
            "    beginEffect",
            "        controlSource Extern 0",
            "        controlDestination Pitch",
            "        envelope Linear",
            "        param 0.6",
            "        param 0.9",
            "    endEffect"),
        **soldier_sound_scripts(),
    }


# The soldier's step variants by ground sound type (0 Sand .. 7 Mud, 10
# Water, 11 any other name); 8 and 9 are the layers every step plays with.
STEP_VARIANTS = {2: "step_wood", 3: "step_concrete", 4: "step_grass", 11: "step_concrete"}


def step_set_lines(variants, layers):
    """Twelve patches, one per ground sound type and layer; a type without a
    sample of its own is a silent slot, so the indexes stay the types'."""
    out = []
    for index in range(12):
        name = layers.get(index) if index in (8, 9) else variants.get(index)
        sample = "@ROOT/Sound/Demo/" + name + ".wav" if name else "@ROOT/Sound/silence.wav"
        out += ["newPatch", "    load " + sample]
    return out


# The rifle at rest, once after each shot: the spent case lands and rings
# (patch 2, after the half second it takes to fall), the action's spring
# settles as the shot dies away (patch 3) and, a second or so apart, the
# soldier shifts his grip and sling (patch 4, the fidget). The sound update
# starts them with the shot, so each sample waits for its moment. Quiet and
# near: a fade over 40 units, and no higher a priority than the steps, so
# they never take a voice from a shot or an engine.
RIFLE_IDLE_PATCHES = [("rifle_case", 0.8, "randomStartPitch -0.1,0.1"), ("rifle_action", 0.5, None),
                      ("rifle_handling", 0.8, None)]


def rifle_idle_patch_lines():
    out = []
    for name, volume, extra in RIFLE_IDLE_PATCHES:
        out += ["", "newPatch", "    load @ROOT/Sound/Demo/%s.wav" % name, "    volume %g" % volume,
                "    addGroup Volume Default"]
        out += ["    " + extra] if extra else []
        out += ["    beginEffect", "        controlSource Distance", "        controlDestination Volume",
                "        envelope Ramp", "        param 0", "        param 40", "        param 1", "        param -1",
                "    endEffect"]
    return out


def rifle_idle_sample_files(rate):
    """The rifle's rest: a case's bright ring as it lands and bounces twice,
    a short rattle of the action's spring, and a soft rustle of cloth with
    the sling's click, each peaking 30 dB or so below the shot. The noise has
    a sequence of its own, so the other samples stay as they were."""
    seed = [777]

    def noise():
        seed[0] = (seed[0] * 1103515245 + 12345) & 0x7fffffff
        return seed[0] / 0x3fffffff - 1.0

    def ring(seconds, level, decay):
        count = int(rate * seconds)
        return [level * (0.6 * math.sin(2.0 * math.pi * 3150.0 * i / rate) +
                         0.4 * math.sin(2.0 * math.pi * 4420.0 * i / rate)) * math.exp(-decay * i / rate)
                for i in range(count)]

    def mix(length, *parts):
        out = [0.0] * int(rate * length)
        for start, part in parts:
            first = int(rate * start)
            for i, v in enumerate(part[:len(out) - first]):
                out[first + i] += v
        return out

    case = mix(0.75, (0.45, ring(0.15, 0.05, 35.0)), (0.55, ring(0.12, 0.025, 45.0)), (0.61, ring(0.1, 0.012, 55.0)))
    rattle = [0.03 * math.sin(2.0 * math.pi * 620.0 * i / rate) * math.exp(-60.0 * i / rate) + 0.02 * noise() *
              math.exp(-120.0 * i / rate) for i in range(int(rate * 0.08))]
    action = mix(0.36, (0.28, rattle))
    rustle, value = [], 0.0
    count = int(rate * 0.35)
    for i in range(count):
        value += 0.3 * (noise() - value)
        rustle.append(0.05 * value * math.sin(math.pi * i / count))
    click = [0.03 * noise() * math.exp(-300.0 * i / rate) for i in range(int(rate * 0.02))]
    handling = mix(0.9, (0.55, rustle), (0.75, click))
    return {"Sound/Demo/rifle_case.wav": case, "Sound/Demo/rifle_action.wav": action,
            "Sound/Demo/rifle_handling.wav": handling}


def soldier_sound_scripts():
    """The soldier's sets, one script per movement state in the template's
    order: stand, walk and run share the steps, then jump and landing."""
    return {
        "objects/demo/sound/soldier_steps.ssc": lines(
            *step_set_lines(STEP_VARIANTS, {8: "step_cloth"})),
        "objects/demo/sound/soldier_jump.ssc": lines(
            "newPatch",
            "    load @ROOT/Sound/Demo/step_cloth.wav"),
        "objects/demo/sound/soldier_landing.ssc": lines(
            *step_set_lines({index: "landing" for index in STEP_VARIANTS}, {8: "step_cloth"})),
    }


def wave_file(samples, rate=11025):
    """A 16-bit mono PCM WAVE file of the samples (-1..1)."""
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sound_sample_files():
    """The demo's samples: a noise burst for the shot and its tail (a fixed
    pseudo-random sequence), two clicks for the reload, a low saw-tooth
    loop for the car's engine, and the soldier's steps on three grounds,
    his cloth and his landing."""
    rate = 11025
    seed = [12345]

    def noise():
        seed[0] = (seed[0] * 1103515245 + 12345) & 0x7fffffff
        return seed[0] / 0x3fffffff - 1.0

    def burst(seconds, decay):
        count = int(rate * seconds)
        return [noise() * math.exp(-decay * i / rate) for i in range(count)]

    clicks = [0.0] * int(rate * 0.4)
    for start in (0, int(rate * 0.25)):
        for i in range(200):
            clicks[start + i] = noise() * (1 - i / 200)
    engine = [((i * 55.0 / rate) % 1.0) * 1.2 - 0.6 for i in range(rate // 2)]

    def smoothed(samples, keep):
        """A one-pole low pass: keep near 1 leaves a dull thump."""
        out, value = [], 0.0
        for v in samples:
            value += (1.0 - keep) * (v - value)
            out.append(value)
        return out

    def knock(seconds, frequency, decay):
        count = int(rate * seconds)
        return [math.sin(2.0 * math.pi * frequency * i / rate) * math.exp(-decay * i / rate) for i in range(count)]

    # The steps: grass a soft low rustle, wood a hollow knock, concrete a
    # short sharp click; the landing a low thud under a burst. All about
    # 20 dB below the shot. Their noise has a sequence of its own, so that
    # the rifle's samples stay as they were.
    rifle_seed, seed[0] = seed[0], 4242
    grass = [0.15 * v for v in smoothed(burst(0.14, 25.0), 0.85)]
    wood = [0.08 * k + 0.03 * n for k, n in zip(knock(0.12, 190.0, 35.0), burst(0.12, 60.0))]
    concrete = [0.1 * v for v in burst(0.06, 70.0)]
    cloth = [0.06 * v for v in smoothed(burst(0.18, 14.0), 0.7)]
    landing = [0.2 * k + 0.6 * n for k, n in zip(knock(0.3, 70.0, 12.0), smoothed(burst(0.3, 16.0), 0.9))]
    seed[0] = rifle_seed
    return {
        "Sound/Demo/step_grass.wav": wave_file(grass),
        "Sound/Demo/step_wood.wav": wave_file(wood),
        "Sound/Demo/step_concrete.wav": wave_file(concrete),
        "Sound/Demo/step_cloth.wav": wave_file(cloth),
        "Sound/Demo/landing.wav": wave_file(landing),
        "Sound/Demo/rifle_fire.wav": wave_file(burst(0.25, 18.0)),
        "Sound/Demo/rifle_tail.wav": wave_file([v * 0.5 for v in burst(0.8, 4.0)]),
        "Sound/Demo/rifle_reload.wav": wave_file(clicks),
        "Sound/Demo/car_engine.wav": wave_file(engine),
        **{name: wave_file(samples) for name, samples in rifle_idle_sample_files(rate).items()},
    }


# The menus' and the HUD's sounds, all in the "Menu" volume group: a tone
# per sample, notes of (Hz, seconds), each with a short attack and decay.
MENU_TONES = {
    "switch": [(880, 0.05)], "select": [(660, 0.06), (990, 0.06)], "ok": [(784, 0.07), (1175, 0.09)],
    "cancel": [(587, 0.07), (392, 0.1)], "check": [(1047, 0.06)], "uncheck": [(698, 0.06)],
    "highlight": [(1568, 0.03)], "invalid": [(233, 0.12), (220, 0.12)],
    "start": [(523, 0.1), (659, 0.1), (784, 0.1), (1047, 0.2)],
    "radio_ack": [(900, 0.08), (1200, 0.12)], "radio_call": [(700, 0.1), (900, 0.1), (700, 0.1)],
    "radio_alert": [(1400, 0.06), (0, 0.04), (1400, 0.06), (0, 0.04), (1400, 0.06)],
    "radio_point": [(500, 0.15), (750, 0.15)],
    "point_won": [(523, 0.12), (784, 0.25)], "point_lost": [(784, 0.12), (523, 0.25)],
    "blink": [(1319, 0.05), (0, 0.05), (1319, 0.05)], "warning": [(330, 0.2), (0, 0.05), (330, 0.2)],
    "map": [(440, 0.05)], "chat": [(1760, 0.04), (2093, 0.04)],
    "flag_stolen": [(392, 0.1), (523, 0.1), (392, 0.1)], "flag_captured": [(523, 0.1), (659, 0.1), (1047, 0.25)],
    "flag_returned": [(659, 0.1), (523, 0.2)],
}
# Event n of a set plays its script's patch n.
MENU_SOUND_EVENTS = ["highlight", "switch", "select", "select", "select", "ok", "cancel", "check", "highlight",
                     "invalid", "uncheck", "start"]
# The radio's 23 voices, as four calls.
RADIO_SOUND_EVENTS = [["radio_ack", "radio_call", "radio_alert", "radio_point"][i % 4] for i in range(23)]
# Control point won and lost, a team's blink, the low-ticket warning, the map, a chat line.
GAME_PLAY_SOUND_EVENTS = ["point_won", "point_lost", "blink", "warning", "map", "chat"]
# Stolen, captured and returned, by each side.
FLAG_SOUND_EVENTS = ["flag_stolen", "flag_stolen", "flag_captured", "flag_captured", "flag_returned",
                     "flag_returned"]


def menu_tone(notes, rate=11025):
    out = []
    for frequency, seconds in notes:
        count = int(rate * seconds)
        for i in range(count):
            envelope = min(1.0, i / (0.004 * rate)) * min(1.0, (count - i) / (0.02 * rate))
            out.append(0.4 * envelope * math.sin(2.0 * math.pi * frequency * i / rate) if frequency else 0.0)
    return out


def heartbeat_wave(rate=11025):
    """The low-ticket loop, a second long: two dull beats and a pause."""
    out = [0.0] * rate
    for start, level in ((0.0, 0.6), (0.28, 0.4)):
        first = int(start * rate)
        for i in range(int(0.12 * rate)):
            out[first + i] += level * math.sin(2.0 * math.pi * 55.0 * i / rate) * math.exp(-30.0 * i / rate)
    return out


def sound_set_lines(events, extra=()):
    out = []
    for name in events:
        out += ["newPatch", "    load @ROOT/Sound/Menu/%s.wav" % name, "    addGroup Volume Menu", *extra]
    return lines(*out)


def menu_sound_files():
    """The menu host's five sound sets and their samples. The menus' own
    scripts lie with the menu files; the game's in "Common"."""
    return {
        "menu/MenuSound.ssc": sound_set_lines(MENU_SOUND_EVENTS),
        "menu/MenuRadioSound.ssc": sound_set_lines(RADIO_SOUND_EVENTS),
        "Common/GamePlay.ssc": sound_set_lines(GAME_PLAY_SOUND_EVENTS),
        "Common/CTF.ssc": sound_set_lines(FLAG_SOUND_EVENTS),
        # The ticket loop's two channels.
        "Common/Heartbeats.ssc": sound_set_lines(["heartbeat", "heartbeat"], ["    loop"]),
    }


def menu_sample_files():
    samples = {"Sound/Menu/%s.wav" % name: wave_file(menu_tone(notes)) for name, notes in MENU_TONES.items()}
    samples["Sound/Menu/heartbeat.wav"] = wave_file(heartbeat_wave())
    return samples


# Where the rifle hangs in the weapon's frame, which seen through the
# soldier's own eyes is the eye's: right of and below it, the barrel ahead.
RIFLE_PLACE = (0.2, -0.22, 0.34)


def rifle_part_template_lines():
    """What the demo rifles are made of: the rifle's mesh and its muzzle
    flash, a bundle whose emitter the shot starts (every child of a fire arm
    gets the shot's event) and which sprays a few short-lived yellow stars."""
    return [
        "GeometryTemplate.create StandardMesh demorifle",
        "GeometryTemplate.file demorifle",
        "ObjectTemplate.create SimpleObject DemoRifleMesh",
        "ObjectTemplate.geometry demorifle",
        "ObjectTemplate.create SpriteParticle DemoMuzzleFlare",
        "ObjectTemplate.timeToLive CRD_NONE/0.07/0/0",
        "ObjectTemplate.size CRD_UNIFORM/0.1/0.16/0",
        "ObjectTemplate.texture effects/spark",
        "ObjectTemplate.srcBlendMode BMSourceAlpha",
        "ObjectTemplate.destBlendMode BMOne",
        "ObjectTemplate.create Emitter DemoMuzzleFlashEmitter",
        "ObjectTemplate.template DemoMuzzleFlare",
        "ObjectTemplate.timeToLive CRD_NONE/0.03/0/0",
        "ObjectTemplate.intensity CRD_NONE/100/0/0",
        "ObjectTemplate.create EffectBundle DemoMuzzleFlash",
        "ObjectTemplate.addTemplate DemoMuzzleFlashEmitter",
        # A part of the rifle for as long as the rifle lives.
        "ObjectTemplate.timeToLive CRD_NONE/0/0/0",
    ]


def rifle_part_lines():
    """A demo rifle's children: the mesh at its place, the flash at its muzzle."""
    muzzle = tuple(p + m for p, m in zip(RIFLE_PLACE, RIFLE_FLASH))
    return ["ObjectTemplate.addTemplate DemoRifleMesh",
            "ObjectTemplate.setPosition %g/%g/%g" % RIFLE_PLACE,
            "ObjectTemplate.addTemplate DemoMuzzleFlash",
            "ObjectTemplate.setPosition %g/%g/%g" % muzzle]


def rifle_lines():
    """A replicated rifle that a soldier carries in item slot 3, firing the
    demo bullet: three magazines of 30, ten rounds a second, a two-second
    reload and a spread that grows with sustained fire."""
    return lines(
        *rifle_part_template_lines(),
        "NetworkableInfo.createNewInfo RifleInfo",
        # Carried in kits, below the root: the weapon keeps its own id.
        "NetworkableInfo.setForceNetworkableId 1",
        "ObjectTemplate.create HandFireArms DemoRifle",
        "ObjectTemplate.aiTemplate DemoRifleAI",
        "ObjectTemplate.itemIndex 3",
        "ObjectTemplate.networkableInfo RifleInfo",
        "ObjectTemplate.projectileTemplate DemoBullet",
        "ObjectTemplate.projectilePosition 0/0/1",
        "ObjectTemplate.magSize 30",
        "ObjectTemplate.numOfMag 3",
        "ObjectTemplate.roundOfFire 10",
        "ObjectTemplate.reloadTime 2",
        "ObjectTemplate.setMinDev 0.2",
        "ObjectTemplate.setFireDev 2 0.3 0.05",
        "ObjectTemplate.coolDownPerSec 3",
        # Its own player hears it at his ears while he looks through them.
        "ObjectTemplate.attachToListener 1",
        "ObjectTemplate.loadSoundScript sound/rifle.ssc",
        *rifle_part_lines())


def kit_lines():
    """The demo kits: the assault kit carries the demo rifle; the sentry kit
    a rifle of one magazine of four rounds. In the duel it fires by itself
    (a dedicated server has no input device); in the battle, where the bots
    and players draw it, its trigger fires it, as the bots do through its
    AI template: one that fired by itself shot the team mate spawned ahead
    of its soldier. Both are replicated."""
    return lines(
        "ObjectTemplate.create HandFireArms DemoSentryRifle",
        *([] if DUEL else ["ObjectTemplate.aiTemplate DemoSentryRifleAI"]),
        "ObjectTemplate.itemIndex 3",
        "ObjectTemplate.networkableInfo RifleInfo",
        "ObjectTemplate.projectileTemplate DemoBullet",
        # As the assault rifle: a round starts a unit ahead of the soldier's
        # centre, clear of his own bones, and flies level into the spine of
        # a soldier facing him.
        "ObjectTemplate.projectilePosition 0/0/1",
        *(["ObjectTemplate.autoFire 1"] if DUEL else []),
        "ObjectTemplate.magSize 4",
        "ObjectTemplate.numOfMag 1",
        "ObjectTemplate.roundOfFire 10",
        "ObjectTemplate.reloadTime 2",
        *rifle_part_lines(),
        "NetworkableInfo.createNewInfo KitInfo",
        "ObjectTemplate.create Kit DemoKit",
        "ObjectTemplate.type KTAssault",
        "ObjectTemplate.addTemplate DemoRifle",
        "ObjectTemplate.networkableInfo KitInfo",
        # Spawn screen: the kit's icon and names for its index.
        *menu_spawn.kit_template_lines(1),
        *scout_camera_lines(),
        *binocular_lines(),
        "ObjectTemplate.create Kit DemoSentryKit",
        "ObjectTemplate.type KTScout",
        "ObjectTemplate.addTemplate DemoSentryRifle",
        "ObjectTemplate.addTemplate DemoScoutCamera",
        "ObjectTemplate.addTemplate DemoBinoculars",
        "ObjectTemplate.networkableInfo KitInfo",
        *menu_spawn.kit_template_lines(0))


def scout_camera_lines():
    """The scout's cameras, in his item slot 5 (the 5 key): each shot sets
    one down a unit ahead of him, where it stays two minutes (projectile
    type 1, a placed camera; it neither falls nor flies) for his team's
    artillery to look through the way he faced; two a life. Replicated: the
    server sets it down and every client of his team sees it in the list of
    cameras, with the shooter as its owner."""
    return [
        "ObjectTemplate.create Projectile DemoCameraShot",
        "ObjectTemplate.networkableInfo BulletInfo",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.gravityModifier 0",
        "ObjectTemplate.timeToLive CRD_NONE/120/0/0",
        "ObjectTemplate.dieAfterColl 0",
        "ObjectTemplate.projectileType 1",
        "ObjectTemplate.create HandFireArms DemoScoutCamera",
        "ObjectTemplate.itemIndex 5",
        "ObjectTemplate.networkableInfo RifleInfo",
        "ObjectTemplate.projectileTemplate DemoCameraShot",
        "ObjectTemplate.projectilePosition 0/0/1",
        "ObjectTemplate.velocity 0",
        "ObjectTemplate.magSize 2",
        "ObjectTemplate.numOfMag 1",
        "ObjectTemplate.roundOfFire 1",
        "ObjectTemplate.reloadTime 1",
        "ObjectTemplate.addTemplate DemoRifleMesh",
        "ObjectTemplate.setPosition %g/%g/%g" % RIFLE_PLACE]


def binocular_lines():
    """The scout's binoculars, in his item slot 4 (the 4 key): each shot
    marks where his view first meets an object or the ground as his call
    for artillery (magazine type 2, the server places it; a new mark takes
    the old one's place). The mark is a placed projectile (damage type 3)
    that the game lists as a call while it lives, a minute: its time left.
    Replicated, so his team's artillery sees it on the map of every
    program."""
    return [
        "ObjectTemplate.create Projectile DemoArtilleryMark",
        "ObjectTemplate.networkableInfo BulletInfo",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.gravityModifier 0",
        "ObjectTemplate.timeToLive CRD_NONE/60/0/0",
        "ObjectTemplate.dieAfterColl 0",
        "ObjectTemplate.damageType 3",
        "ObjectTemplate.create HandFireArms DemoBinoculars",
        "ObjectTemplate.itemIndex 4",
        "ObjectTemplate.networkableInfo RifleInfo",
        "ObjectTemplate.projectileTemplate DemoArtilleryMark",
        "ObjectTemplate.magType 2",
        # It marks what the player looks at, not where the glasses point.
        "ObjectTemplate.fireInCameraDof 1",
        "ObjectTemplate.velocity 0",
        "ObjectTemplate.magSize 1",
        "ObjectTemplate.numOfMag -1",
        "ObjectTemplate.roundOfFire 1",
        "ObjectTemplate.addTemplate DemoRifleMesh",
        "ObjectTemplate.setPosition %g/%g/%g" % RIFLE_PLACE]


def ai_soldier_lines():
    """How the AI sees the demo soldier: a mobile ground unit on foot
    (vehicle 0, Infantry), with his weapons and the inputs that drive him."""
    return lines(
        "AITemplatePlugIn.create Physical DemoSoldierPhysical",
        "AITemplatePlugIn.setStrType CSTInfantry",
        "AITemplatePlugIn.create Mobile DemoSoldierMobile",
        "AITemplatePlugIn.vehicleNumber 0",
        "AITemplatePlugIn.maxSpeed 5",
        # At reduced detail he is placed where he stands on the ground.
        "AITemplatePlugIn.lodHeight 1",
        # He looks for cover within 30 of himself.
        "AITemplatePlugIn.coverSearchRadius 30",
        "AITemplatePlugIn.setSoundSphereRadius 5 30",
        "AITemplatePlugIn.create Unit DemoSoldierUnit",
        "AITemplatePlugIn.equipmentType 0",
        # Attack and defence worth for the strategic AI: its shares of
        # attackers and defenders are sums of these, so a soldier without
        # them would never tip the balance.
        "AITemplatePlugIn.setStrategicStrength 0 1",
        "AITemplatePlugIn.setStrategicStrength 1 1",
        "AITemplatePlugIn.create Armament DemoSoldierArmament",
        "AITemplatePlugIn.create ControlInfo DemoSoldierControl",
        "AITemplatePlugIn.driveThrottleControl PIThrottle",
        "AITemplatePlugIn.driveTurnControl PIMouseLookX",
        # The bot turns his view with mouse look x (positive turns right) and
        # walks at full throttle at his top speed. The soldier turns his view
        # by three times a look value (two and a half up and down) and drops
        # values below 0.001: the bot's turn, this scale times a curve that
        # is nearly flat near 0, must stay above that for errors of a few
        # thousandths of a radian (a hand's breadth at 40 m) and below about
        # one radian a tick for large ones, or it swings about its target
        # (and a walking bot off his path).
        "AITemplatePlugIn.lookHorizontalControl PIMouseLookX",
        "AITemplatePlugIn.rollScale 0.2",
        "AITemplatePlugIn.rollSensitivity -1",
        # He raises his view with mouse look y (positive looks up), alike.
        "AITemplatePlugIn.lookVerticalControl PIMouseLookY",
        "AITemplatePlugIn.pitchScale 0.25",
        "AITemplatePlugIn.pitchSensitivity 1",
        # His rifle points where he looks: aiming turns the same two channels.
        "AITemplatePlugIn.aimHorizontalControl PIMouseLookX",
        "AITemplatePlugIn.aimVerticalControl PIMouseLookY",
        "AITemplatePlugIn.throttleSensitivity 5",
        "AITemplatePlugIn.setCameraRelativeMinRotationDeg -180/-60/0",
        "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 180/60/0",
        "AITemplate.create DemoSoldierAI",
        "AITemplate.addType ITSoldier",
        # A soldier is a single target: the fire behaviour scores him by his temperature.
        "AITemplate.addType ITTargetTemperature",
        "AITemplate.addType ITUnit",
        "AITemplate.addType ITMobile",
        "AITemplate.addType ITGround",
        "AITemplate.degeneration 10",
        "AITemplate.allowedTimeDiff 0.5",
        "AITemplate.basicTemp 1",
        "AITemplate.addPlugIn DemoSoldierPhysical",
        "AITemplate.addPlugIn DemoSoldierMobile",
        "AITemplate.addPlugIn DemoSoldierUnit",
        "AITemplate.addPlugIn DemoSoldierArmament",
        "AITemplate.addPlugIn DemoSoldierControl")


def ai_rifle_lines():
    """The demo rifles as the bots use them: fired with the fire input, good
    from 1 to 100 against infantry, less so against cars. Each rifle has its
    own: the first fire arm of a weapon template fills its rounds."""
    return b"".join(ai_weapon_lines(name) for name in ("DemoRifleAI", "DemoSentryRifleAI"))


def ai_weapon_lines(name):
    return lines(
        "weaponTemplate.create " + name,
        "weaponTemplate.minRange 1",
        "weaponTemplate.maxRange 100",
        "weaponTemplate.weaponFire PIFire",
        # The rifle is in item slot 3, which the 3 key (select 3) draws; the
        # scout's binoculars are in slot 4.
        "weaponTemplate.weaponActivate PIMenuSelect3",
        "weaponTemplate.burst 1",
        "weaponTemplate.soundSphereRadius 60",
        "weaponTemplate.setStrength CSTInfantry 30",
        "weaponTemplate.setStrength CSTLightArmour 5")


def ai_kit_lines():
    """The kits the bot spawner draws from, on both sides: the assault kit
    strong against infantry and a little against cars, the scout's less so."""
    return lines(
        "kitTemplate.create DemoAssault KTAssault",
        "kitTemplate.setBattleStrength CSTInfantry 3",
        "kitTemplate.setBattleStrength CSTLightArmour 1",
        "kitTemplate.create DemoScout KTScout",
        "kitTemplate.setBattleStrength CSTInfantry 2")


def ai_crate_lines():
    """How the AI sees a crate: cover any side may use, its openings the
    portals of its mesh."""
    return lines(
        "AITemplatePlugIn.create Physical DemoCratePhysical",
        "AITemplatePlugIn.create Cover DemoCrateCover",
        "AITemplatePlugIn.coverValue 1",
        "AITemplate.create DemoCrateAI",
        # Every side knows where the crates are.
        "AITemplate.commonKnowledge 1",
        "AITemplate.addType ITCover",
        "AITemplate.degeneration 60",
        "AITemplate.allowedTimeDiff 1",
        "AITemplate.basicTemp 1",
        "AITemplate.addPlugIn DemoCratePhysical",
        "AITemplate.addPlugIn DemoCrateCover")


def ai_car_lines():
    """How the AI sees the demo car: a mobile ground unit of vehicle 1 (Car)."""
    return lines(
        "AITemplatePlugIn.create Physical DemoCarPhysical",
        "AITemplatePlugIn.setStrType CSTLightArmour",
        "AITemplatePlugIn.create Mobile DemoCarMobile",
        "AITemplatePlugIn.vehicleNumber 1",
        # What it is worth as transport: a bot sent somewhere takes it
        # over his legs, a bot with nowhere to go does not.
        "AITemplatePlugIn.maxSpeed 30",
        "AITemplatePlugIn.turnRadius 6",
        "AITemplatePlugIn.create Unit DemoCarUnit",
        "AITemplatePlugIn.equipmentType 1",
        # Attack and defence worth for the strategic AI; its battle
        # strengths are its weapons', none.
        "AITemplatePlugIn.setStrategicStrength 0 2",
        "AITemplatePlugIn.setStrategicStrength 1 1",
        # The driver sits in the open.
        "AITemplatePlugIn.setHasExposedSoldier 1",
        # The driver's seat is taken with the first menu key.
        "AITemplatePlugIn.selectKey PIMenuSelect1",
        # The driver works the throttle and steers with yaw; turning and
        # looking share one channel so no view statement runs beside the drive.
        "AITemplatePlugIn.create ControlInfo DemoCarControl",
        "AITemplatePlugIn.driveThrottleControl PIThrottle",
        "AITemplatePlugIn.driveTurnControl PIYaw",
        "AITemplatePlugIn.lookHorizontalControl PIYaw",
        "AITemplate.create DemoCarAI",
        "AITemplate.addType ITGround",
        "AITemplate.addType ITUnit",
        "AITemplate.addType ITMobile",
        "AITemplate.degeneration 20",
        "AITemplate.allowedTimeDiff 0.5",
        "AITemplate.basicTemp 1",
        "AITemplate.addPlugIn DemoCarPhysical",
        "AITemplate.addPlugIn DemoCarMobile",
        "AITemplate.addPlugIn DemoCarUnit",
        "AITemplate.addPlugIn DemoCarControl")


# --- The boat on the lake, the aircraft at base 1 and the medic's kit --------
#
# Each has its templates in a file of its own below objects/demo (read after
# demo.con, whose geometry and networkable infos they use) and its AI's below
# objects/demo/ai. The level places the boat and the aircraft and gives their
# AI the vehicle types 2 (Boat) and 3 (Plane).

# The boat lies at the lake's shore 42 units from its centre towards base 2,
# bow to the lake, where a soldier walks up to it; the boat's map takes the
# water from 3 units further out, where its paths start.
BOAT_MOORING = (359.7, 20.9, 359.7)
# The aircraft stands at the north edge of the plateau in front of the tree
# row, nose along -z: 54 units of flat ground ahead, then the ground falls
# away, and nothing that moves stands in the way.
PLANE_STAND = (120.0, 31.5, 134.0)
# DemoCar1, beside base 1's spawn points.
DEMO_CAR_PLACE = (130.0, 31.0, 100.0)
# The boat's order position in every strategic area: the lake's middle, the
# only water there is (no area's own ground takes a boat).
BOAT_ORDER_POSITIONS = {"Base1": "330/330", "Base2": "330/330", "Mid": "330/330"}
BOAT_SIZE = (2.0, 0.8, 4.0)
PLANE_FUSELAGE = (1.0, 0.8, 5.0)


def shifted_box_block(material, size, centre):
    """A box render block of the size around the centre."""
    block = box_render_block(material, size)
    stride = MESH_VERTEX_STRIDE
    vertices = bytearray(block["vertices"])
    for offset in range(0, len(vertices), stride):
        x, y, z = struct.unpack_from("<3f", vertices, offset)
        struct.pack_into("<3f", vertices, offset, f32(x + centre[0]), f32(y + centre[1]), f32(z + centre[2]))
    return {**block, "vertices": bytes(vertices)}


def box_body_mesh(size, blocks, extent=None):
    """A vehicle body: a box of the size as its collision mesh and the
    render blocks, within a mesh box of the extent (default the size)."""
    corners = box_corners(size)
    faces = [tri + (0,) for tri in box_triangles()]
    collision = simple_collision_mesh(corners, faces)
    half = tuple(s / 2 for s in extent or size)
    return standard_mesh((tuple(-h for h in half), half), [(SIMPLE_COLLISION_MESH, collision)], [blocks])


def vehicle_mesh_files():
    """StandardMesh/boatbody.sm (a white hull) and planebody.sm (an olive
    fuselage with its wing and tail plane, which only show)."""
    plane = [box_render_block(MESH_MATERIALS["plane"], PLANE_FUSELAGE),
             shifted_box_block(MESH_MATERIALS["plane"], (8.0, 0.15, 1.4), (0.0, 0.1, 0.3)),
             shifted_box_block(MESH_MATERIALS["plane"], (3.0, 0.12, 0.8), (0.0, 0.3, -2.2))]
    return {"StandardMesh/boatbody.sm": box_body_mesh(BOAT_SIZE, [box_render_block(MESH_MATERIALS["boat"], BOAT_SIZE)]),
            # The mesh box holds the wing: the AI measures the aircraft by it.
            "StandardMesh/planebody.sm": box_body_mesh(PLANE_FUSELAGE, plane, (8.0, 0.8, 5.0))}


def vehicle_body_lines(name, mesh):
    """A body geometry and its level of detail, the third child the wreck."""
    return [
        f"GeometryTemplate.create StandardMesh {mesh}",
        f"GeometryTemplate.file {mesh}",
        f"LodSelectorTemplate.create DistCompareSelector2 {name}Lods",
        "LodSelectorTemplate.addLodDistance 50",
        "LodSelectorTemplate.hasDestroyedLod 1",
        *[line for part in ("Intact", "Far", "Wreck") for line in (
            f"ObjectTemplate.create SimpleObject {name}{part}", f"ObjectTemplate.geometry {mesh}")],
        f"ObjectTemplate.create LodObject {name}Lod",
        f"ObjectTemplate.lodSelector {name}Lods",
        *[f"ObjectTemplate.addTemplate {name}{part}" for part in ("Intact", "Far", "Wreck")],
        f"ObjectTemplate.create EntryPoint {name}Entry",
        f"ObjectTemplate.create Camera {name}Camera",
        f"ObjectTemplate.create SeatObject {name}Seat",
        "ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier"]


def vehicle_root_lines(name, mesh, mass, hit_points):
    """The player control object of a vehicle: networked as the car is."""
    return [
        f"ObjectTemplate.create PlayerControlObject {name}",
        f"ObjectTemplate.aiTemplate {name}AI",
        "ObjectTemplate.networkableInfo CarInfo",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        f"ObjectTemplate.mass {mass}",
        f"ObjectTemplate.geometry {mesh}",
        "ObjectTemplate.hasDynamicShadow 1",
        "ObjectTemplate.hasArmor 1",
        f"ObjectTemplate.hitPoints {hit_points}"]


def boat_lines():
    """DemoBoat: a hull on four floats, a ship's propeller under its stern
    (the throttle its lever), a rudder behind it and a keel amidships, both
    hydrofoils standing in the water. About 16 units a second at full
    throttle; a full yaw (positive to the right) turns it on a circle some
    60 across."""
    x, y, z = (s / 2 for s in BOAT_SIZE)
    return lines(
        *vehicle_body_lines("DemoBoat", "boatbody"),
        "ObjectTemplate.create FloatingBundle DemoBoatFloat",
        "ObjectTemplate.setHullHeight 0.6",
        "ObjectTemplate.setFloatMaxLift 10",
        "ObjectTemplate.create Engine DemoBoatEngine",
        "ObjectTemplate.setEngineType c_ETShip",
        "ObjectTemplate.differential 0.4",
        "ObjectTemplate.setInputToRoll c_PIThrottle",
        "ObjectTemplate.setMinRotation 0/0/-1",
        "ObjectTemplate.setMaxRotation 0/0/1",
        "ObjectTemplate.setMaxSpeed 0/0/1",
        "ObjectTemplate.setAcceleration 0/0/4",
        "ObjectTemplate.setAutomaticReset 1",
        "ObjectTemplate.create Wing DemoBoatRudder",
        "ObjectTemplate.setWingLift 0",
        "ObjectTemplate.setFlapLift 2",
        "ObjectTemplate.setInputToPitch c_PIYaw",
        "ObjectTemplate.setMinRotation 0/-25/0",
        "ObjectTemplate.setMaxRotation 0/25/0",
        "ObjectTemplate.setMaxSpeed 0/90/0",
        "ObjectTemplate.setAcceleration 0/900/0",
        "ObjectTemplate.setAutomaticReset 1",
        # The keel holds the hull on its course: without it a turn spins it.
        "ObjectTemplate.create Wing DemoBoatKeel",
        "ObjectTemplate.setWingLift 0.5",
        *vehicle_root_lines("DemoBoat", "boatbody", 10, 150),
        "ObjectTemplate.drag 0.05",
        "ObjectTemplate.setSoldierExitLocation -2/0.5/0 0/0/0",
        *[line for fx, fz in ((-x, z), (x, z), (-x, -z), (x, -z)) for line in (
            "ObjectTemplate.addTemplate DemoBoatFloat", f"ObjectTemplate.setPosition {fx:g}/-0.4/{fz:g}")],
        # Propeller, rudder and keel stay under the water below the hull.
        "ObjectTemplate.addTemplate DemoBoatEngine",
        f"ObjectTemplate.setPosition 0/-1.1/{-z:g}",
        "ObjectTemplate.addTemplate DemoBoatRudder",
        f"ObjectTemplate.setPosition 0/-1.1/{-z - 0.2:g}",
        "ObjectTemplate.setRotation 0/0/-90",
        "ObjectTemplate.addTemplate DemoBoatKeel",
        "ObjectTemplate.setPosition 0/-1/0.5",
        "ObjectTemplate.setRotation 0/0/90",
        "ObjectTemplate.addTemplate DemoBoatEntry",
        "ObjectTemplate.setPosition -1.5/0/0",
        "ObjectTemplate.addTemplate DemoBoatCamera",
        "ObjectTemplate.setPosition 0/2/-6",
        "ObjectTemplate.addTemplate DemoBoatSeat",
        "ObjectTemplate.setPosition 0/0.6/-0.5",
        "ObjectTemplate.addTemplate DemoBoatLod")


def plane_lines():
    """DemoPlane: a fuselage on three sprung wheels, pulled by a propeller
    at its nose, held up by its wing, pitched by the elevator of its tail
    plane, rolled by its ailerons and turned by its fin; the throttle,
    pitch, roll and yaw drive them (positive roll and yaw to the right).
    Full throttle and the stick pulled take it off after some 35 units;
    at neutral stick and full throttle it climbs gently at about 24 units
    a second."""
    return lines(
        *vehicle_body_lines("DemoPlane", "planebody"),
        "ObjectTemplate.create Spring DemoPlaneWheel",
        "ObjectTemplate.strength 40",
        "ObjectTemplate.damping 4",
        "ObjectTemplate.geometry crate",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        # Parked it holds; with a pilot it rolls.
        "ObjectTemplate.grip c_PGFRollGripWhenOccupied",
        "ObjectTemplate.create Engine DemoPlaneEngine",
        "ObjectTemplate.setEngineType c_ETPlane",
        # Its pull falls away with speed: a short take-off, a slow top speed.
        "ObjectTemplate.differential 4",
        "ObjectTemplate.setNoPropellerEffectAtSpeed 40",
        "ObjectTemplate.setInputToRoll c_PIThrottle",
        "ObjectTemplate.setMinRotation 0/0/-0.2",
        "ObjectTemplate.setMaxRotation 0/0/1",
        "ObjectTemplate.setMaxSpeed 0/0/1",
        "ObjectTemplate.setAcceleration 0/0/2",
        # Each half of the wing lifts at 5 degrees of incidence, just behind
        # the middle; their dihedral keeps the aircraft level.
        "ObjectTemplate.create Wing DemoPlaneWing",
        "ObjectTemplate.setWingLift 16",
        "ObjectTemplate.setPitchOffset 2.5",
        # The elevator's lift is mostly its flap's. A negative flap lift
        # turns the flap against its lever at the same lift: the elevator's
        # pushed stick (a positive pitch) lowers the nose. Trimmed 3 degrees
        # down it balances the wing behind the middle at neutral stick; its
        # 12 degrees either way stop short of pulling the wing past its
        # greatest lift.
        "ObjectTemplate.create Wing DemoPlaneElevator",
        "ObjectTemplate.setWingLift 6.2",
        "ObjectTemplate.setFlapLift -3",
        "ObjectTemplate.setPitchOffset -3",
        "ObjectTemplate.setInputToPitch c_PIPitch",
        "ObjectTemplate.setMinRotation 0/-12/0",
        "ObjectTemplate.setMaxRotation 0/12/0",
        "ObjectTemplate.setMaxSpeed 0/60/0",
        "ObjectTemplate.setAcceleration 0/600/0",
        "ObjectTemplate.setAutomaticReset 1",
        *[line for name, wing, flap in (("DemoPlaneAileronLeft", 12.6, -6), ("DemoPlaneAileronRight", 0.6, 6))
          for line in (f"ObjectTemplate.create Wing {name}",
                       f"ObjectTemplate.setWingLift {wing:g}",
                       f"ObjectTemplate.setFlapLift {flap:g}",
                       "ObjectTemplate.setInputToPitch c_PIRoll",
                       "ObjectTemplate.setMinRotation 0/-20/0",
                       "ObjectTemplate.setMaxRotation 0/20/0",
                       "ObjectTemplate.setMaxSpeed 0/60/0",
                       "ObjectTemplate.setAcceleration 0/600/0",
                       "ObjectTemplate.setAutomaticReset 1")],
        # Most of the fin stands fixed: it keeps the nose into the wind.
        "ObjectTemplate.create Wing DemoPlaneFin",
        "ObjectTemplate.setWingLift 2",
        "ObjectTemplate.setFlapLift 0.6",
        "ObjectTemplate.setInputToPitch c_PIYaw",
        "ObjectTemplate.setMinRotation 0/-20/0",
        "ObjectTemplate.setMaxRotation 0/20/0",
        "ObjectTemplate.setMaxSpeed 0/60/0",
        "ObjectTemplate.setAcceleration 0/600/0",
        "ObjectTemplate.setAutomaticReset 1",
        *vehicle_root_lines("DemoPlane", "planebody", 10, 100),
        "ObjectTemplate.drag 0.01",
        "ObjectTemplate.setSoldierExitLocation -2/0/0 0/0/0",
        # The short tail wheel holds it 6 degrees nose up on the ground,
        # where the wing lifts it at take-off speed.
        *[line for wheel in ("-1/-0.9/1.5", "1/-0.9/1.5", "0/-0.55/-2") for line in (
            "ObjectTemplate.addTemplate DemoPlaneWheel", "ObjectTemplate.setPosition " + wheel)],
        "ObjectTemplate.addTemplate DemoPlaneEngine",
        "ObjectTemplate.setPosition 0/0/2.5",
        "ObjectTemplate.addTemplate DemoPlaneWing",
        "ObjectTemplate.setPosition -2.5/0/-0.2",
        "ObjectTemplate.setRotation 0/0/-2",
        "ObjectTemplate.addTemplate DemoPlaneWing",
        "ObjectTemplate.setPosition 2.5/0/-0.2",
        "ObjectTemplate.setRotation 0/0/2",
        # The ailerons at the wing tips, the left one's flap against its
        # lever: a positive roll lifts the left tip and lowers the right.
        "ObjectTemplate.addTemplate DemoPlaneAileronLeft",
        "ObjectTemplate.setPosition -3.8/0/-0.8",
        "ObjectTemplate.addTemplate DemoPlaneAileronRight",
        "ObjectTemplate.setPosition 3.8/0/-0.8",
        "ObjectTemplate.addTemplate DemoPlaneElevator",
        "ObjectTemplate.setPosition 0/0/-2.2",
        # The fin stands on the tail: its lift is sideways, a positive yaw
        # turning the nose right.
        "ObjectTemplate.addTemplate DemoPlaneFin",
        "ObjectTemplate.setPosition 0/0.5/-2.2",
        "ObjectTemplate.setRotation 0/0/-90",
        "ObjectTemplate.addTemplate DemoPlaneEntry",
        "ObjectTemplate.setPosition -1.5/0/0",
        "ObjectTemplate.addTemplate DemoPlaneCamera",
        "ObjectTemplate.setPosition 0/2/-8",
        "ObjectTemplate.addTemplate DemoPlaneSeat",
        "ObjectTemplate.setPosition 0/0.5/0.5",
        "ObjectTemplate.addTemplate DemoPlaneLod")


def ai_vehicle_lines(name, vehicle, kind, max_speed, strength, controls):
    """How the AI sees a demo vehicle: a mobile unit of the vehicle number,
    seated with the first menu key, worth its strengths to the strategic AI."""
    return [
        f"AITemplatePlugIn.create Physical {name}Physical",
        "AITemplatePlugIn.setStrType CSTLightArmour",
        f"AITemplatePlugIn.create Mobile {name}Mobile",
        f"AITemplatePlugIn.vehicleNumber {vehicle}",
        f"AITemplatePlugIn.maxSpeed {max_speed}",
        "AITemplatePlugIn.turnRadius 8",
        f"AITemplatePlugIn.create Unit {name}Unit",
        # Its drivers' behaviours and entries are those of the vehicle type.
        f"AITemplatePlugIn.equipmentType {vehicle}",
        f"AITemplatePlugIn.setStrategicStrength 0 {strength}",
        "AITemplatePlugIn.setStrategicStrength 1 1",
        "AITemplatePlugIn.setHasExposedSoldier 1",
        "AITemplatePlugIn.selectKey PIMenuSelect1",
        *controls,
        f"AITemplate.create {name}AI",
        f"AITemplate.addType {kind}",
        "AITemplate.addType ITUnit",
        "AITemplate.addType ITMobile",
        "AITemplate.degeneration 20",
        "AITemplate.allowedTimeDiff 0.5",
        "AITemplate.basicTemp 1",
        *[f"AITemplate.addPlugIn {name}{part}" for part in ("Physical", "Mobile", "Unit", "Control")]]


def ai_boat_lines():
    """The boat as the AI sees it: a naval unit of vehicle 2 (Boat), steered
    with the throttle and the yaw."""
    return lines(*ai_vehicle_lines("DemoBoat", 2, "ITNaval", 32, 1, [
        "AITemplatePlugIn.create ControlInfo DemoBoatControl",
        "AITemplatePlugIn.driveThrottleControl PIThrottle",
        "AITemplatePlugIn.driveTurnControl PIYaw",
        "AITemplatePlugIn.lookHorizontalControl PIYaw"]))


def ai_plane_lines():
    """The aircraft as the AI sees it: an air unit of vehicle 3 (Plane),
    flown with the throttle, pitch, roll and yaw. The pilot's climb and roll
    limits are sines: 0.3 (17 degrees) and 0.7 (44 degrees)."""
    return lines(*ai_vehicle_lines("DemoPlane", 3, "ITAir", 28, 2, [
        # Its circle at top speed and the pilot's roll limit: twice it ahead
        # of the map's edge the pilot turns back.
        "AITemplatePlugIn.active DemoPlaneMobile",
        "AITemplatePlugIn.turnRadius 80",
        "AITemplatePlugIn.create ControlInfo3d DemoPlaneControl",
        "AITemplatePlugIn.driveThrottleControl PIThrottle",
        "AITemplatePlugIn.driveTurnControl PIYaw",
        "AITemplatePlugIn.drivePitchControl PIPitch",
        "AITemplatePlugIn.driveRollControl PIRoll",
        "AITemplatePlugIn.lookHorizontalControl PIYaw",
        "AITemplatePlugIn.maxClimbAngle 0.3",
        "AITemplatePlugIn.maxRollAngle 0.7"]))


ARTILLERY_PLACE = (104.0, 122.0)


def artillery_lines():
    """DemoArtillery: an artillery position, a crate that stays where it
    stands, entered from its left. Its camera offers the extern trace view,
    the artillery view: its player looks out of the cameras his team's
    scouts placed, stepping through them with the item keys."""
    return lines(
        "ObjectTemplate.create EntryPoint DemoArtilleryEntry",
        "ObjectTemplate.create Camera DemoArtilleryCamera",
        "ObjectTemplate.CVMExternTrace 1",
        "ObjectTemplate.create SeatObject DemoArtillerySeat",
        "ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier",
        # The gun, the position's first weapon: the artillery bar shows its
        # traverse and elevation. It fires the demo bullet far and high.
        "ObjectTemplate.create FireArms DemoArtilleryGun",
        "ObjectTemplate.projectileTemplate DemoBullet",
        "ObjectTemplate.projectilePosition 0/0/1",
        "ObjectTemplate.velocity 120",
        "ObjectTemplate.magSize 1",
        "ObjectTemplate.numOfMag -1",
        "ObjectTemplate.roundOfFire 0.5",
        "ObjectTemplate.reloadTime 3",
        "ObjectTemplate.create PlayerControlObject DemoArtillery",
        "ObjectTemplate.networkableInfo CarInfo",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.geometry crate",
        "ObjectTemplate.hasArmor 1",
        "ObjectTemplate.hitPoints 200",
        "ObjectTemplate.artPos 1",
        # The artillery bar's scale: the gun turns 45 degrees either way and
        # lifts from 10 below level to 50 above, resting level.
        "ObjectTemplate.dirBarXScale 45",
        "ObjectTemplate.dirBarYScaleMin -10",
        "ObjectTemplate.dirBarYScaleMax 50",
        "ObjectTemplate.dirBarYScaleBelow 0",
        "ObjectTemplate.dirBarRotate 0",
        "ObjectTemplate.setVehicleCategory VCLand",
        "ObjectTemplate.setSoldierExitLocation -2/0/0 0/0/0",
        "ObjectTemplate.addTemplate DemoArtilleryEntry",
        "ObjectTemplate.setPosition -1.5/0/0",
        "ObjectTemplate.addTemplate DemoArtilleryCamera",
        "ObjectTemplate.setPosition 0/1.5/-3",
        "ObjectTemplate.addTemplate DemoArtillerySeat",
        "ObjectTemplate.setPosition 0/0.5/0",
        "ObjectTemplate.addTemplate DemoArtilleryGun",
        "ObjectTemplate.setPosition 0/1/1")


def artillery_spawner_lines():
    """Team 2's artillery position on the plateau, beside its point there,
    kept by a spawner of its own: a round's start makes the level's
    vehicles afresh from their spawners."""
    return lines(
        "ObjectTemplate.create ObjectSpawner DemoArtillerySpawner",
        "ObjectTemplate.team 2",
        "ObjectTemplate.setObjectTemplate 2 DemoArtillery",
        "ObjectTemplate.spawnDelay 20")


def artillery_level_lines():
    """The artillery position's spawner, on the ground of the plateau."""
    x, z = ARTILLERY_PLACE
    return ["Object.create DemoArtillerySpawner", "Object.absolutePosition %g/30.5/%g" % (x, z),
            "Object.name DemoArtillerySpawner1"]


def vehicle_level_lines(name):
    """Where the level places the aircraft and, on Demo, which has the lake,
    the boat."""
    boat = ["Object.create DemoBoat",
            "Object.absolutePosition %g/%g/%g" % BOAT_MOORING,
            "Object.rotation 225/0/0",
            "Object.name DemoBoat1"]
    return [
        *(boat if name == "Demo" else []),
        "Object.create DemoPlane",
        "Object.absolutePosition %g/%g/%g" % PLANE_STAND,
        "Object.rotation 180/0/0",
        "Object.name DemoPlane1"]


def turned_vehicle_lines(name, seed):
    """With bots, base 2's car and aircraft where base 1's DemoCar1 and
    DemoPlane1 turned round the middle lie, as high above the ground there
    as those: vehicles by a base draw its bots to them as the round starts,
    and a base without them sent its bots to the middle later on foot."""
    if DUEL or NO_BOTS:
        return []
    out = []
    for (x, y, z), template, rotation, vehicle in ((DEMO_CAR_PLACE, "DemoCar", "Object.rotation 180/0/0", "DemoCar2"),
                                                   (PLANE_STAND, "DemoPlane", None, "DemoPlane2")):
        tx, tz = turned_place(x, z)
        ty = y - ground_height(name, seed, x, z) + ground_height(name, seed, tx, tz)
        out += ["Object.create " + template, "Object.absolutePosition %g/%g/%g" % (tx, round(ty, 2), tz),
                *([rotation] if rotation else []), "Object.name " + vehicle]
    return out


def boat_map_lines():
    """The boat's search map, declared with the car's: water deeper than
    0.6, flooded from the lake's middle; then the aircraft's type, which
    shares the car's map on the ground."""
    return ("AI.addSearchMap BoatMap 1 0.6 90 2 0.5 1.5 1 1 3",
            "AI.addSearchType Boat 2 1",
            "AI.setMapSpawnPoints 2 %d/%d" % (LAKE_CENTRE[0] * 2, LAKE_CENTRE[1] * 2),
            # The aircraft rolls where the car drives.
            "AI.addSearchType Plane 1 1")


def boat_map_checks(level):
    """Whether the boat's maps were saved (v_b, v_t): they load with the car's."""
    return ("fileManager.fileExists " + level + "Pathfinding/BoatMapLevel1.raw -> v_b",
            "fileManager.fileExists " + level + "Pathfinding/Boat.raw -> v_t")

def impact_effect_lines():
    """objects/effects/impacts.con: the dust a shot raises where it strikes
    the ground, which the material settings give the demo bullet on the
    terrain; read after effects.con, whose spark texture it borrows."""
    return lines(
        "ObjectTemplate.create SpriteParticle DemoDust",
        "ObjectTemplate.timeToLive CRD_UNIFORM/0.4/0.8/0",
        "ObjectTemplate.size CRD_UNIFORM/0.2/0.5/0",
        "ObjectTemplate.texture effects/spark",
        "ObjectTemplate.colorRGBAOverTime 0/150/130/100/200|100/150/130/100/0",
        "ObjectTemplate.create Emitter DemoDustPuff",
        "ObjectTemplate.template DemoDust",
        "ObjectTemplate.startAtCreation 1",
        "ObjectTemplate.timeToLive CRD_NONE/0.1/0/0",
        "ObjectTemplate.intensity CRD_NONE/80/0/0",
        "ObjectTemplate.positionalSpeedInUp CRD_UNIFORM/1/2/0",
        "ObjectTemplate.create EffectBundle DemoImpact",
        "ObjectTemplate.addTemplate DemoDustPuff",
        "ObjectTemplate.timeToLive CRD_NONE/1/0/0")

def vehicle_ai_setup_lines():
    """The AI settings of the boat's and the aircraft's drivers, after the
    car's: a boat idles, goes to its waypoint and bails out; an aircraft
    idles, flies to its waypoint and bails out; both run the statements
    that run themselves and drive through their own entries."""
    out = []
    for vehicle, idle, move in (("Boat", "BBPIdle2d", "BBPGotoWaypointBoat"), ("Plane", "BBPIdle3d", "BBPGotoWaypoint3d")):
        out += [f"aiSettings.setVehicleBehaviour {vehicle} Idle BBIdle {idle} 0 0 Steady Default",
                f"aiSettings.setVehicleBehaviour {vehicle} MoveTo BBMoveTo {move} 0 0 Steady Default",
                f"aiSettings.setVehicleBehaviour {vehicle} BailOut BBBailOut BBPBailOut 0 0 Steady Default",
                f"aiSettings.setVehicleBehaviour {vehicle} Change BBChange BBPChange 0 0 Steady Default",
                f"aiSettings.setVehicleDefaultBehaviour {vehicle} Idle"]
    out += [f"aiSettings.addInterpreterEntry Boat {entry}"
            for entry in ("BoatMoveTo", "BoatMoveToObject", "BoatResetControls", "Sense", "Trigger", "TriggerContinously")]
    out += [f"aiSettings.addInterpreterEntry Plane {entry}"
            for entry in ("PlaneMoveTo", "PlaneMoveToObject", "PlaneMoveToDirection", "PlaneResetControls", "Sense",
                          "Trigger", "TriggerContinously")]
    return out


def medic_lines():
    """The medic's kit: the demo rifle and a medpack in item slot 2 (the
    game heals with a fire arm of that template name), which heals each
    tick its fire is held; replicated as the rifle is."""
    return lines(
        "ObjectTemplate.create HandFireArms MedPack",
        "ObjectTemplate.aiTemplate DemoMedPackAI",
        "ObjectTemplate.itemIndex 2",
        "ObjectTemplate.networkableInfo RifleInfo",
        "ObjectTemplate.magSize 100",
        "ObjectTemplate.numOfMag 3",
        "ObjectTemplate.roundOfFire 10",
        "ObjectTemplate.reloadTime 2",
        "ObjectTemplate.create Kit DemoMedicKit",
        "ObjectTemplate.type KTMedic",
        "ObjectTemplate.addTemplate DemoRifle",
        "ObjectTemplate.addTemplate MedPack",
        "ObjectTemplate.networkableInfo KitInfo",
        *menu_spawn.kit_template_lines(3))


def ai_medic_lines():
    """The medpack as the bots use it: a healing weapon for soldiers within
    the 5 units a medic reaches, drawn with the second menu key; the medic's
    kit, which the bot spawner draws like the others."""
    return lines(
        "weaponTemplate.create DemoMedPackAI",
        "weaponTemplate.healing 1",
        "weaponTemplate.minRange 0",
        "weaponTemplate.maxRange 4",
        "weaponTemplate.weaponFire PIFire",
        "weaponTemplate.weaponActivate PIMenuSelect2",
        "weaponTemplate.setStrength CSTInfantry 10",
        "kitTemplate.create DemoMedic KTMedic",
        "kitTemplate.setBattleStrength CSTInfantry 2")


def medic_ai_setup_lines():
    """The medic behaviour, the tenth: a soldier who carries a healing
    weapon heals the hurt friends near him."""
    return ["aiSettings.setVehicleBehaviour Infantry MedicAssist BBMedicAssist BBPMedicAssist 0 0 Steady Default"]


def soldier_object_lines():
    """The soldier's collision geometry, for objects/demo/demo.con."""
    return lines("GeometryTemplate.create SkeletonCollisionMesh DemoBody")


def animation_state_lines():
    """The soldier's animation states: standing and running with the demo
    clips, switched by the throttle, and clip-less upper-body and face states.
    The legs' states give the soldier's movement sounds (stand, run); the
    upper body's have none, so the legs' are heard."""
    return lines(
        "AnimationStateMachine.init",
        "AnimationStateMachine.createState Lb_Stand",
        "AnimationStateMachine.addAnimation Animations/demo/stand.baf 1 1",
        "AnimationStateMachine.setSoundTrigger c_SstStand",
        "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_Run",
        "AnimationStateMachine.createState Lb_Run",
        "AnimationStateMachine.addAnimation Animations/demo/run.baf 1 c_AsmLooping",
        "AnimationStateMachine.setSoundTrigger c_SstRun",
        "AnimationStateMachine.addTransitionOne c_PIThrottle -0.5 0.5 Lb_Stand",
        "AnimationStateMachine.createState Ub_StandAim",
        "AnimationStateMachine.createState Ub_Crouch",
        "AnimationStateMachine.createState Ub_Lie",
        "AnimationStateMachine.createState FaceLook")


# The states the soldier plays by name when it dies, is hit or shakes its
# camera: clip-less, so each holds until something else is played.
SOLDIER_DEATH_STATES = [
    "Lb_DieLie", "Ub_DieLie", "Lb_DieChestCrouch", "Lb_DieBackCrouch", "Ub_DieChestCrouch",
    "Ub_DieBackCrouch", "Lb_DieChestStand", "Lb_DieBackStand", "Ub_DieChestStand", "Ub_DieBackStand",
    "Lb_ParachuteDie", "Ub_ParachuteDie", "Lb_DieSwim", "Ub_DieSwim", "Lb_DieSlow",
    "Ub_DieSlow", "Lb_DieHead", "Ub_DieHead", "Lb_DieByVehicle", "Ub_DieByVehicle",
]
SOLDIER_HIT_STATES = [
    "Ub_HitLie", "Lb_HitChestCrouch", "Lb_HitBackCrouch", "Ub_HitChestCrouch", "Ub_HitBackCrouch",
    "Lb_HitChestStand", "Lb_HitBackStand", "Ub_HitChestStand", "Ub_HitBackStand",
]
# Camera shakes of the override layer: (name, pitch amplitude, frequency, seconds).
SOLDIER_SHAKES = [
    ("BigExplosion", 4, 30, 1),
    ("FireMachineGunShake", 1, 40, 0.2),
    ("HitShake", 2, 25, 0.3),
    ("DieShake", 3, 20, 0.5),
]


# The upper-body states a soldier plays, by stance, when he raises a weapon:
# the state's name ends in the weapon's template name.
WEAPON_RAISE_STATES = ["Ub_StandRaiseWeaponDemoRifle", "Ub_CrouchRaiseWeaponDemoRifle", "Ub_LieRaiseWeaponDemoRifle"]


def hand_sign_state_lines():
    """The clip-less hand signs a speaking soldier shows: the freeze and the
    six signs after it."""
    return lines(*["AnimationStateMachine.createState HandSign_" + name
                   for name in ("Freeze", "Sign1", "Sign2", "Sign3", "Sign4", "Sign5", "Sign6")])


def weapon_state_lines():
    """The clip-less states of raising the demo rifle."""
    return lines(*["AnimationStateMachine.createState " + name for name in WEAPON_RAISE_STATES])


def soldier_state_lines():
    """The soldier's death, hit and camera-shake states, after the demo's
    standing and running states."""
    out = []
    for name in SOLDIER_DEATH_STATES + SOLDIER_HIT_STATES:
        out.append("AnimationStateMachine.createState " + name)
    for name, amplitude, frequency, seconds in SOLDIER_SHAKES:
        out += ["AnimationStateMachine.createState " + name,
                "AnimationStateMachine.setCameraShakePitch 0 %s %s" % (amplitude, frequency),
                "AnimationStateMachine.setCameraShakeTimeToShake 0 %s" % seconds]
    return lines(*out)


# The soldier's collision bones: (script name, radius, extension), the first
# that a shot passes near enough wins. The radius is compared with the squared
# distance (0.04 reaches 0.2 m). A bot aims at the body points of the
# soldier's collision geometry (rings 0.28 m out at his shins, 0.45 m at his
# waist, 0.4 m at his shoulders), so the capsules reach past each of them,
# whichever side a shot comes from. The extension slides a capsule along its
# bone: the head's up over the head, the neck's up to the shoulders, the
# spine's down to the waist and the calves' down to the shins; the chest's
# fills the torso between waist and shoulders. What reaches
# above the head lies outside the soldier's bounding sphere, which a shot
# must pass through first. The head comes first: a head shot picks the death
# the soldier dies.
SOLDIER_COLLISION_BONES = [
    ("Bip01_Head", 0.04, 0.5),
    ("Bip01_Neck", 0.23, 0.4),
    ("Bip01_Spine2", 0.23, 0),
    ("Bip01_Spine", 0.23, -1),
    ("Bip01_L_Calf", 0.1, 0.5),
    ("Bip01_R_Calf", 0.1, 0.5),
]


def soldier_template_lines():
    """The demo soldier, networked so that every client is told of it: its
    body part carries the bone capsules that hits test, the soldier itself
    the body points that stand on the ground, and its camera is the eye its
    player sees the world through (and the server judges what he sees by):
    0.75 above the soldier's centre standing, 0.2 crouching, 0.55 below it
    lying."""
    return lines(
        "ObjectTemplate.create SimpleObject DemoSoldierBody",
        "ObjectTemplate.geometry DemoBody",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.create Camera DemoSoldierCamera",
        "NetworkableInfo.createNewInfo SoldierInfo",
        *[line for name, _, _ in SOLDIER_TEAMS for line in soldier_lines(name)])


def soldier_lines(name):
    """One team's soldier: the shared body and camera, its own skin."""
    return [
        "ObjectTemplate.create TWSoldier " + name,
        "ObjectTemplate.aiTemplate DemoSoldierAI",
        "ObjectTemplate.networkableInfo SoldierInfo",
        # The team's pictures on the in-game map.
        *menu_spawn.team_icon_lines([team for team, _, _ in SOLDIER_TEAMS].index(name) + 1),
        # One set per movement state: stand, walk, run, jump, landing.
        *["ObjectTemplate.loadSoundScript sound/soldier_" + state + ".ssc"
          for state in ("steps", "steps", "steps", "jump", "landing")],
        "ObjectTemplate.createSkeleton objects/demo/demosoldier.ske",
        # The drawn body is the one part with a part record (its first
        # child, so the others have none and stay): hidden while its player
        # looks through the eye inside it.
        "ObjectTemplate.addTemplate %sSkin" % name,
        "ObjectTemplate.setLodValue 1",
        "ObjectTemplate.addTemplate DemoSoldierBody",
        "ObjectTemplate.addTemplate DemoSoldierCamera",
        "ObjectTemplate.setPosition 0/0.75/0",
        "ObjectTemplate.setPoseCameraPos 0 0/0.75/0",
        "ObjectTemplate.setPoseCameraPos 1 0/0.2/0",
        "ObjectTemplate.setPoseCameraPos 2 0/-0.55/0",
        *["ObjectTemplate.setSkeletonCollisionBone %s %s %s 41" % bone for bone in SOLDIER_COLLISION_BONES],
        "ObjectTemplate.setAnimationState 0 Lb_Stand",
        "ObjectTemplate.setAnimationState 1 Ub_StandAim",
        # What a player sees of his own soldier (the rifle he holds) is drawn
        # over the world with the view's own field of view (60 degrees): the
        # muzzle flash, drawn with the world, burns at the drawn muzzle.
        "ObjectTemplate.set1pFov 1.0472",
        "ObjectTemplate.setTurnLeftRightAngle 0.6 0.6",
        "ObjectTemplate.setPointUpDownAngle 0.5 0.5",
        "ObjectTemplate.setLiePointUpDownAngle 10 -10",
        "ObjectTemplate.geometry DemoBody",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.hasArmor 1",
        "ObjectTemplate.hitPoints 100",
        "ObjectTemplate.maxHitPoints 100",
        # A bullet's hit normal is the hit bone's x axis, which never faces
        # the shooter: a soldier takes full damage from any side.
        "ObjectTemplate.angleMod 1",
        "ObjectTemplate.material 41"]


# The demo soldier's drawn body: a box round each bone of the demo
# skeleton, every corner bound with weight 1 to its bone (its offset is the
# corner in the bone's space). Sizes grow a little from bone to bone so that
# no two corners share a position (the engine matches mesh vertices to skin
# vertices by position).
# Each team's soldier (the template game.setTeamSkin names, the name of its
# mesh, material and texture, its colour): purple for team 1, orange for
# team 2, apart from each other and from the grass, rock and sand of the
# ground they stand on.
SOLDIER_TEAMS = [
    ("DemoSoldier", "soldier", (150, 40, 160)),
    ("DemoSoldier2", "soldier2", (240, 130, 0)),
]
SOLDIER_TEXTURES = ["texture/demo/%s.tga" % stem for _, stem, _ in SOLDIER_TEAMS]
SOLDIER_SKIN = "objects/demo/demosoldier.skn"


# The pelvis and the spine's four bones carry a body broad enough to see
# from 20 units away; the head and limbs are thinner boxes.
SOLDIER_BODY_BONES = range(1, 6)


def soldier_box_size(bone, layer=0):
    """Layers (the benchmark's heavier soldier) nest boxes a little larger."""
    return (0.3 if bone in SOLDIER_BODY_BONES else 0.12) + 0.004 * bone + 0.07 * layer


def soldier_bone_places():
    """Where each bone roughly lies with the skeleton at rest: the sum of the
    local positions up its chain. Only used to give every corner a position
    of its own and the mesh a box."""
    places = []
    for name, parent, position in DEMO_BONES:
        base = places[parent] if parent is not None else (0.0, 0.0, 0.0)
        places.append(tuple(b + p for b, p in zip(base, position)))
    return places


# The calves' boxes reach down as shins to the ground that the soldier's
# lowest body point, a unit below his centre, stands on: the calf joints
# stand 0.36 below the centre.
SOLDIER_CALVES = [i for i, (name, _, _) in enumerate(DEMO_BONES) if name.endswith(" Calf")]
SOLDIER_SHIN = 0.64


def soldier_corners(bone, layer=0):
    """(place, offset) of a bone box's eight corners, in BOX_CORNERS order."""
    place = soldier_bone_places()[bone]
    offsets = box_corners((soldier_box_size(bone, layer),) * 3)
    if bone in SOLDIER_CALVES:
        offsets = [(x, f32(-SOLDIER_SHIN - 0.01 * layer) if y < 0 else y, z) for x, y, z in offsets]
    return [(tuple(f32(p + o) for p, o in zip(place, offset)), offset) for offset in offsets]


def soldier_mesh(layers=1, material="/Shaders/demo/soldier"):
    """StandardMesh/demosoldier.sm: one LOD of one block, 24 vertices (a side
    each) and 36 indexes per bone and layer; no collision mesh."""
    vertices = b""
    indexes = []
    uv = ((0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0))
    for bone, layer in [(b, l) for b in range(len(DEMO_BONES)) for l in range(layers)]:
        corners = soldier_corners(bone, layer)
        for axis, side, order in BOX_SIDES:
            normal = tuple(float(side) if k == axis else 0.0 for k in range(3))
            base = len(vertices) // MESH_VERTEX_STRIDE
            for corner, (u, v) in zip(order, uv):
                vertices += vec3(corners[corner][0]) + vec3(normal) + struct.pack("<2f", u, v)
            indexes += [base, base + 1, base + 2, base, base + 2, base + 3]
    block = {"material": material, "vertices": vertices, "indexes": indexes}
    box = ((-1.0, -1.0, -1.0), (1.0, 2.0, 1.0))
    return standard_mesh(box, [None], [[block]])


def soldier_skin(layers=1):
    """The skin of the soldier's mesh: every corner with one influence."""
    vertices = []
    for bone, layer in [(b, l) for b in range(len(DEMO_BONES)) for l in range(layers)]:
        vertices += [(place, [(bone, 1.0, offset)]) for place, offset in soldier_corners(bone, layer)]
    return skin_file(vertices, [name for name, _, _ in DEMO_BONES])


def soldier_mesh_lines():
    """Each team soldier's drawn mesh and the part that carries it, for objects/demo/demo.con."""
    return lines(*[line for name, stem, _ in SOLDIER_TEAMS for line in (
        "GeometryTemplate.create AnimatedMesh %sMesh" % name,
        "GeometryTemplate.file demo" + stem,
        "GeometryTemplate.setSkin " + SOLDIER_SKIN,
        "ObjectTemplate.create SimpleObject %sSkin" % name,
        "ObjectTemplate.geometry %sMesh" % name)])


def soldier_material_lines():
    """The soldiers' material blocks of Shaders/demo.rs: unlit, one colour each."""
    return lines(*[line for (_, stem, _), texture in zip(SOLDIER_TEAMS, SOLDIER_TEXTURES) for line in (
        "subshader %s StandardMesh/Default" % stem,
        "{",
        "    texture %s;" % texture,
        "    lighting false;",
        "}")])


# The skinning programs (GLSL 330) of the hardware-skinned vertex format: the
# texture coordinate at slot 0, the weights at 1, the normal at 3, the two
# influences' palette registers as bytes at 4 and their bone-space positions
# at 6 and 7. Constants: c0-c3 the transposed world-view-projection, c4
# (256, 1, -u shift, 0), c5 the fog line, c6 the light direction in the
# mesh's axes, c7 the light colour, c8 the ambient colour, c9-c11 the
# identity and from c12 three columns per palette bone.
SKINNING_PROGRAM_HEAD = """#version 330 core
layout(location = 0) in vec3 a_texCoord;
layout(location = 1) in vec3 a_weights;
layout(location = 3) in vec3 a_normal;
layout(location = 4) in vec4 a_registers;
layout(location = 6) in vec3 a_offset0;
layout(location = 7) in vec3 a_offset1;
uniform vec4 c[96];
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex[4];
out float v_fog;
out float v_depth;
vec3 bonePoint(int r, vec3 p)
{
    vec4 q = vec4(p, 1.0);
    return vec3(dot(q, c[r]), dot(q, c[r + 1]), dot(q, c[r + 2]));
}
vec3 boneVector(int r, vec3 n)
{
    return vec3(dot(n, c[r].xyz), dot(n, c[r + 1].xyz), dot(n, c[r + 2].xyz));
}
void main()
{
    int r0 = 9 + int(a_registers.x * 255.0 + 0.5);
    int r1 = 9 + int(a_registers.y * 255.0 + 0.5);
"""

SKINNING_PROGRAM_BLEND = """    vec3 position = bonePoint(r0, a_offset0) * a_weights.x + bonePoint(r1, a_offset1) * a_weights.y;
    vec3 normal = boneVector(r0, a_normal) * a_weights.x + boneVector(r1, a_normal) * a_weights.y;
"""

SKINNING_PROGRAM_FIRST_BONE = """    vec3 position = bonePoint(r0, a_offset0);
    vec3 normal = boneVector(r0, a_normal);
"""

SKINNING_PROGRAM_TAIL = """    vec4 q = vec4(position, 1.0);
    vec4 clip = vec4(dot(q, c[0]), dot(q, c[1]), dot(q, c[2]), dot(q, c[3]));
    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;
    v_fog = clamp(c[5].x + c[5].y * clip.w, 0.0, 1.0);
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    float lambert = max(dot(normalize(normal), c[6].xyz), 0.0);
    v_diffuse = vec4(clamp(c[8].rgb + c[7].rgb * lambert, 0.0, 1.0), 1.0);
    v_specular = vec4(0.0);
    v_tex[0] = vec4(a_texCoord.x + c[4].z, a_texCoord.y, 0.0, 1.0);
    v_tex[1] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[2] = vec4(0.0, 0.0, 0.0, 1.0);
    v_tex[3] = vec4(0.0, 0.0, 0.0, 1.0);
}
"""


def skinning_program_files():
    """The two programs of hardware skinning: drawing (two bones) and the
    shadow caster (first bone only)."""
    return {
        "Shaders/SkinningShader2Bones.vert":
            (SKINNING_PROGRAM_HEAD + SKINNING_PROGRAM_BLEND + SKINNING_PROGRAM_TAIL).encode(),
        "Shaders/SkinningShadowGen.vert":
            (SKINNING_PROGRAM_HEAD + SKINNING_PROGRAM_FIRST_BONE + SKINNING_PROGRAM_TAIL).encode(),
    }


def soldier_files():
    """Each team soldier's mesh and texture, their skin and skinning programs."""
    files = {SOLDIER_SKIN: soldier_skin()}
    for (_, stem, colour), texture in zip(SOLDIER_TEAMS, SOLDIER_TEXTURES):
        files["StandardMesh/demo%s.sm" % stem] = soldier_mesh(material="/Shaders/demo/" + stem)
        files[texture] = targa([[colour + (255,)] * 8 for _ in range(8)], depth=24)
    files.update(skinning_program_files())
    files.update(flare_program_files())
    return files


def animation_cache(names):
    """An animation cache file ("cache/animationCache.dat"): an int32 count,
    then each clip's file name as an int32 length and its bytes."""
    out = i32(len(names))
    for name in names:
        data = name.encode("ascii")
        out += i32(len(data)) + data
    return out


def animation_files():
    """The demo soldier's skeleton and its two clips."""
    return {
        "objects/demo/demosoldier.ske": demo_skeleton(2),
        "Animations/demo/stand.baf": stand_clip(),
        "Animations/demo/run.baf": run_clip(),
    }


def animation_samples():
    """What the tests and the fuzz seeds take from the writers: the demo
    soldier in both skeleton versions, the demo clips and animation caches
    naming them (the demo ships none), by corpus folder."""
    return {
        "skeleton/demosoldier_v1.ske": demo_skeleton(1),
        "skeleton/demosoldier_v2.ske": demo_skeleton(2),
        "bone_animation/stand.baf": stand_clip(),
        "bone_animation/run.baf": run_clip(),
        "animation_cache/demo.dat": animation_cache(["Animations/demo/stand.baf", "Animations/demo/run.baf"]),
        "animation_cache/empty.dat": animation_cache([]),
        **sample_skins(),
    }


def write_animation_samples(root):
    for relative, data in animation_samples().items():
        path = os.path.join(root, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


# Archives of the packed form: the folder packed, and where its archive goes.
PACKED = [
    ("Common", MOD + "Common.rfa"),
    ("objects", MOD + "Objects.rfa"),
    ("Animations", MOD + "Animations.rfa"),
] + [("Levels/" + name, MOD + "Levels/" + name + ".rfa") for name, _ in LEVELS] + [
    ("StandardMesh", MOD + "StandardMesh.rfa"),
    ("TreeMesh", MOD + "TreeMesh.rfa"),
]

# Content that stays loose in the packed form too: the AI mesh export reads
# its folder from the disk, the single-player script and the textures'
# folders have no archive, the shader file's and the font's folders have none
# either (the tinting pixel program is read by name below "Shaders", which no
# archive holds), and the water's vertex program is looked up by its bare
# name, which no archive holds.
LOOSE_ALWAYS = (["AIMeshes/rock_a1.sm", "SinglePlayer/Skirmish.con"] + sorted(shader_files()) + sorted(texture_files())
                + sorted(font_files()))
# The sprite programs are read by name below "Shaders", which no archive holds.
LOOSE_ALWAYS += sorted(sprite_program_files())
# So are the skinning programs; the soldiers' textures lie with the others.
LOOSE_ALWAYS += sorted(skinning_program_files()) + SOLDIER_TEXTURES
# So are the tree programs, below "Shaders/Tree".
LOOSE_ALWAYS += sorted(tree_program_files())
# And the tyre tracks' programs.
LOOSE_ALWAYS += sorted(track_program_files())
# And the lens flare's program.
LOOSE_ALWAYS += sorted(flare_program_files())
# The terrain editor's brushes lie in folders no archive holds.
LOOSE_ALWAYS += sorted(BRUSHES)
# The samples are read by name below "Sound", which no archive holds.
LOOSE_ALWAYS += sorted(sound_sample_files()) + sorted(menu_sample_files())
# Menu files, their pictures and the menus' sound scripts live below "menu",
# which no archive holds.
LOOSE_ALWAYS += sorted(menu_files()) + sorted(menu_texture_files())
LOOSE_ALWAYS += [name for name in sorted(menu_sound_files()) if name.startswith("menu/")]
# Spawn screen and debriefing: the icons beside the menus' other pictures.
LOOSE_ALWAYS += [name for name in sorted(menu_spawn.files(sys.modules[__name__])) if name.startswith("menu/")]

# Files written with owner-only access, as the game writes them.
PRIVATE = {MOD + "Settings/ServerSettings.con", MOD + "Settings/AdminSettings.con",
           MOD + "Settings/banlist.con"}


class Refused(Exception):
    pass


def target(root, relative):
    """The path of a file below root; refuses anything that would leave it."""
    parts = relative.split("/")
    if os.path.isabs(relative) or "\\" in relative or any(p in ("", ".", "..") for p in parts):
        raise Refused("refused path %r: not a plain name below the root" % relative)
    path = os.path.join(root, *parts)
    real_root = os.path.realpath(root)
    if os.path.commonpath([real_root, os.path.realpath(path)]) != real_root:
        raise Refused("refused path %r: it leads out of the root" % relative)
    return path


def check_existing(root, files, folders):
    """Stops before writing when a file or folder would be replaced."""
    for relative, data in files.items():
        path = target(root, relative)
        if os.path.islink(path) or (os.path.lexists(path) and not os.path.isfile(path)):
            raise Refused("%s exists and is not a plain file" % path)
        if os.path.isfile(path):
            with open(path, "rb") as existing:
                if existing.read() != data:
                    raise Refused("%s exists with other content; nothing was written" % path)
    for relative in folders:
        path = target(root, relative)
        if os.path.lexists(path) and (os.path.islink(path) or not os.path.isdir(path)):
            raise Refused("%s exists and is not a folder" % path)


def write_files(root, files, folders, mtime=None):
    for relative in folders:
        os.makedirs(target(root, relative), exist_ok=True)
    for relative, data in files.items():
        path = target(root, relative)
        if os.path.isfile(path):
            continue  # same bytes, checked before
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mode = 0o600 if relative in PRIVATE else 0o644
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
        with os.fdopen(fd, "wb") as out:
            out.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))


def without_filler(archive):
    """The archive with its header's filler zeroed. The writer fills header
    bytes 8 to 150 with random numbers that no reader looks at; zeros keep the
    generated archives the same from run to run."""
    if len(archive) < FLAT_HEADER_SIZE:
        raise Refused("archive shorter than its header")
    return archive[:8] + bytes(143) + archive[151:]


def pack(halvo, files):
    """Archives of the content, made in a private scratch folder that holds
    the mod (the tool starts the engine there); name -> bytes."""
    archives = {}
    # The archive tool leaves empty files out; an empty script must still be
    # found, so it says in a comment that it is empty.
    files = {name: (data or lines("rem empty")) if not name.startswith(MOD) else data
             for name, data in files.items()}
    with tempfile.TemporaryDirectory(prefix="halvo-demo-") as scratch:
        write_files(scratch, files, [], FIXED_TIME)
        for folder, destination in PACKED:
            # Per-user files of the tool stay in the scratch folder too.
            env = dict(os.environ, XDG_DATA_HOME=os.path.join(scratch, "user"))
            done = subprocess.run([halvo, "+makeArchive", folder], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
            made = os.path.join(scratch, *(folder + ".rfa").split("/"))
            if done.returncode != 0 or not os.path.isfile(made):
                last = done.stderr.decode(errors="replace").strip().splitlines()[-3:]
                raise Refused("Halvo +makeArchive %s failed (exit %d): %s"
                              % (folder, done.returncode, " / ".join(last)))
            with open(made, "rb") as archive:
                archives[destination] = without_filler(archive.read())
    return archives


# The client form (--client NAME). The server cuts a player's name
# to this many bytes.
CLIENT_NAME_CHARS = 23


def client_name_fits(name):
    return 0 < len(name) <= CLIENT_NAME_CHARS and all(32 <= ord(c) < 127 and c not in "\"\\" for c in name)


def client_files(name):
    """A player's own folder: the current profile's general options name the
    player, and the per-user folder below data/ (XDG_DATA_HOME=ROOT/data)
    sends the LAN search to 127.0.0.1, where the demo server announces
    itself, instead of broadcasting."""
    general = MOD + "Settings/Profiles/Custom/GeneralOptions.con"
    rows = [('game.setPlayerName "%s"' % name) if row.startswith("game.setPlayerName ") else row
            for row in menu_options.GENERAL]
    return {general: lines(*rows), "data/Tidewar Halvo/registry.cfg": lines("ListingLanTarget=127.0.0.1")}


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the demo mod below ROOT.")
    parser.add_argument("root", help="the game folder to write (made when missing)")
    parser.add_argument("--packed", action="store_true",
                        help="content in the mod's archives instead of loose files")
    parser.add_argument("--halvo", help="the Halvo program that makes the archives (with --packed)")
    parser.add_argument("--duel", action="store_true",
                        help="one neutral point where team 1 spawns and ten tickets a team, not the battle layout")
    parser.add_argument("--no-bots", action="store_true",
                        help="the battle layout without the strategic AI and the bots that fill the round")
    parser.add_argument("--short-rounds", action="store_true",
                        help="the battle's rounds with 20 tickets a team that bleed a ticket a second, "
                             "as the tests play them, not the demo's rounds of five minutes and more")
    # A player's own folder.
    parser.add_argument("--client", metavar="NAME",
                        help="a player's folder: the current profile names the player NAME, and data/ (the "
                             "per-user folder of XDG_DATA_HOME=ROOT/data) sends the LAN search to 127.0.0.1")
    args = parser.parse_args(argv)
    if args.client is not None and not client_name_fits(args.client):
        parser.error("--client needs a name of 1 to %d printable ASCII characters without quotes or backslashes"
                     % CLIENT_NAME_CHARS)
    global DUEL, NO_BOTS, SHORT_ROUNDS
    DUEL = args.duel
    NO_BOTS = args.no_bots
    SHORT_ROUNDS = args.short_rounds
    if args.packed and not args.halvo:
        parser.error("--packed needs --halvo")
    try:
        files = settings_files()
        content = content_files()
        content.update(animation_files())
        if args.packed:
            files.update(pack(os.path.abspath(args.halvo), {**files, **content}))
            files.update({name: content[name] for name in LOOSE_ALWAYS})
        else:
            files.update(content)
        if args.client is not None:
            files.update(client_files(args.client))
        folders = [MOD + "Logs"]
        os.makedirs(args.root, exist_ok=True)
        check_existing(args.root, files, folders)
        write_files(args.root, files, folders)
    except (Refused, OSError, subprocess.SubprocessError) as error:
        print("make_demo: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
