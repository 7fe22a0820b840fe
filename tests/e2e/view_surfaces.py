#!/usr/bin/env python3
"""Checks of a screenshot's surfaces, by blocks of pixels rather than exact
colours.

    view_surfaces.py SHOT.tga|SHOT.xwd ground
    view_surfaces.py SHOT.tga|SHOT.xwd sky

ground: every 32 x 24 block below 60 per cent of the height (the
horizon's far slopes and trees lie above), but for the lower right corner
where the soldier's first-person weapon is drawn, is grass coloured (green
leads red and blue by 15 or more) and textured (its green channel's
standard deviation is 2 or more; a surface drawn in one flat colour has
none). sky: in the upper half no pixel's brightness (the mean of its
channels) differs from that of the pixel 4 to its right or 4 below by more
than 4: the sky's gradient changes slowly, a seam between two faces of the
sky box within a few pixels. Prints "ok", or what failed, one line per
block or pixel (the first 20).
"""
import sys

from image_regions import TargaImage, Image

BLOCK_W, BLOCK_H = 32, 24
GROUND_TOP = 0.6
# The corner the first-person weapon covers: right of and below these shares.
WEAPON_CORNER = (0.6, 0.66)
GREEN_LEAD = 15
MIN_DEVIATION = 2.0
SKY_ROWS = 0.5
SKY_SPAN = 4
MAX_SKY_STEP = 4.0
MAX_LINES = 20


def ground(image):
    faults = []
    for y0 in range(int(image.height * GROUND_TOP), image.height - BLOCK_H + 1, BLOCK_H):
        for x0 in range(0, image.width - BLOCK_W + 1, BLOCK_W):
            if x0 + BLOCK_W > image.width * WEAPON_CORNER[0] and y0 + BLOCK_H > image.height * WEAPON_CORNER[1]:
                continue
            pixels = [image.pixel(x, y) for y in range(y0, y0 + BLOCK_H) for x in range(x0, x0 + BLOCK_W)]
            mean = [sum(p[c] for p in pixels) / len(pixels) for c in range(3)]
            deviation = (sum((p[1] - mean[1]) ** 2 for p in pixels) / len(pixels)) ** 0.5
            what = "/".join("%d" % c for c in mean)
            if mean[1] - max(mean[0], mean[2]) < GREEN_LEAD:
                faults.append("block %d,%d not grass: %s" % (x0, y0, what))
            elif deviation < MIN_DEVIATION:
                faults.append("block %d,%d flat: %s deviation %.1f" % (x0, y0, what, deviation))
    return faults


def sky(image):
    rows = max(1, int(image.height * SKY_ROWS))
    light = [[sum(image.pixel(x, y)) / 3.0 for x in range(image.width)] for y in range(rows)]
    faults = []
    for y in range(rows - SKY_SPAN):
        for x in range(image.width - SKY_SPAN):
            step = max(abs(light[y][x] - light[y][x + SKY_SPAN]), abs(light[y][x] - light[y + SKY_SPAN][x]))
            if step > MAX_SKY_STEP:
                faults.append("pixel %d,%d step %.1f" % (x, y, step))
    return faults


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("ground", "sky"):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], "rb") as f:
            data = f.read()
        image = TargaImage(data) if sys.argv[1].endswith(".tga") else Image(data)
    except (OSError, ValueError) as error:
        print("%s: %s" % (sys.argv[1], error), file=sys.stderr)
        return 2
    faults = ground(image) if sys.argv[2] == "ground" else sky(image)
    shown = faults[:MAX_LINES] + (["and %d more" % (len(faults) - MAX_LINES)] if len(faults) > MAX_LINES else [])
    print("\n".join(shown) if faults else "ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
