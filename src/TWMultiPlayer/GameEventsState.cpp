// The events of the running game and its social side: round status and
// server settings, flags, control points, scores and statistics, votes,
// chat fragments, radio messages and remote console commands.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/EventFields.h"
#include "TWMultiPlayer/GameEventsState.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using namespace eventfields;

namespace {

// Label passed to DebugMessage in front of the line number, so a logged line can be traced back to
// this code.
constexpr const char* c_gameEventsStateSource = "TWMultiPlayer\\GameEventsState";
// Upper bounds handed to writeRange and readRange. For votes they are the highest value, not the
// number of values: a status runs 0..4 and a type 0..3. Writer and reader have to pass the same
// bound for a field, which is why both take it from here.
constexpr uint32_t c_scoreKinds = 10;
constexpr uint32_t c_voteStatuses = 4;
constexpr uint32_t c_voteTypes = 3;

} // namespace

// ---- GERoundStatus ----

void GERoundStatus::writeFields(BitStream& stream)
{
    // The order of these writes is the format: nothing in the stream names a field, so readFields
    // must take the same types and widths in the same order. A field added here needs its
    // counterpart there at the same place.
    writeFloat(stream, friendlyFireRatio);
    stream.writeBool(externalViews);
    stream.writeBool(allowNoseCam);
    writeFloat(stream, ratioValue);
    stream.writeUInt(timeLimit, 32);
    stream.writeUInt(serverTime, 32);
    stream.writeBool(crossHairCenterPoint);
}

bool GERoundStatus::readFields(BitStream& stream)
{
    friendlyFireRatio = readFloat(stream);
    externalViews = stream.readBool();
    allowNoseCam = stream.readBool();
    ratioValue = readFloat(stream);
    timeLimit = stream.readUInt(32);
    serverTime = stream.readUInt(32);
    crossHairCenterPoint = stream.readBool();
    return true;
}

// ---- GEGameStatus ----

GEGameStatus::GEGameStatus(uint8_t aStatus, const std::string& password, const std::string& mod) : status(aStatus)
{
    // The limit is one less than the array's size, which leaves the last byte for the terminator.
    // Both arrays start zeroed by their member initializers, before this body runs.
    copyEventText(reconnectPassword, sizeof reconnectPassword, password, sizeof reconnectPassword - 1);
    copyEventText(modName, sizeof modName, mod, c_gameStatusModChars);
}

void GEGameStatus::writeFields(BitStream& stream)
{
    stream.writeUInt(status, 8);
    // Any status but a restart ends after its one byte. The reader makes the same test on the
    // status it has just read, so the two conditions must change together.
    if (status != c_gameStatusRestart)
        return;
    writeFixedText(stream, reconnectPassword, sizeof reconnectPassword);
    // strlen needs modName to be terminated; the array has one byte more than the longest name for
    // that purpose.
    writeCountedText(stream, modName, uint32_t(std::strlen(modName)));
}

bool GEGameStatus::readFields(BitStream& stream)
{
    status = uint8_t(stream.readUInt(8));
    // Cleared before the status is tested, so an event object that is read into twice does not
    // keep the password or mod of an earlier restart.
    std::memset(reconnectPassword, 0, sizeof reconnectPassword);
    modName[0] = '\0';
    if (status != c_gameStatusRestart)
        return true;
    readFixedText(stream, reconnectPassword, sizeof reconnectPassword);
    // The mod name decides the result of the whole read. The fields before it have no failure path
    // of their own here.
    return readCountedText(stream, modName, sizeof modName, c_gameStatusModChars);
}

// The cast matters: a uint8_t put into a stream prints as a character, so status 5 would show up
// as a control code instead of the digit.
void GEGameStatus::appendTrace(std::ostream& line) { line << " Status " << int(status); }

// ---- scores and statistics ----

void GEScoreMsg::writeFields(BitStream& stream)
{
    stream.writeRange(kind, 0, c_scoreKinds);
    stream.writeUInt(playerId, 8);
    // The kind was written first because it decides whether the remaining 48 bits (8 + 32 + 8)
    // follow. A flag capture, kind 0, stops here; a kill, kind 3, goes on.
    if (!hasVictim())
        return;
    stream.writeUInt(victimId, 8);
    stream.writeUInt(templateId, 32);
    stream.writeUInt(value, 8);
}

bool GEScoreMsg::readFields(BitStream& stream)
{
    kind = stream.readRange(0, c_scoreKinds);
    playerId = uint8_t(stream.readUInt(8));
    // Reset first, so that a kind without a victim leaves zeros instead of what an earlier read
    // put there. hasVictim() can be asked only now, since it looks at the kind read above.
    victimId = 0;
    templateId = 0;
    value = 0;
    if (hasVictim()) {
        victimId = uint8_t(stream.readUInt(8));
        templateId = stream.readUInt(32);
        value = uint8_t(stream.readUInt(8));
    }
    return true;
}

template <GameEventType Type>
void GEStatsEvent<Type>::writeFields(BitStream& stream)
{
    stream.writeUInt(playerId, 8);
    stream.writeUInt(count, 8);
    // The loop runs over the whole array and does not look at count, so the event has one fixed
    // size: 16 bits of head and 48 bits per entry, 496 bits for ten entries.
    for (const Entry& entry : entries) {
        stream.writeUInt(entry.templateId, 32);
        stream.writeUInt(entry.number, 16);
    }
}

template <GameEventType Type>
bool GEStatsEvent<Type>::readFields(BitStream& stream)
{
    playerId = uint8_t(stream.readUInt(8));
    count = uint8_t(stream.readUInt(8));
    // Entries past count are read as well. Stopping at count would leave their bits in the stream,
    // and the next reader would start in the middle of them.
    for (Entry& entry : entries) {
        entry.templateId = stream.readUInt(32);
        entry.number = uint16_t(stream.readUInt(16));
    }
    return true;
}

// The member functions are defined in this source file, so other files can link only against the
// instances named here. A further statistics event needs its own line, or its writeFields and
// readFields stay undefined.
template class GEStatsEvent<GameEventType::GEStatsKills>;
template class GEStatsEvent<GameEventType::GEStatsShots>;
template class GEStatsEvent<GameEventType::GEStatsHits>;

// ---- GEVote ----

bool GEVote::serialize(BitStream& stream)
{
    // Logged before the base class does its work, so the line shows what the event held on entry.
    // The int casts keep the byte counters from printing as characters.
    DebugMessage(kov2::DTDebug, c_gameEventsStateSource, __LINE__)
        << int(m_voteItem) << "|" << int(m_votesYes) << "|" << int(m_votesNeeded) << "|" << m_voteTime << "|"
        << m_voteStatus << "|" << m_voteType;
    return GameEvent::serialize(stream);
}

void GEVote::writeFields(BitStream& stream)
{
    // Five bytes in a fixed order. readFields walks the same five members through pointers, so
    // both lists have to be changed alike.
    for (uint8_t value : {m_voteItem, m_votesYes, m_votesNo, m_votesNeeded, m_voteCaster})
        stream.writeUInt(value, 8);
    writeFloat(stream, m_voteTime);
    stream.writeRange(m_voteStatus, 0, c_voteStatuses);
    stream.writeRange(m_voteType, 0, c_voteTypes);
}

bool GEVote::readFields(BitStream& stream)
{
    for (uint8_t* value : {&m_voteItem, &m_votesYes, &m_votesNo, &m_votesNeeded, &m_voteCaster})
        *value = uint8_t(stream.readUInt(8));
    m_voteTime = readFloat(stream);
    m_voteStatus = stream.readRange(0, c_voteStatuses);
    m_voteType = stream.readRange(0, c_voteTypes);
    return true;
}

void GEVote::appendTrace(std::ostream& line) { line << " VoteType:" << m_voteType << " voteItem " << int(m_voteItem); }

// ---- GEChatFragment ----

GEChatFragment::GEChatFragment(const ChatMessage& message, int32_t position, int32_t count, bool isFirst)
    : first(isFirst), toAll(message.toAll != 0), fromServer(message.fromServer), broadcast(message.broadcast),
      senderId(message.senderId), totalLength(uint8_t(message.length))
{
    // Clipping comes first, because the piece must fit both the text array and the 4-bit length on
    // the wire. A call with count 20 is logged and carries on with 15.
    if (count > int32_t(c_chatFragmentBytes)) {
        DebugMessage(kov2::DTWarning, c_gameEventsStateSource, __LINE__)
            << "chat fragment to large for buffer; clipping! Adjust your call (saw:" << count
            << ", max:" << c_chatFragmentBytes << ")";
        count = int32_t(c_chatFragmentBytes);
    }
    // Never past the message's own text.
    position = std::clamp(position, 0, int32_t(sizeof message.text));
    // With position already within 0..sizeof text, the difference cannot be negative and the clamp
    // has a valid range. If 10 bytes remain after position, a count of 15 becomes 10; at the very
    // end it becomes 0 and the fragment is empty.
    count = std::clamp(count, 0, int32_t(sizeof message.text) - position);
    length = uint8_t(count);
    std::memcpy(text, message.text + position, size_t(count));
}

void GEChatFragment::writeFields(BitStream& stream)
{
    stream.writeBool(first);
    // Flags, sender and total length travel once, with the first piece. Later pieces are just the
    // first flag, a length and bytes, so the receiver has to remember the header.
    if (first) {
        stream.writeBool(toAll);
        stream.writeBool(fromServer);
        stream.writeBool(broadcast);
        // A message from the server has no sender to name, so the byte is left out; the reader
        // keeps -1 in that case.
        if (!fromServer)
            stream.writeUInt(uint32_t(senderId) & 0xffu, 8);
        stream.writeUInt(totalLength, 8);
    }
    // Four bits hold 0..15, which is the full range of a fragment. A larger c_chatFragmentBytes
    // would need a wider field here and in readFields.
    stream.writeUInt(length, 4);
    if (length > 0)
        stream.writeBits(text, uint32_t(length) * 8);
}

bool GEChatFragment::readFields(BitStream& stream)
{
    first = stream.readBool();
    // Defaults for what the stream may omit: a later fragment carries none of these, and a server
    // message carries no sender.
    toAll = fromServer = broadcast = false;
    senderId = -1;
    totalLength = 0;
    if (first) {
        toAll = stream.readBool();
        fromServer = stream.readBool();
        broadcast = stream.readBool();
        if (!fromServer)
            senderId = int32_t(stream.readUInt(8));
        totalLength = uint8_t(stream.readUInt(8));
    }
    // The 4-bit length cannot exceed 15, so the bytes read next fit the text array. They get no
    // terminator; users of text must go by length.
    length = uint8_t(stream.readUInt(4));
    if (length > 0)
        stream.readBits(text, uint32_t(length) * 8);
    return true;
}

// ---- GERadioMessage ----

void GERadioMessage::writeFields(BitStream& stream)
{
    stream.writeUInt(messageType, 16);
    stream.writeBool(broadcast);
    stream.writeUInt(playerId, 8);
}

bool GERadioMessage::readFields(BitStream& stream)
{
    messageType = uint16_t(stream.readUInt(16));
    broadcast = stream.readBool();
    playerId = uint8_t(stream.readUInt(8));
    return true;
}

void GERadioMessage::appendTrace(std::ostream& line)
{
    // playerId is cast because a byte would print as a character; the 16-bit messageType prints as
    // a number without help.
    line << "PlayerID:" << int(playerId) << " MessageType:" << messageType << " broadcast: " << broadcast;
}

// ---- GERemoteCommand ----

void GERemoteCommand::writeFields(BitStream& stream)
{
    // Both texts go out as fields of the arrays' full size, so the reader needs no length and
    // finds the command at a constant offset.
    writeFixedText(stream, password, sizeof password);
    writeFixedText(stream, command, sizeof command);
}

bool GERemoteCommand::readFields(BitStream& stream)
{
    readFixedText(stream, password, sizeof password);
    readFixedText(stream, command, sizeof command);
    return true;
}

// The password is a secret: the line shows that one was given, never what.
void GERemoteCommand::appendTrace(std::ostream& line)
{
    // strnlen bounds the search, since a command that fills its array has no terminator to stop
    // at.
    line << " password:****" << " Command:" << shownRemoteCommand(std::string(command, strnlen(command, sizeof command)));
}

// Gives the form of a console line that may be logged. The first word is split at its first dot
// into object and method, and the registry is asked whether that method takes secret arguments. If
// so, all after the word becomes stars: "obj.method abc" turns into "obj.method ****". Lines
// without a dotted first word, and methods without secrets, come back unchanged.
std::string shownRemoteCommand(const std::string& line)
{
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return line;
    // A line of one word has no blank after it, so the word then ends with the line.
    size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos)
        end = line.size();
    // A view into line, not a copy; it is valid only while line is, which covers the registry call
    // below.
    const std::string_view word = std::string_view(line).substr(begin, end - begin);
    const size_t dot = word.find('.');
    if (dot == std::string_view::npos ||
        !kov2::ConsoleMethodRegistry::instance().hasSecretArguments(word.substr(0, dot), word.substr(dot + 1)))
        return line;
    // Cut from the start of line, so leading blanks stay. The stars appear even if no argument was
    // given.
    return line.substr(0, end) + " ****";
}

} // namespace tovi::tw
