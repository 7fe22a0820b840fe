/*
 * Light sampling: how the light-map tracer reaches the surface points of a
 * light-mapped geometry. The tracer asks for samples in batches, lights
 * each point and hands the intensities back; releasing the sampling object
 * writes the light map:
 *
 *     LightSampleRecord records[256];
 *     while (int32_t n = sampling->getSamples(0, 256, records)) {
 *         for (int32_t i = 0; i < n; ++i)
 *             records[i].intensity = lightAt(records[i].position, records[i].normal);
 *         sampling->storeResults();
 *     }
 *     sampling->release();
 *
 * A terrain that can be light-mapped hands out its sampling object through
 * ILightSamplingSource; give it back through the same source.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

// One surface point handed to the tracer (40 bytes).
struct LightSampleRecord {
    Vec3 position;
    Vec3 normal;
    // Written by the tracer, 0 to 1.
    float intensity = 0.0f;
    // The tracer's own.
    float tracerValue1 = 0.0f;
    float tracerValue2 = 0.0f;
    bool tracerFlag = false;
};

struct LightSamplingBlockInfo {
    int32_t sampleCount = 0;
    BoundingBox bounds;
};

class ILightSampling : public IBase {
public:
    static constexpr uint32_t c_iid = 0xb19ec2fc;

    virtual int32_t getBlockCount() = 0;
    virtual LightSamplingBlockInfo getBlockInfo(int32_t block) = 0;
    // Up to max samples from where the last batch ended; 0 at the end.
    virtual int32_t getSamples(int32_t block, int32_t max, LightSampleRecord* records) = 0;
    // Takes the intensities of the last batch.
    virtual bool storeResults() = 0;

protected:
    ~ILightSampling() = default;
};

// How the light-map tools ask a terrain for its light sampling.
class ILightSamplingSource : public IBase {
public:
    static constexpr uint32_t c_iid = 3114241788u;

    virtual bool hasLightSampling() = 0;
    // Null when the terrain cannot be light-mapped.
    virtual ILightSampling* createLightSampling() = 0;
    // False for null.
    virtual bool releaseLightSampling(ILightSampling* sampling) = 0;

protected:
    ~ILightSamplingSource() = default;
};

} // namespace tovi::kov2::geom
