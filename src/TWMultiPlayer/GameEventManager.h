/*
 * The game event stream (manager id 1): events reach the peer once and in
 * order. Queued events go out in numbered blocks (index 0..31, one block per
 * packet, up to 255 events); the packet delivery verdicts confirm blocks or
 * put them back for writing again under the same index, before any new one;
 * at most 14 blocks wait for confirmation. A confirmed block's events hear
 * acknowledged() in send order. The receiver holds blocks that arrive early
 * and delivers events strictly in block order:
 *
 *     manager->sendEvent(&event);                        // a copy is queued
 *     manager->sendDestroyObject(17);                     // or a sender builds it
 *     while (GameEvent* event = manager->nextReceivedEvent()) { ...; delete event; }
 *
 * The part: an 8-bit event count, a 5-bit block index, a resend flag, then
 * each event's 7-bit type id and payload. A peer that never confirms cannot
 * make the send queue grow without bound: above 4,096 waiting events the
 * manager fails (its owner closes the connection).
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

struct SetLevelRecord;

class GameEventManager : public StreamManagerBase {
public:
    static constexpr uint32_t c_countBits = 8;
    static constexpr uint32_t c_indexBits = 5;
    static constexpr uint32_t c_headerBits = c_countBits + c_indexBits + 1;
    static constexpr uint32_t c_blockIndices = 32;
    static constexpr uint32_t c_sendWindow = 15;
    static constexpr uint32_t c_maxBlockEvents = 255;
    static constexpr uint32_t c_maxQueuedEvents = 4096;
    // Failure states.
    static constexpr int32_t c_resendOverflow = 1;
    static constexpr int32_t c_readFailed = 2;
    static constexpr int32_t c_queueOverflow = 3;

    GameEventManager() = default;
    // Logs the counts and frees every event it still holds.
    ~GameEventManager() override;

    // Queues a copy of the event; false for a type without a maker.
    bool sendEvent(const GameEvent* event);
    // Takes the event over and numbers it; false for null or a full queue.
    bool queueEvent(GameEvent* event);
    // The next delivered event, the caller's to delete; null when none.
    GameEvent* nextReceivedEvent();

    bool sendDestroyPlayer(uint8_t playerId);
    // The password is cut to 8 characters; a command above 63 is not sent.
    bool sendRemoteCommand(const std::string& password, const std::string& command);
    // GESetLevel, then GESessionId with the id text; true when both are queued.
    bool sendSetLevel(const SetLevelRecord& level);
    bool sendCreatePlayerRequest(const std::string& name, uint32_t team);
    // The announcement of a game player (TWPlayer).
    bool sendCreatePlayer(kov2::world::IPlayer* player, bool remote);
    bool sendDestroyObject(uint16_t objectId);
    bool sendCreateMultipleObjects(uint32_t templateId, uint16_t firstId, uint32_t count);
    bool sendCreateObject(uint32_t templateId, uint16_t objectId, bool hasTransform, const kov2::Vec3& position,
                          const kov2::Vec3& rotation);

    // IStreamManager
    bool read(kov2::BitStream& stream) override;
    void handlePacketStatus(const PacketStatus& status, uint8_t delivered) override;
    uint32_t write(kov2::BitStream& stream, PacketStatus& status, uint32_t budget) override;

    void setVerbose(bool verbose) { m_verbose = verbose; }
    // The lines of each event queued and each block written, delivered or
    // confirmed come at the pace of the connection, like the events'
    // traces: written only under the same switch (gameEventTraceOn).
    bool sendTraced() const { return m_verbose && gameEventTraceOn(); }
    uint32_t getQueuedCount() const { return m_sendQueue.count(); }
    uint32_t getDeliveredCount() const { return m_delivered.count(); }
    uint32_t getNextSendBlock() const { return m_nextSendBlock; }
    uint32_t getNextExpectedBlock() const { return m_nextExpectedBlock; }
    uint32_t getLastConfirmedBlock() const { return m_lastConfirmedBlock; }
    size_t getSavedBlocks() const { return m_saveQueue.size(); }
    size_t getResendBlocks() const { return m_resendQueue.size(); }
    size_t getWaitingBlocks() const { return m_receivedBlocks.size(); }
    int32_t getEventsQueued() const { return m_eventsQueued; }
    int32_t getEventsWritten() const { return m_eventsWritten; }
    int32_t getEventsRead() const { return m_eventsRead; }
    int32_t getEventsDelivered() const { return m_eventsDelivered; }
    int32_t getBitsRead() const { return m_bitsRead; }
    // Events queued and not yet confirmed in order: waiting, written, lost or acknowledged out of order.
    uint32_t getUnacknowledgedCount() const;

private:
    struct Block {
        uint32_t index = 0;
        GameEventList events;
    };

    // Writes the event and traces it; false (the stream as before) when it does not fit.
    bool writeEvent(kov2::BitStream& stream, GameEvent& event);
    // The resend path; false when the block no longer fits (the manager fails).
    bool writeResend(kov2::BitStream& stream, Block& block);
    void writeNewBlock(kov2::BitStream& stream, GameEventList& events);
    // Fewer than 14 blocks wait for their confirmation.
    bool windowIsOpen() const;
    bool confirmNextBlock();
    GameEvent* readEvent(kov2::BitStream& stream);
    bool failRead(kov2::BitStream& stream, const char* message);
    void deliverInOrder();
    // Queues an event a sender built; false (logged) without one.
    bool queueBuilt(GameEvent* event, const char* failure);

    GameEventList m_sendQueue;
    std::deque<Block> m_saveQueue;
    std::deque<Block> m_resendQueue;
    std::map<uint32_t, GameEventList> m_receivedBlocks;
    GameEventList m_delivered;
    uint32_t m_nextSendBlock = 0;
    uint32_t m_nextExpectedBlock = 0;
    uint32_t m_lastConfirmedBlock = c_blockIndices - 1;
    int32_t m_eventsQueued = 0;
    int32_t m_eventsWritten = 0;
    int32_t m_eventsRead = 0;
    int32_t m_eventsDelivered = 0;
    bool m_verbose = true;
    GameEventList m_acknowledged[c_blockIndices];
    bool m_acknowledgedFilled[c_blockIndices] = {};
    int32_t m_bitsRead = 0;
};

} // namespace tovi::tw
