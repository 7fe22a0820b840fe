/*
 * Sends player actions from a sliding window and sorts out the new ones on arrival. addAction
 * fills m_window, and write sends the whole window again in each packet without emptying it. read
 * decodes into the separate m_received, then pushes what lies beyond m_lastReceivedSequence into
 * the player's action buffer, so sending and receiving share no action storage.
 */
#include "TWMultiPlayer/PlayerActionManager.h"

#include <cstdint>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "TWGame/TWPlayer.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using kov2::DTError;
using kov2::DTWarning;

namespace {
constexpr const char* c_playerActionManagerSource = "TWMultiPlayer\\PlayerActionManager";
}

PlayerActionManager::PlayerActionManager()
{
    const PlayerAction neutral = PlayerAction::fromInput(kov2::io::PlayerInput());
    for (ActionEntry& entry : m_window)
        entry = ActionEntry{neutral, 0};
}

// Entries must come with consecutive sequence numbers: write sends only the oldest one's number
// and the reader counts up from it, so a gap would misnumber the later actions.
void PlayerActionManager::addAction(const ActionEntry& entry)
{
    if (m_actionCount < c_window) {
        m_window[m_actionCount++] = entry;
        return;
    }
    for (int32_t i = 1; i < c_window; ++i)
        m_window[i - 1] = m_window[i];
    m_window[c_window - 1] = entry;
}

uint32_t PlayerActionManager::write(BitStream& stream, PacketStatus&, uint32_t budget)
{
    if (m_player == nullptr)
        return 0;
    StreamPart part(stream, budget, c_countBits);
    if (!part.isOpen())
        return 0;
    if (m_actionCount == 0)
        return part.discard();
    bool ok = stream.writeSignedInt(m_window[0].sequence, c_sequenceBits);
    stream.clearError();
    int32_t written = 0;
    while (ok && written < m_actionCount) {
        ok = m_window[written].action.write(stream);
        if (ok)
            ++written;
    }
    // The window is sent whole or not at all. Three actions take 4 + 32 + 3 * 104 = 348 bits, and
    // running out of room partway fails the manager instead of sending fewer.
    if (!ok) {
        DebugMessage(DTError, c_playerActionManagerSource, __LINE__)
            << kov2::formatString("PlayerActionManager failed to write stream size %d numNewActions %d",
                                  int(stream.getSizeInBytes()), int(written));
        m_failed = c_failed;
        return part.discard();
    }
    return part.finish(uint32_t(m_actionCount));
}

bool PlayerActionManager::failRead(BitStream& stream)
{
    DebugMessage(DTWarning, c_playerActionManagerSource, __LINE__) << "Failed to read playerActions";
    stream.clearError();
    m_failed = c_failed;
    return false;
}

ActionBuffer* PlayerActionManager::actionBuffer() const
{
    TWPlayer* player = TWPlayer::from(m_player);
    return player != nullptr ? player->getActionBuffer() : nullptr;
}

bool PlayerActionManager::read(BitStream& stream)
{
    const uint32_t start = stream.getBitPosition();
    const uint32_t count = stream.readUInt(c_countBits);
    // Held in 64 bits so that the range check below cannot overflow: 2147483646 with a count of 3
    // would end at 2147483648 and is refused. An empty part has no sequence field.
    const int64_t first = count > 0 ? int64_t(stream.readSignedInt(c_sequenceBits)) : 0;
    // A peer never sends more than the window; numbers past the 32-bit range name no action.
    if (stream.isError() || count > uint32_t(c_window) ||
        first + int64_t(count) - 1 > int64_t(std::numeric_limits<int32_t>::max()))
        return failRead(stream);
    // All actions are decoded before the first is pushed, so a part that breaks off halfway leaves
    // the action buffer and the last sequence untouched.
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_received[i].action.read(stream))
            return failRead(stream);
        m_received[i].sequence = int32_t(first + int64_t(i));
    }
    ActionBuffer* buffer = actionBuffer();
    for (uint32_t i = 0; i < count; ++i) {
        // Drops the overlap of consecutive packets: after 7, a part with 6, 7 and 8 pushes only 8.
        // The number advances even without a buffer, so those actions are not taken later.
        if (m_received[i].sequence <= m_lastReceivedSequence)
            continue;
        m_lastReceivedSequence = m_received[i].sequence;
        if (buffer != nullptr)
            buffer->pushWithSequence(m_received[i]);
    }
    m_bitsRead = int32_t(stream.getBitPosition() - start);
    return true;
}

} // namespace tovi::tw
