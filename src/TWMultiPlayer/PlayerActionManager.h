/*
 * The player-action stream (manager id 0): a client's sampled input on its
 * way to the server. The client hands every action it numbered in its
 * player's action buffer to the manager, and every packet carries the
 * newest three (fewer at the start); the server's manager appends each
 * action it has not seen yet to the remote player's action buffer, from
 * which the server's tick takes one per tick. Nothing is acknowledged: the
 * overlap of consecutive packets is the only protection against loss.
 *
 *     const ActionEntry& entry = buffer.push(PlayerAction::fromInput(input));   // client, per tick
 *     connection.getPlayerActionManager()->addAction(entry);
 *
 * The part: a 4-bit count n (1..3), the first action's sequence number as a
 * signed 32-bit value (sign bit, 31 bits of magnitude), then n actions of
 * 104 bits; action i carries the first number plus i.
 */
#pragma once

#include <cstdint>

#include "TWGame/PlayerAction.h"
#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class PlayerActionManager : public StreamManagerBase {
public:
    static constexpr int32_t c_window = 3;
    static constexpr uint32_t c_countBits = 4;
    static constexpr uint32_t c_sequenceBits = 32;
    // What a failed manager reports through hasFailed.
    static constexpr int32_t c_failed = 2;

    PlayerActionManager();

    // The newest actions, at most three, oldest first.
    void addAction(const ActionEntry& entry);
    // Without a player the manager writes nothing; the server's reads go to its action buffer.
    void setPlayer(kov2::world::IPlayer* player) { m_player = player; }
    kov2::world::IPlayer* getPlayer() const { return m_player; }

    // IStreamManager
    bool read(kov2::BitStream& stream) override;
    void handlePacketStatus(const PacketStatus&, uint8_t) override {}
    uint32_t write(kov2::BitStream& stream, PacketStatus& status, uint32_t budget) override;

    int32_t getBitsRead() const { return m_bitsRead; }
    int32_t getActionCount() const { return m_actionCount; }
    int32_t getLastReceivedSequence() const { return m_lastReceivedSequence; }

private:
    bool failRead(kov2::BitStream& stream);
    ActionBuffer* actionBuffer() const;

    int32_t m_bitsRead = 0;
    ActionEntry m_window[c_window];
    int32_t m_actionCount = 0;
    int32_t m_lastReceivedSequence = -1;
    kov2::world::IPlayer* m_player = nullptr;
    ActionEntry m_received[c_window];
};

} // namespace tovi::tw
