// The game events of the game state, chat, votes, scores and remote commands (see GameEvents.h for how they are written).
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEventSizes.h"

namespace tovi::tw {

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

    // Kept first among the members because it also travels first; the constructor's parameters
    // have a different order, so take care when passing the two ratios and the flags.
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

// Tells a client the state of the game. For most states that is a single byte; a restart also
// hands over what is needed to come back: the reconnect password and the mod.
class GEGameStatus final : public GameEvent {
public:
    GEGameStatus() = default;
    // Leaves password and mod empty. That suits every status but a restart, since those two are
    // not sent for the others.
    explicit GEGameStatus(uint8_t aStatus) : status(aStatus) {}
    // A restart (status 5) with the reconnect password (4 characters kept) and the mod (31).
    GEGameStatus(uint8_t status, const std::string& reconnectPassword, const std::string& mod);
    GameEventType getType() const override { return GameEventType::GEGameStatus; }

    // Decides the shape of the event: the two texts below travel only if it equals
    // c_gameStatusRestart.
    uint8_t status = 0;
    char reconnectPassword[c_reconnectPasswordBytes] = {};
    // One byte more than the longest name, for the terminator that writeFields relies on when it
    // measures the text.
    char modName[c_gameStatusModChars + 1] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

// Has one fields() list in place of a writeFields and readFields pair. The order and the widths
// stand in a single place and cannot drift apart.
class GEFlagHolder final : public FieldsEvent<GEFlagHolder, GameEventType::GEFlagHolder> {
public:
    GEFlagHolder() = default;
    GEFlagHolder(bool aPickedUp, uint8_t aPlayerId) : pickedUp(aPickedUp), playerId(aPlayerId) {}

    bool pickedUp = false;
    uint8_t playerId = 0;

    template <class Io>
    void fields(Io& io)
    {
        // A bool is passed without a width, an integer with its number of bits.
        io(pickedUp);
        io(playerId, 8);
    }
};

// Two bytes, listed once in fields() for FieldsEvent. Swapping the two calls would swap the values
// for a peer that uses the old order.
class GEControlPointCaptured final : public FieldsEvent<GEControlPointCaptured, GameEventType::GEControlPointCaptured> {
public:
    GEControlPointCaptured() = default;
    GEControlPointCaptured(uint8_t aFirst, uint8_t aSecond) : first(aFirst), second(aSecond) {}

    uint8_t first = 0;
    uint8_t second = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(first, 8);
        io(second, 8);
    }
};

// A score event of one player. Kinds 3 and 6 also name a victim, a template and a value; for the
// other kinds these stay 0 and are not sent, even if the constructor was given them.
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
    // Shared by writer and reader to decide whether the victim's fields are in the stream. A new
    // kind with a second player must be added here, which changes the format for both ends at
    // once.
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
        // Sent in 16 bits, so the highest number an entry can report is 65535.
        uint16_t number = 0;
    };
    GEStatsEvent() = default;
    GameEventType getType() const override { return Type; }

    uint8_t playerId = 0;
    // An index, not an amount: 2 means that entries 0, 1 and 2 are valid. Loops over the entries
    // therefore run up to and including count.
    uint8_t count = 0; // index of the last valid entry
    Entry entries[c_statsEntries] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};
using GEStatsKills = GEStatsEvent<GameEventType::GEStatsKills>;
using GEStatsShots = GEStatsEvent<GameEventType::GEStatsShots>;
using GEStatsHits = GEStatsEvent<GameEventType::GEStatsHits>;

// The state of a vote: the item, the tallies, the caster, the time and the kind. The fields are
// public, and there is no constructor that sets them, so the sender fills in each one.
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
    // Must stay within its range, because it is written with writeRange and not as a plain
    // integer. The same goes for the type below.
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

    // Marks the piece that brings the header. In the other pieces toAll, fromServer, broadcast,
    // senderId and totalLength hold their defaults after a read and say nothing about the message.
    bool first = false;
    bool toAll = false;
    bool fromServer = false;
    bool broadcast = false;
    // -1 means that no sender was given: the message is from the server, or this is not the first
    // fragment.
    int32_t senderId = -1;
    // Length of the whole message, unlike length below, which counts the bytes of this piece. A
    // message of 40 bytes needs three pieces of 15, 15 and 10, each with its own length, and 40 is
    // sent once.
    uint8_t totalLength = 0;
    uint8_t length = 0;
    char text[c_chatFragmentBytes] = {}; // no NUL

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
};

// A radio call of a player. It takes 25 bits, 16 for the type, one for the flag and 8 for the
// player, and has no optional part.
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
    // May be filled to the last byte, so code that reads it as a string has to bound the length by
    // the array's size, as appendTrace does.
    char command[c_remoteCommandBytes] = {};

protected:
    void writeFields(kov2::BitStream& stream) override;
    bool readFields(kov2::BitStream& stream) override;
    void appendTrace(std::ostream& line) override;
};

} // namespace tovi::tw
