// A level's "LightmapShadowBits.lsb" from arbitrary bytes: records are read
// until one is refused or the data ends, never past the data; each record
// read answers lookups anywhere and writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/GeomPatchTerrain/ShadowBits.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(shadow_bits)(const uint8_t* data, size_t size)
{
    using tovi::kov2::geom::ShadowBits;
    size_t at = 0;
    for (int record = 0; record < 64 && at < size; ++record) {
        const size_t start = at;
        ShadowBits bits;
        std::string why;
        if (!bits.read(data, size, at, why)) {
            if (why.empty() || at > size || !bits.empty())
                std::abort();
            break;
        }
        for (float f : {-1.0f, 0.0f, 0.33f, 0.999f, 1.0f, 2.0f})
            for (float g : {0.0f, 0.5f, 1.0f})
                bits.lookup(f, g);
        std::vector<uint8_t> again;
        bits.write(again);
        // A record written back is the bytes it was read from.
        if (again.size() != at - start || std::vector<uint8_t>(data + start, data + at) != again)
            std::abort();
    }
    return 0;
}
