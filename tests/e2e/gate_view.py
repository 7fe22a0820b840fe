#!/usr/bin/env python3
"""Where world points land in a screenshot of the placed camera, as the
9 x 9 pixel regions image_regions.py measures.

    gate_view.py WIDTH HEIGHT EYE LOOK NAME[:SIDE]=X/Y/Z ...

EYE and LOOK are X/Y/Z: the camera stands on EYE looking toward LOOK, its
up the world's y, with the render view's default field of view (pi / 3
vertically, width over height from the image). A coordinate "ground" in
place of Y is the demo terrain's height there; "ahead:D" is the ground D
units ahead of the camera (along its look, level). Prints one
"NAME=X0,Y0,X1,Y1" (fractions of the image) per point; exits 1 and says
which point when one falls outside the image or behind the camera. A
name with ":SIDE" gets a square of that many pixels (odd) instead of 9.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))

FOV = math.pi / 3
SIDE = 9  # the centre pixel and four each side


def ground_height(x, z, samples=[]):
    """The demo terrain's height at (x, z), bilinear between its samples."""
    import make_demo  # pylint: disable=import-outside-toplevel
    if not samples:
        samples.append(make_demo.heightmap())
    side = make_demo.HEIGHTMAP_SIDE
    data = samples[0]
    scale = 512 / side  # world units per sample
    fx, fz = x / scale, z / scale
    x0, z0 = int(math.floor(fx)), int(math.floor(fz))

    def at(ix, iz):
        ix, iz = min(max(ix, 0), side - 1), min(max(iz, 0), side - 1)
        offset = (iz * side + ix) * 2
        return int.from_bytes(data[offset:offset + 2], "little") * 0.6 / 256

    tx, tz = fx - x0, fz - z0
    top = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx
    bottom = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx
    return top + (bottom - top) * tz


def point(text, eye=None, look=None):
    if text.startswith("ahead:"):
        distance = float(text[6:])
        dx, dz = look[0] - eye[0], look[2] - eye[2]
        length = math.hypot(dx, dz)
        x, z = eye[0] + dx / length * distance, eye[2] + dz / length * distance
        return (x, ground_height(x, z), z)
    x, y, z = text.split("/")
    x, z = float(x), float(z)
    return (x, ground_height(x, z) if y == "ground" else float(y), z)


def main(argv):
    width, height = int(argv[1]), int(argv[2])
    eye, look = point(argv[3]), point(argv[4])
    forward = [b - a for a, b in zip(eye, look)]
    length = math.sqrt(sum(c * c for c in forward))
    forward = [c / length for c in forward]
    # Left-handed: right = up x forward, up' = forward x right.
    right = [forward[2], 0.0, -forward[0]]
    length = math.sqrt(sum(c * c for c in right))
    right = [c / length for c in right]
    up = [forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
          forward[0] * right[1] - forward[1] * right[0]]
    cot = 1 / math.tan(FOV / 2)
    aspect = height / width
    status = 0
    for arg in argv[5:]:
        name, where = arg.split("=", 1)
        name, _, side = name.partition(":")
        half = (int(side) if side else SIDE) // 2
        p = [b - a for a, b in zip(eye, point(where, eye, look))]
        x, y, z = (sum(a * b for a, b in zip(p, axis)) for axis in (right, up, forward))
        px = (0.5 + 0.5 * cot * aspect * x / z) * width if z > 0 else -1
        py = (0.5 - 0.5 * cot * y / z) * height if z > 0 else -1
        cx, cy = int(math.floor(px)), int(math.floor(py))
        if z <= 0 or cx - half < 0 or cy - half < 0 or cx + half >= width or cy + half >= height:
            print("%s at %s falls outside the image (%.1f, %.1f)" % (name, where, px, py), file=sys.stderr)
            status = 1
            continue
        # A quarter pixel in, so that the reader's rounding down keeps 9 x 9.
        print("%s=%.6f,%.6f,%.6f,%.6f" % (name, (cx - half + 0.25) / width, (cy - half + 0.25) / height,
                                          (cx + half + 1.25) / width, (cy + half + 1.25) / height))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
