#!/usr/bin/env python3
"""Mean colours of named regions of an X window dump (xwd) or an
uncompressed 24 or 32 bit Targa file (.tga), for screenshot checks that
compare colours with a tolerance, never exact pixels.

    image_regions.py SHOT.xwd|SHOT.tga [--expect R/G/B] [--tolerance N] [--size] [--bright P]
                     NAME=X0,Y0,X1,Y1 ...

Region corners are fractions of the image (0..1; x1 and y1 excluded). For
each region one line is printed:

    NAME mean=R/G/B off=K of=N

mean is the region's mean colour; with --expect, off counts the pixels
whose channels differ from the expected colour by more than the tolerance
(default 8) in any channel, out of N pixels. --size first prints
"size WxH". --bright P adds " bright=R/G/B" to each line: the mean colour
of the region's brightest P per cent of pixels (by the sum of their
channels, at least one pixel), so that a few bright spots show beside a
dark or coloured background. Exit status 2 on a file that is no ZPixmap dump or Targa file
of 24 or 32 bits per pixel.
"""
import heapq
import struct
import sys

HEADER_FIELDS = 25
Z_PIXMAP = 2


class Image:
    def __init__(self, data):
        if len(data) < HEADER_FIELDS * 4:
            raise ValueError("too short for an xwd header")
        fields = struct.unpack(">%dI" % HEADER_FIELDS, data[:HEADER_FIELDS * 4])
        (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order,
         _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_rgb, _entries,
         colours) = fields[:20]
        if pixmap_format != Z_PIXMAP or bits_per_pixel not in (24, 32):
            raise ValueError("not a 24 or 32 bit ZPixmap dump")
        start = header_size + colours * 12
        if width == 0 or height == 0 or start + bytes_per_line * height > len(data):
            raise ValueError("pixel data shorter than the header says")
        self.width, self.height = width, height
        self.data, self.start, self.pitch = data, start, bytes_per_line
        self.step = bits_per_pixel // 8
        self.little = byte_order == 0
        self.masks = [(m, (m & -m).bit_length() - 1) for m in (red_mask, green_mask, blue_mask)]

    def pixel(self, x, y):
        at = self.start + y * self.pitch + x * self.step
        raw = self.data[at:at + self.step]
        value = int.from_bytes(raw, "little" if self.little else "big")
        return tuple((value & mask) >> shift for mask, shift in self.masks)


class TargaImage(Image):
    """An uncompressed true-colour Targa file, its rows put top row first."""

    def __init__(self, data):  # pylint: disable=super-init-not-called
        if len(data) < 18 or data[2] != 2 or data[16] not in (24, 32):
            raise ValueError("not an uncompressed 24 or 32 bit Targa file")
        width, height = struct.unpack("<HH", data[12:16])
        start = 18 + data[0] + (struct.unpack("<H", data[5:7])[0] * ((data[7] + 7) // 8) if data[1] else 0)
        step = data[16] // 8
        pitch = width * step
        if width == 0 or height == 0 or start + pitch * height > len(data):
            raise ValueError("pixel data shorter than the header says")
        rows = [data[start + y * pitch:start + (y + 1) * pitch] for y in range(height)]
        if not data[17] & 0x20:
            rows.reverse()  # stored bottom-up
        self.width, self.height = width, height
        self.data, self.start, self.pitch, self.step = b"".join(rows), 0, pitch, step
        self.little = True
        self.masks = [(0xFF0000, 16), (0xFF00, 8), (0xFF, 0)]


def parse_region(text):
    name, _, box = text.partition("=")
    corners = [float(v) for v in box.split(",")]
    if not name or len(corners) != 4:
        raise ValueError("a region is NAME=X0,Y0,X1,Y1: " + text)
    return name, corners


def channel_offsets(image):
    """Byte offsets of red, green and blue inside a pixel when each mask is a
    whole byte, else None."""
    offsets = []
    for mask, shift in image.masks:
        if mask >> shift != 0xFF or shift % 8:
            return None
        byte = shift // 8
        offsets.append(byte if image.little else image.step - 1 - byte)
    return offsets


def brightest(image, x0, y0, x1, y1, share):
    """Mean colour of the brightest share (0..1) of the box's pixels."""
    offsets = channel_offsets(image)
    pixels = []
    for y in range(y0, y1):
        if offsets is None:
            pixels.extend(image.pixel(x, y) for x in range(x0, x1))
            continue
        at = image.start + y * image.pitch
        row = image.data[at + x0 * image.step:at + x1 * image.step]
        pixels.extend(zip(*(row[o::image.step] for o in offsets)))
    top = heapq.nlargest(max(1, int(len(pixels) * share)), pixels, key=sum)
    return [round(sum(p[i] for p in top) / len(top)) for i in range(3)]


def measure(image, corners, expect, tolerance, bright=None):
    x0, y0 = int(corners[0] * image.width), int(corners[1] * image.height)
    x1, y1 = max(x0 + 1, int(corners[2] * image.width)), max(y0 + 1, int(corners[3] * image.height))
    x1, y1 = min(x1, image.width), min(y1, image.height)
    sums, off, count = [0, 0, 0], 0, (x1 - x0) * (y1 - y0)
    offsets = channel_offsets(image)
    # Per channel: 1 for the values farther from the expected one than the tolerance.
    tables = [bytes(int(abs(v - e) > tolerance) for v in range(256)) for e in expect] if expect else None
    for y in range(y0, y1):
        at = image.start + y * image.pitch
        if offsets is None:
            pixels = [image.pixel(x, y) for x in range(x0, x1)]
            for i in range(3):
                sums[i] += sum(p[i] for p in pixels)
            if tables:
                off += sum(1 for p in pixels if any(tables[i][p[i]] for i in range(3)))
            continue
        row = image.data[at + x0 * image.step:at + x1 * image.step]
        flags = 0
        for i, o in enumerate(offsets):
            channel = row[o::image.step]
            sums[i] += sum(channel)
            if tables:
                flags |= int.from_bytes(channel.translate(tables[i]), "big")
        off += bin(flags).count("1")
    mean = [round(s / count) if count else 0 for s in sums]
    top = brightest(image, x0, y0, x1, y1, bright / 100.0) if bright is not None and count else None
    return mean, off, count, top


def main(argv):
    args, expect, tolerance, size, bright = [], None, 8, False, None
    i = 1
    while i < len(argv):
        if argv[i] == "--expect":
            expect = [int(v) for v in argv[i + 1].split("/")]
            i += 2
        elif argv[i] == "--tolerance":
            tolerance = int(argv[i + 1])
            i += 2
        elif argv[i] == "--bright":
            bright = float(argv[i + 1])
            i += 2
        elif argv[i] == "--size":
            size = True
            i += 1
        else:
            args.append(argv[i])
            i += 1
    if len(args) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(args[0], "rb") as f:
            data = f.read()
        image = TargaImage(data) if args[0].lower().endswith(".tga") else Image(data)
        regions = [parse_region(a) for a in args[1:]]
    except (OSError, ValueError) as error:
        print("image_regions: %s" % error, file=sys.stderr)
        return 2
    if size:
        print("size %dx%d" % (image.width, image.height))
    for name, corners in regions:
        mean, off, count, top = measure(image, corners, expect, tolerance, bright)
        line = "%s mean=%d/%d/%d off=%d of=%d" % (name, mean[0], mean[1], mean[2], off, count)
        if top is not None:
            line += " bright=%d/%d/%d" % tuple(top)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
