#!/usr/bin/env bash
# The demo mod's generator: the same bytes on every run, in both forms; it
# writes only below its folder, never replaces what is there and deletes
# nothing.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
generator=$(realpath "$(dirname "$0")/../../scripts/make_demo.py")

a=$(new_demo_root --bots --as-made --shipped-rounds)
b=$(new_demo_root --bots --as-made --shipped-rounds)
check "loose form: same bytes twice" "" "$(diff -r "$a" "$b")"
p=$(new_demo_root --packed --as-made)
q=$(new_demo_root --packed --as-made)
check "packed form: same bytes twice" "" "$(diff -r "$p" "$q")"

# 256 x 256 16-bit samples, each in 5120..16383 (the lake's floor lies at
# 5120), and not all alike.
check "height map" "131072 5120 16383 yes" "$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
v = struct.unpack("<%dH" % (len(data) // 2), data)
print(len(data), 5120 if min(v) >= 5120 else min(v), 16383 if max(v) <= 16383 else max(v),
      "yes" if len(set(v)) > 1000 else "no")' "$a/Levels/Demo/Heightmap.raw")"
# Each team's soldier stands apart from the ground he is on and from the
# other team's: his texture's colour differs from that of every ground texel
# of the level, and from the other soldier's, by more than 60 in some channel.
check "soldiers apart from the ground and each other" "yes yes yes" "$(python3 -c '
import struct, sys
sys.path.insert(0, sys.argv[1])
import make_demo
def far(a, b):
    return max(abs(x - y) for x, y in zip(a, b)) > 60
colours = []
for texture in make_demo.SOLDIER_TEXTURES:
    tga = open(sys.argv[2] + "/" + texture, "rb").read()
    b, g, r = tga[18 + tga[0]:21 + tga[0]]
    colours.append((r, g, b))
data = open(sys.argv[3], "rb").read()
values = struct.unpack("<%dH" % (len(data) // 2), data)
n = make_demo.HEIGHTMAP_SIDE
ground = {make_demo.ground_colour(values, x, z) for z in range(n) for x in range(n)}
for colour in colours:
    near = [c for c in ground if not far(colour, c)]
    print("yes" if not near else "no: %s near %s" % (colour, sorted(near)[:3]), end=" ")
print("yes" if len(colours) == 2 and far(*colours) else "no: %s" % colours)' "$(dirname "$generator")" \
    "$a" "$a/Levels/Demo/Heightmap.raw")"
# The text font (the overlays' texts: paths with both separators, the load
# statistics' brackets) and the menus' fonts draw every printable character.
check "every printable character in the fonts" "none none none" "$(python3 -c '
import sys
root = sys.argv[1]
printable = {chr(c) for c in range(33, 127)}
text = open(root + "/font/Halvo.font", encoding="latin-1").read().splitlines()[9:]
table = open(root + "/font/English/Halvo.font", encoding="latin-1").read().splitlines()
dif = open(root + "/font/Menu.dif", encoding="latin-1").read().split("glyphs\n", 1)[1].splitlines()[1:]
def shown(found):
    return "".join(sorted(printable - found)) or "none"
print(shown({line[0] for line in text if line}),
      shown({chr(int(line.split()[0], 16)) for line in table if line.startswith("0x")}),
      shown({chr(int(line.split()[0])) for line in dif if line}))' "$a")"
# The rifle at rest after a shot (patches 2 to 4 of its sound script): each
# loads a sample the generator wrote, over within a second and at its
# volume 20 dB or more below the shot, which stays the loudest thing.
check "the rifle's rest after a shot" "2 yes 3 yes 4 yes" "$(python3 -c '
import struct, sys, wave
root = sys.argv[1]
patches = open(root + "/objects/demo/sound/rifle.ssc").read().split("newPatch")[1:]
def sample(patch):
    words = {}  # the first of each: patch 0 loads a far tail after its shot
    for line in patch.strip().splitlines():
        if len(line.split(None, 1)) == 2:
            words.setdefault(*line.split(None, 1))
    name = words["load"].split()[0].replace("@ROOT/", "")
    with wave.open(root + "/" + name) as w:
        frames = w.readframes(w.getnframes())
        seconds = w.getnframes() / w.getframerate()
    peak = max(abs(v) for v in struct.unpack("<%dh" % (len(frames) // 2), frames)) / 32768.0
    return seconds, peak * float(words.get("volume", "1"))
shot = sample(patches[0])[1]
for index in (2, 3, 4):
    seconds, peak = sample(patches[index])
    print(index, "yes" if seconds <= 1.0 and peak <= shot / 10.0 else "no (%.2f s, %.3f of %.3f)" % (seconds, peak, shot),
          end=" ")' "$a" | sed 's/ $//')"
# Each level's ambient sound: looping layers of 4 s or more whose mix comes
# round again only after a minute or more, each joining its end to its
# start without a click (no step there larger than its steps within).
check "the levels' ambient layers" "Demo 2 yes Ridge 2 yes" "$(python3 -c '
import math, struct, sys, wave
root = sys.argv[1]
for level in ("Demo", "Ridge"):
    script = open(root + "/Levels/" + level + "/Sound/ambient.ssc").read().split("load ")[1:]
    lengths, faults = [], []
    for part in script:
        name = part.split()[0]
        with wave.open(root + "/" + name) as w:
            v = struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
        steps = sorted(abs(b - a) for a, b in zip(v, v[1:]))
        if "loop" not in part.split() or len(v) < 4 * 11025 or abs(v[0] - v[-1]) > steps[-1]:
            faults.append(name)
        lengths.append(len(v))
    common = lengths[0]
    for n in lengths[1:]:
        common = common * n // math.gcd(common, n)
    ok = not faults and common >= 60 * 11025
    print(level, len(lengths), "yes" if ok else "no (%s, %.0f s)" % (faults, common / 11025.0), end=" ")' "$a" | sed 's/ $//')"
# Every Targa picture has sides that are powers of two: the texture manager
# refuses any other size and draws its default checker in its place (once
# Ridge's rain fell in magenta streaks).
check "Targa sides are powers of two" "" "$(python3 -c '
import os, struct, sys
for folder, _, names in os.walk(sys.argv[1]):
    for name in sorted(names):
        if name.lower().endswith(".tga"):
            with open(os.path.join(folder, name), "rb") as tga:
                width, height = struct.unpack("<2H", tga.read(18)[12:16])
            if width & (width - 1) or height & (height - 1) or not width or not height:
                print(os.path.relpath(os.path.join(folder, name), sys.argv[1]), width, height)' "$a")"
check "settings only for the owner" "600 600 600 644" "$(cd "$a/mods/Halvo/Settings" &&
    stat -c %a ServerSettings.con AdminSettings.con banlist.con maplist.con | tr '\n' ' ' | sed 's/ $//')"

# Over itself: nothing to do. Over a changed folder: stops, writes nothing.
python3 "$generator" "$a" 2>/dev/null
check "again over the same folder" "0 " "$? $(diff -r "$a" "$b")"
printf 'game.addLevel Mine GPM_CQ Halvo\n' >"$a/mods/Halvo/Settings/maplist.con"
rm "$a/Common/Init.con"
err=$(python3 "$generator" "$a" 2>&1)
check "over a changed file: refused" "1" "$?"
check "over a changed file: message" 1 "$(grep -c 'maplist.con exists with other content; nothing was written' <<<"$err")"
check "over a changed file: kept" "game.addLevel Mine GPM_CQ Halvo" "$(cat "$a/mods/Halvo/Settings/maplist.con")"
check "over a changed file: nothing written" 0 "$(find "$a/Common" -name Init.con | wc -l)"

# A link in the folder that leads out of it is not followed.
c=$(mktemp -d "$e2e_temp/linked.XXXXXX")
outside=$(mktemp -d "$e2e_temp/outside.XXXXXX")
ln -s "$outside" "$c/Common"
python3 "$generator" "$c" 2>/dev/null
check "link out of the folder: refused" 1 "$?"
check "link out of the folder: nothing outside" "" "$(ls -A "$outside")"

# Names that leave the folder are refused before anything is written.
check "names leaving the folder" "refused refused refused refused ok" "$(python3 -c '
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import make_demo
for name in ("/etc/x", "../x", "a/../../x", "a\\b", "Levels/Demo/Init.con"):
    try:
        make_demo.target(sys.argv[2], name)
        print("ok")
    except make_demo.Refused:
        print("refused", end=" ")' "$(dirname "$generator")" "$c")"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
