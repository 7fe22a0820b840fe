#!/usr/bin/env bash
# The light-map tool under Xvfb, where the process has a renderer: the
# tracer draws visibility tiles. On the test level of lit_level.py (flat
# ground, a 4 x 4 x 4 box, the sun 45 degrees above the east, a lamp)
# +traceTerrainShadows writes the patch's light map: the box's shadow (the
# box projected along the light) at the ambient value, the ground beside it
# at the lit value, the ground about the lamp brighter by the lamp's share
# and falloff; a second trace writes the same bytes. +traceObjectShadows
# writes the box's light map, its faces towards the sun lit and the others
# shaded. Merged into the ground's colour, the windowed client joined to a
# server on the level shows the shadow darker than the ground beside it, and
# its console answers the tracer's rows.
# Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
export DISPLAY=$display

root=$(new_demo_root) || exit 1
python3 "$here/lit_level.py" "$root" "$here/../../scripts" || exit 1
level=$root/Levels/Lit
tool() { (cd "$root" && "$halvo" "$@" </dev/null >"$root/tool.out" 2>&1); }

tool +traceTerrainShadows Lit
check "terrain: exit code" 0 "$?"
holds "terrain: traced on the renderer" grep -q "Light maps traced on the renderer$" "$root/tool.out"
# The light map's 64 x 64 texels, one a unit: the ambient light alone (0.1)
# is 25, with the sun (0.1 + 0.4 cos 45) 97. The box (x 30-34, z 30-34,
# 4 high) shadows the ground under it and 4 units west; the texels on the
# shadow's edge may be anything between. Near the lamp, four units above
# (12, 1, 12), the ground gets 1 - (d / 10)^2 of the lamp's cosine.
check "terrain: shadow, lit ground and the lamp" "shadow 32 of 32, lit all but 0, edge ok, lamp ok" "$(python3 - "$level/Textures/tx00x00_lgt.tga" <<'PY'
import math, sys
d = open(sys.argv[1], "rb").read()
w, h = d[12] | d[13] << 8, d[14] | d[15] << 8
top_down = d[17] & 0x20
texels = d[18 + 768:]
def at(x, z):
    return texels[(z if top_down else h - 1 - z) * w + x]
def lamp_value(x, z):
    p = (x + 0.5, 1.05, z + 0.5)
    v = [12 - p[0], 5 - p[1], 12 - p[2]]
    dist = math.sqrt(sum(c * c for c in v))
    return min(1.0, 0.1 + 0.4 * math.sqrt(0.5) + v[1] / dist * max(0.0, 1 - (dist / 10) ** 2)) * 255
shadow = dark = 0
edge = lamp = "ok"
for z in range(h):
    for x in range(w):
        v = at(x, z)
        inside, near = 26 <= x <= 33 and 30 <= z <= 33, 25 <= x <= 34 and 29 <= z <= 34
        if math.hypot(x + 0.5 - 12, z + 0.5 - 12) < 11:
            # The lamp's crate shades the sun off texels 7 and 8 of rows 11 and 12.
            if not (7 <= x <= 8 and 11 <= z <= 12) and abs(v - int(lamp_value(x, z))) > 2:
                lamp = "%d at %d,%d not %d" % (v, x, z, lamp_value(x, z))
        elif inside:
            shadow += abs(v - 25) <= 2
        elif near:
            if not 23 <= v <= 99:
                edge = "%d at %d,%d" % (v, x, z)
        else:
            dark += abs(v - 97) > 2
print("shadow %d of 32, lit all but %d, edge %s, lamp %s" % (shadow, dark, edge, lamp))
PY
)"
first=$(md5sum <"$level/Textures/tx00x00_lgt.tga")
check "terrain: no error or assertion" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log)"
tool +traceTerrainShadows Lit
check "terrain again: the same bytes" "$first" "$(md5sum <"$level/Textures/tx00x00_lgt.tga")"

tool +traceObjectShadows Lit
check "box: exit code" 0 "$?"
# Its rows are the faces +x, -x, +y, -y, +z, -z and two rows it does not cover.
check "box: the faces towards the sun lit, the others shaded" "97 25 97 25 25 25" "$(python3 - \
    "$level/ObjectLightmaps/litbox_32-3-32.tga" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
w, h = d[12] | d[13] << 8, d[14] | d[15] << 8
rows = [d[18 + 768 + r * w:18 + 768 + (r + 1) * w] for r in range(h)]
if not d[17] & 0x20:
    rows.reverse()
print(*(row[0] if len(set(row)) == 1 else list(row) for row in rows[:6]))
PY
)"
check "box: no error or assertion" "" "$(faults "$root"/mods/Halvo/Logs/Debug_*.log)"

# The light map merged into the ground's colour texture, which the client draws.
tool +mergeTerrainShadows "Lit 2.0 0.2"
check "merge: exit code" 0 "$?"
cp "$level/Textures/Merged/tx00x00.tga" "$level/Textures/tx00x00.tga"
# A joining client wants the level's archive; its loose files come first.
tool +makeArchive Levels/Lit
check "archive: exit code" 0 "$?"
mkdir -p "$root/mods/Halvo/Levels" && mv "$root/Levels/Lit.rfa" "$root/mods/Halvo/Levels/"

server=$root
client=$(mktemp -d "$e2e_temp/demo.XXXXXX") || exit 1
cp -a "$server/." "$client/"
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"
printf 'game.addLevel Lit GPM_CQ Halvo\ngame.setCurrentLevel Lit GPM_CQ Halvo\n' >"$server/mods/Halvo/Settings/maplist.con"
join_client_in_window Tracer || exit 1
wait_until "Sending ack to server" "$demo/client.err" "$pid" || check "the client joins" yes no
# The tracer's console object answers in the game too.
printf '%s\n' RayTracer.blockSize RayTracer.light.create RayTracer.light.fov 'echo rows' >&"$feed"
wait_for "Echo: rows" "$demo/client.out" "$pid" || check "the tracer's rows run" yes no
check "the tracer's rows" "16 2" "$(awk '/^> RayTracer.(blockSize|light.fov)$/ { getline; printf "%s%s", sep, $0; sep = " " }' \
    "$demo/client.out")"
# From the south-west, above the ground, looking down the line to the
# shadow's middle (28, 1, 32).
printf 'toolBenchmark.addSplinePoint %s\n' 28/12/18 28/10.9/19.4 28/9.8/20.8 28/8.7/22.2 >&"$feed"
printf '%s\n' 'renderer.drawSky 0' 'toolBenchmark.setSpeed 0' 'toolBenchmark.start 0' 'echo placed' >&"$feed"
wait_for "Echo: placed" "$demo/client.out" "$pid" || check "the view is placed" yes no
sleep 1
printf '%s\n' 'renderer.createBackBufferImage' >&"$feed"
e2e_poll 10 "ScreenShot0.tga" "$demo/client.out" "$pid" test -s "$demo/ScreenShots/ScreenShot0.tga" ||
    check "the screenshot is written" yes no
sleep 0.3
# The view's middle is the shadow; a fifth of the window to the left, the
# ground beside it.
regions=$(python3 "$here/image_regions.py" "$demo/ScreenShots/ScreenShot0.tga" shadow=0.45,0.46,0.55,0.54 \
    beside=0.1,0.46,0.3,0.54)
check "the shadow is darker than the ground beside it" yes "$(awk '{ split($2, m, "[=/]"); mean[$1] = m[2] + m[3] + m[4] }
    END { print (mean["shadow"] + 120 < mean["beside"]) ? "yes" : "no: " mean["shadow"] " " mean["beside"] }' <<<"$regions")"

python3 "$here/close_window.py" "$window"
wait_exit "$pid"
check "client: exit code" 0 "$?"
check "client: no error or assertion" "" "$(faults "$demo/client.err" | head -3)"
quit_fed "the server's" "$server_feed" "$server_pid"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
