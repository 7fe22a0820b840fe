# Shared by the ROAM terrain scripts: the demo with a level RoamDemo, a copy
# of Demo whose terrain script creates a RoamTerrain over the same height map
# (the lines that set the patch terrain's own water colours, which the ROAM
# water has not, left out), packed into its level archive by Halvo as the
# demo's levels are, and the only level of the map list.
#
#     source "$here/roam_demo.bash"
#     roam_server_and_client || exit 1   # sets server, client and port
#
# Needs check.bash and fixture.bash sourced and halvo set.

roam_server_and_client() {
    local level
    server=$(new_demo_root) || return 1
    level=$server/Levels/RoamDemo
    cp -a "$server/Levels/Demo" "$level"
    find "$level" -name '*.con' -exec sed -i -e 's|Levels/Demo/|Levels/RoamDemo/|g' {} +
    sed -i -e 's|^GeometryTemplate.create PatchTerrain |GeometryTemplate.create RoamTerrain |' \
        -E -e '/^Water\.(shallowColor|deepColor|Color|waterAlphaDepth|waterShallowAlpha|waterColorDepth|useATIWin98Fix) /d' \
        "$level/Terrain.con"
    check "RoamDemo's terrain script" "GeometryTemplate.create RoamTerrain DemoTerrain
GeometryTemplate.file Levels/RoamDemo/Heightmap" "$(head -2 "$level/Terrain.con")"
    (cd "$server" && XDG_DATA_HOME=$server/pack.data timeout 120 "$halvo" +makeArchive Levels/RoamDemo \
        </dev/null >/dev/null 2>"$server/pack.err")
    check "RoamDemo's archive made" 0 "$?"
    mkdir -p "$server/mods/Halvo/Levels" && mv "$server/Levels/RoamDemo.rfa" "$server/mods/Halvo/Levels/" || return 1
    rm -rf "$level" "$server/Levels/RoamDemo.lst" "$server/pack.data"
    printf 'game.addLevel RoamDemo GPM_CQ Halvo\ngame.setCurrentLevel RoamDemo GPM_CQ Halvo\n' \
        >"$server/mods/Halvo/Settings/maplist.con"
    client=$(mktemp -d "$e2e_temp/demo.XXXXXX") || return 1
    cp -a "$server/." "$client/" || return 1
    port=$(free_ports)
    printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$server/mods/Halvo/Settings/ServerSettings.con"
}
