/*
 * Lights light-map samples on the processor by marching a ray from each sample towards the sun and
 * writing a brightness back into the sample's record. The terrain and the object paths share one
 * pattern: compute the highest ground once, fetch records in batches, fill in their intensities,
 * then have the sampling store them before the next fetch. Terrain samples are shadowed by the
 * ground alone, object samples by the ground and by collision geometry too. A light sampling comes
 * from its source and goes back to that same source when the trace ends.
 */
#include "Engine/ToolRayTracer/CpuRayTracer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2 {

namespace {

const char* const c_cpuRayTracerSource = "Engine\\ToolRayTracer\\CpuRayTracer";
// Height above the ground a ray may pass and still count as clear: the
// height map's own rounding.
constexpr float c_clearance = 0.01f;

} // namespace

void CpuRayTracer::setSunDirection(const Vec3& direction)
{
    // Kept at whatever length it is given, because sunDirection scales it at each use.
    m_sun = direction;
    m_sunSet = true;
}

Vec3 CpuRayTracer::sunDirection() const
{
    // Without a set direction the sky is asked on each call, so the result follows the sky until
    // setSunDirection is called.
    const Vec3 sun = m_sunSet ? m_sun : world::getSunDirection();
    const float length = sun.length();
    // A zero, infinite or NaN length cannot be scaled to 1, so the sun then stands straight
    // overhead. Callers can rely on a unit vector, which their cosine and step lengths need.
    return length > 0.0f && std::isfinite(length) ? sun * (1.0f / length) : Vec3(0.0f, 1.0f, 0.0f);
}

float CpuRayTracer::highestGround(geom::ITerrain& terrain)
{
    const float step = terrain.getSampleSpacing();
    const float sizeX = terrain.getSizeX(), sizeZ = terrain.getSizeZ();
    float highest = -1e30f;
    // Written as negated comparisons so that NaN is caught as well as zero and negative values.
    // Such a terrain has no grid to walk and the division below would be meaningless, so the
    // height at the origin stands in.
    if (!(step > 0.0f) || !(sizeX > 0.0f) || !(sizeZ > 0.0f))
        return terrain.getHeight(0.0f, 0.0f);
    const auto countX = static_cast<int64_t>(sizeX / step), countZ = static_cast<int64_t>(sizeZ / step);
    // Both ends are included: a size of 100 with a spacing of 2 gives indices 0 to 50, which is 51
    // samples along that axis.
    for (int64_t z = 0; z <= countZ; ++z)
        for (int64_t x = 0; x <= countX; ++x)
            highest = std::max(highest, terrain.getHeight(float(x) * step, float(z) * step));
    return highest;
}

bool CpuRayTracer::groundBlocks(geom::ITerrain& terrain, const Vec3& point, const Vec3& sun, float ceiling) const
{
    // Half a height sample apart: no ridge between two steps is missed by much.
    const float step = std::max(terrain.getSampleSpacing() * 0.5f, 1e-3f);
    // The longer side bounds the march. With a spacing of 2 and sides of 1024 and 512 the step is
    // 1 and at most 1024 steps are taken. The lower limit on the step keeps this division finite
    // when the spacing is zero.
    const float reach = std::max(terrain.getSizeX(), terrain.getSizeZ());
    const auto steps = static_cast<int64_t>(reach / step);
    // Starts at 1 so that the ground directly under the sample is not tested against the sample
    // itself.
    for (int64_t i = 1; i <= steps; ++i) {
        const Vec3 at = point + sun * (float(i) * step);
        // Leaving the loop here counts as clear. It relies on the ceiling being at least as high
        // as the ground ahead and on the ray climbing, so a ceiling taken from another terrain
        // would lose shadows.
        if (at.y > ceiling)
            break;
        if (terrain.getHeight(at.x, at.z) > at.y + c_clearance)
            return true;
    }
    return false;
}

float CpuRayTracer::lightAt(geom::ITerrain& terrain, const Vec3& point, const Vec3& normal, float ceiling) const
{
    const Vec3 sun = sunDirection();
    const float facing = dot(normal, sun);
    // The facing test comes first and spares points turned away from the sun the whole march. The
    // negated form sends a NaN cosine to the ambient light too.
    if (!(facing > 0.0f) || groundBlocks(terrain, point, sun, ceiling))
        return m_ambient;
    // The sun fills the gap between ambient and full light: ambient 0.3 and a cosine of 0.5 give
    // 0.3 + 0.7 * 0.5 = 0.65, and a cosine of 1 gives 1.
    return std::min(1.0f, m_ambient + (1.0f - m_ambient) * facing);
}

float CpuRayTracer::objectLightAt(geom::ITerrain* terrain, const Vec3& point, const Vec3& normal, float ceiling) const
{
    const Vec3 sun = sunDirection();
    const float facing = dot(normal, sun);
    // A null terrain skips the ground test, so objects can still be lit and shadowed by each other
    // in a world without ground.
    if (!(facing > 0.0f) || (terrain != nullptr && groundBlocks(*terrain, point, sun, ceiling)))
        return m_ambient;
    // The sun vector has length 1, so the product reaches exactly c_objectShadowReach from the
    // point.
    if (world::objectManager != nullptr &&
        world::objectManager->isSegmentBlocked(point, sun * c_objectShadowReach, nullptr, nullptr, nullptr))
        return m_ambient;
    return std::min(1.0f, m_ambient + (1.0f - m_ambient) * facing);
}

int32_t CpuRayTracer::traceSampling(geom::ITerrain& terrain, geom::ILightSampling& sampling)
{
    const float ceiling = highestGround(terrain);
    // One buffer serves all blocks. It must keep its size and place between getSamples and
    // storeResults, since storeResults is given no buffer of its own.
    std::vector<geom::LightSampleRecord> records(c_batchSize);
    const int32_t count = sampling.getBlockCount();
    int32_t traced = 0;
    for (int32_t block = 0; block < count; ++block) {
        int32_t remaining = sampling.getBlockInfo(block).sampleCount;
        while (remaining > 0) {
            // A block of 10000 samples is fetched as 4096, 4096 and 1808. A result of zero or less
            // ends the block early, which also prevents an endless loop when the sampling delivers
            // fewer samples than it announced.
            const int32_t got = sampling.getSamples(block, std::min(remaining, c_batchSize), records.data());
            if (got <= 0)
                break;
            for (int32_t i = 0; i < got; ++i) {
                geom::LightSampleRecord& record = records[size_t(i)];
                record.intensity = lightAt(terrain, record.position, record.normal, ceiling);
            }
            sampling.storeResults();
            remaining -= got;
        }
        ++traced;
        DebugMessage(DTDebug, c_cpuRayTracerSource, __LINE__) << "Traced lightmap " << block + 1 << " of " << count;
    }
    return traced;
}

int32_t CpuRayTracer::traceTerrain(const std::string& name)
{
    geom::ITerrain* terrain = geom::terrainBase;
    auto* source = terrain != nullptr ? queryInterfaceAs<geom::ILightSamplingSource>(terrain) : nullptr;
    // The source is asked whether it has light sampling before one is created, and each missing
    // link in the chain ends in the same null that is reported below.
    geom::ILightSampling* sampling = source != nullptr && source->hasLightSampling() ? source->createLightSampling()
                                                                                   : nullptr;
    if (sampling == nullptr) {
        DebugMessage(DTError, c_cpuRayTracerSource, __LINE__)
            << "RayTracer: the terrain has no light sampling (" << name << ")";
        return -1;
    }
    DebugMessage(DTInfo, c_cpuRayTracerSource, __LINE__) << "RayTracer: tracing terrain " << name;
    const int32_t traced = traceSampling(*terrain, *sampling);
    source->releaseLightSampling(sampling);
    DebugMessage(DTInfo, c_cpuRayTracerSource, __LINE__) << "RayTracer: " << traced << " terrain lightmaps traced";
    return traced;
}

bool CpuRayTracer::traceObject(world::IObject& object, geom::ITerrain* terrain, float ceiling)
{
    geom::IGeometryInstance* geometry = world::findObjectGeometry(&object);
    auto* source = geometry != nullptr ? queryInterfaceAs<geom::ILightSamplingSource>(geometry) : nullptr;
    if (source == nullptr || !source->hasLightSampling())
        return false;
    // The light map is named after where the geometry stands.
    object.updateGeometryMatrix();
    geom::ILightSampling* sampling = source->createLightSampling();
    if (sampling == nullptr) {
        DebugMessage(DTWarning, c_cpuRayTracerSource, __LINE__) << "Error creating lightsampling!";
        return false;
    }
    DebugMessage(DTDebug, c_cpuRayTracerSource, __LINE__) << "tracing object: \"" << object.getName() << "\"";
    const Mat4 matrix = object.getAbsoluteMatrix();
    std::vector<geom::LightSampleRecord> records(c_batchSize);
    const int32_t count = sampling->getBlockCount();
    for (int32_t block = 0; block < count; ++block) {
        int32_t remaining = sampling->getBlockInfo(block).sampleCount;
        while (remaining > 0) {
            const int32_t got = sampling->getSamples(block, std::min(remaining, c_batchSize), records.data());
            if (got <= 0)
                break;
            for (int32_t i = 0; i < got; ++i) {
                geom::LightSampleRecord& record = records[size_t(i)];
                // The matrix may scale, so the turned normal is brought back to length 1 before it
                // is used for a cosine. One without a usable length becomes zero, which faces
                // nothing and yields ambient light.
                Vec3 normal = matrix.transformVector(record.normal);
                const float length = normal.length();
                normal = length > 0.0f && std::isfinite(length) ? normal * (1.0f / length) : Vec3(0.0f, 0.0f, 0.0f);
                // The lift is applied in the object's own frame, before the matrix, so it scales
                // with the object: at a scale of 2 the 0.05 becomes 0.1 in the world. Without it
                // the ray would start on the object's own collision mesh.
                const Vec3 point = matrix.transformPoint(record.position + record.normal * c_sampleOffset);
                record.intensity = objectLightAt(terrain, point, normal, ceiling);
            }
            sampling->storeResults();
            remaining -= got;
        }
    }
    // The source has the last word: when the release reports failure, the object is not counted as
    // traced even though its samples were computed.
    return source->releaseLightSampling(sampling);
}

int32_t CpuRayTracer::traceObjects()
{
    if (world::objectManager == nullptr) {
        DebugMessage(DTError, c_cpuRayTracerSource, __LINE__) << "RayTracer: no object manager to trace";
        return -1;
    }
    // Objects placed since the last frame reach the cullers the segment tests ask.
    world::objectManager->updateCullers();
    geom::ITerrain* terrain = geom::terrainBase;
    // Computed once for all objects, as it walks the whole height map. The 0 used without a
    // terrain is not read, because the ground test is skipped then.
    const float ceiling = terrain != nullptr ? highestGround(*terrain) : 0.0f;
    // By id, each looked up again before its trace: the object list is not
    // held across the calls into the geometries.
    std::vector<uint32_t> ids;
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        ids.push_back(id);
    int32_t traced = 0;
    for (uint32_t id : ids) {
        const world::ObjectMap& all = world::objectManager->getAllObjects();
        const auto found = all.find(id);
        // An object may have gone since the ids were collected; it is passed over without ending
        // the run.
        if (found == all.end() || found->second == nullptr)
            continue;
        world::IObject& object = *found->second;
        // Dynamic objects are left out because a light map holds the shadows of one fixed place.
        if (!object.hasFlags(world::OFIsActive) || (object.getFlags() & world::OFDynamic) != 0)
            continue;
        if (object.getAbsolutePosition().length() > c_objectRange) {
            DebugMessage(DTDebug, c_cpuRayTracerSource, __LINE__)
                << "Object \"" << object.getName() << "\" is placed way outside the track, ignoring object";
            continue;
        }
        if (traceObject(object, terrain, ceiling))
            ++traced;
    }
    DebugMessage(DTInfo, c_cpuRayTracerSource, __LINE__) << "RayTracer: " << traced << " objects traced";
    return traced;
}

} // namespace tovi::kov2
