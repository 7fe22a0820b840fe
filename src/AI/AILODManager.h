/*
 * The bots' level of detail: a bot far from every human player runs at
 * Medium or Light (0 Full, 1 Medium, 2 Light). Each AI update runs one
 * player pass (at most three players measured) and one bot pass (at most
 * four bots checked); cursors carry over, so the cost per frame stays
 * bounded. Thresholds depend on the bot's old level, so a bot at the edge
 * of a band does not flip every pass:
 *
 *     AILODManager lod(100.0f, 1.0f);      // basic distance, speed factor
 *     lod.updatePlayers();
 *     lod.updateBots();
 *
 * Player records are keyed by id; a record whose player left goes with
 * removePlayer or, at the latest, at the end of the next player cycle.
 * One instance at most (getInstance). Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class Bot;

// What the manager reads of the world; the default reads the game's
// players and the bot manager.
class ILODWorld {
public:
    virtual ~ILODWorld() = default;
    struct PlayerState {
        kov2::Vec3 position;
        // The mobile value of what the player uses; 0 on foot or dead.
        float speed = 0.0f;
        float viewFactor = 1.0f;
    };
    // The player ids in list order.
    virtual void listPlayers(std::vector<int32_t>& ids) = 0;
    // False when the player does not count (gone, or an AI player).
    virtual bool readPlayer(int32_t id, PlayerState& state) = 0;
    virtual uint32_t getBotCount() = 0;
    virtual Bot* getBot(uint32_t index) = 0;
    // False for an inactive bot or one without information.
    virtual bool readBot(Bot& bot, kov2::Vec3& position, float& speed) = 0;
};

class AILODManager {
public:
    enum Level : int32_t { Full = 0, Medium = 1, Light = 2, None = 3 };

    // world null: the game's players and bots. Registers as the instance
    // when there is none; then measures every player once.
    AILODManager(float basicDistance, float speedFactor, ILODWorld* world = nullptr);
    virtual ~AILODManager();
    AILODManager(const AILODManager&) = delete;
    AILODManager& operator=(const AILODManager&) = delete;

    static AILODManager* getInstance() { return s_instance; }
    // The program's manager, kept to the end; false when one exists.
    static bool create(float basicDistance, float speedFactor);
    // Deletes the manager create made, if any (tests start clean with it).
    static void destroyCreated();

    // One player pass and one bot pass: the AI update's two steps.
    void updatePlayers();
    void updateBots();

    bool setEnabled(bool on)
    {
        m_enabled = on;
        return on;
    }
    bool isEnabled() const { return m_enabled; }
    void setBasicLODDistance(float distance) { m_basicDistance = distance; }
    float getBasicLODDistance() const { return m_basicDistance; }
    float getMaxLODDistance() const { return m_maxDistance; }

    // The player left: its record goes now. Null is ignored.
    void removePlayer(kov2::world::IPlayer* player);
    void removePlayerId(int32_t id);
    // One player pass, then no records and enabled again.
    virtual bool clearAll();

    size_t getRecordCount() const { return m_players.size(); }
    bool hasRecord(int32_t id) const { return m_players.count(id) != 0; }
    // The record's distance unit; 0 without a record.
    float getPlayerLODDistance(int32_t id) const;

private:
    struct LodStats {
        LodStats(int32_t id);
        ~LodStats();
        // The player is looked up by id at use, never held.
        int32_t playerId;
        kov2::Vec3 position;
        float lodDistance = 0.0f;
    };

    bool updatePlayer(int32_t id);
    void updateAllPlayers();
    void dropUnseen();
    bool checkBot(Bot& bot);
    bool measureBot(Bot& bot);

    static AILODManager* s_instance;

    std::unique_ptr<ILODWorld> m_ownWorld;
    ILODWorld* m_world;
    std::map<int32_t, std::unique_ptr<LodStats>> m_players;
    std::set<int32_t> m_seen;
    float m_basicDistance;
    float m_maxDistance;
    float m_speedFactor;
    bool m_enabled = true;
    int32_t m_playerCursor = -1;
    uint32_t m_botCursor = 0;
};

} // namespace tovi::tw
