#!/usr/bin/env bash
# A level's terrain script on a dedicated server: the PatchTerrain template
# takes its settings and saves them; an object of a template that shows the
# terrain builds it from the height map, and the server stands objects on it.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_mod_root)
mkdir -p "$root/level"
# 256 x 256 16-bit samples, 64 x + 32 z (perl is part of every base system).
perl -e 'print pack("v*", map { my $z = $_; map { 64 * $_ + 32 * $z } 0 .. 255 } 0 .. 255)' >"$root/level/hm.raw"

terrain_script='GeometryTemplate.create PatchTerrain T
GeometryTemplate.file level/hm
GeometryTemplate.worldSize 512
GeometryTemplate.yScale 0.5
GeometryTemplate.waterLevel 0
'
out=$(cd "$root" && printf '%s' "$terrain_script" 'GeometryTemplate.lodDistance 100
GeometryTemplate.lodDistance
GeometryTemplate.printScript
GeometryTemplate.saveAll ../outside.con
GeometryTemplate.saveAll
GeometryTemplate.create PatchTerrain T
GeometryTemplate.active
' | halvo_console 2>/dev/null)
check "template settings and lines" "> GeometryTemplate.create PatchTerrain T
T
> GeometryTemplate.file level/hm
> GeometryTemplate.worldSize 512
> GeometryTemplate.yScale 0.5
> GeometryTemplate.waterLevel 0
> GeometryTemplate.lodDistance 100
> GeometryTemplate.lodDistance
335
> GeometryTemplate.printScript
GeometryTemplate.create PatchTerrain T
GeometryTemplate.file level/hm
GeometryTemplate.materialMap materialmap
GeometryTemplate.materialSize 256
GeometryTemplate.texBaseName tw
GeometryTemplate.detailTexName detailmap.tga
GeometryTemplate.detailTexScale 0.5
GeometryTemplate.texOffsetX 4
GeometryTemplate.texOffsetY 4
GeometryTemplate.targetTriCount 5000
GeometryTemplate.worldSize 512
GeometryTemplate.yScale 0.5
GeometryTemplate.waterLevel 0
GeometryTemplate.waveHeight 0
GeometryTemplate.waterTexName Texture/Water
GeometryTemplate.waterTexScale 0.004/0.012/0.01
GeometryTemplate.seaFloorLevel 5
> GeometryTemplate.saveAll ../outside.con
Error: GeometryTemplate.saveAll: refused path \"../outside.con\": not a name bel
 ow the working folder
Warning[Geom] : GeometryTemplate.saveAll: refused path \"../outside.con\": not a
  name below the working folder
0
> GeometryTemplate.saveAll
1
> GeometryTemplate.create PatchTerrain T
Warning[Geom] : ------------- GeometryTemplate:T found. create fails. 
No geometry template
> GeometryTemplate.active
No geometry template" "$out"
check "saved file" "rem
rem *** T ***
rem" "$(head -3 "$root/GeometryTemplates.con")"
check "refused save name" 0 "$(ls "$(dirname "$root")"/outside.con 2>/dev/null | wc -l)"

# An object of a template showing the terrain builds it; objects stand on it.
out=$(cd "$root" && printf '%s' "$terrain_script" 'ObjectTemplate.create SimpleObject Ground
ObjectTemplate.geometry T
Object.create Ground
Object.getGroundPos 100/0/60
Object.getGroundPos 101/0/61
Object.getGroundPos 0/0/0
Object.geometry.template
Terrain.shadowAmbient
Water.renderMethod
' | halvo_console 2>/dev/null)
# What each query printed: the line after its echo.
answers=$(awk '/^> (Object\.getGroundPos|Object\.geometry\.template|Terrain\.shadowAmbient|Water\.renderMethod)/ { getline; print }' <<<"$out")
check "ground positions and settings" "100/8.125/60
101/8.21875/61
0/5/0
T
10/10/10
1" "$answers"
# The singletons without a class yet are reported at Warning level.
check "no error or assertion" "" "$(grep -a '): Error: \|): Assert: ' "$root"/mods/Halvo/Logs/Debug_*.log |
    grep -v 'Error creating singleton')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
