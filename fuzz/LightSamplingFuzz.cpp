// A ".samples" file from arbitrary bytes: it loads or is refused, and a
// loaded one hands out its samples in batches of varying size, takes
// intensities of every kind (out of range, not a number) and grows its
// light map when released, without reading or writing outside its texels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/StandardMeshLightSampling.h"
#include "Engine/IoFile/MemStream.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(light_sampling)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::geom;
    RefPtr<IMemStream> stream(new MemStream());
    stream->write(data, static_cast<uint32_t>(size));
    stream->seek(SOBegin, 0);
    RefPtr<StandardMeshLightSampling> sampling(new StandardMeshLightSampling());
    if (!sampling->load("fuzz", "fuzz.tga", stream.get()))
        return 0;
    const float intensities[] = {0.5f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), 1.0f};
    std::vector<LightSampleRecord> records(64);
    int32_t batch = 1;
    uint32_t handed = 0;
    while (int32_t n = sampling->getSamples(0, batch, records.data())) {
        for (int32_t i = 0; i < n; ++i)
            records[size_t(i)].intensity = intensities[(handed + uint32_t(i)) % 6];
        handed += uint32_t(n);
        sampling->storeResults();
        batch = batch % 64 + 7;
    }
    sampling->getSamples(0, 4, records.data());
    sampling->storeResults();
    return 0;
}
