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

class GEDestroyObject final : public FieldsEvent<GEDestroyObject, GameEventType::GEDestroyObject> {
public:
    GEDestroyObject() = default;
    explicit GEDestroyObject(uint16_t aObjectId) : objectId(aObjectId) {}

    uint16_t objectId = 0;

    template <class Io>
    void fields(Io& io) { io(objectId, 16); }

protected:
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
class GEPlayerIdEvent final : public FieldsEvent<GEPlayerIdEvent<Type>, Type> {
public:
    GEPlayerIdEvent() = default;
    explicit GEPlayerIdEvent(uint8_t aPlayerId) : playerId(aPlayerId) {}

    uint8_t playerId = 0;

    template <class Io>
    void fields(Io& io) { io(playerId, 8); }

protected:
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

class GESetTeam final : public FieldsEvent<GESetTeam, GameEventType::GESetTeam> {
public:
    GESetTeam() = default;
    GESetTeam(uint8_t aTeam, uint8_t aPlayerId) : team(aTeam), playerId(aPlayerId) {}

    uint8_t team = 0;
    uint8_t playerId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(team, 8);
        io(playerId, 8);
    }

protected:
    void appendTrace(std::ostream& line) override;
};

class GESpawnRequest final : public FieldsEvent<GESpawnRequest, GameEventType::GESpawnRequest> {
public:
    GESpawnRequest() = default;
    GESpawnRequest(uint8_t aSpawnGroup, uint8_t aKit) : spawnGroup(aSpawnGroup), kit(aKit) {}

    uint8_t spawnGroup = 0;
    uint8_t kit = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(spawnGroup, 8);
        io(kit, 8);
    }

protected:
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
class GEPlayerVehicleEvent final : public FieldsEvent<GEPlayerVehicleEvent<Type>, Type> {
public:
    GEPlayerVehicleEvent() = default;
    GEPlayerVehicleEvent(uint8_t aPlayerId, uint16_t aVehicleId) : playerId(aPlayerId), vehicleId(aVehicleId) {}

    uint8_t playerId = 0;
    uint16_t vehicleId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(playerId, 8);
        io(vehicleId, 16);
    }

protected:
    void appendTrace(std::ostream& line) override;
};
using GESetVehicle = GEPlayerVehicleEvent<GameEventType::GESetVehicle>;
using GESetDefaultVehicle = GEPlayerVehicleEvent<GameEventType::GESetDefaultVehicle>;

class GEExitVehicle final : public FieldsEvent<GEExitVehicle, GameEventType::GEExitVehicle> {
public:
    GEExitVehicle() = default;
    GEExitVehicle(bool aExitPlayer, uint8_t aPlayerId) : exitPlayer(aExitPlayer), playerId(aPlayerId) {}

    bool exitPlayer = false;
    uint8_t playerId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(exitPlayer);
        io(playerId, 8);
    }

protected:
    void appendTrace(std::ostream& line) override;
};

class GESetTempCamera final : public FieldsEvent<GESetTempCamera, GameEventType::GESetTempCamera> {
public:
    GESetTempCamera() = default;
    explicit GESetTempCamera(uint16_t aVehicleId) : vehicleId(aVehicleId) {}

    uint16_t vehicleId = 0;

    template <class Io>
    void fields(Io& io) { io(vehicleId, 16); }

protected:
    void appendTrace(std::ostream& line) override;
};

class GEHandlePickup final : public FieldsEvent<GEHandlePickup, GameEventType::GEHandlePickup> {
public:
    GEHandlePickup() = default;
    GEHandlePickup(uint8_t aPlayerId, uint16_t aNetId) : playerId(aPlayerId), netId(aNetId) {}

    uint8_t playerId = 0;
    uint16_t netId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(playerId, 8);
        io(netId, 16);
    }

protected:
    void appendTrace(std::ostream& line) override;
};

class GEHitFromPos final : public FieldsEvent<GEHitFromPos, GameEventType::GEHitFromPos> {
public:
    GEHitFromPos() = default;
    GEHitFromPos(uint32_t aSector, uint8_t aStrength) : sector(aSector), strength(aStrength) {}

    uint32_t sector = 0; // 3 bits
    uint8_t strength = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(sector, 3);
        io(strength, 8);
    }
};

// A single byte: GETriggerObjectSpawner (59, the spawner id), GEClientOption
// (62, the kit index), GEUpdateRate (16, the rate; traced " Rate:").
template <GameEventType Type>
class GEByteEvent final : public FieldsEvent<GEByteEvent<Type>, Type> {
public:
    GEByteEvent() = default;
    explicit GEByteEvent(uint8_t aValue) : value(aValue) {}

    uint8_t value = 0;

    template <class Io>
    void fields(Io& io) { io(value, 8); }

protected:
    void appendTrace(std::ostream& line) override;
};
using GETriggerObjectSpawner = GEByteEvent<GameEventType::GETriggerObjectSpawner>;
using GEClientOption = GEByteEvent<GameEventType::GEClientOption>;
using GEUpdateRate = GEByteEvent<GameEventType::GEUpdateRate>;

class GEScope final : public FieldsEvent<GEScope, GameEventType::GEScope> {
public:
    GEScope() = default;
    GEScope(uint8_t aPlayerId, uint16_t aScopeId) : playerId(aPlayerId), scopeId(aScopeId) {}

    uint8_t playerId = 0;
    uint16_t scopeId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(playerId, 8);
        io(scopeId, 16);
    }
};

class GEPlayerStateCode final : public FieldsEvent<GEPlayerStateCode, GameEventType::GEPlayerStateCode> {
public:
    GEPlayerStateCode() = default;
    explicit GEPlayerStateCode(uint32_t aCode) : code(aCode) {}

    uint32_t code = 0; // 2 bits

    template <class Io>
    void fields(Io& io) { io(code, 2); }
};

} // namespace tovi::tw
