// The input of the spawn state fuzz target, shared with the seed writer:
//
//   u8 the number of spawn groups (numbered 0 upwards) both sides hold;
//   the rest: the packet, read as one manager state after another.
//
// The seeds are states a server's manager writes: teams, usability and
// positions of a few groups, nothing changed, more groups than the state
// carries, and one cut short.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BitStreamInput.h"
#include "Engine/Io/BitStream.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"

namespace halvo::fuzz {

// A manager with groups 0 to count - 1 and its state history.
inline tovi::kov2::world::TWSpawnPointManager* spawnManagerWithGroups(int count)
{
    auto* manager = new tovi::kov2::world::TWSpawnPointManager();
    for (int32_t n = 0; n < count; ++n)
        manager->getOrCreateGroup(n);
    manager->initNetworkState(0);
    return manager;
}

inline std::vector<std::pair<std::string, std::string>> spawnStateSeeds()
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::world;
    struct Seed {
        const char* name;
        int groups;
        int states;
        uint32_t cutBytes;
    };
    const Seed table[] = {
        {"three_groups", 3, 4, 0}, {"one_group", 1, 2, 0}, {"no_groups", 0, 1, 0},
        {"more_than_32", 40, 2, 0}, {"cut_short", 5, 1, 7},
    };
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const Seed& seed : table) {
        TWSpawnPointManager* server = spawnManagerWithGroups(seed.groups);
        BitStream packet(4096);
        for (int s = 0; s < seed.states; ++s) {
            int i = 0;
            for (const auto& [number, group] : server->getGroups()) {
                group->team = (s + i) % 3 == 2 ? -1 : (s + i) % 3;
                group->active = (s + i) % 2 == 0;
                group->position = Vec3(float(i * 37 + s), 0.0f, float(i * 11));
                ++i;
            }
            uint32_t mask = 0;
            server->updateStateMask(mask);
            server->writeState(&packet, mask);
        }
        server->release();
        uint32_t bytes = packet.getSizeInBytes();
        if (seed.cutBytes != 0 && seed.cutBytes < bytes)
            bytes = seed.cutBytes;
        InputWriter in;
        in.u8(uint8_t(seed.groups));
        in.bytes(packet.getData(), bytes);
        seeds.emplace_back(seed.name, in.str());
    }
    return seeds;
}

} // namespace halvo::fuzz
