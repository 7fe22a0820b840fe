// The light sampling of a light-mapped standard mesh instance: for each
// texel of the instance's light map, the surface point it covers, read from
// the mesh's ".samples" file (width, height, then one position and normal
// per texel, row after row; a position of exactly 0, 0, 0 marks a texel the
// mesh does not cover). The tracer's intensities become one light value per
// texel; releasing the object grows the lit texels three times into their
// unlit neighbours and writes the result as an 8-bit palettized Targa light
// map under the working folder.
//
// ".samples" files come with the content: a file whose length is not
// 8 + 24 x width x height is refused with a Warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Geom/ILightSampling.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

struct LightSample {
    Vec3 position;
    Vec3 normal;
};

class StandardMeshLightSampling final : public RefCounted<ILightSampling> {
public:
    StandardMeshLightSampling() = default;

    // Reads "<baseName>.samples" (from stream when given); false, with a
    // Warning, when the file is missing or refused.
    bool load(const std::string& baseName, const std::string& lightmapName, IStream* stream = nullptr);

    int32_t getBlockCount() override { return 1; }
    LightSamplingBlockInfo getBlockInfo(int32_t block) override;
    int32_t getSamples(int32_t block, int32_t max, LightSampleRecord* records) override;
    bool storeResults() override;

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    uint32_t getRealSampleCount() const { return m_realSampleCount; }
    // One value per texel, row after row.
    const std::vector<uint8_t>& getLight() const { return m_light; }

    // One growing pass over a width x height image: each unlit interior
    // texel takes the mean (integer division) of the lit texels around it.
    static void dilate(std::vector<uint8_t>& image, int32_t width, int32_t height, std::vector<uint8_t>& scratch);
    // Intensity 0 to 1 (clamped) as a light value 0 to 255.
    static uint8_t lightValue(float intensity);

protected:
    // Writes the light map when there is one.
    ~StandardMeshLightSampling() override;

private:
    bool refuse(const std::string& path, const std::string& why);
    void writeLightmap();

    std::vector<LightSample> m_samples;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_realSampleCount = 0;
    std::vector<uint8_t> m_light;
    size_t m_cursor = 0;
    size_t m_batchStart = 0;
    int32_t m_batchCount = 0;
    LightSampleRecord* m_batchRecords = nullptr;
    std::string m_lightmapName;
};

} // namespace tovi::kov2::geom
