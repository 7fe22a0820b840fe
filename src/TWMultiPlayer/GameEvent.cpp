/*
 * Gives game events their memory, wire form, trace line and lists. Events live in one process-wide
 * pool, which createGameEventPool must have made before the first new. For sending, serialize
 * writes the type id and the payload, and writeEventMarked takes back an attempt that did not fit.
 * For receiving, the caller reads the id first, findMaker gives the maker that creates an empty
 * event, and deserialize fills it. Pool and registry are shared by the whole process and take no
 * lock here.
 */
#include "TWMultiPlayer/GameEvent.h"

#include <cstring>
#include <map>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/EventFields.h"
#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::tw {

void EventFieldWriter::operator()(uint32_t value, uint32_t bits) { m_stream.writeUInt(value, bits); }

void EventFieldWriter::operator()(bool flag) { m_stream.writeBool(flag); }

uint32_t EventFieldReader::readNumber(uint32_t bits) { return m_stream.readUInt(bits); }

void EventFieldReader::operator()(bool& flag) { flag = m_stream.readBool(); }

using kov2::BitStream;
using kov2::DebugMessage;

namespace {

constexpr const char* c_gameEventSource = "TWMultiPlayer\\GameEvent";
// Its middle part is c_eventTraceDirectory, the key its switch goes by.
constexpr const char* c_receivedTracePath = "TWMultiPlayer\\ReceivedEvents\\GameEvent";

struct TypeName {
    uint32_t type;
    const char* name;
};

// Registered types without a name of their own print as "GENone".
constexpr TypeName c_typeNames[] = {
    {2, "GEAckEvent"},
    {3, "GEDebugEvent"},
    {4, "GESimulation"},
    {5, "GECreateMultipleObjects"},
    {6, "GEDestroyObject"},
    {7, "GECreateObject"},
    {8, "GECreatePlayer"},
    {9, "GESetDefaultVehicle"},
    {10, "GESetVehicle"},
    {11, "GEExitVehicle"},
    {12, "GEDestroyPlayer"},
    {13, "GESetPlayerName"},
    {14, "GESetTempCamera"},
    {15, "GEConnectionType"},
    {16, "GEUpdateRate"},
    {17, "GECreatePlayerAck"},
    {18, "GEVote"},
    {19, "GEMap"},
    {25, "GECheckSumEvent"},
    {26, "GEServerInfoEvent"},
    {27, "GEServerInfoEvent2"},
    {30, "GEFlagHolder"},
    {35, "GEHandlePickup"},
    {36, "GEGameStatus"},
    {37, "GEControlPointCaptured"},
    {40, "GEChatFragment"},
    {42, "GEScoreMsg"},
    {47, "GESpawnRequest"},
    {48, "GEStatsKills"},
    {49, "GEStatsShots"},
    {50, "GEStatsHits"},
    {51, "GESuicide"},
    {52, "GEDatabaseComplete"},
    {53, "GEDatabaseCompleteAck"},
    {54, "GESetLevel"},
    {57, "GESetTeam"},
    {58, "GERadioMessage"},
    {59, "GETriggerObjectSpawner"},
    {60, "GEHitFromPos"},
    {61, "GERemoteCommand"},
    {63, "GENone"},
};

kov2::IMemoryPool* g_eventPool = nullptr;
size_t g_elementSize = 0;

// A local static exists from the first call on, so a registration during static initialization
// finds the map ready. Only pointers are kept; each maker must outlive the lookups.
std::map<uint32_t, const GameEventMaker*>& registry()
{
    static std::map<uint32_t, const GameEventMaker*> makers;
    return makers;
}

void reportMemory()
{
    DebugMessage(kov2::DTError, c_gameEventSource, __LINE__) << "mem err";
}

// Clears what it reports, so that one event's failure does not count against the next one on the
// same stream.
bool takeStreamError(BitStream& stream)
{
    if (!stream.isError())
        return false;
    stream.clearError();
    return true;
}

} // namespace

const char* gameEventTypeName(uint32_t type)
{
    for (const TypeName& entry : c_typeNames)
        if (entry.type == type)
            return entry.name;
    return "GENone";
}

// Not the reverse of gameEventTypeName for every id: 38 has no entry, prints as GENone, and that
// name reads back as 63.
uint32_t readGameEventType(const std::string& name)
{
    for (const TypeName& entry : c_typeNames)
        if (name == entry.name)
            return entry.type;
    return uint32_t(GameEventType::GENone);
}

// ---- memory ----

void* GameEvent::operator new(size_t size) noexcept
{
    // As operator new is noexcept, null makes the new expression skip the constructor and yield
    // null, which GameEventMakerOf tests for.
    if (g_eventPool == nullptr || size > g_elementSize) {
        reportMemory();
        return nullptr;
    }
    return g_eventPool->alloc(size);
}

void GameEvent::operator delete(void* memory)
{
    if (memory == nullptr)
        return;
    if (g_eventPool == nullptr) {
        reportMemory();
        return;
    }
    g_eventPool->free(memory);
}

kov2::IMemoryPool* getGameEventPool() { return g_eventPool; }

size_t gameEventElementSize() { return g_elementSize; }

// Called by registerGameEventTypes, which knows every event class.
void createGameEventPool(size_t elementSize)
{
    // An existing pool keeps the element size it was made with. A failed creation leaves the pool
    // null, so a later call tries again.
    if (g_eventPool != nullptr)
        return;
    g_elementSize = elementSize;
    g_eventPool = kov2::createMemoryPool(uint32_t(elementSize), uint32_t(elementSize) * c_gameEventPoolElements, 0,
                                         kov2::c_classIdMemoryPoolStandard);
    if (g_eventPool == nullptr)
        reportMemory();
}

void reportNoGameEvent()
{
    DebugMessage(kov2::DTAssert, c_gameEventSource, __LINE__, "temp") << "failed to create event";
}

// ---- the event ----

bool gameEventTraceOn() { return kov2::isDebugEnabled(kov2::DTDebug, c_eventTraceDirectory); }

void GameEvent::trace(bool sending, int32_t connectionId)
{
    // Off, nothing is formatted: the trace is asked for once per event a
    // connection writes or reads.
    if (!gameEventTraceOn())
        return;
    std::ostringstream line;
    line << "conn:" << connectionId << (sending ? " S_GE:" : " R_GE:") << m_sequence << " "
         << gameEventTypeName(getType());
    appendTrace(line);
    if (sending)
        DebugMessage(kov2::DTLog, c_gameEventSource, __LINE__) << line.str();
    else
        DebugMessage(kov2::DTDebug, c_receivedTracePath, __LINE__) << line.str();
}

bool GameEvent::serialize(BitStream& stream)
{
    stream.writeUInt(uint32_t(getType()), c_gameEventTypeBits);
    writeFields(stream);
    return !takeStreamError(stream);
}

bool GameEvent::deserialize(BitStream& stream)
{
    const bool fits = readFields(stream);
    // The stream is asked first: with fits in front, a false would skip takeStreamError and leave
    // the error set.
    return !takeStreamError(stream) && fits;
}

bool writeEventMarked(BitStream& stream, GameEvent& event)
{
    kov2::BitStreamPosition start;
    // Taken before the mark, so the rollback also covers what beginMarkedWrite may put down.
    stream.getPosition(start);
    stream.beginMarkedWrite();
    if (!event.serialize(stream)) {
        stream.cancelMarkedWrite();
        truncateStream(stream, start);
        return false;
    }
    stream.endMarkedWrite();
    return true;
}

// ---- the registry ----

namespace gameEventRegistry {

bool registerMaker(uint32_t type, const GameEventMaker* maker)
{
    if (!registry().emplace(type, maker).second)
        DebugMessage(kov2::DTError, c_gameEventSource, __LINE__) << "attempting to register an already registred type";
    return true;
}

const GameEventMaker* findMaker(uint32_t type)
{
    // find, not operator[], which would add a null maker for every unknown id asked for.
    auto found = registry().find(type);
    return found != registry().end() ? found->second : nullptr;
}

} // namespace gameEventRegistry

// ---- lists ----

GameEventList::GameEventList(GameEventList&& other) noexcept
    : m_first(other.m_first), m_last(other.m_last), m_count(other.m_count)
{
    // Each event has one owner; kept here as well, the chain would be deleted twice.
    other.m_first = other.m_last = nullptr;
    other.m_count = 0;
}

GameEventList& GameEventList::operator=(GameEventList&& other) noexcept
{
    if (this != &other) {
        deleteAll();
        m_first = other.m_first;
        m_last = other.m_last;
        m_count = other.m_count;
        other.m_first = other.m_last = nullptr;
        other.m_count = 0;
    }
    return *this;
}

GameEventList::~GameEventList() { deleteAll(); }

// The event must be out of any other list: it has a single link, and resetting it here would cut
// that list short.
bool GameEventList::append(GameEvent* event)
{
    if (event == nullptr)
        return false;
    event->setNext(nullptr);
    if (m_last != nullptr)
        m_last->setNext(event);
    else
        m_first = event;
    m_last = event;
    ++m_count;
    return true;
}

GameEvent* GameEventList::removeFirst()
{
    GameEvent* event = m_first;
    if (event == nullptr)
        return nullptr;
    m_first = event->getNext();
    event->setNext(nullptr);
    // With the last event gone m_last must go too, or the next append would write its link into an
    // event this list no longer owns.
    if (--m_count == 0)
        m_first = m_last = nullptr;
    return event;
}

void GameEventList::deleteAll()
{
    // Taken out before it is deleted, so the link to the next event is never read from freed
    // memory.
    while (GameEvent* event = removeFirst())
        delete event;
}

// ---- text fields ----

namespace eventfields {

void writeFixedText(BitStream& stream, const char* field, uint32_t bytes) { stream.writeBits(field, bytes * 8); }

void readFixedText(BitStream& stream, char* field, uint32_t bytes)
{
    if (!stream.readBits(field, bytes * 8))
        std::memset(field, 0, bytes);
    // Whatever was sent, the text ends inside the field; bytes must be at least 1.
    field[bytes - 1] = '\0';
}

void writeCountedText(BitStream& stream, const char* text, uint32_t length)
{
    // Eight bits hold a length up to 255; "hi" takes 8 + 16 = 24 bits.
    stream.writeUInt(length, 8);
    if (length > 0)
        stream.writeBits(text, length * 8);
}

// maxLength must not exceed fieldBytes, since the count is held against maxLength alone before the
// bytes are copied. Failures leave an empty text and length 0.
bool readCountedText(BitStream& stream, char* field, uint32_t fieldBytes, uint32_t maxLength, uint8_t* length)
{
    field[0] = '\0';
    const uint32_t count = stream.readUInt(8);
    if (length != nullptr)
        *length = 0;
    if (stream.isError())
        return false;
    // The stream has no error here, so only the false result tells deserialize. The text stays
    // unread, and a later field would start at its bytes.
    if (count > maxLength) {
        DebugMessage(kov2::DTWarning, c_gameEventSource, __LINE__)
            << kov2::formatString("text of %u bytes for a field of %u", unsigned(count), unsigned(maxLength));
        return false;
    }
    if (count > 0 && !stream.readBits(field, count * 8)) {
        field[0] = '\0';
        return false;
    }
    // A text as long as the field loses its last byte: 32 bytes in a field of 32 end at index 31,
    // while length reports 32.
    field[count < fieldBytes ? count : fieldBytes - 1] = '\0';
    if (length != nullptr)
        *length = uint8_t(count);
    return true;
}

void writeFloat(BitStream& stream, float value)
{
    // Copies the bit pattern, which a conversion to an integer would not keep: 1.0f travels as
    // 0x3F800000, and readFloat turns it back.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    stream.writeUInt(bits, 32);
}

float readFloat(BitStream& stream)
{
    const uint32_t bits = stream.readUInt(32);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace eventfields

} // namespace tovi::tw
