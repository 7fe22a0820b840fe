/*
 * The payloads of the registered game event types: objects, players and
 * vehicles; level, server information and connection set-up; game state,
 * chat, votes, scores and remote commands. Each type writes its fields after
 * the 7-bit type id in the order declared here (uN: N-bit unsigned, flag:
 * one bit, f32: a float's 32 bits as they are, counted text: an 8-bit length
 * and that many bytes). A sender fills an event through its constructor and
 * hands it to GameEventManager::sendEvent; texts too long for their field
 * are cut by the constructor, with a log line:
 *
 *     GEMap map(true, "Demo", GPM_CQ, "Halvo");
 *     manager->sendEvent(&map);
 *
 * A reader never stores more than a field holds: a counted text longer than
 * its field fails the read.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/GameEvent.h"

namespace tovi::tw {

// The fixed-width fields of a few types.
constexpr uint32_t c_playerNameBytes = 32;   // GECreatePlayer: 31 characters and a NUL
constexpr uint32_t c_setPlayerNameChars = 32;
constexpr uint32_t c_levelTextBytes = 64;    // GESetLevel, GESessionId
constexpr uint32_t c_mapNameChars = 63;      // GEMap
constexpr uint32_t c_mapModChars = 31;
constexpr uint32_t c_serverInfoChars = 15;   // GEServerInfoEvent
constexpr uint32_t c_serverNameChars = 31;   // GEServerInfoEvent2
constexpr uint32_t c_welcomeLineChars = 63;
constexpr uint32_t c_checkSumPathChars = 63; // GECheckSumEvent
constexpr uint32_t c_checkSumNameChars = 31;
constexpr uint32_t c_reconnectPasswordBytes = 5;
constexpr uint32_t c_gameStatusModChars = 31;
constexpr uint32_t c_statsEntries = 10;
constexpr uint32_t c_chatFragmentBytes = 15;
constexpr uint32_t c_chatMessageChars = 63;
constexpr uint32_t c_remotePasswordBytes = 9;
constexpr uint32_t c_remoteCommandBytes = 64;
// The round state that announces a server restart.
constexpr uint8_t c_gameStatusRestart = 5;

// A chat message on its way out, cut into fragments by the string manager.
struct ChatMessage {
    int32_t toAll = 0;
    char text[c_chatMessageChars + 1] = {};
    int32_t length = 0;
    int32_t senderId = -1;
    bool fromServer = false;
    bool broadcast = false;
    int32_t sent = 0; // text bytes already handed out
};

// ---- objects, players and vehicles ----

// Server to client: create one networked object.
class GECreateObject final : public GameEvent {
public:
    GECreateObject() = default;
    GECreateObject(uint32_t templateId, uint16_t objectId, bool hasTransform, const kov2::Vec3& position,
                   const kov2::Vec3& rotation);
    GameEventType getType() const override { return GameEventType::GECreateObject; }
    // A game server marks the object as known by the connection.
    void acknowledged(int32_t connectionId) override;

    uint32_t templateId = 0;
    uint16_t objectId = 0;
    bool hasTransform = false;
    kov2::Vec3 position{0.0f, 0.0f, 0.0f};
    kov2::Vec3 rotation{0.0f, 0.0f, 0.0f}; // yaw, pitch, roll in degrees

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// Server to client: up to 15 objects of one template with consecutive ids.
class GECreateMultipleObjects final : public GameEvent {
public:
    static constexpr uint32_t c_maxCount = 15;
    GECreateMultipleObjects() = default;
    GECreateMultipleObjects(uint32_t aTemplateId, uint16_t aFirstId, uint32_t aCount)
        : templateId(aTemplateId), firstId(aFirstId), count(aCount)
    {
    }
    GameEventType getType() const override { return GameEventType::GECreateMultipleObjects; }
    // Refuses a count above 15 ("Too many objects in createMultipleObjectsEvent").
    bool serialize(kov2::BitStream& stream) override;
    void acknowledged(int32_t connectionId) override;

    uint32_t templateId = 0;
    uint16_t firstId = 0;
    uint32_t count = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEDestroyObject final : public GameEvent {
public:
    GEDestroyObject() = default;
    explicit GEDestroyObject(uint16_t aObjectId) : objectId(aObjectId) {}
    GameEventType getType() const override { return GameEventType::GEDestroyObject; }

    uint16_t objectId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// Both directions: the server announces a player, a client asks for its own.
class GECreatePlayer final : public GameEvent {
public:
    GECreatePlayer() = default;
    GameEventType getType() const override { return GameEventType::GECreatePlayer; }
    // Cut to 31 characters.
    void setName(const std::string& text);

    uint32_t team = 0;       // 3 bits
    uint32_t spawnGroup = 0; // 4 bits
    bool remote = false;
    uint8_t playerId = 0;
    uint16_t netId = 0;
    uint16_t defaultVehicleId = 0;
    uint16_t controlledId = 0;
    uint16_t kitId = 0;
    bool isAI = false;
    char name[c_playerNameBytes] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// A player-id-only type with its own id and trace: GECreatePlayerAck (17,
// trace base) and GEDestroyPlayer (12, "pId:").
template <GameEventType Type>
class GEPlayerIdEvent final : public GameEvent {
public:
    GEPlayerIdEvent() = default;
    explicit GEPlayerIdEvent(uint8_t aPlayerId) : playerId(aPlayerId) {}
    GameEventType getType() const override { return Type; }

    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};
using GECreatePlayerAck = GEPlayerIdEvent<GameEventType::GECreatePlayerAck>;
using GEDestroyPlayer = GEPlayerIdEvent<GameEventType::GEDestroyPlayer>;

class GESetPlayerName final : public GameEvent {
public:
    GESetPlayerName() = default;
    // The name is cut to 32 characters; its NUL travels with it.
    GESetPlayerName(const std::string& text, uint8_t playerId);
    GameEventType getType() const override { return GameEventType::GESetPlayerName; }

    uint8_t length = 1; // name bytes including the NUL
    char name[c_setPlayerNameChars + 1] = {};
    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GESetTeam final : public GameEvent {
public:
    GESetTeam() = default;
    GESetTeam(uint8_t aTeam, uint8_t aPlayerId) : team(aTeam), playerId(aPlayerId) {}
    GameEventType getType() const override { return GameEventType::GESetTeam; }

    uint8_t team = 0;
    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GESpawnRequest final : public GameEvent {
public:
    GESpawnRequest() = default;
    GESpawnRequest(uint8_t aSpawnGroup, uint8_t aKit) : spawnGroup(aSpawnGroup), kit(aKit) {}
    GameEventType getType() const override { return GameEventType::GESpawnRequest; }

    uint8_t spawnGroup = 0;
    uint8_t kit = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// A type without payload: GESuicide (51), GEDatabaseCompleteAck (53).
template <GameEventType Type>
class GEEmptyEvent final : public GameEvent {
public:
    GameEventType getType() const override { return Type; }
};
using GESuicide = GEEmptyEvent<GameEventType::GESuicide>;
using GEDatabaseCompleteAck = GEEmptyEvent<GameEventType::GEDatabaseCompleteAck>;

// A player and a vehicle: GESetVehicle (10) and GESetDefaultVehicle (9).
template <GameEventType Type>
class GEPlayerVehicleEvent final : public GameEvent {
public:
    GEPlayerVehicleEvent() = default;
    GEPlayerVehicleEvent(uint8_t aPlayerId, uint16_t aVehicleId) : playerId(aPlayerId), vehicleId(aVehicleId) {}
    GameEventType getType() const override { return Type; }

    uint8_t playerId = 0;
    uint16_t vehicleId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};
using GESetVehicle = GEPlayerVehicleEvent<GameEventType::GESetVehicle>;
using GESetDefaultVehicle = GEPlayerVehicleEvent<GameEventType::GESetDefaultVehicle>;

class GEExitVehicle final : public GameEvent {
public:
    GEExitVehicle() = default;
    GEExitVehicle(bool aExitPlayer, uint8_t aPlayerId) : exitPlayer(aExitPlayer), playerId(aPlayerId) {}
    GameEventType getType() const override { return GameEventType::GEExitVehicle; }

    bool exitPlayer = false;
    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GESetTempCamera final : public GameEvent {
public:
    GESetTempCamera() = default;
    explicit GESetTempCamera(uint16_t aVehicleId) : vehicleId(aVehicleId) {}
    GameEventType getType() const override { return GameEventType::GESetTempCamera; }

    uint16_t vehicleId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEHandlePickup final : public GameEvent {
public:
    GEHandlePickup() = default;
    GEHandlePickup(uint8_t aPlayerId, uint16_t aNetId) : playerId(aPlayerId), netId(aNetId) {}
    GameEventType getType() const override { return GameEventType::GEHandlePickup; }

    uint8_t playerId = 0;
    uint16_t netId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEHitFromPos final : public GameEvent {
public:
    GEHitFromPos() = default;
    GEHitFromPos(uint32_t aSector, uint8_t aStrength) : sector(aSector), strength(aStrength) {}
    GameEventType getType() const override { return GameEventType::GEHitFromPos; }

    uint32_t sector = 0; // 3 bits
    uint8_t strength = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

// A single byte: GETriggerObjectSpawner (59, the spawner id), GEClientOption
// (62, the kit index), GEUpdateRate (16, the rate; traced " Rate:").
template <GameEventType Type>
class GEByteEvent final : public GameEvent {
public:
    GEByteEvent() = default;
    explicit GEByteEvent(uint8_t aValue) : value(aValue) {}
    GameEventType getType() const override { return Type; }

    uint8_t value = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};
using GETriggerObjectSpawner = GEByteEvent<GameEventType::GETriggerObjectSpawner>;
using GEClientOption = GEByteEvent<GameEventType::GEClientOption>;
using GEUpdateRate = GEByteEvent<GameEventType::GEUpdateRate>;

class GEScope final : public GameEvent {
public:
    GEScope() = default;
    GEScope(uint8_t aPlayerId, uint16_t aScopeId) : playerId(aPlayerId), scopeId(aScopeId) {}
    GameEventType getType() const override { return GameEventType::GEScope; }

    uint8_t playerId = 0;
    uint16_t scopeId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEPlayerStateCode final : public GameEvent {
public:
    GEPlayerStateCode() = default;
    explicit GEPlayerStateCode(uint32_t aCode) : code(aCode) {}
    GameEventType getType() const override { return GameEventType::GEPlayerStateCode; }

    uint32_t code = 0; // 2 bits

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

// ---- level, server information and connection set-up ----

// What GameEventManager::sendSetLevel sends: GESetLevel, then GESessionId.
struct SetLevelRecord {
    std::string levelPath;
    std::string modName;
    std::string idText;
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    uint16_t value3 = 0;
    uint8_t value4 = 0;
    uint16_t value5 = 0;
    uint16_t value6 = 0;
    uint8_t value7 = 0;
    uint32_t gamePlayMode = 0;
    uint32_t timeLimit = 0;
};

class GESetLevel final : public GameEvent {
public:
    GESetLevel() = default;
    // Texts cut to 63 characters.
    explicit GESetLevel(const SetLevelRecord& level);
    GameEventType getType() const override { return GameEventType::GESetLevel; }

    char levelPath[c_levelTextBytes] = {};
    char startup[c_levelTextBytes] = {}; // the mod name
    uint8_t levelValue1 = 0;
    uint8_t levelValue2 = 0;
    uint16_t levelValue3 = 0;
    uint8_t levelValue4 = 0;
    uint16_t levelValue5 = 0;
    uint16_t levelValue6 = 0;
    uint8_t levelValue7 = 0;
    uint32_t timeLimit = 0;
    uint32_t gamePlayMode = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GESessionId final : public GameEvent {
public:
    GESessionId() = default;
    explicit GESessionId(const std::string& text);
    GameEventType getType() const override { return GameEventType::GESessionId; }

    char sessionId[c_levelTextBytes] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEMap final : public GameEvent {
public:
    GEMap() = default;
    // Map names above 63 characters and mod names of 32 or more are cut, logged.
    GEMap(bool add, const std::string& map, uint8_t gamePlayMode, const std::string& mod);
    GameEventType getType() const override { return GameEventType::GEMap; }

    bool add = true;
    uint8_t mapLength = 0;
    uint8_t modLength = 0;
    uint8_t gamePlayMode = 0;
    char mapName[c_mapNameChars + 1] = {};
    char modName[c_mapModChars + 1] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEServerInfoEvent final : public GameEvent {
public:
    GEServerInfoEvent() = default;
    // Each text cut to 15 characters, logged as an error when longer.
    GEServerInfoEvent(const std::string& gameId, const std::string& modId, const std::string& mapId);
    GameEventType getType() const override { return GameEventType::GEServerInfoEvent; }

    char gameId[c_serverInfoChars + 1] = {};
    char modId[c_serverInfoChars + 1] = {};
    char mapId[c_serverInfoChars + 1] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEServerInfoEvent2 final : public GameEvent {
public:
    GEServerInfoEvent2() = default;
    explicit GEServerInfoEvent2(const std::string& name);
    GameEventType getType() const override { return GameEventType::GEServerInfoEvent2; }

    char serverName[c_serverNameChars + 1] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEWelcomeLine final : public GameEvent {
public:
    GEWelcomeLine() = default;
    // Cut to 63 characters; its NUL travels with it.
    GEWelcomeLine(int8_t index, const std::string& line);
    GameEventType getType() const override { return GameEventType::GEWelcomeLine; }

    uint8_t length = 1; // text bytes including the NUL
    char text[c_welcomeLineChars + 1] = {};
    int8_t index = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEConnectionType final : public GameEvent {
public:
    GEConnectionType() = default;
    explicit GEConnectionType(uint32_t aConnectionType) : connectionType(aConnectionType) {}
    GameEventType getType() const override { return GameEventType::GEConnectionType; }

    uint32_t connectionType = 0; // CTConnecting .. CTNumTypes

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEServerTime final : public GameEvent {
public:
    GEServerTime() = default;
    GEServerTime(uint32_t aTimeLimit, uint32_t aServerTime) : timeLimit(aTimeLimit), serverTime(aServerTime) {}
    GameEventType getType() const override { return GameEventType::GEServerTime; }

    uint32_t timeLimit = 0;
    uint32_t serverTime = 0; // whole seconds

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GESimulation final : public GameEvent {
public:
    GESimulation() = default;
    GESimulation(bool aRunning, float aServerTime) : running(aRunning), serverTime(aServerTime) {}
    GameEventType getType() const override { return GameEventType::GESimulation; }

    bool running = false;
    float serverTime = 0.0f;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEDatabaseComplete final : public GameEvent {
public:
    GEDatabaseComplete() = default;
    GEDatabaseComplete(uint16_t aSpawnPointManagerId, uint16_t aScoreManagerId)
        : spawnPointManagerId(aSpawnPointManagerId), scoreManagerId(aScoreManagerId)
    {
    }
    GameEventType getType() const override { return GameEventType::GEDatabaseComplete; }

    uint16_t spawnPointManagerId = 0;
    uint16_t scoreManagerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// A 32-bit value: GEEnableGhosting (24, the regression status), GEAckEvent
// (2, the content-check answer).
template <GameEventType Type>
class GEWordEvent final : public GameEvent {
public:
    GEWordEvent() = default;
    explicit GEWordEvent(uint32_t aValue) : value(aValue) {}
    GameEventType getType() const override { return Type; }
    // GEEnableGhosting: a game server switches ghosting on for the connection.
    void acknowledged(int32_t connectionId) override;

    uint32_t value = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};
using GEEnableGhosting = GEWordEvent<GameEventType::GEEnableGhosting>;
using GEAckEvent = GEWordEvent<GameEventType::GEAckEvent>;

// Received only: no part of the game sends it.
class GECheckSumEvent final : public GameEvent {
public:
    GECheckSumEvent() = default;
    GECheckSumEvent(const std::string& path, const std::string& file, uint32_t checksum);
    GameEventType getType() const override { return GameEventType::GECheckSumEvent; }

    uint8_t pathLength = 0;
    char filePath[c_checkSumPathChars + 1] = {};
    uint8_t nameLength = 0;
    char fileName[c_checkSumNameChars + 1] = {};
    uint32_t checksum = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEDebugEvent final : public GameEvent {
public:
    GEDebugEvent() = default;
    explicit GEDebugEvent(int32_t aNumber) : number(aNumber) {}
    GameEventType getType() const override { return GameEventType::GEDebugEvent; }

    int32_t number = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// ---- game state, chat, votes, scores and commands ----

class GERoundStatus final : public GameEvent {
public:
    GERoundStatus() = default;
    // The constructor's order; friendlyFireRatio travels first.
    GERoundStatus(bool aExternalViews, bool aAllowNoseCam, float aFriendlyFireRatio, float aRatioValue,
                  uint32_t aTimeLimit, uint32_t aServerTime, bool aCrossHairCenterPoint)
        : friendlyFireRatio(aFriendlyFireRatio), externalViews(aExternalViews), allowNoseCam(aAllowNoseCam),
          ratioValue(aRatioValue), timeLimit(aTimeLimit), serverTime(aServerTime),
          crossHairCenterPoint(aCrossHairCenterPoint)
    {
    }
    GameEventType getType() const override { return GameEventType::GERoundStatus; }

    float friendlyFireRatio = 0.0f;
    bool externalViews = false;
    bool allowNoseCam = false;
    float ratioValue = 0.0f;
    uint32_t timeLimit = 0;
    uint32_t serverTime = 0;
    bool crossHairCenterPoint = false;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEGameStatus final : public GameEvent {
public:
    GEGameStatus() = default;
    explicit GEGameStatus(uint8_t aStatus) : status(aStatus) {}
    // A restart (status 5) with the reconnect password (4 characters kept) and the mod (31).
    GEGameStatus(uint8_t status, const std::string& reconnectPassword, const std::string& mod);
    GameEventType getType() const override { return GameEventType::GEGameStatus; }

    uint8_t status = 0;
    char reconnectPassword[c_reconnectPasswordBytes] = {};
    char modName[c_gameStatusModChars + 1] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

class GEFlagHolder final : public GameEvent {
public:
    GEFlagHolder() = default;
    GEFlagHolder(bool aPickedUp, uint8_t aPlayerId) : pickedUp(aPickedUp), playerId(aPlayerId) {}
    GameEventType getType() const override { return GameEventType::GEFlagHolder; }

    bool pickedUp = false;
    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEControlPointCaptured final : public GameEvent {
public:
    GEControlPointCaptured() = default;
    GEControlPointCaptured(uint8_t aFirst, uint8_t aSecond) : first(aFirst), second(aSecond) {}
    GameEventType getType() const override { return GameEventType::GEControlPointCaptured; }

    uint8_t first = 0;
    uint8_t second = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEScoreMsg final : public GameEvent {
public:
    // Kinds that name a second player.
    static constexpr uint32_t c_kill = 3;
    static constexpr uint32_t c_teamKill = 6;
    GEScoreMsg() = default;
    GEScoreMsg(uint32_t aKind, uint8_t aPlayerId, uint8_t aVictimId = 0, uint32_t aTemplateId = 0, uint8_t aValue = 0)
        : kind(aKind), playerId(aPlayerId), victimId(aVictimId), templateId(aTemplateId), value(aValue)
    {
    }
    GameEventType getType() const override { return GameEventType::GEScoreMsg; }
    bool hasVictim() const { return kind == c_kill || kind == c_teamKill; }

    uint32_t kind = 0; // 0 FlagCapture .. 9 ObjectiveTK
    uint8_t playerId = 0;
    uint8_t victimId = 0;
    uint32_t templateId = 0;
    uint8_t value = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

// Kills, shots or hits of a player per weapon template; all ten entries
// always travel.
template <GameEventType Type>
class GEStatsEvent final : public GameEvent {
public:
    struct Entry {
        uint32_t templateId = 0;
        uint16_t number = 0;
    };
    GEStatsEvent() = default;
    GameEventType getType() const override { return Type; }

    uint8_t playerId = 0;
    uint8_t count = 0; // index of the last valid entry
    Entry entries[c_statsEntries] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};
using GEStatsKills = GEStatsEvent<GameEventType::GEStatsKills>;
using GEStatsShots = GEStatsEvent<GameEventType::GEStatsShots>;
using GEStatsHits = GEStatsEvent<GameEventType::GEStatsHits>;

class GEVote final : public GameEvent {
public:
    GEVote() = default;
    GameEventType getType() const override { return GameEventType::GEVote; }
    // Also logs the vote's values.
    bool serialize(kov2::BitStream& stream) override;

    uint8_t m_voteItem = 0;
    uint8_t m_votesYes = 0;
    uint8_t m_votesNo = 0;
    uint8_t m_votesNeeded = 0;
    uint8_t m_voteCaster = 0;
    float m_voteTime = 0.0f;
    uint32_t m_voteStatus = 0; // 0..4
    uint32_t m_voteType = 0;   // 0..3

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// One piece of at most 15 bytes of a chat message.
class GEChatFragment final : public GameEvent {
public:
    GEChatFragment() = default;
    // The header from the message, the bytes from position on; more than 15
    // are clipped, logged.
    GEChatFragment(const ChatMessage& message, int32_t position, int32_t length, bool first);
    GameEventType getType() const override { return GameEventType::GEChatFragment; }

    bool first = false;
    bool toAll = false;
    bool fromServer = false;
    bool broadcast = false;
    int32_t senderId = -1;
    uint8_t totalLength = 0;
    uint8_t length = 0;
    char text[c_chatFragmentBytes] = {}; // no NUL

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GERadioMessage final : public GameEvent {
public:
    GERadioMessage() = default;
    GERadioMessage(uint16_t aMessageType, bool aBroadcast, uint8_t aPlayerId)
        : messageType(aMessageType), broadcast(aBroadcast), playerId(aPlayerId)
    {
    }
    GameEventType getType() const override { return GameEventType::GERadioMessage; }

    uint16_t messageType = 0;
    bool broadcast = false;
    uint8_t playerId = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// Client to server: a console command for the remote console. The trace
// never shows the password.
class GERemoteCommand final : public GameEvent {
public:
    GERemoteCommand() = default;
    GameEventType getType() const override { return GameEventType::GERemoteCommand; }

    char password[c_remotePasswordBytes] = {};
    char command[c_remoteCommandBytes] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// A remote command line as logs show it: the arguments of a command that
// takes credentials as "****", so a password sent to change a password
// never reaches a log.
std::string shownRemoteCommand(const std::string& line);

// Copies text into a field of fieldBytes, cut to maxChars characters and
// NUL-filled; the number of characters kept.
uint32_t copyEventText(char* field, size_t fieldBytes, const std::string& text, size_t maxChars);

} // namespace tovi::tw
