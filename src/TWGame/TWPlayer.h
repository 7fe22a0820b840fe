/*
 * The game's player (class 50154, "tovi.tw.TWPlayer"; type name "TWPlayer"):
 * one per human or bot in a game, on the server and on every client. It adds
 * to the engine's player the team and spawn group, the seat it occupies
 * (a position: a player control object of the vehicle), the round
 * statistics and per-template counters, and a delta-coded network state
 * the server sends to the clients (its Networkable, 0x58165FFE):
 *
 *     IPlayer* p = world::playerManager->createPlayer(TWPlayer::c_classId, "Bob", -1);
 *     auto* player = TWPlayer::from(p);
 *     player->setTeam(2);                           // resets the spawn group
 *     uint32_t mask = player->takeSnapshot();       // server, before each send
 *     player->writeState(stream, mask);
 *     other->readState(stream, timeStampMs, false); // client
 *
 * The wire record: a 24-bit change mask, the flagged fields, the ready bit.
 * A campaign round ends with saveStatistics, which writes the console
 * script "save/<profile>/<campaign id>/<map>.con".
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldPlayer/Player.h"
#include "TWGame/EventLogger.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::tw {

class ActionBuffer;

// Counts per object template id.
using TemplateCountMap = std::map<int32_t, uint16_t>;

// The nine round statistics, in their wire and file order.
struct PlayerRoundCounters {
    int32_t deaths = 0;
    int32_t kills = 0;
    int32_t captures = 0;
    int32_t defences = 0;
    int32_t objectives = 0;
    int32_t objectiveTeamKills = 0;
    int32_t attacks = 0;
    int32_t teamKills = 0;
    int32_t score = 0;
};

// Per-template statistics: vehicles destroyed, bullets fired, bullets giving damage.
struct PlayerTemplateCounters {
    TemplateCountMap vehiclesDestroyed;
    TemplateCountMap bulletsFired;
    TemplateCountMap bulletsGivingDamage;
};

// What the multiplayer game keeps on its players and the player only holds.
struct PlayerGameFields {
    static constexpr int c_voteTypes = 8;

    bool ticked = false;
    float spawnTimer = 0.0f;
    bool waveFlag = false;
    int32_t lastTeamKiller = -1; // low byte the killer's id, bit 8 the spawn-penalty mark
    int32_t teamKillCount = 0;
    int32_t teamKillPenaltyCount = 0;
    std::string kickReason;
    double lastVoteTime[c_voteTypes] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    bool tagged = false;
    bool scoreboard = false;
    double lastVehicleUseTime = -99999.0;
    int32_t places[3] = {0, 0, 0};
    PlayerRoundCounters gameCounters;
    TemplateCountMap killsByWeapon;
    TemplateCountMap shotsByWeapon;
    TemplateCountMap hitsByWeapon;
    std::map<int32_t, int32_t> destroyedRound;
    std::map<int32_t, int32_t> destroyedGame;
    float hudTimer = 0.0f;
    double lastDropTime = -99999.0;
    // The vehicle he came from when he took a seat of the one he last left again; -1 for none.
    int32_t cameFromVehicleId = -1;
    // His spawns of this round: what a single-player game's lives count.
    int32_t roundSpawns = 0;
};

class TWPlayer final : public kov2::world::PlayerBase,
                       public kov2::world::IGamePlayer,
                       public IPlayerRoundStats,
                       public kov2::world::Networkable {
public:
    static constexpr uint32_t c_classId = 50154;
    static constexpr const char* c_classIdentifier = "tovi.tw.TWPlayer";
    static constexpr const char* c_typeName = "TWPlayer";
    static constexpr int c_historySize = 16;
    // Spawn groups 0..127 travel as they are; others as 0.
    static constexpr int32_t c_maxSpawnGroup = 127;
    static constexpr int32_t c_positionStates = 19;
    static constexpr uint32_t c_maskBits = 24;

    // Change-mask bits (bits 0 and 17 are never set).
    enum StateBit : uint32_t {
        SBSpawnGroup = 1u << 1,
        SBFlagA = 1u << 2,
        SBDeaths = 1u << 3,
        SBKills = 1u << 4,
        SBCaptures = 1u << 5,
        SBDefences = 1u << 6,
        SBObjectives = 1u << 7,
        SBObjectiveTeamKills = 1u << 8,
        SBAttacks = 1u << 9,
        SBTeamKills = 1u << 10,
        SBScore = 1u << 11,
        SBMedicCall = 1u << 12,
        SBSpawnTimer = 1u << 13,
        SBFire = 1u << 14,
        SBAltFire = 1u << 15,
        SBPing = 1u << 16,
        SBPositionState = 1u << 18,
        SBTimeOutside = 1u << 19,
        SBByte0 = 1u << 20,
        SBByte1 = 1u << 21,
        SBByte2 = 1u << 22,
        SBLastByte = 1u << 23,
        SBAll = 0xFDFFFEu,
    };

    // One state of the history.
    struct StateRecord {
        float timeStamp = 0.0f;
        PlayerRoundCounters counters;
        int32_t team = -1;
        int32_t spawnGroup = 0;
        int32_t positionState = 0;
        bool positionFlag = false;
        bool flagA = false;
        bool medicCall = false;
        bool fire = false;
        bool altFire = false;
        int32_t ping = 0;
        int32_t spawnTimer = 0;
        int32_t timeOutside = 0;
        int32_t bytes[3] = {0, 0, 0};
        int32_t lastByte = 0;
        bool ready = false;
    };

    TWPlayer();
    ~TWPlayer() override;

    // The game player behind an engine player; null for another class.
    static TWPlayer* from(kov2::world::IPlayer* player);

    int addRef() override { return PlayerBase::addRef(); }
    int release() override { return PlayerBase::release(); }
    // 1 and 50150 the player; also the save, game-player, round-statistics
    // and network state interfaces.
    kov2::IBase* queryInterface(uint32_t iid) override;

    // ---- the engine's player ----
    int32_t getClassId() override { return c_classId; }
    // Refused when another player holds the name; the manager learns of a rename.
    void setName(const std::string& name) override;
    // Mouse look of a position in input mode 1 clears the axes it does not use.
    void handlePlayerInput(const kov2::io::PlayerInput* input, float dt) override;
    kov2::world::ICamera* getCamera() override;
    kov2::world::IObject* getVehicle() override { return m_vehicle.get(); }
    // Enters the object's first position, or leaves with none; always true.
    bool setVehicle(kov2::world::IObject* object, int32_t seat) override;
    int32_t getSeat() override { return m_seat; }
    // Remote and AI marks.
    void setFlagA(bool on) override { m_isRemote = on; }
    bool getFlagA() override { return m_isRemote; }
    void setFlagB(bool on) override { m_isAi = on; }
    bool getFlagB() override { return m_isAi; }
    bool save(kov2::IStream* stream) override;

    // The position he occupies; null once its object is gone.
    kov2::world::IPlayerControlObject* getPosition() const
    {
        return m_position.as<kov2::world::IPlayerControlObject>();
    }
    void setPosition(kov2::world::IPlayerControlObject* position);
    bool isRemote() const { return m_isRemote; }
    bool isAi() const { return m_isAi; }

    // ---- the game player as the world reads it ----
    int32_t getGameTeam() override { return m_team; }
    bool isAlive() override { return m_isAlive; }
    kov2::world::IObject* getFreeCamera() override { return m_cameraObject.get(); }
    bool getFlagC() override { return m_flagC; }
    // Score, kills, deaths (fewer first), play start time (later first).
    void getRankingKeys(int32_t& key1, int32_t& key2, int32_t& key3, float& key4) override;
    PlayerRoundStats getRoundStats() override;

    // ---- team, spawning, objects ----
    int32_t getTeam() const { return m_team; }
    // Asserts a team above 0; a new team clears the spawn group.
    void setTeam(int32_t team);
    int32_t getSpawnGroup() const { return m_spawnGroup; }
    void setSpawnGroup(int32_t group) { m_spawnGroup = group; }
    void setAlive(bool alive) { m_isAlive = alive; }
    void setFlagC(bool on) { m_flagC = on; }
    const std::string& getSpawnTemplateName() const { return m_spawnTemplateName; }
    void setSpawnTemplateName(const std::string& name) { m_spawnTemplateName = name; }
    // The player's own object, the one it controls: its free camera, then its soldier.
    kov2::world::IObject* getBodyObject() const { return m_bodyObject.get(); }
    void setBodyObject(kov2::world::IObject* object) { m_bodyObject = object; }
    // The player's default vehicle (its free camera at creation; the game
    // server sets it); null for none.
    kov2::world::IObject* getDefaultVehicle() const { return m_defaultVehicle.get(); }
    void setDefaultVehicle(kov2::world::IObject* object) { m_defaultVehicle = object; }
    // The server's connected flag: its client has the databases. Setting it stamps the wall-clock time.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    double getConnectTime() const { return m_connectTime; }
    // The view through which a remote player or a bot sees the world; the player keeps a reference.
    kov2::rend::IRenderView* getRenderView() const { return m_renderView.get(); }
    void setRenderView(kov2::rend::IRenderView* view);
    // The part of the screen his view takes: x, y, width, height, each 0..1
    // of the display; local players side by side each take their own.
    const float* getViewportRect() const { return m_viewportRect; }
    void setViewportRect(float x, float y, float width, float height)
    {
        m_viewportRect[0] = x;
        m_viewportRect[1] = y;
        m_viewportRect[2] = width;
        m_viewportRect[3] = height;
    }
    kov2::world::IObject* getCameraObject() const { return m_cameraObject.get(); }
    // Hands the player to the object's player control object first.
    void setCameraObject(kov2::world::IObject* object);
    const std::vector<kov2::RefPtr<kov2::world::IObject>>& getOwnedObjects() const { return m_owned; }
    ActionBuffer* getActionBuffer() const { return m_actionBuffer.get(); }

    // ---- flags and timers ----
    bool isReady() const { return m_ready; }
    double getReadyTime() const { return m_readyTime; }
    void setReady(bool ready);
    bool hasCalledForMedic() const { return m_medicCall; }
    double getMedicCallTime() const { return m_medicCallTime; }
    // Kept only for a call from the local player's team.
    void setCalledForMedic(bool called);
    bool hasCalledForRepairs() const { return m_repairCall; }
    double getRepairCallTime() const { return m_repairCallTime; }
    void setCalledForRepairs(bool called);
    float getCountDown() const { return m_countDown; }
    void setCountDown(float seconds) { m_countDown = seconds; }
    void countDown(float dt);
    bool getFire() const { return m_fire; }
    bool getAltFire() const { return m_altFire; }
    void setFire(bool fire, bool altFire);
    bool getNetworkFlagA() const { return m_flagA; }
    void setNetworkFlagA(bool on) { m_flagA = on; }
    int32_t getPing() const { return m_ping; }
    // Stores at most 1023 milliseconds.
    void setPing(int32_t milliseconds);
    float getSpawnTimer() const { return m_spawnTimer; }
    void setSpawnTimer(float seconds) { m_spawnTimer = seconds; }
    // Seconds outside the combat area (the server's count; a client has
    // them in whole seconds): the desertion warning counts them down.
    float getTimeOutside() const { return m_timeOutside; }
    void setTimeOutside(float seconds) { m_timeOutside = seconds; }
    int32_t getKit() const { return m_bytes[0]; }
    void setKit(int32_t kit) { m_bytes[0] = kit; }
    int32_t getByteValue(int index) const { return m_bytes[index]; }
    void setByteValue(int index, int32_t value) { m_bytes[index] = value; }
    int32_t getLastByteValue() const { return m_lastByte; }
    void setLastByteValue(int32_t value) { m_lastByte = value; }
    float getPlayStartTime() const { return m_playStartTime; }
    void setPlayStartTime(float time) { m_playStartTime = time; }
    PlayerGameFields& game() { return m_game; }

    // ---- statistics ----
    PlayerRoundCounters& counters() { return m_counters; }
    const PlayerTemplateCounters& roundCounters() const { return m_round; }
    const PlayerTemplateCounters& totalCounters() const { return m_total; }
    void addVehicleDestroyed(int32_t templateId);
    void addBulletFired(int32_t templateId);
    void addBulletGivingDamage(int32_t templateId);
    // The kills and shots of this round by weapon template (the end-of-round statistics).
    void addWeaponKill(int32_t weapon);
    void addWeaponShot(int32_t weapon);
    void setVehicleDestroyedCount(int32_t templateId, uint16_t count) { m_round.vehiclesDestroyed[templateId] = count; }
    void setBulletsFiredCount(int32_t templateId, uint16_t count) { m_round.bulletsFired[templateId] = count; }
    void setBulletsGivingDamageCount(int32_t templateId, uint16_t count)
    {
        m_round.bulletsGivingDamage[templateId] = count;
    }
    void setTotalVehicleDestroyedCount(int32_t templateId, uint16_t count)
    {
        m_total.vehiclesDestroyed[templateId] = count;
    }
    void setTotalBulletsFiredCount(int32_t templateId, uint16_t count) { m_total.bulletsFired[templateId] = count; }
    void setTotalBulletsGivingDamageCount(int32_t templateId, uint16_t count)
    {
        m_total.bulletsGivingDamage[templateId] = count;
    }
    // A new round: the nine statistics, the round and weapon maps and the round timers.
    void resetStatistics();
    // The per-template statistics as Warnings.
    void logStatistics();
    // Writes "save/<profile>/<campaign id>/<map>.con"; false when nothing was written.
    bool saveStatistics(const std::string& profileName, int32_t campaignId, const std::string& mapName);
    // The vehicle's armor hit points; -1 without vehicle or armor.
    float getVehicleHp();
    void setVehicleHp(float hitPoints);

    // ---- network state ----
    // Server: the next history record from the player; the changed fields' bits.
    uint32_t takeSnapshot();
    // The current record's fields of the mask (bits 0 and 17 ignored); false,
    // with the stream's error cleared, when the stream refuses a value.
    bool writeState(kov2::BitStream& stream, uint32_t mask);
    // Client: a new history record from the stream, applied to the player.
    void readState(kov2::BitStream& stream, float timeStamp, bool reset);
    int getHistoryCount() const { return m_historyCount; }
    const StateRecord& getCurrentRecord() const { return m_history[m_current]; }
    const StateRecord& getOldestRecord() const { return m_history[m_oldest]; }

    // Networkable: the player's state has no object of its own.
    bool setObject(kov2::world::IObject*) override { return true; }
    void sampleState(uint32_t* mask) override;
    bool writeState(kov2::BitStream* stream, kov2::world::BaselineRecord*, uint32_t stateMask, int32_t,
                    bool) override;
    void readState(kov2::BitStream* stream, float timeStampMs, bool reset, kov2::world::BaselineRecord*,
                   bool) override;

private:
    void fillRecord(StateRecord& record);
    // Moves to a fresh history record for a read, keeping the previous values.
    StateRecord& advanceForRead(bool reset);
    void applyRecord(const StateRecord& record, uint32_t mask);
    void clearOwnership();
    void takeOwnership(kov2::world::IObject* object, bool root);
    // Records a medic or repair call; kept only for the local player's team.
    void setCall(bool called, bool& call, double& callTime);

    // The objects he names, resolved at each use: any of them may be deleted
    // under him (the accessors then answer null).
    kov2::world::ObjectRef m_position;
    kov2::world::ObjectRef m_vehicle;
    int32_t m_seat = -1;
    std::string m_spawnTemplateName;
    kov2::world::ObjectRef m_bodyObject;
    kov2::world::ObjectRef m_cameraObject;
    kov2::world::ObjectRef m_defaultVehicle;
    kov2::RefPtr<kov2::rend::IRenderView> m_renderView;
    float m_viewportRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool m_connected = false;
    double m_connectTime = 0.0;
    bool m_isAi = false;
    bool m_isRemote = false;
    bool m_isAlive = false;
    bool m_flagC = false;
    int32_t m_team = -1;
    int32_t m_spawnGroup = 0;
    PlayerRoundCounters m_counters;
    PlayerTemplateCounters m_round;
    PlayerTemplateCounters m_total;
    std::vector<kov2::RefPtr<kov2::world::IObject>> m_owned;
    std::unique_ptr<ActionBuffer> m_actionBuffer;
    bool m_medicCall = false;
    double m_medicCallTime = -1.0;
    bool m_repairCall = false;
    double m_repairCallTime = -1.0;
    bool m_ready = false;
    double m_readyTime = -1.0;
    float m_countDown = 0.0f;
    bool m_fire = false;
    bool m_altFire = false;
    bool m_flagA = false;
    int32_t m_ping = 0;
    float m_spawnTimer = -1.0f;
    float m_timeOutside = 0.0f;
    int32_t m_bytes[3] = {0, 0, 0};
    int32_t m_lastByte = 0;
    float m_playStartTime = -99999.0f;
    PlayerGameFields m_game;

    std::unique_ptr<StateRecord[]> m_history;
    int m_current = 0;
    int m_oldest = 0;
    int m_historyCount = 0;
};

} // namespace tovi::tw
