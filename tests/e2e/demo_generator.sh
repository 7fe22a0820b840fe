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
