// A downloaded level's terrain files from arbitrary bytes: the height map
// (with its detail file) loads or is refused, the patch terrain initialises
// or fails (reading the detail bytes as its shadow-bit file too), and its
// queries, light and ground collider answer any position without reading
// outside the samples. The light-map merge's files take the same bytes: the
// detail bytes as a patch list and as palettes, the material map as a light
// map over a colour texture cut from the height map. The terrain's light
// sampling reads the detail bytes as its patch list and refuses batches of
// bad light maps and sizes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomPatchTerrain/Lightmaps.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "FuzzSupport.h"
#include "TerrainInput.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(terrain)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    halvo::fuzz::registerStreamClasses();
    halvo::fuzz::TerrainInput input = halvo::fuzz::splitTerrainInput(data, size);

    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("level/hm.raw", reinterpret_cast<const uint8_t*>(input.heightMap.data()), input.heightMap.size());
    disk->putBytes("level/hm_d.raw", reinterpret_cast<const uint8_t*>(input.detail.data()), input.detail.size());
    disk->putBytes("level/LightmapShadowBits.lsb", reinterpret_cast<const uint8_t*>(input.detail.data()),
                   input.detail.size());
    disk->putBytes("level/mat.raw", reinterpret_cast<const uint8_t*>(input.material.data()), input.material.size());
    disk->putBytes("level/pal.pal", reinterpret_cast<const uint8_t*>(input.detail.data()), input.detail.size());
    disk->putBytes("level/pal.act", reinterpret_cast<const uint8_t*>(input.detail.data()), input.detail.size());
    disk->putBytes("level/lmList.dat", reinterpret_cast<const uint8_t*>(input.detail.data()), input.detail.size());
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    {
        const auto* detail = reinterpret_cast<const uint8_t*>(input.detail.data());
        geom::readLightmapList(detail, input.detail.size());
        geom::TerrainPalette palette;
        geom::loadTerrainPalette("level/pal", palette);
        geom::parseActPalette(detail, input.detail.size(), palette);
        // The light map is the material map's square; the colour texture
        // takes whole texels of the height map, two texels wide.
        const int32_t side = input.materialSize;
        if (side > 0 && input.material.size() == static_cast<size_t>(side) * side && input.heightMap.size() >= 6) {
            const int32_t rows = static_cast<int32_t>(std::min<size_t>(input.heightMap.size() / 6, 512));
            geom::ShadowBits bits;
            std::vector<uint8_t> lit;
            geom::mergePatch(reinterpret_cast<const uint8_t*>(input.heightMap.data()), 2, rows,
                             reinterpret_cast<const uint8_t*>(input.material.data()), side, side, palette, 1.5f, 0.3f,
                             lit, bits);
        }
    }
    RefPtr<geom::HeightMap> map(new geom::HeightMap());
    geom::heightMap = map.get();

    RefPtr<geom::PatchTerrainTemplate> settings(new geom::PatchTerrainTemplate());
    settings->setFile("level/hm");
    settings->setMaterialMap("level/mat");
    settings->setMaterialSize(input.materialSize);
    settings->setWorldSize(input.worldSize);
    settings->setYScale(input.yScale);
    settings->setWaterLevel(20.0f);
    settings->setTexBaseName("level/tx");
    settings->setTexOffsetX(0);
    settings->setTexOffsetY(0);
    RefPtr<geom::IGeometryInstance> terrain(settings->createGeometry());
    if (geom::ITerrain* ground = queryInterfaceAs<geom::ITerrain>(terrain.get())) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float places[] = {0.0f, 1.5f, 33.3f, input.worldSize, -7.25f, 1e30f, -1e30f, nan, inf, -inf};
        Vec3 normal, point;
        float approach = 0, depth = 0, distance = 0;
        auto* collider = queryInterfaceAs<geom::IVectorCollider>(ground);
        for (float x : places)
            for (float z : places) {
                ground->getHeightAndNormal(x, z, normal);
                ground->getMaterial(x, z);
                ground->getSlope(x, z);
                ground->getLightAt(Vec3(x, 25.0f, z));
                collider->collide(0, Mat4::identity(), Vec3(x, 300.0f, z), Vec3(z * 0.1f, -400.0f, 3.0f), normal,
                                  point, approach, depth, distance, nullptr);
            }
        auto* source = queryInterfaceAs<geom::ILightSamplingSource>(ground);
        if (geom::ILightSampling* sampling = source != nullptr ? source->createLightSampling() : nullptr) {
            std::vector<geom::LightSampleRecord> records(16);
            for (int32_t block : {-1, 0, sampling->getBlockCount()})
                for (int32_t max : {-3, 0, 1, 16}) {
                    sampling->getSamples(block, max, records.data());
                    sampling->storeResults();
                }
            source->releaseLightSampling(sampling);
        }
    }
    terrain.reset();
    geom::setTerrain(nullptr);
    geom::heightMap = nullptr;
    io::fileManager = nullptr;
    return 0;
}
