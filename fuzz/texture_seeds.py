#!/usr/bin/env python3
"""Seeds of the texture fuzz targets: the demo generator's textures (Targa
sprites, the DXT1 ground detail, the sky's RCM file and faces, the font's
glyph texture and description) and small files of the other kinds and
layouts each reader takes.

    python3 fuzz/texture_seeds.py CORPUS   # CORPUS/{targa,dds,bmp,rcm,rtx,font}/*
"""

import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402

SMALL = [[(i * 40 % 256, j * 60 % 256, (i + j) * 30 % 256, 255 - i * 50) for i in range(4)] for j in range(3)]


def targa_mapped(width, height):
    """A colour-mapped Targa: a 256-entry 24-bit map, then indexes top-down."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 1, 1, 0, 256, 24, 0, 0, width, height, 8, 0x20)
    return header + bytes(i % 256 for i in range(768)) + bytes((i * 7) % 256 for i in range(width * height))


def dds_plain(width, height, levels, bits, green, depth=0):
    """An uncompressed DDS (16, 24 or 32 bits) or volume, bytes counting up."""
    flags = 0x1007 | 0x20000 | (0x800000 if depth else 0)
    description = struct.pack("<7I", 124, flags, height, width, 0, depth, levels) + bytes(44)
    description += struct.pack("<2I4s5I", 32, 0x40, b"\0\0\0\0", bits, 0, green, 0, 0) + bytes(20)
    size = 0
    for n in range(levels):
        size += max(1, width >> n) * max(1, height >> n) * max(1, depth >> n) * bits // 8
    return b"DDS " + description + bytes(i % 251 for i in range(size))


def bmp(width, height):
    stride = (width * 3 + 3) // 4 * 4
    header = b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + info + bytes(i % 256 for i in range(stride * height))


def rtx_volume(width, height, depth, levels, fmt=2, bits=32):
    out = struct.pack("<6I", 500006, fmt, width, height, depth, levels)
    for n in range(levels):
        out += bytes(((width * height * depth * bits // 8) >> n))
    return out


def rtx_cube(edge, levels, fmt=9, bits=8):
    out = struct.pack("<4I", 500007, fmt, edge, levels)
    for face in range(6):
        for n in range(levels):
            out += bytes([face + 1]) * ((edge * edge * bits // 8) >> n)
    return out


def main(argv):
    root = argv[1]
    demo = make_demo.texture_files()
    demo.update(make_demo.font_files())
    seeds = {
        "targa": {
            "blood.tga": demo["texture/effects/blood.tga"],
            "spark.tga": demo["texture/effects/spark.tga"],
            "sky.tga": demo["texture/demo_sky_0.tga"],
            "small24.tga": make_demo.targa(SMALL, depth=24, top_down=True),
            "small_rle24.tga": make_demo.targa(SMALL, depth=24, run_length=True),
            "mapped.tga": targa_mapped(4, 3),
            "font.tga": demo["font/Halvo.tga"],
        },
        "dds": {
            "ground_detail.dds": demo["texture/demo_ground_detail.dds"],
            "small_dxt1.dds": make_demo.dds_dxt1([row + row[:0] for row in SMALL[:2] * 2]),
            "rgb565.dds": dds_plain(8, 4, 4, 16, 0x07E0),
            "argb4444.dds": dds_plain(4, 4, 1, 16, 0x00F0),
            "rgb888.dds": dds_plain(4, 8, 2, 24, 0xFF00),
            "volume.dds": dds_plain(4, 4, 2, 32, 0xFF00, depth=4),
        },
        "bmp": {"odd_width.bmp": bmp(3, 2), "square.bmp": bmp(4, 4)},
        "rcm": {"sky.rcm": demo["texture/demo_sky.rcm"],
                "crlf.rcm": demo["texture/demo_sky.rcm"].replace(b"\n", b"\r\n")},
        "font": {"Halvo.font": demo["font/Halvo.font"],
                 "crlf.font": demo["font/Halvo.font"].replace(b"\n", b"\r\n"),
                 "edge.font": b"Texture = small\nTextureWidth = 8\nTextureHeight = 8\nBetweenWidth = 1\n"
                              b"SpaceWidth = 2\nHeight = 4\nAlphaTest = 0\nAlphaBlend = 1\nglyphs\n"
                              b"A 4 4 7\nB 0 0 0\n"},
        "rtx": {"volume.rtx": rtx_volume(4, 4, 4, 3), "cube.rtx": rtx_cube(4, 2), "cube_one.rtx": rtx_cube(8, 1)},
    }
    for folder, files in seeds.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(root, folder, name), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
