// The patch terrain's light sampling: one light map per textured patch (or
// per patch that "lmList.dat" names). The tracer asks for the ground points
// under each light map's texels in batches, row after row, and hands their
// light values back; a light map whose last row is filled, or that is left
// for another one, is written as an 8-bit palettised Targa
// "<texBaseName>NNxMM_lgt.tga" under the working folder.
//
//     ILightSampling* sampling = source->createLightSampling();  // the terrain's
//     ... the tracer's loop of ILightSampling ...
//     source->releaseLightSampling(sampling);
//
// The same object merges traced light maps into the patch colour textures
// and writes the shadow bits ("LightmapShadowBits.lsb"); with the terrain's
// debugRLEenabled set, each patch's shadow bits are also saved as a picture,
// "<texBaseName>NNxMM_shadowbits.tga", white where shadowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/RendTexture/MemTexture.h"

namespace tovi::kov2::geom {

class PatchTerrain;
class ShadowBits;

class PatchTerrainLightSampling final : public RefCounted<ILightSampling> {
public:
    struct Lightmap {
        BoundingBox bounds;
        int32_t width = 0;
        int32_t height = 0;
        int32_t tx = 0;
        int32_t tz = 0;
        bool saved = false;
    };

    // Files are read and written under workingFolder.
    PatchTerrainLightSampling(PatchTerrain* terrain, const std::string& workingFolder);

    // Builds the light-map list from the terrain's patches; false when the
    // terrain has none.
    bool setUp();

    int32_t getBlockCount() override { return static_cast<int32_t>(m_lightmaps.size()); }
    // The texel count and bounds of a light map.
    LightSamplingBlockInfo getBlockInfo(int32_t block) override;
    // Up to max ground points of the light map from where its last batch
    // ended; 0 once all its rows are handed out or it has been written.
    int32_t getSamples(int32_t block, int32_t max, LightSampleRecord* records) override;
    // Writes the last batch's light values into the light map; false when
    // there is no batch to take.
    bool storeResults() override;

    // Multiplies every patch colour texture by its light map (see Lightmaps.h).
    void merge(float brightness, float shadowThreshold);
    // Appended to a patch name for the picture of its shadow bits.
    static constexpr const char* c_shadowBitsImageSuffix = "_shadowbits.tga";
    // The bits as a 24-bit picture, 255 where shadowed, else 0; false when
    // there are none or it cannot be made or saved.
    static bool saveShadowBitsImage(const ShadowBits& bits, const std::string& name);

    const std::vector<Lightmap>& getLightmaps() const { return m_lightmaps; }
    // "<folder>/<file>NNxMM_lgt.tga" of a light map, without the working folder.
    std::string lightmapName(const Lightmap& lightmap) const;

protected:
    ~PatchTerrainLightSampling() override;

private:
    bool begin(int32_t index);
    void save();

    RefPtr<PatchTerrain> m_terrain;
    std::string m_workingFolder;
    std::vector<Lightmap> m_lightmaps;
    RefPtr<rend::IMemTexture2D> m_texture;
    int32_t m_current = -1;
    uint32_t m_column = 0;
    uint32_t m_row = 0;
    uint32_t m_batchColumn = 0;
    uint32_t m_batchRow = 0;
    int32_t m_batchCount = 0;
    LightSampleRecord* m_batch = nullptr;
};

} // namespace tovi::kov2::geom
