// The engine's height map (class "tovi.kov2.geom.HeightMap"): samples row
// after row (row = z), both coordinates wrapped with the side's mask. Each
// sample quad splits into two triangles along a diagonal that alternates like
// a checkerboard; terrains interpolate on the same triangles.
#pragma once

#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Geom/IHeightMap.h"

namespace tovi::kov2::geom {

class HeightMap final : public RefCounted<IHeightMap, IHeightMapFile> {
public:
    static constexpr uint32_t c_classId = c_classIdHeightMap;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.HeightMap";

    void clear() override;
    bool intersectRay(const Vec3& start, const Vec3& end, const Vec3& direction, Vec3& hit) override;
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    int32_t getSample(int32_t x, int32_t z) override { return sample(x, z); }
    uint16_t* getSamples() override { return m_samples.empty() ? nullptr : m_samples.data(); }

    bool load(const std::string& base) override;
    bool save(const std::string& base, bool as8Bit, bool withDetail) override;
    void addBrushScaled(float x, float z, IHeightMap* brush, float scale) override;
    void addBrush(float x, float z, IHeightMap* brush) override;
    void subtractBrushScaled(float x, float z, IHeightMap* brush, float scale) override;
    void subtractBrush(float x, float z, IHeightMap* brush) override;
    void lerpBrush(float x, float z, IHeightMap* brush, float target) override;
    void fillRect(float x, float z, float w, float h, float value) override;
    void smoothBrush(float x, float z, IHeightMap* brush, float strength) override;

    // Copies the square power-of-two rectangle of the source at column x, row z.
    bool createFromRect(int32_t x, int32_t z, int32_t w, int32_t h, IHeightMap* source);

    // The kind of a ".raw" file of this length: side and bytes per sample, or false.
    static bool classifyLength(uint64_t length, int32_t& side, int32_t& bytesPerSample);

    uint16_t sample(int32_t x, int32_t z) const
    {
        return m_samples[static_cast<uint32_t>(x & m_mask) + (static_cast<uint32_t>(z & m_mask) << m_shift)];
    }

private:
    uint16_t& at(int32_t x, int32_t z)
    {
        return m_samples[static_cast<uint32_t>(x & m_mask) + (static_cast<uint32_t>(z & m_mask) << m_shift)];
    }
    void setSide(int32_t side);
    bool cellTest(int32_t cx, int32_t cz, const Vec3& start, const Vec3& direction, Vec3& hit) const;
    bool walk(const Vec3& start, const Vec3& end, const Vec3& direction, Vec3& hit) const;
    template <class Op>
    void applyBrush(float x, float z, IHeightMap* brush, Op op);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_shift = 0;
    int32_t m_mask = 0;
    std::vector<uint16_t> m_samples;
};

} // namespace tovi::kov2::geom
