/*
 * Queued bot placements per side: level scripts add them, and the game's bot
 * filling turns them into bots one at a time by running the console script
 * "ai/spawnBot" (arguments: name, position, vector, first text, side, the
 * current bot count, second text, an empty text) before it falls back to its
 * ordinary bots:
 *
 *     placements->addPlacement("Sniper", Vec3(10, 0, 20), Vec3(0, 0, 1), "Scout", 1, "");
 *     if (!placements->spawnBot(1))
 *         ... add an ordinary bot
 *
 * Only sides 1 and 2 have a queue. One instance for the whole process.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BotPlacementManager {
public:
    struct Placement {
        std::string name;
        kov2::Vec3 position;
        kov2::Vec3 vector;
        std::string firstText;
        std::string secondText;
    };

    BotPlacementManager();
    ~BotPlacementManager();
    BotPlacementManager(const BotPlacementManager&) = delete;
    BotPlacementManager& operator=(const BotPlacementManager&) = delete;

    static BotPlacementManager* getInstance() { return s_instance; }

    // False, with a Warning, for a side other than 1 and 2.
    bool addPlacement(const std::string& name, const kov2::Vec3& position, const kov2::Vec3& vector,
                      const std::string& firstText, int32_t side, const std::string& secondText);
    // Takes the side's first placement and runs the spawn script; true when
    // the script ran and the bot manager holds a bot added last, which gets
    // the game's new name for a bot of the side. False for an empty queue.
    bool spawnBot(int32_t side);

    size_t getQueueLength(int32_t side) const;

private:
    static BotPlacementManager* s_instance;
    std::array<std::deque<Placement>, 2> m_queues;
};

} // namespace tovi::tw
