// The events that create, name, seat and destroy objects and players, and
// the client's requests about its own player.
#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/EventFields.h"
#include "TWMultiPlayer/GameEventsObject.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using namespace eventfields;

namespace {

constexpr const char* c_gameEventsObjectSource = "TWMultiPlayer\\GameEventsObject";

// Gives null when no template manager exists, as well as when the manager returns none for the id.
// Callers therefore need only one test.
kov2::world::IObjectTemplate* templateById(uint32_t templateId)
{
    return kov2::world::objectTemplateManager != nullptr
               ? kov2::world::objectTemplateManager->getTemplateById(int32_t(templateId))
               : nullptr;
}

// "with id:<id> tId:<template>/<name>". The name is the one the event was
// built with, else looked up; a template unknown both ways is asserted
// first. (A creation built here for a template deleted before the event was
// written or resent is no fault: the client was told of a real object.)
void traceTemplate(std::ostream& line, uint32_t templateId, uint16_t objectId, const BuiltTemplateName& built)
{
    // Empty when the event was built for another id, was filled by a read, or had no known
    // template at construction. Only then is the live manager asked.
    std::string name = built.nameOf(templateId);
    if (name.empty()) {
        if (kov2::world::IObjectTemplate* found = templateById(templateId))
            name = found->getName();
        else
            DebugMessage(kov2::DTAssert, c_gameEventsObjectSource, __LINE__, "templ") << "Template not found " << templateId;
    }
    // Printed in the unknown case too, with nothing after the slash: object 7 of unknown template
    // 12 gives "with id:7 tId:12/".
    line << "with id:" << objectId << " tId:" << templateId << "/" << name;
}

// Object ids have 16 bits, but the caller may pass a sum that runs past them. The mask wraps it as
// a 16-bit id would: three objects from 65534 on give 65534, 65535 and 0. Without a connection
// scope nothing happens.
void forceInScope(int32_t connectionId, uint32_t objectId)
{
    if (auto* scope = kov2::queryInterfaceAs<kov2::world::IConnectionScope>(kov2::world::getGameServer()))
        scope->forceObjectInScope(connectionId, int32_t(objectId & 0xffffu));
}

} // namespace

std::string cleanNameCharacters(const std::string& name)
{
    // The quote and backslash besides: console lines and settings files take them apart.
    return kov2::cleanShownText(name, '\0', "\"\\");
}

// Unlike for names, no extra characters are passed, so the quote and backslash are not singled out
// in chat.
std::string cleanChatCharacters(const std::string& text) { return kov2::cleanShownText(text); }

std::string cutAtCharacter(const std::string& text, size_t maxBytes) { return kov2::cutUtf8(text, maxBytes); }

// Fills a text field of an event and returns the bytes kept, without the NUL. The field must have
// at least one byte, since one is always set aside for the NUL. The limits count bytes, not
// displayed characters.
uint32_t copyEventText(char* field, size_t fieldBytes, const std::string& text, size_t maxChars)
{
    // The smallest of three limits wins: 70 bytes of text with maxChars 63 and a field of 64 gives
    // min(70, 63, 63) = 63.
    const size_t kept = std::min({text.size(), maxChars, fieldBytes - 1});
    // Clearing the whole field supplies the NUL and also wipes what an earlier, longer text left
    // behind it.
    std::memset(field, 0, fieldBytes);
    std::memcpy(field, text.data(), kept);
    return uint32_t(kept);
}

// The source and line are the caller's, so the warning points to the place that supplied the name
// and not to this helper.
std::string cutPlayerNameTo(const std::string& name, size_t maxChars, const char* source, int line)
{
    if (name.size() <= maxChars)
        return name;
    // No partial UTF-8 sequence stays.
    const std::string cut = kov2::cutUtf8(name, maxChars);
    // Both names pass through printableText before they reach the log. The cut one can be shorter
    // than maxChars: with a limit of 31, a two-byte character in bytes 31 and 32 is dropped whole
    // and 30 bytes remain.
    DebugMessage(kov2::DTWarning, source, line) << "Player name '" << kov2::printableText(name) << "' is longer than "
                                                << maxChars << " characters: cut to '" << kov2::printableText(cut)
                                                << "'";
    return cut;
}

// The name is fetched now, while the template can still be found. If it cannot, the name stays
// empty and the trace falls back to its own look-up.
BuiltTemplateName::BuiltTemplateName(uint32_t templateId) : m_templateId(templateId)
{
    if (kov2::world::IObjectTemplate* found = templateById(templateId))
        m_name = found->getName();
}

// Returns a reference, so the empty answer is a static string and not a temporary. The id is
// compared because an event's templateId is a public member and may have changed since
// construction.
const std::string& BuiltTemplateName::nameOf(uint32_t templateId) const
{
    static const std::string none;
    return templateId == m_templateId ? m_name : none;
}

// ---- GECreateObject ----

GECreateObject::GECreateObject(uint32_t aTemplateId, uint16_t aObjectId, bool aHasTransform, const kov2::Vec3& aPosition,
                               const kov2::Vec3& aRotation)
    : templateId(aTemplateId), objectId(aObjectId), hasTransform(aHasTransform), position(aPosition), rotation(aRotation),
      m_builtName(aTemplateId)
{
}

// The flag goes ahead of the vectors, as the reader needs it to know whether they follow. An
// object without a transform takes 32 + 16 + 1 = 49 bits.
void GECreateObject::writeFields(BitStream& stream)
{
    stream.writeUInt(templateId, 32);
    stream.writeUInt(objectId, 16);
    stream.writeBool(hasTransform);
    if (hasTransform) {
        stream.writeVec3(position);
        stream.writeVec3(rotation);
    }
}

bool GECreateObject::readFields(BitStream& stream)
{
    m_builtName = BuiltTemplateName(); // the peer's template is looked up here
    templateId = stream.readUInt(32);
    objectId = uint16_t(stream.readUInt(16));
    hasTransform = stream.readBool();
    // Zeroed first, so that an event sent without a transform does not show the one from an
    // earlier read.
    position = rotation = kov2::Vec3(0.0f, 0.0f, 0.0f);
    if (hasTransform) {
        position = stream.readVec3();
        rotation = stream.readVec3();
    }
    return true;
}

void GECreateObject::appendTrace(std::ostream& line) { traceTemplate(line, templateId, objectId, m_builtName); }

void GECreateObject::acknowledged(int32_t connectionId) { forceInScope(connectionId, objectId); }

// ---- GECreateMultipleObjects ----

GECreateMultipleObjects::GECreateMultipleObjects(uint32_t aTemplateId, uint16_t aFirstId, uint32_t aCount)
    : templateId(aTemplateId), firstId(aFirstId), count(aCount), m_builtName(aTemplateId)
{
}

// The count is tested before the base class touches the stream, so a refused event leaves no
// partial data in it.
bool GECreateMultipleObjects::serialize(BitStream& stream)
{
    if (count > c_maxCount) {
        DebugMessage(kov2::DTWarning, c_gameEventsObjectSource, __LINE__) << "Too many objects in createMultipleObjectsEvent";
        return false;
    }
    return GameEvent::serialize(stream);
}

void GECreateMultipleObjects::writeFields(BitStream& stream)
{
    stream.writeUInt(templateId, 32);
    stream.writeUInt(firstId, 16);
    // Four bits hold 0 to 15, exactly c_maxCount. A higher maximum needs a wider field here and in
    // readFields, or 16 would no longer fit.
    stream.writeUInt(count, 4);
}

bool GECreateMultipleObjects::readFields(BitStream& stream)
{
    m_builtName = BuiltTemplateName();
    templateId = stream.readUInt(32);
    firstId = uint16_t(stream.readUInt(16));
    // Needs no check, since a 4-bit value cannot exceed c_maxCount.
    count = stream.readUInt(4);
    return true;
}

void GECreateMultipleObjects::appendTrace(std::ostream& line)
{
    traceTemplate(line, templateId, firstId, m_builtName);
    line << " numObjects:" << count;
}

void GECreateMultipleObjects::acknowledged(int32_t connectionId)
{
    // The ids run on from the first: firstId 100 with a count of 3 brings 100, 101 and 102 into
    // scope. A count of 0 does nothing.
    for (uint32_t k = 0; k < count && k <= c_maxCount; ++k)
        forceInScope(connectionId, uint32_t(firstId) + k);
}

// ---- GEDestroyObject ----

void GEDestroyObject::appendTrace(std::ostream& line) { line << " objectId:" << objectId; }

// ---- GECreatePlayer ----

void GECreatePlayer::setName(const std::string& text) { copyEventText(name, sizeof name, text, sizeof name - 1); }

// The fields before the name take 3 + 4 + 1 + 8 + 4 x 16 + 1 = 81 bits. Team has room for 0 to 7
// and spawnGroup for 0 to 15, although both members are 32 bits wide; callers must stay within
// that.
void GECreatePlayer::writeFields(BitStream& stream)
{
    stream.writeUInt(team, 3);
    stream.writeUInt(spawnGroup, 4);
    stream.writeBool(remote);
    stream.writeUInt(playerId, 8);
    stream.writeUInt(netId, 16);
    stream.writeUInt(defaultVehicleId, 16);
    stream.writeUInt(controlledId, 16);
    stream.writeUInt(kitId, 16);
    stream.writeBool(isAI);
    writeFixedText(stream, name, sizeof name);
}

// Must follow the order and widths of writeFields line by line, as nothing in the payload marks
// where a field begins.
bool GECreatePlayer::readFields(BitStream& stream)
{
    team = stream.readUInt(3);
    spawnGroup = stream.readUInt(4);
    remote = stream.readBool();
    playerId = uint8_t(stream.readUInt(8));
    netId = uint16_t(stream.readUInt(16));
    defaultVehicleId = uint16_t(stream.readUInt(16));
    controlledId = uint16_t(stream.readUInt(16));
    kitId = uint16_t(stream.readUInt(16));
    isAI = stream.readBool();
    readFixedText(stream, name, sizeof name);
    return true;
}

void GECreatePlayer::appendTrace(std::ostream& line)
{
    // playerId is cast to int because a stream would print a uint8_t as a character. The 16-bit
    // ids print as numbers without a cast. Team and isAI do not appear in the trace.
    line << " Name:" << name << " pId:" << int(playerId) << " netId:" << netId << " mCId:" << controlledId
         << " mDVId:" << defaultVehicleId << " KitId:" << kitId << " sg:" << spawnGroup << " remote:" << remote;
}

// ---- player id only ----

template <GameEventType Type>
void GEPlayerIdEvent<Type>::appendTrace(std::ostream& line)
{
    // Decided at compile time: GECreatePlayerAck adds nothing to the line.
    if constexpr (Type == GameEventType::GEDestroyPlayer)
        line << "pId:" << int(playerId);
}

// appendTrace is defined in this source file, so both aliases of the header are instantiated here.
template class GEPlayerIdEvent<GameEventType::GECreatePlayerAck>;
template class GEPlayerIdEvent<GameEventType::GEDestroyPlayer>;

// ---- GESetPlayerName ----

GESetPlayerName::GESetPlayerName(const std::string& text, uint8_t aPlayerId) : playerId(aPlayerId)
{
    // Counts the NUL: "Bob" gives 4, and a name cut to 32 characters gives 33, the size of the
    // field.
    length = uint8_t(copyEventText(name, sizeof name, text, c_setPlayerNameChars) + 1);
}

void GESetPlayerName::writeFields(BitStream& stream)
{
    writeCountedText(stream, name, length);
    stream.writeUInt(playerId, 8);
}

bool GESetPlayerName::readFields(BitStream& stream)
{
    // The whole field is the limit, because the received length includes the NUL. The result is
    // held back so that playerId is still read from its place after the name.
    const bool fits = readCountedText(stream, name, sizeof name, sizeof name, &length);
    playerId = uint8_t(stream.readUInt(8));
    return fits;
}

void GESetPlayerName::appendTrace(std::ostream& line) { line << " PlayerID " << int(playerId) << " Name " << name; }

// ---- teams, spawning, vehicles ----

void GESetTeam::appendTrace(std::ostream& line) { line << " Player " << int(playerId) << " Team:" << int(team); }

void GESpawnRequest::appendTrace(std::ostream& line)
{
    line << " spawngroup:" << int(spawnGroup) << " kit " << int(kit);
}

template <GameEventType Type>
void GEPlayerVehicleEvent<Type>::appendTrace(std::ostream& line)
{
    line << " pId:" << int(playerId) << " mVehicleId:" << vehicleId;
}

template class GEPlayerVehicleEvent<GameEventType::GESetVehicle>;
template class GEPlayerVehicleEvent<GameEventType::GESetDefaultVehicle>;

void GEExitVehicle::appendTrace(std::ostream& line)
{
    // The player id is printed in both cases, the ExitPlayer mark only when the flag is set.
    line << " pId:" << int(playerId);
    if (exitPlayer)
        line << " ExitPlayer ";
}

void GESetTempCamera::appendTrace(std::ostream& line) { line << " mVehicleId:" << vehicleId; }

void GEHandlePickup::appendTrace(std::ostream& line) { line << " pId:" << int(playerId) << " netId:" << netId; }

// ---- single bytes ----

template <GameEventType Type>
void GEByteEvent<Type>::appendTrace(std::ostream& line)
{
    // Only the rate is traced; the other two types add nothing to the line.
    if constexpr (Type == GameEventType::GEUpdateRate)
        line << " Rate:" << int(value);
}

// A further single-byte event needs its instantiation here besides its alias in the header.
template class GEByteEvent<GameEventType::GETriggerObjectSpawner>;
template class GEByteEvent<GameEventType::GEClientOption>;
template class GEByteEvent<GameEventType::GEUpdateRate>;

} // namespace tovi::tw
