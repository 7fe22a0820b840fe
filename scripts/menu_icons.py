"""The demo menus' icons that lists and panels show, each drawn so that a
player tells it from the others: the scoreboard's and the debriefing's
places (a dark badge with its number), classes (a kit's letter on its
colour; a bot's in a grey frame; a cross for the dead) and medals (discs
of gold, silver and bronze), the server lists' password, server kind,
content check and mod pictures, the teams' flags and the tool tip's key
cap. Other names get no drawing of their own (None).

    rows = menu_icons.picture("ToolTip/3_16x16.tga", make_demo.PIXEL_FONT)
"""
import re

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
# The kits' letters and colours (scout, assault, anti-tank, medic, engineer, rocket pack).
CLASSES = {"scout": ("S", (90, 150, 90)), "assault": ("A", (190, 130, 60)), "at": ("T", (170, 70, 70)),
           "medic": ("M", (200, 200, 200)), "engineer": ("E", (70, 110, 180)), "jetpack": ("J", (130, 90, 170))}
MEDALS = {"gold": (235, 190, 40), "silver": (195, 200, 210), "bronze": (185, 115, 55)}
# Server kinds by status colour.
STATUS = {"green": (60, 180, 70), "yellow": (220, 190, 40), "red": (200, 60, 50), "": (90, 110, 150)}
TEAMS = {"ger": (170, 60, 50), "axis": (170, 60, 50), "jp": (200, 200, 200), "us": (60, 90, 170),
         "brit": (60, 90, 170), "rus": (60, 90, 170), "allies": (60, 90, 170), "neutral": (150, 150, 150)}


def size_of(name, default=16):
    """The side the name gives ("_16x16", "_32x32", "_8x8"), else the default."""
    found = re.search(r"_(\d+)x(\d+)\.", name)
    return (int(found.group(1)), int(found.group(2))) if found else (default, default)


def blank(w, h, colour=CLEAR):
    return [[colour] * w for _ in range(h)]


def disc(rows, colour, rim):
    h, w = len(rows), len(rows[0])
    cx, cy, r = (w - 1) / 2.0, (h - 1) / 2.0, min(w, h) / 2.0 - 0.5
    for y in range(h):
        for x in range(w):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r:
                rows[y][x] = (rim if d > r - 1.5 else colour) + (255,)


def frame(rows, colour, inset=0):
    h, w = len(rows), len(rows[0])
    for y in range(inset, h - inset):
        for x in range(inset, w - inset):
            if x in (inset, w - 1 - inset) or y in (inset, h - 1 - inset):
                rows[y][x] = colour + (255,)


def fill(rows, colour, x0, y0, x1, y1):
    for y in range(max(0, y0), min(len(rows), y1)):
        for x in range(max(0, x0), min(len(rows[0]), x1)):
            rows[y][x] = colour + (255,)


def text(rows, words, font, colour=WHITE):
    """The words in the pixel font (5 x 7 a character, a column between), centred."""
    h, w = len(rows), len(rows[0])
    width = 6 * len(words) - 1
    left, top = (w - width) // 2, (h - 7) // 2
    for i, c in enumerate(words):
        for y, bits in enumerate(int(row, 16) for row in font[c].split()):
            for x in range(5):
                if bits & (0x10 >> x) and 0 <= left + 6 * i + x < w and 0 <= top + y < h:
                    rows[top + y][left + 6 * i + x] = colour


def cross(rows, colour):
    h, w = len(rows), len(rows[0])
    for i in range(2, min(w, h) - 2):
        for d in (0, 1):
            rows[i][min(w - 1, i + d)] = colour + (255,)
            rows[i][max(0, w - 1 - i - d)] = colour + (255,)


def padlock(rows):
    fill(rows, (210, 180, 50), 3, 7, 13, 14)
    frame_colour = (150, 150, 150)
    for x in range(5, 11):
        rows[2][x] = frame_colour + (255,)
    for y in range(2, 7):
        rows[y][5] = rows[y][10] = frame_colour + (255,)
    fill(rows, (60, 40, 10), 7, 9, 9, 12)


def check_mark(rows, colour):
    for x, y in [(3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6), (12, 5)]:
        fill(rows, colour, x, y, x + 2, y + 2)


def flag(rows, colour):
    h, w = len(rows), len(rows[0])
    fill(rows, (120, 100, 70), 1, 1, 2, h - 1)
    fill(rows, colour, 2, 2, w - 1, h * 2 // 3)


def picture(name, font):
    """The icon's pixels (rows of RGBA) for the name, or None."""
    low = name.lower()
    w, h = size_of(name)
    rows = blank(w, h)
    if low.endswith("empty_8x8.tga"):
        return rows
    number = re.match(r"tooltip/(\d+)_16x16", low)
    if number:
        disc(rows, (50, 55, 70), (200, 200, 210))
        text(rows, number.group(1), font)
        return rows
    if low == "tooltip/key_16x16.tga":
        fill(rows, (60, 60, 64), 1, 2, 15, 16)
        fill(rows, (200, 200, 205), 1, 0, 15, 13)
        frame(rows, (120, 120, 128))
        return rows
    medal = re.search(r"(gold|silver|bronze)", low)
    if "medals/" in low and medal:
        colour = MEDALS[medal.group(1)]
        disc(rows, colour, tuple(c * 2 // 3 for c in colour))
        return rows
    if "classes/" in low:
        if "dead" in low:
            cross(rows, (150, 150, 150) if "bot" in low else (210, 60, 50))
            return rows
        kit = re.search(r"class_(?:bot_)?(\w+?)_16x16", low)
        letter, colour = CLASSES.get(kit.group(1) if kit else "", ("?", (120, 120, 120)))
        disc(rows, colour, tuple(c // 2 for c in colour))
        if "bot" in low:
            frame(rows, (160, 160, 160))
        text(rows, letter, font, (20, 20, 20, 255) if sum(colour) > 500 else WHITE)
        return rows
    if "serverinfo/" in low:
        if "password" in low:
            padlock(rows)
        elif "pure" in low:
            check_mark(rows, (80, 200, 90))
        elif "player" in low:
            disc(rows, (120, 120, 120), (80, 80, 80))
            text(rows, "P", font)
        elif "dedicated" in low or "linux" in low:
            status = re.search(r"_(green|yellow|red)_", low)
            fill(rows, STATUS[status.group(1) if status else ""], 1, 1, 15, 15)
            text(rows, "L" if "linux" in low else "D", font)
        else:
            return None
        return rows
    team = re.match(r"(?:.*/)?(?:baseflag_conp_|conp_|flag_ticket_|flag_)([a-z]+)\.tga", low)
    if team and team.group(1) in TEAMS:
        colour = TEAMS[team.group(1)]
        if low.split("/")[-1].startswith(("conp_", "baseflag_")):
            disc(rows, colour, tuple(c // 2 for c in colour))
        else:
            flag(rows, colour)
        return rows
    return None


def mod_picture(font):
    """The demo mod's own picture in the server lists (its "serverInfo" file)."""
    rows = blank(16, 16)
    fill(rows, (40, 110, 130), 0, 0, 16, 16)
    frame(rows, (200, 220, 230))
    text(rows, "H", font)
    return rows
