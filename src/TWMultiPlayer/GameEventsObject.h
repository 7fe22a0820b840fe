// The game events of objects, players and vehicles (see GameEvents.h for how they are written).
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEventSizes.h"

namespace tovi::tw {

// ---- objects, players and vehicles ----

// The name of the template a creation event was built for, kept for its
// trace: a queued or resent event is written (and traced) after the
// template may have been deleted.
class BuiltTemplateName {
public:
    BuiltTemplateName() = default;
    // The name the object template manager gives the id now; none when unknown.
    explicit BuiltTemplateName(uint32_t templateId);
    // The kept name when it belongs to the id; else empty.
    const std::string& nameOf(uint32_t templateId) const;

private:
    uint32_t m_templateId = 0;
    std::string m_name;
};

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

private:
    BuiltTemplateName m_builtName;
};

// Server to client: up to 15 objects of one template with consecutive ids.
class GECreateMultipleObjects final : public GameEvent {
public:
    static constexpr uint32_t c_maxCount = 15;
    GECreateMultipleObjects() = default;
    GECreateMultipleObjects(uint32_t aTemplateId, uint16_t aFirstId, uint32_t aCount);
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

private:
    BuiltTemplateName m_builtName;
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

} // namespace tovi::tw
