// The input of the game player state fuzz target, shared with the seed writer:
//
//   u8 the read that asks for a history reset (0 for none);
//   the rest: the packet, read as one player state after another.
//
// The seeds are states a server's player writes: statistics and a negative
// score, the values of every other field, nothing changed, and one cut short.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BitStreamInput.h"
#include "Engine/Io/BitStream.h"
#include "TWGame/TWPlayer.h"

namespace halvo::fuzz {

inline std::vector<std::pair<std::string, std::string>> playerStateSeeds()
{
    using namespace tovi::kov2;
    using tovi::tw::TWPlayer;
    struct Seed {
        const char* name;
        int states;
        uint32_t cutBytes;
    };
    const Seed table[] = {{"statistics", 4, 0}, {"unchanged", 1, 0}, {"cut_short", 3, 5}};
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const Seed& seed : table) {
        auto* server = new TWPlayer();
        BitStream packet(4096);
        for (int s = 0; s < seed.states; ++s) {
            if (seed.states > 1) {
                server->counters() = {s, 2 * s, 1, 0, s, 0, 3, s % 2, -5 * s};
                server->setSpawnGroup(s * 9);
                server->setPing(40 * s);
                server->setSpawnTimer(float(s) * 2.5f);
                server->setTimeOutside(float(s));
                server->setKit(s);
                server->setByteValue(2, 200 - s);
                server->setLastByteValue(s * 3);
                server->setFire(s % 2 == 0, s == 2);
                server->setNetworkFlagA(s == 1);
                server->setReady(s > 1);
            }
            server->writeState(packet, server->takeSnapshot());
        }
        server->release();
        uint32_t bytes = packet.getSizeInBytes();
        if (seed.cutBytes != 0 && seed.cutBytes < bytes)
            bytes = seed.cutBytes;
        InputWriter in;
        in.u8(2);
        in.bytes(packet.getData(), bytes);
        seeds.emplace_back(seed.name, in.str());
    }
    return seeds;
}

} // namespace halvo::fuzz
