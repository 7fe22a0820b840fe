/*
 * Game events: the reliable, ordered messages of the game protocol. Every
 * event type derives from GameEvent, carries a constant type id (7 bits on
 * the wire) and writes and reads its own payload. A registry of makers, one
 * per registered type, copies events for sending and creates empty ones for
 * a type id read from the wire; all events live in one memory pool.
 *
 *     registerGameEventTypes();                       // once, by the game server or client
 *     GEDestroyObject event(17);
 *     connection.getGameEventManager()->sendEvent(&event);    // a copy is queued
 *     while (GameEvent* received = manager->nextReceivedEvent()) {
 *         ... handle it ...
 *         delete received;                            // back to the pool
 *     }
 *
 * An event is owned by the list it is in (GameEventList links events
 * through the event itself, so moving one between queues allocates
 * nothing). The payloads of the types are in GameEvents.h.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace tovi::kov2 {
class BitStream;
class IMemoryPool;
} // namespace tovi::kov2

namespace tovi::tw {

// Ids of the event types; 63 carries no event.
enum class GameEventType : uint32_t {
    GEAckEvent = 2,
    GEDebugEvent = 3,
    GESimulation = 4,
    GECreateMultipleObjects = 5,
    GEDestroyObject = 6,
    GECreateObject = 7,
    GECreatePlayer = 8,
    GESetDefaultVehicle = 9,
    GESetVehicle = 10,
    GEExitVehicle = 11,
    GEDestroyPlayer = 12,
    GESetPlayerName = 13,
    GESetTempCamera = 14,
    GEConnectionType = 15,
    GEUpdateRate = 16,
    GECreatePlayerAck = 17,
    GEVote = 18,
    GEMap = 19,
    GERoundStatus = 22,
    GEWelcomeLine = 23,
    GEEnableGhosting = 24,
    GECheckSumEvent = 25,
    GEServerInfoEvent = 26,
    GEServerInfoEvent2 = 27,
    GEFlagHolder = 30,
    GEHandlePickup = 35,
    GEGameStatus = 36,
    GEControlPointCaptured = 37,
    GEScope = 38,
    GEPlayerStateCode = 39,
    GEChatFragment = 40,
    GEServerTime = 41,
    GEScoreMsg = 42,
    GESpawnRequest = 47,
    GEStatsKills = 48,
    GEStatsShots = 49,
    GEStatsHits = 50,
    GESuicide = 51,
    GEDatabaseComplete = 52,
    GEDatabaseCompleteAck = 53,
    GESetLevel = 54,
    GESessionId = 55,
    GESetTeam = 57,
    GERadioMessage = 58,
    GETriggerObjectSpawner = 59,
    GEHitFromPos = 60,
    GERemoteCommand = 61,
    GEClientOption = 62,
    GENone = 63,
};

constexpr uint32_t c_gameEventTypeBits = 7;

// The type's text name; "GENone" for every id without one.
const char* gameEventTypeName(uint32_t type);
inline const char* gameEventTypeName(GameEventType type) { return gameEventTypeName(uint32_t(type)); }
// The id of a name; 63 for a text that names no type.
uint32_t readGameEventType(const std::string& name);

// The debug directory whose switch the game events' trace lines of both
// directions go by ("Debug.turnOnDebug c_DTDebug ReceivedEvents" shows
// them; the program starts with it off).
constexpr const char* c_eventTraceDirectory = "ReceivedEvents";
// Whether trace lines are written: the switch of c_eventTraceDirectory.
bool gameEventTraceOn();

class GameEvent {
public:
    // Events come from the event pool: null (and "mem err") when there is
    // none or the request does not fit an element.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    GameEvent() = default;
    GameEvent(const GameEvent&) = default;
    GameEvent& operator=(const GameEvent&) = default;
    virtual ~GameEvent() = default;

    virtual GameEventType getType() const = 0;
    // One log line: "conn:<id> S_GE:<n> <name>" (R_GE for a received event)
    // and what the type appends, only while gameEventTraceOn(): a line per
    // event sent or read would set the pace of the logs and of the server's
    // frame. A sent event's line is a plain log line; a received one's is a
    // Debug message of the directory c_eventTraceDirectory.
    virtual void trace(bool sending, int32_t connectionId);
    // The block that carried the event was confirmed in order (sending side).
    virtual void acknowledged(int32_t) {}
    // The payload, the type id having been read; false (the stream's error
    // cleared) when the stream ran dry or a field is out of its bounds.
    virtual bool deserialize(kov2::BitStream& stream);
    // The 7-bit type id, then the payload; false (the stream's error cleared)
    // when it does not fit.
    virtual bool serialize(kov2::BitStream& stream);

    int32_t getSequence() const { return m_sequence; }
    void setSequence(int32_t sequence) { m_sequence = sequence; }
    GameEvent* getNext() const { return m_next; }
    void setNext(GameEvent* next) { m_next = next; }

protected:
    virtual void writeFields(kov2::BitStream&) {}
    // False for a value the stream accepted but the field cannot hold.
    virtual bool readFields(kov2::BitStream&) { return true; }
    // What the type adds to its trace line, right after the type's name.
    virtual void appendTrace(std::ostream&) {}

private:
    int32_t m_sequence = 0;
    GameEvent* m_next = nullptr;
};

// The two directions of a payload of fixed-width fields: a type lists its
// fields once, in wire order, in a member template fields(io) that calls
// io(number, bits) or io(flag) for each.
class EventFieldWriter {
public:
    explicit EventFieldWriter(kov2::BitStream& stream) : m_stream(stream) {}
    void operator()(uint32_t value, uint32_t bits);
    void operator()(bool flag);

private:
    kov2::BitStream& m_stream;
};

class EventFieldReader {
public:
    explicit EventFieldReader(kov2::BitStream& stream) : m_stream(stream) {}
    template <class T>
    void operator()(T& field, uint32_t bits)
    {
        field = T(readNumber(bits));
    }
    void operator()(bool& flag);

private:
    uint32_t readNumber(uint32_t bits);
    kov2::BitStream& m_stream;
};

// An event of one type id whose payload is what Self::fields lists; reading
// takes every value the field widths let through.
template <class Self, GameEventType Type>
class FieldsEvent : public GameEvent {
public:
    GameEventType getType() const override { return Type; }

protected:
    void writeFields(kov2::BitStream& stream) override
    {
        EventFieldWriter writer(stream);
        static_cast<Self*>(this)->fields(writer);
    }
    bool readFields(kov2::BitStream& stream) override
    {
        EventFieldReader reader(stream);
        static_cast<Self*>(this)->fields(reader);
        return true;
    }
};

// The maker's "failed to create event" when the pool gave no element.
void reportNoGameEvent();

// Copies and creates events of one registered type.
class GameEventMaker {
public:
    // A pool copy of the source (sequence number included), unlinked; null
    // without memory.
    virtual GameEvent* clone(const GameEvent& source) const = 0;
    // An empty event of the type; null without memory.
    virtual GameEvent* create() const = 0;

protected:
    ~GameEventMaker() = default;
};

template <class T>
class GameEventMakerOf final : public GameEventMaker {
public:
    GameEvent* clone(const GameEvent& source) const override { return unlinked(new T(static_cast<const T&>(source))); }
    GameEvent* create() const override { return unlinked(new T()); }

private:
    static GameEvent* unlinked(T* event)
    {
        if (event == nullptr)
            reportNoGameEvent();
        else
            event->setNext(nullptr);
        return event;
    }
};

// The process-wide map from type id to maker.
namespace gameEventRegistry {
// Always true; a repeated id is logged and keeps its first maker.
bool registerMaker(uint32_t type, const GameEventMaker* maker);
const GameEventMaker* findMaker(uint32_t type);
} // namespace gameEventRegistry

// Registers the makers of the 48 types and creates the event pool (once; a
// later call keeps the pool, whose elements may still be in use).
void registerGameEventTypes();
// The pool of elementSize-byte elements; a second call keeps the first pool.
void createGameEventPool(size_t elementSize);
// The pool, null before registerGameEventTypes.
kov2::IMemoryPool* getGameEventPool();
// Bytes of one pool element: the largest event class, rounded up.
size_t gameEventElementSize();
constexpr uint32_t c_gameEventPoolElements = 1024;

// Writes the event in a marked write; when it does not fit, the stream is
// as it was before (trailing bits zero) and the answer false.
bool writeEventMarked(kov2::BitStream& stream, GameEvent& event);

// An intrusive, singly linked list of events; it owns what it holds.
class GameEventList {
public:
    GameEventList() = default;
    GameEventList(GameEventList&& other) noexcept;
    GameEventList& operator=(GameEventList&& other) noexcept;
    GameEventList(const GameEventList&) = delete;
    GameEventList& operator=(const GameEventList&) = delete;
    // Deletes the events it still holds.
    ~GameEventList();

    // False for null.
    bool append(GameEvent* event);
    // The first event, taken out; null when empty.
    GameEvent* removeFirst();
    void deleteAll();
    GameEvent* first() const { return m_first; }
    GameEvent* last() const { return m_last; }
    uint32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    GameEvent* m_first = nullptr;
    GameEvent* m_last = nullptr;
    uint32_t m_count = 0;
};

} // namespace tovi::tw
