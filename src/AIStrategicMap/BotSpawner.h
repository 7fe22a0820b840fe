/*
 * Where and with which kit a bot of a side comes back into the game. A spawn
 * group is drawn at random, weighted by how hot the strategic area next to
 * each group is for the side and by the units near that area beyond the
 * bots already sent there; a kit type is drawn weighted against the enemy
 * units the side knows. The game server asks for a group when it makes a
 * bot player; the side's strategic AI asks for a kit (and a group) for each
 * dead bot:
 *
 *     int32_t group = BotSpawner::chooseSpawnGroup(side);          // 0: none usable
 *     bool any = BotSpawner::chooseKit(enemyUnitCounts, area, botId);
 *
 * Everything the spawner reads of the world comes through IBotSpawnerWorld,
 * which the strategic AI's library installs (tests install their own).
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tovi::tw {

class IBotSpawnerWorld {
public:
    virtual ~IBotSpawnerWorld() = default;

    // The side's groups that hold at least one spawn point.
    virtual std::vector<int32_t> getSpawnGroupIdsOfTeam(int32_t side) = 0;
    // The group exists, is the side's, is open and has a point a bot may spawn at.
    virtual bool isSpawnGroupUsable(int32_t side, int32_t group) = 0;
    // x and z of the group.
    virtual void getSpawnGroupPosition(int32_t group, float& x, float& z) = 0;

    // The strategic object of largest attraction for (x, 0, z) and the side.
    struct SpawnArea {
        float temperature = 0.0f;
        bool isArea = true;
        // Units within the area's vehicle search radius around its centre.
        int32_t unitsNear = 0;
    };
    virtual bool findSpawnArea(float x, float z, int32_t side, SpawnArea& area) = 0;
    // The centre of the area of the index for the side; false without one.
    virtual bool getAreaCentre(int32_t areaIndex, int32_t side, float& x, float& z) = 0;

    // The side's strategic AI's counters of groups chosen since its last bookkeeping.
    virtual int32_t getRequestCount(int32_t side, int32_t group) = 0;
    virtual void countRequest(int32_t side, int32_t group) = 0;

    // One slot per kit type (six); an absent template has present false.
    struct KitSlot {
        bool present = false;
        bool allowedAxis = true;
        bool allowedAllied = true;
        std::array<int32_t, 6> battleStrengths{};
        int32_t kitType = 6;
    };
    virtual std::vector<KitSlot> getKitSlots() = 0;
    // By combat strength type: infantry, light, heavy, naval armour, submarine, air.
    virtual std::array<float, 6> getStrengthTypeWeights() { return {1.0f, 3.0f, 8.0f, 15.0f, 1.0f, 6.0f}; }
    // In (0, 1], from the program's shared generator.
    virtual float nextRandom() = 0;

    // The bot's side, and its player's spawn group (0 for none).
    virtual int32_t getBotSide(int32_t botId) = 0;
    virtual int32_t getBotSpawnGroup(int32_t botId) = 0;
    virtual void setSpawnGroupAndKit(int32_t botId, int32_t group, int32_t kitType) = 0;
};

class BotSpawner {
public:
    // 0 when the side has no usable group.
    static int32_t chooseSpawnGroup(int32_t side);
    // False when the side has no spawn group at all (the bot gets group -1).
    static bool chooseKit(const float* enemyUnitCounts, int32_t areaIndex, int32_t botId);
    // A kit's weight against the enemy units: 1 + Σ (weight × strength × count)².
    static float kitWeight(const std::array<float, 6>& typeWeights, const std::array<int32_t, 6>& strengths,
                           const float* enemyUnitCounts);
};

namespace AI {
// Null until a library installs one; the spawner then chooses nothing.
IBotSpawnerWorld* botSpawnerWorld();
void setBotSpawnerWorld(IBotSpawnerWorld* world);
} // namespace AI

} // namespace tovi::tw
