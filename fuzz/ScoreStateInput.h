// The input of the score state fuzz target, shared with the seed writer:
//
//   u8 resets: bit i set makes read i (0 to 7) a reset read;
//   the rest: the packet, read as one score manager state after another.
//
// The seeds are states a server's manager writes: every value, a round's
// counters and tickets changing, a negative score, the round reset with no
// result, values beyond their fields, nothing changed, and one cut short.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BitStreamInput.h"
#include "Engine/Io/BitStream.h"
#include "TWScoreSystem/ScoreManager.h"

namespace halvo::fuzz {

inline std::vector<std::pair<std::string, std::string>> scoreStateSeeds()
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::world;
    using Step = void (*)(ScoreManager&, int);
    struct Seed {
        const char* name;
        uint8_t resets;
        int states;
        Step step;
        uint32_t cutBytes;
    };
    const Seed table[] = {
        {"every_value", 0, 1,
         [](ScoreManager& m, int) {
             for (uint32_t team : {1u, 2u}) {
                 TeamScore& t = m.getTeamScore(team);
                 t.setDeaths(4);
                 t.setKills(7);
                 t.setCaptures(2);
                 t.setDefences(3);
                 t.setObjectives(1);
                 t.setObjectiveTKs(1);
                 t.setAttacks(5);
                 t.setTKs(2);
                 t.setScore(-12);
                 t.setTickets(90);
                 t.setRoundsWon(int32_t(team));
             }
             m.setWinningTeam(2);
             m.setVictoryType(3);
         },
         0},
        {"round_going_on", 0x01, 6,
         [](ScoreManager& m, int s) {
             m.getTeamScore(1 + uint32_t(s % 2)).addKill();
             m.getTeamScore(2 - uint32_t(s % 2)).subtractTickets(3);
             m.getTeamScore(1).addToScore(-4);
         },
         0},
        {"round_reset", 0x04, 3,
         [](ScoreManager& m, int s) {
             if (s == 2) {
                 m.resetRound();
                 return;
             }
             m.getTeamScore(2).setScore(40 * (s + 1));
             m.setVictoryType(1);
             m.setWinningTeam(1);
         },
         0},
        {"beyond_the_fields", 0, 2,
         [](ScoreManager& m, int s) {
             m.getTeamScore(1).setScore(s == 0 ? 500000 : -500000);
             m.setWinningTeam(9);
         },
         0},
        {"nothing_changed", 0, 3, [](ScoreManager&, int) {}, 0},
        {"cut_short", 0, 1,
         [](ScoreManager& m, int) {
             m.getTeamScore(2).setKills(3);
             m.setVictoryType(0);
         },
         5},
    };
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const Seed& seed : table) {
        auto* server = new ScoreManager();
        server->initHistory(0);
        BitStream packet(1024);
        for (int s = 0; s < seed.states; ++s) {
            seed.step(*server, s);
            uint32_t mask = 0;
            server->computeChangeMask(mask);
            server->writeState(&packet, mask);
        }
        server->release();
        uint32_t bytes = packet.getSizeInBytes();
        if (seed.cutBytes != 0 && seed.cutBytes < bytes)
            bytes = seed.cutBytes;
        InputWriter in;
        in.u8(seed.resets);
        in.bytes(packet.getData(), bytes);
        seeds.emplace_back(seed.name, in.str());
    }
    return seeds;
}

} // namespace halvo::fuzz
