// A downloaded level's AI mesh file from arbitrary bytes: its cover records
// are taken only when the bytes hold every record the count announces, and
// then exactly that many.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AI/AIObjectPlugIns.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(ai_cover_records)(const uint8_t* data, size_t size)
{
    std::vector<std::array<tovi::kov2::Vec3, 3>> records(1);
    const bool read = tovi::tw::AI::readCoverRecords(data, size, records);
    const size_t count = size >= 2 ? size_t(data[0]) | size_t(data[1]) << 8 : 0;
    if (read != (size >= 2 && size - 2 >= count * 36))
        __builtin_trap();
    if (records.size() != (read ? count : 0))
        __builtin_trap();
    return 0;
}
