// Spawn point manager states from arbitrary bytes: a client's manager with
// the number of groups the first byte gives reads state after state from
// the rest. A read never passes the packet, leaves no error set, and leaves
// every group a team of 4 bits or its own, and a finite position.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "SpawnStateInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::fuzz::InputReader;

namespace {

using halvo::fuzz::require;

// Out-of-range group numbers and read errors are expected here, by the thousand.
using halvo::fuzz::quiet;

} // namespace

HALVO_FUZZ_TARGET(spawn_state)(const uint8_t* data, size_t size)
{
    for (int type : {DTWarning, DTError})
        setDebugHandler(type, &quiet);
    InputReader in(data, size);
    int groups = in.u8();
    size_t got = 0;
    const uint8_t* bytes = in.take(in.remaining(), got);
    BitStream packet(uint32_t(got) + 1);
    packet.setData(bytes, uint32_t(got));
    packet.seek(0);
    packet.setMode(BitStream::c_modeRead);

    TWSpawnPointManager* client = halvo::fuzz::spawnManagerWithGroups(groups);
    for (const auto& [number, group] : client->getGroups())
        group->enableToChangeTeam = number % 2 == 0;
    for (int i = 0; i < 64; ++i) {
        uint32_t before = packet.getBitPosition();
        client->readState(&packet, i == 3);
        require(packet.getBitPosition() <= packet.getSizeInBits(), "read past the packet");
        require(!packet.isError(), "error state left set");
        for (const auto& [number, group] : client->getGroups()) {
            require(group->team == -1 || (group->team >= 0 && group->team <= 15), "team outside 4 bits");
            require(group->enableToChangeTeam || group->team == -1, "a fixed team changed");
            require(std::isfinite(group->position.x) && std::isfinite(group->position.z), "non-finite position");
        }
        if (packet.getBitPosition() == before)
            break;
    }
    client->release();
    return 0;
}
