// The game events of the level, the server information and the connection set-up (see GameEvents.h for how they are written).
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEventSizes.h"

namespace tovi::tw {

// ---- level, server information and connection set-up ----

// What GameEventManager::sendSetLevel sends: GESetLevel, then GESessionId.
struct SetLevelRecord {
    // Held at full length here; the cut to the field size happens in the GESetLevel constructor.
    std::string levelPath;
    std::string modName;
    // The one member that the GESetLevel constructor does not take over.
    std::string idText;
    // The seven values are copied to levelValue1 to levelValue7. Each has the same width here, in
    // the event and in the stream, so a wider type has to be changed in all three places.
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    uint16_t value3 = 0;
    uint8_t value4 = 0;
    uint16_t value5 = 0;
    uint16_t value6 = 0;
    uint8_t value7 = 0;
    // Declared before timeLimit here and after it in GESetLevel. The constructor copies by name,
    // so the difference has no effect.
    uint32_t gamePlayMode = 0;
    uint32_t timeLimit = 0;
};

// Carries the level texts as fixed-size fields and not as counted texts, so a long path costs no
// more than a short one.
class GESetLevel final : public GameEvent {
public:
    GESetLevel() = default;
    // Texts cut to 63 characters.
    explicit GESetLevel(const SetLevelRecord& level);
    GameEventType getType() const override { return GameEventType::GESetLevel; }

    // c_levelTextBytes includes the NUL. The limits ending in Chars do not, which is why the
    // fields sized by those add 1.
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

// Uses the same field size and fixed-text form as the texts of GESetLevel.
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

// One entry of the map list, to be added or removed. The writer takes the byte counts from
// mapLength and modLength and not from the texts, so code that changes a name directly must change
// its length too.
class GEMap final : public GameEvent {
public:
    GEMap() = default;
    // Map names above 63 characters and mod names of 32 or more are cut, logged.
    GEMap(bool add, const std::string& map, uint8_t gamePlayMode, const std::string& mod);
    GameEventType getType() const override { return GameEventType::GEMap; }

    // False asks for the map to be removed; the trace then says removeMap.
    bool add = true;
    // At most c_mapNameChars, without the NUL. Zero means that no name bytes follow in the stream.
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

// Stores no lengths: the writer measures each text up to its NUL, so the fields must stay
// terminated.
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

// Carries the server name alone, in the same counted form as the texts of GEServerInfoEvent, but
// with its own limit.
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

// One line of the welcome text with its index. The index is read even if the text is too long for
// the field, although the read as a whole then fails.
class GEWelcomeLine final : public GameEvent {
public:
    GEWelcomeLine() = default;
    // Cut to 63 characters; its NUL travels with it.
    GEWelcomeLine(int8_t index, const std::string& line);
    GameEventType getType() const override { return GameEventType::GEWelcomeLine; }

    // Starts at 1 because an empty text still sends its NUL. With 0 a default event would break
    // the rule that the length counts it.
    uint8_t length = 1; // text bytes including the NUL
    char text[c_welcomeLineChars + 1] = {};
    // Signed on the wire as well, so it ranges from -128 to 127.
    int8_t index = 0;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEConnectionType final : public GameEvent {
public:
    GEConnectionType() = default;
    // Takes the number as it is; the range applies only when the event is written.
    explicit GEConnectionType(uint32_t aConnectionType) : connectionType(aConnectionType) {}
    GameEventType getType() const override { return GameEventType::GEConnectionType; }

    uint32_t connectionType = 0; // CTConnecting .. CTNumTypes

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// Has no writeFields and readFields of its own: the fields template below is the one list of what
// travels and how wide.
class GEServerTime final : public FieldsEvent<GEServerTime, GameEventType::GEServerTime> {
public:
    GEServerTime() = default;
    // Both arguments have the same type, so swapping them compiles without complaint. The time
    // limit comes first, as in the payload.
    GEServerTime(uint32_t aTimeLimit, uint32_t aServerTime) : timeLimit(aTimeLimit), serverTime(aServerTime) {}

    uint32_t timeLimit = 0;
    uint32_t serverTime = 0; // whole seconds

    // One list serves both directions, so order and widths cannot differ between writer and
    // reader. A changed line here changes the format.
    template <class Io>
    void fields(Io& io)
    {
        io(timeLimit, 32);
        io(serverTime, 32);
    }
};

class GESimulation final : public GameEvent {
public:
    GESimulation() = default;
    GESimulation(bool aRunning, float aServerTime) : running(aRunning), serverTime(aServerTime) {}
    GameEventType getType() const override { return GameEventType::GESimulation; }

    bool running = false;
    // A float sent with its 32 bits unchanged, so fractions of a second survive, unlike in
    // GEServerTime.
    float serverTime = 0.0f;

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

class GEDatabaseComplete final : public FieldsEvent<GEDatabaseComplete, GameEventType::GEDatabaseComplete> {
public:
    GEDatabaseComplete() = default;
    // Spawn point manager first, then score manager. Both are 16-bit ids, so the compiler will not
    // notice a swap.
    GEDatabaseComplete(uint16_t aSpawnPointManagerId, uint16_t aScoreManagerId)
        : spawnPointManagerId(aSpawnPointManagerId), scoreManagerId(aScoreManagerId)
    {
    }

    uint16_t spawnPointManagerId = 0;
    uint16_t scoreManagerId = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(spawnPointManagerId, 16);
        io(scoreManagerId, 16);
    }

protected:
    void appendTrace(std::ostream& line) override;
};

// A 32-bit value: GEEnableGhosting (24, the regression status), GEAckEvent
// (2, the content-check answer).
template <GameEventType Type>
class GEWordEvent final : public FieldsEvent<GEWordEvent<Type>, Type> {
public:
    // The value stays 0 until it is read or set.
    GEWordEvent() = default;
    explicit GEWordEvent(uint32_t aValue) : value(aValue) {}
    // GEEnableGhosting: a game server switches ghosting on for the connection.
    void acknowledged(int32_t connectionId) override;

    uint32_t value = 0;

    // The layout is the same for both types; only the type id and the acknowledged behaviour
    // differ.
    template <class Io>
    void fields(Io& io) { io(value, 32); }
};
using GEEnableGhosting = GEWordEvent<GameEventType::GEEnableGhosting>;
using GEAckEvent = GEWordEvent<GameEventType::GEAckEvent>;

// Received only: no part of the game sends it.
class GECheckSumEvent final : public GameEvent {
public:
    GECheckSumEvent() = default;
    GECheckSumEvent(const std::string& path, const std::string& file, uint32_t checksum);
    GameEventType getType() const override { return GameEventType::GECheckSumEvent; }

    // Counts the bytes of filePath without the NUL; nameLength does the same for fileName. The
    // writer relies on them, so they must match the texts.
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

// Carries one signed number, which also appears in the trace.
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

} // namespace tovi::tw
