#!/usr/bin/env bash
# The light-map tool of the command line on the demo: the commands as the
# documentation gives them work on the demo as generated, its level loaded
# without a fault; +traceTerrainShadows
# traces one 8-bit palettised light map per patch, the ground behind the
# hills darker than the ground facing the sun; +mergeTerrainShadows lights a
# patch colour texture with its light map and writes the shadow bits (the
# level alone merges as with 2.0 and 0.5);
# +traceObjectShadows lights a light-mapped slab, the half under another
# slab in its shadow; level names that are paths, and levels without the
# tool's script, are refused.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_demo_root --bots) || exit 1
textures=$root/Levels/Demo/Textures

# The demo's own light-map script: a light map the size of each patch's
# colour texture (64 x 64), merged into those textures. The level's AI rows
# wait for the AI a game sets up; no texture is loaded without a renderer.
out=$(cd "$root" && "$halvo" +traceTerrainShadows Demo </dev/null 2>&1)
check "as generated: trace exit code" 0 "$?"
check "as generated: 64 x 64 light maps" 16 "$(python3 -c '
import glob, sys
print(sum(1 for name in glob.glob(sys.argv[1] + "/*_lgt.tga")
          if (lambda d: d[2] == 1 and d[12] | d[13] << 8 == 64 and d[14] | d[15] << 8 == 64)(open(name, "rb").read())))' \
    "$textures")"
# Each run writes the debug log anew.
check "as generated: no fault in the trace" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log | head -5)"
out+=$(cd "$root" && "$halvo" +mergeTerrainShadows 'Demo 2.0 0.5' </dev/null 2>&1)
check "as generated: merge exit code" 0 "$?"
check "as generated: merged textures" 16 "$(find "$textures/Merged" -name 'tx*.tga' | wc -l)"
check "as generated: no fault in the merge" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log | head -5)"
check "as generated: no error shown" "" "$(grep -a 'Error' <<<"$out" | head -5)"
rm -rf "$textures/Merged" "$textures"/*_lgt.tga "$textures/LightmapShadowBits.lsb"
# Light maps of 16 x 16 texels keep the trace short.
printf 'GeometryTemplate.active DemoTerrain\nGeometryTemplate.shadowPrecision 0.125\n' \
    >"$root/Levels/Demo/terrainLightmap.con"
(cd "$root" && "$halvo" +traceTerrainShadows Demo </dev/null >/dev/null 2>&1)
check "trace: exit code" 0 "$?"
check "trace: one light map per patch" 16 "$(find "$textures" -name '*_lgt.tga' | wc -l)"
# Every map 16 x 16 palettised texels; ambient light alone (0.3) is 76.
check "trace: palettised maps, shadowed and lit ground" "16 shadow lit" "$(python3 -c '
import glob, sys
maps = sorted(glob.glob(sys.argv[1] + "/*_lgt.tga"))
texels = b""
good = 0
for name in maps:
    d = open(name, "rb").read()
    if d[1] == 1 and d[2] == 1 and d[12] | d[13] << 8 == 16 and d[14] | d[15] << 8 == 16 and d[16] == 8 \
            and len(d) == 18 + 768 + 256:
        good += 1
        texels += d[18 + 768:]
print(good, "shadow" if min(texels) == 76 else min(texels), "lit" if max(texels) > 200 else max(texels))' "$textures")"
check "trace: no error or assertion" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log)"

# A 24-bit colour texture for patch 01x01 (16 x 16, grey 100): merged with
# its light map into Merged/, and its shadow bits 16 texels a row.
python3 -c '
import sys
header = bytes([0, 0, 2] + [0] * 9 + [16, 0, 16, 0, 24, 0x20])
open(sys.argv[1], "wb").write(header + bytes([100]) * (16 * 16 * 3))' "$textures/tx01x01.tga"
(cd "$root" && "$halvo" +mergeTerrainShadows "Demo 2.0 0.5" </dev/null >/dev/null 2>&1)
check "merge: exit code" 0 "$?"
holds "merge: the lit texture" test -s "$textures/Merged/tx01x01.tga"
# Records in z-then-x order; patch (1, 1) is the sixth. Its runs cover 16 texels a row.
check "merge: shadow bits" "16 records, patch 1 1: 16 x 16" "$(python3 -c '
import struct, sys
d = open(sys.argv[1], "rb").read()
at, records, found = 0, 0, ""
while at < len(d):
    bits, = struct.unpack_from("<i", d, at); at += 4
    if bits:
        rows, = struct.unpack_from("<i", d, at); at += 4
        extra = struct.unpack_from("<%di" % rows, d, at); at += 4 * rows
        runs = struct.unpack_from("<%dH" % (rows + sum(extra)), d, at); at += 2 * len(runs)
        if sum(r & 0x1FFF for r in runs) == bits * rows and records == 5:
            found = "patch 1 1: %d x %d" % (bits, rows)
    records += 1
print(records, "records,", found)' "$textures/LightmapShadowBits.lsb")"
check "merge: no error or assertion" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log)"
# The level alone merges with the brightness and threshold 2.0 and 0.5.
cp "$textures/Merged/tx01x01.tga" "$root/given.tga"
cp "$textures/LightmapShadowBits.lsb" "$root/given.lsb"
rm -r "$textures/Merged" "$textures/LightmapShadowBits.lsb"
(cd "$root" && "$halvo" +mergeTerrainShadows Demo </dev/null >/dev/null 2>&1)
check "merge with the defaults: exit code" 0 "$?"
holds "merge with the defaults: the same texture" cmp -s "$root/given.tga" "$textures/Merged/tx01x01.tga"
holds "merge with the defaults: the same shadow bits" cmp -s "$root/given.lsb" "$textures/LightmapShadowBits.lsb"

# A light-mapped copy of the slab (8 x 1 x 8) at 400/100/400, its 4 x 4
# samples on its top two units apart, facing up; a plain slab 10 units
# above covers the two western columns. The sun stands straight overhead.
python3 -c '
import struct, sys
d = bytearray(open(sys.argv[1] + "/slab.sm", "rb").read())
struct.pack_into("<I", d, 0, 10)
open(sys.argv[1] + "/litslab.sm", "wb").write(bytes(d[:32]) + b"\x01" + bytes(d[32:]))
out = struct.pack("<ii", 4, 4)
for r in range(4):
    for c in range(4):
        out += struct.pack("<6f", -3.0 + 2 * c, 0.5, -3.0 + 2 * r, 0.0, 1.0, 0.0)
open(sys.argv[1] + "/litslab.samples", "wb").write(out)' "$root/StandardMesh"
printf '%s\n' 'GeometryTemplate.create StandardMesh litslab' 'GeometryTemplate.file litslab' \
    'ObjectTemplate.create SimpleObject LitSlab' 'ObjectTemplate.geometry litslab' \
    'ObjectTemplate.hasCollisionPhysics 1' 'Object.create LitSlab' 'Object.absolutePosition 400/100/400' \
    'Object.create Slab' 'Object.absolutePosition 396/110/400' >>"$root/Levels/Demo/StaticObjects.con"
printf 'Sky.sunLightDirectionVec 0/1/0\n' >"$root/Levels/Demo/objectsLightmap.con"
(cd "$root" && "$halvo" +traceObjectShadows Demo </dev/null >/dev/null 2>&1)
check "objects: exit code" 0 "$?"
# Ambient light alone (0.3) is 76, full sun 255.
check "objects: shaded and lit columns" "4 x 4: 76 76 255 255 76 76 255 255 76 76 255 255 76 76 255 255" \
    "$(python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
print("%d x %d:" % (d[12] | d[13] << 8, d[14] | d[15] << 8), *(d[18 + 768:] if d[1] == 1 and d[16] == 8 else "?"))' \
        "$root/Levels/Demo/ObjectLightmaps/litslab_400-100-400.tga" 2>&1)"
check "objects: no error or assertion" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log)"
rm "$root/Levels/Demo/objectsLightmap.con"
out=$(cd "$root" && "$halvo" +traceObjectShadows Demo </dev/null 2>&1)
check "objects without the script: exit code" 1 "$?"
holds "objects without the script: said" grep -q "^Couldn't run Levels/Demo/objectsLightmap.con" <<<"$out"

out=$(cd "$root" && "$halvo" +traceTerrainShadows ../Demo </dev/null 2>&1)
check "path as level: exit code" 1 "$?"
check "path as level: refused" 1 \
    "$(grep -c "option 'traceTerrainShadows' ignored: its value holds a path separator" <<<"$out")"
rm "$root/Levels/Ridge/terrainLightmap.con"
out=$(cd "$root" && "$halvo" +traceTerrainShadows Ridge </dev/null 2>&1)
check "level without the script: exit code" 1 "$?"
holds "level without the script: said" grep -q "^Couldn't run Levels/Ridge/terrainLightmap.con" <<<"$out"
check "level without the script: nothing traced" 0 "$(find "$root/Levels/Ridge" -name '*_lgt.tga' | wc -l)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
