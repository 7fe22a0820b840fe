// The events that set up and keep up the link between a server and a
// client: level, map list, server information, welcome text, connection
// type, server time, the database hand-over, ghosting and the content check.
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IGame.h"
#include "TWGame/GameEnums.h"
#include "TWMultiPlayer/EventFields.h"
#include "TWMultiPlayer/GameEventsLevel.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using namespace eventfields;

namespace {

constexpr const char* c_gameEventsLevelSource = "TWMultiPlayer\\GameEventsLevel";

// Cuts a text to its field, with the log line when it is longer than allowed.
uint32_t cutText(char* field, size_t fieldBytes, const std::string& text, size_t maxChars, int level,
                 const char* message)
{
    // The log line carries the whole text, while the field receives only what fits. A text of
    // exactly maxChars bytes passes without a line; a map name of 70 bytes against a limit of 63
    // is logged in full and stored as its first 63.
    if (text.size() > maxChars)
        DebugMessage(level, c_gameEventsLevelSource, __LINE__) << message << text;
    // The result is the number of bytes kept, without the NUL. GEMap stores it as its length byte;
    // the server information events ignore it and measure again when writing.
    return copyEventText(field, fieldBytes, text, maxChars);
}

} // namespace

// ---- GESetLevel, GESessionId ----

GESetLevel::GESetLevel(const SetLevelRecord& level)
    : levelValue1(level.value1), levelValue2(level.value2), levelValue3(level.value3), levelValue4(level.value4),
      levelValue5(level.value5), levelValue6(level.value6), levelValue7(level.value7), timeLimit(level.timeLimit),
      gamePlayMode(level.gamePlayMode)
{
    // Passing one less than the field size keeps the last byte for the NUL. Unlike cutText, these
    // two copies shorten a long text without a log line.
    copyEventText(levelPath, sizeof levelPath, level.levelPath, sizeof levelPath - 1);
    // The mod name travels in the field called startup, which is also its label in the trace.
    copyEventText(startup, sizeof startup, level.modName, sizeof startup - 1);
}

// The order and the widths here are the format, and readFields must mirror them exactly. Members
// may be declared in another order without harm, but moving a line in only one of the two
// functions shifts the fields after it.
void GESetLevel::writeFields(BitStream& stream)
{
    writeFixedText(stream, levelPath, sizeof levelPath);
    writeFixedText(stream, startup, sizeof startup);
    // The rest of the payload has a fixed size: the seven level values take 8+8+16+8+16+16+8 = 80
    // bits, then the time limit and the mode take 32 each, 144 bits in all.
    stream.writeUInt(levelValue1, 8);
    stream.writeUInt(levelValue2, 8);
    stream.writeUInt(levelValue3, 16);
    stream.writeUInt(levelValue4, 8);
    stream.writeUInt(levelValue5, 16);
    stream.writeUInt(levelValue6, 16);
    stream.writeUInt(levelValue7, 8);
    stream.writeUInt(timeLimit, 32);
    stream.writeUInt(gamePlayMode, 32);
}

// No length or count comes from the peer here, so there is nothing to refuse. The casts lose
// nothing, because each read is exactly as wide as its member.
bool GESetLevel::readFields(BitStream& stream)
{
    readFixedText(stream, levelPath, sizeof levelPath);
    readFixedText(stream, startup, sizeof startup);
    levelValue1 = uint8_t(stream.readUInt(8));
    levelValue2 = uint8_t(stream.readUInt(8));
    levelValue3 = uint16_t(stream.readUInt(16));
    levelValue4 = uint8_t(stream.readUInt(8));
    levelValue5 = uint16_t(stream.readUInt(16));
    levelValue6 = uint16_t(stream.readUInt(16));
    levelValue7 = uint8_t(stream.readUInt(8));
    timeLimit = stream.readUInt(32);
    gamePlayMode = stream.readUInt(32);
    return true;
}

void GESetLevel::appendTrace(std::ostream& line)
{
    line << " levelPath:" << levelPath << " Startup:" << startup << " GamePlayMode " << gamePlayMode;
}

// The text is cut to one byte less than the field, without a log line.
GESessionId::GESessionId(const std::string& text)
{
    copyEventText(sessionId, sizeof sessionId, text, sizeof sessionId - 1);
}

void GESessionId::writeFields(BitStream& stream) { writeFixedText(stream, sessionId, sizeof sessionId); }

bool GESessionId::readFields(BitStream& stream)
{
    readFixedText(stream, sessionId, sizeof sessionId);
    return true;
}

void GESessionId::appendTrace(std::ostream& line) { line << " sessionId:" << sessionId; }

// ---- GEMap ----

GEMap::GEMap(bool aAdd, const std::string& map, uint8_t aGamePlayMode, const std::string& mod)
    : add(aAdd), gamePlayMode(aGamePlayMode)
{
    // Both limits are far below 255, so the kept lengths fit their bytes. The lengths leave out
    // the NUL, unlike those of GEWelcomeLine and GESetPlayerName.
    mapLength = uint8_t(cutText(mapName, sizeof mapName, map, c_mapNameChars, kov2::DTWarning, "mapname to long "));
    modLength = uint8_t(cutText(modName, sizeof modName, mod, c_mapModChars, kov2::DTWarning, "modname to long "));
}

// Both lengths go out ahead of both texts, so the counted-text helpers cannot be used for this
// layout. The flag and three bytes make 25 bits; adding "Demo" with the mod "Halvo" costs 25 + 32
// + 40 = 97 bits after the type id.
void GEMap::writeFields(BitStream& stream)
{
    stream.writeBool(add);
    stream.writeUInt(mapLength, 8);
    stream.writeUInt(modLength, 8);
    stream.writeUInt(gamePlayMode, 8);
    if (mapLength > 0)
        stream.writeBits(mapName, uint32_t(mapLength) * 8);
    if (modLength > 0)
        stream.writeBits(modName, uint32_t(modLength) * 8);
}

bool GEMap::readFields(BitStream& stream)
{
    add = stream.readBool();
    mapLength = uint8_t(stream.readUInt(8));
    modLength = uint8_t(stream.readUInt(8));
    gamePlayMode = uint8_t(stream.readUInt(8));
    // Emptied before the early returns, so that a refused read leaves empty names and not those of
    // an earlier entry.
    mapName[0] = modName[0] = '\0';
    // Tested before the lengths are used, since values taken from a failed stream mean nothing.
    if (stream.isError())
        return false;
    // A length byte can say up to 255, but mapName has room for 63 characters and its NUL. This
    // check must stay ahead of the readBits calls, which write straight into the fields.
    if (mapLength > c_mapNameChars || modLength > c_mapModChars) {
        DebugMessage(kov2::DTWarning, c_gameEventsLevelSource, __LINE__)
            << "map entry with a map name of " << int(mapLength) << " or a mod name of " << int(modLength) << " bytes";
        return false;
    }
    if (mapLength > 0)
        stream.readBits(mapName, uint32_t(mapLength) * 8);
    if (modLength > 0)
        stream.readBits(modName, uint32_t(modLength) * 8);
    // The NUL is not sent, so it is set here. At the longest accepted length it lands on the last
    // byte of the field.
    mapName[mapLength] = '\0';
    modName[modLength] = '\0';
    return true;
}

void GEMap::appendTrace(std::ostream& line) { line << (add ? " addMap " : " removeMap ") << mapName; }

// ---- server information and welcome ----

GEServerInfoEvent::GEServerInfoEvent(const std::string& game, const std::string& mod, const std::string& map)
{
    cutText(gameId, sizeof gameId, game, c_serverInfoChars, kov2::DTError, "gameId to long ");
    cutText(modId, sizeof modId, mod, c_serverInfoChars, kov2::DTError, "modId to long ");
    cutText(mapId, sizeof mapId, map, c_serverInfoChars, kov2::DTError, "mapId to long ");
}

void GEServerInfoEvent::writeFields(BitStream& stream)
{
    // No lengths are stored for these texts, so they are measured here. That relies on the NUL
    // which the constructor leaves at the end of each field.
    for (const char* text : {gameId, modId, mapId})
        writeCountedText(stream, text, uint32_t(std::strlen(text)));
}

bool GEServerInfoEvent::readFields(BitStream& stream)
{
    // The order is that of writeFields. The first text that does not fit ends the read, and the
    // fields after it keep what they held.
    return readCountedText(stream, gameId, sizeof gameId, c_serverInfoChars) &&
           readCountedText(stream, modId, sizeof modId, c_serverInfoChars) &&
           readCountedText(stream, mapId, sizeof mapId, c_serverInfoChars);
}

GEServerInfoEvent2::GEServerInfoEvent2(const std::string& name)
{
    cutText(serverName, sizeof serverName, name, c_serverNameChars, kov2::DTError, "serverName to long ");
}

void GEServerInfoEvent2::writeFields(BitStream& stream)
{
    writeCountedText(stream, serverName, uint32_t(std::strlen(serverName)));
}

bool GEServerInfoEvent2::readFields(BitStream& stream)
{
    return readCountedText(stream, serverName, sizeof serverName, c_serverNameChars);
}

GEWelcomeLine::GEWelcomeLine(int8_t aIndex, const std::string& line) : index(aIndex)
{
    // The NUL is counted: "Hello" gives 6, an empty line gives 1, and a line cut to 63 characters
    // gives 64, the full field.
    length = uint8_t(copyEventText(text, sizeof text, line, c_welcomeLineChars) + 1);
}

void GEWelcomeLine::writeFields(BitStream& stream)
{
    writeCountedText(stream, text, length);
    stream.writeSignedInt(index, 8);
}

bool GEWelcomeLine::readFields(BitStream& stream)
{
    // The limit is the whole field and not c_welcomeLineChars, because the received length
    // includes the NUL. With the smaller limit a line of 63 characters would be refused.
    const bool fits = readCountedText(stream, text, sizeof text, sizeof text, &length);
    index = int8_t(stream.readSignedInt(8));
    return fits;
}

// ---- connection set-up ----

void GEConnectionType::writeFields(BitStream& stream) { stream.writeRange(connectionType, CTConnecting, CTNumTypes); }

// The bounds must be the same pair that writeFields passes, as both sides have to agree on the
// range the value is coded in.
bool GEConnectionType::readFields(BitStream& stream)
{
    connectionType = stream.readRange(CTConnecting, CTNumTypes);
    return true;
}

void GEConnectionType::appendTrace(std::ostream& line)
{
    line << " ConnectionType:" << connectionTypeName(int(connectionType));
}

void GESimulation::writeFields(BitStream& stream)
{
    stream.writeBool(running);
    writeFloat(stream, serverTime);
}

bool GESimulation::readFields(BitStream& stream)
{
    running = stream.readBool();
    serverTime = readFloat(stream);
    return true;
}

// The score manager is printed first, although the spawn point manager comes first in the payload.
void GEDatabaseComplete::appendTrace(std::ostream& line)
{
    line << "ScoreMngrID:" << scoreManagerId << " SpawnPointMngrId:" << spawnPointManagerId;
}

// ---- 32-bit values ----

template <GameEventType Type>
void GEWordEvent<Type>::acknowledged(int32_t connectionId)
{
    // The type is tested at compile time, so for GEAckEvent the body is empty. For
    // GEEnableGhosting nothing happens when the query yields no connection scope.
    if constexpr (Type == GameEventType::GEEnableGhosting)
        if (auto* scope = kov2::queryInterfaceAs<kov2::world::IConnectionScope>(kov2::world::getGameServer()))
            scope->enableGhosting(connectionId);
}

// The member template is defined only in this source file, so each alias in the header needs its
// instantiation here. A new alias without one would fail to link.
template class GEWordEvent<GameEventType::GEEnableGhosting>;
template class GEWordEvent<GameEventType::GEAckEvent>;

// ---- diagnostics ----

GECheckSumEvent::GECheckSumEvent(const std::string& path, const std::string& file, uint32_t aChecksum)
    : checksum(aChecksum)
{
    // Both lengths leave out the NUL. Texts that are too long are cut without a log line.
    pathLength = uint8_t(copyEventText(filePath, sizeof filePath, path, c_checkSumPathChars));
    nameLength = uint8_t(copyEventText(fileName, sizeof fileName, file, c_checkSumNameChars));
}

void GECheckSumEvent::writeFields(BitStream& stream)
{
    writeCountedText(stream, filePath, pathLength);
    writeCountedText(stream, fileName, nameLength);
    stream.writeUInt(checksum, 32);
}

bool GECheckSumEvent::readFields(BitStream& stream)
{
    // The second text is read only if the first one fits. On failure the checksum is not read and
    // keeps its earlier value.
    if (!readCountedText(stream, filePath, sizeof filePath, c_checkSumPathChars, &pathLength) ||
        !readCountedText(stream, fileName, sizeof fileName, c_checkSumNameChars, &nameLength))
        return false;
    checksum = stream.readUInt(32);
    return true;
}

void GECheckSumEvent::appendTrace(std::ostream& line) { line << " filePath:" << filePath << " fileName:" << fileName; }

void GEDebugEvent::writeFields(BitStream& stream) { stream.writeSignedInt(number, 32); }

bool GEDebugEvent::readFields(BitStream& stream)
{
    number = stream.readSignedInt(32);
    return true;
}

void GEDebugEvent::appendTrace(std::ostream& line) { line << " Number " << number; }

} // namespace tovi::tw
