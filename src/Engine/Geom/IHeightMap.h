/*
 * Height maps: a square grid of unsigned 16-bit samples whose side is a
 * power of two, addressed with wrap-around, loaded from and saved to
 * headerless ".raw" files. The engine keeps one as the singleton "HeightMap"
 * (geom::heightMap); terrains load the level's map into it:
 *
 *     auto* file = queryInterfaceAs<geom::IHeightMapFile>(geom::heightMap);
 *     if (file != nullptr && file->load("Levels/Island/heightmap"))   // reads heightmap.raw
 *         uint16_t h = geom::heightMap->getSample(x, z);
 *
 * Map units: x and z in samples, y in raw sample units (0..65535).
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

class IHeightMap : public IBase {
public:
    static constexpr uint32_t c_iid = 0x6fb4f5fd;

    virtual void clear() = 0;
    // First hit of the ray from start along direction with the surface, seen
    // from above; end bounds the cells walked.
    virtual bool intersectRay(const Vec3& start, const Vec3& end, const Vec3& direction, Vec3& hit) = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // Wraps both coordinates; -1 from a map that holds nothing.
    virtual int32_t getSample(int32_t x, int32_t z) = 0;
    virtual uint16_t* getSamples() = 0;

protected:
    ~IHeightMap() = default;
};

// Files and the editor's brushes. A brush is another height map whose
// samples are weights placed with their top-left corner at (x, z).
class IHeightMapFile : public IBase {
public:
    static constexpr uint32_t c_iid = 0x6c5fc3fd;

    // Reads base + ".raw" (and base + "_d.raw" under an 8-bit map).
    virtual bool load(const std::string& base) = 0;
    virtual bool save(const std::string& base, bool as8Bit, bool withDetail) = 0;
    virtual void addBrushScaled(float x, float z, IHeightMap* brush, float scale) = 0;
    virtual void addBrush(float x, float z, IHeightMap* brush) = 0;
    virtual void subtractBrushScaled(float x, float z, IHeightMap* brush, float scale) = 0;
    virtual void subtractBrush(float x, float z, IHeightMap* brush) = 0;
    virtual void lerpBrush(float x, float z, IHeightMap* brush, float target) = 0;
    virtual void fillRect(float x, float z, float w, float h, float value) = 0;
    virtual void smoothBrush(float x, float z, IHeightMap* brush, float strength) = 0;

protected:
    ~IHeightMapFile() = default;
};

extern IHeightMap* heightMap;

// The singleton's file interface, naming the engine's height-map class for
// the singleton first when none exists; null without a class manager. What
// every terrain loads its map through.
IHeightMapFile* heightMapFile();

// A terrain's collision answer for the segment from start to start +
// direction against its height map, whose samples lie spacing world units
// apart and whose raw heights are heightScale world units each; normalAt
// gives the terrain's own normal at a world x, z. On a hit: position is the
// surface point, auxiliary the normal's dot with the direction, penetration
// and distance how far the segment's end (less the world translation) lies
// in front of the surface along the normal. True when the segment comes
// down onto the surface and ends at or under it.
bool heightMapRayTest(IHeightMap* map, float spacing, float heightScale, const std::function<Vec3(float, float)>& normalAt,
                      const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position,
                      float& auxiliary, float& penetration, float& distance);

} // namespace tovi::kov2::geom
