// A downloaded level's ROAM terrain from arbitrary bytes: the template's
// setting lines and the height map. The terrain initialises or refuses, and
// its queries, frames of tessellation and tree output stay within their
// data for any camera.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "FuzzSupport.h"
#include "RoamTerrainInput.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace {

using namespace tovi::kov2;

// The settings a level's lines may give; pools are kept small enough for
// many runs a second (the pool's own cap is tested elsewhere).
void applyLine(geom::RoamTerrainTemplate& t, const std::string& line)
{
    // Extraction splits at blanks, so only the first two words of a line count. With one word,
    // value stays empty and both conversions below give 0.
    std::istringstream in(line);
    std::string name, value;
    in >> name >> value;
    const std::string prefix = "GeometryTemplate.";
    // A name shorter than the prefix compares unequal and leaves here too, so the substr below
    // always starts within the string.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return;
    name = name.substr(prefix.size());
    // Both readings are made before the name is known: "12.7" gives f = 12.7 and i = 12, and text
    // that is no number gives 0. strtof also accepts "nan", "inf" and "1e30", and the float
    // settings get these unclamped.
    const float f = std::strtof(value.c_str(), nullptr);
    // strtol saturates on overflow, and the clamps work on the long before it is narrowed to
    // int32_t: "99999999999" as targetTriCount becomes 20000, not a wrapped number.
    const long i = std::strtol(value.c_str(), nullptr, 10);
    if (name == "targetTriCount")
        t.setTargetTriCount(static_cast<int32_t>(std::clamp<long>(i, -10, 20000)));
    else if (name == "worldSize")
        t.setWorldSize(f);
    else if (name == "yScale")
        t.setYScale(f);
    else if (name == "waterLevel")
        t.setWaterLevel(f);
    else if (name == "seaFloorLevel")
        t.setSeaFloorLevel(f);
    else if (name == "texOffsetX")
        t.setTexOffsetX(static_cast<int32_t>(std::clamp<long>(i, -100000, 100000)));
    else if (name == "texOffsetY")
        t.setTexOffsetY(static_cast<int32_t>(std::clamp<long>(i, -100000, 100000)));
    else if (name == "detailTexScale")
        t.setDetailTexScale(f);
    else if (name == "texBaseName")
        t.setTexBaseName(value);
}

} // namespace

HALVO_FUZZ_TARGET(roam_terrain)(const uint8_t* data, size_t size)
{
    halvo::fuzz::registerStreamClasses();
    halvo::fuzz::RoamTerrainInput input = halvo::fuzz::splitRoamTerrainInput(data, size);

    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("level/hm.raw", reinterpret_cast<const uint8_t*>(input.heightMap.data()), input.heightMap.size());
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    // The globals borrow the objects; the local RefPtrs own them. Both are set before
    // createGeometry and cleared again before the owners go out of scope.
    io::fileManager = files.get();
    RefPtr<geom::HeightMap> map(new geom::HeightMap());
    geom::heightMap = map.get();

    // Defaults come first so that the input's lines can replace them; when a setting is repeated,
    // the last line is applied last.
    RefPtr<geom::RoamTerrainTemplate> settings(new geom::RoamTerrainTemplate());
    settings->setFile("level/hm");
    settings->setTargetTriCount(1000);
    settings->setWorldSize(1024.0f);
    std::istringstream lines(input.lines);
    for (std::string line; std::getline(lines, line);)
        applyLine(*settings, line);
    RefPtr<geom::IGeometryInstance> geometry(settings->createGeometry());
    auto* terrain = static_cast<geom::RoamTerrain*>(queryInterfaceAs<geom::ITerrain>(geometry.get()));
    // Input that yields no terrain skips the queries and frames but still reaches the cleanup
    // below.
    if (terrain != nullptr) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float worldSize = settings->getWorldSize();
        // Nine values, paired as x and z, make 81 positions: on the terrain, at its edge, outside
        // it, too large for an integer, and not finite.
        const float places[] = {0.0f, 1.5f, 33.3f, worldSize, -7.25f, 1e30f, -1e30f, nan, inf};
        Vec3 normal, point;
        float approach = 0, depth = 0, distance = 0;
        for (float x : places)
            for (float z : places) {
                terrain->getHeightAndNormal(x, z, normal);
                terrain->getSlope(x, z);
                // The segment falls from height 300 to -400 and also moves sideways, for x = 0 and
                // z = 33.3 from (0, 300, 33.3) to (3.33, -400, 3).
                terrain->collide(0, Mat4::identity(), Vec3(x, 300.0f, z), Vec3(z * 0.1f, -400.0f, 3.0f), normal, point,
                                 approach, depth, distance, nullptr);
            }
        terrain->fillRect(worldSize * 0.3f, worldSize * 0.6f, 3.0f, 5.0f, 40.0f);
        // Sized to exactly the capacities passed to emitTree, and reused for every tree.
        std::vector<geom::RoamVertex> vertices(geom::RoamTerrain::c_vertexCapacity);
        std::vector<uint16_t> indexes(geom::RoamTerrain::c_indexCapacity);
        // With the default size of 1024 the camera stands at x = 512, 3 and 7168, with z half of
        // that: inside, near a corner and far outside. One terrain serves all three, so later
        // frames start from the state earlier ones left.
        for (float x : {worldSize * 0.5f, 3.0f, worldSize * 7.0f}) {
            Mat4 camera = Mat4::identity();
            camera.m[3][0] = x, camera.m[3][1] = 100.0f, camera.m[3][2] = x * 0.5f;
            terrain->updateView(camera);
            terrain->update();
            for (const geom::RoamPatch* patch : terrain->getActivePatches())
                for (int tree = 0; tree < 2; ++tree) {
                    geom::RoamTreeOutput out;
                    out.vertices = vertices.data();
                    out.vertexCapacity = static_cast<int32_t>(vertices.size());
                    out.indexes = indexes.data();
                    out.indexCapacity = static_cast<int32_t>(indexes.size());
                    terrain->emitTree(*patch, tree, out);
                }
        }
    }
    // The geometry goes first, while the height map and file manager it was created with still
    // exist. The globals are then nulled, since their objects die on return and the next run in
    // this process would otherwise find dangling pointers.
    geometry.reset();
    geom::setTerrain(nullptr);
    geom::heightMap = nullptr;
    io::fileManager = nullptr;
    return 0;
}
