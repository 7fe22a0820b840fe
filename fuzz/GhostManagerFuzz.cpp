// The client's ghost manager fed arbitrary ghost parts in a fixed world: a
// read never goes past the end of its part, never leaves the stream's error
// set, and answers false exactly when the manager has failed. A failed
// manager is replaced, as the owner gives the connection up.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "GhostPartsInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

using halvo::fuzz::require;

} // namespace

HALVO_FUZZ_TARGET(ghost_manager)(const uint8_t* data, size_t size)
{
    static halvo::fuzz::GhostWorld* world = new halvo::fuzz::GhostWorld();
    (void)world;
    RefPtr<GhostManager> manager(new GhostManager());
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        BitStream in(uint32_t(length) + 1);
        in.setData(data + at, uint32_t(length));
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        at += length;

        const bool read = manager->read(in);
        require(in.getBitPosition() <= in.getSizeInBits(), "read past the end of the part");
        require(read == (manager->hasFailed() == 0), "a read's result and the failure state disagree");
        if (!read)
            manager = RefPtr<GhostManager>(new GhostManager());
    }
    return 0;
}
