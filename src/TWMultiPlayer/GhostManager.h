/*
 * The ghost manager of a connection (stream manager id 2): it keeps one
 * client's picture of the world's networked objects up to date. On the
 * server every object the client should know has a ghost here, a record of
 * the state parts still to send (one mask word per networkable group), how
 * urgent it is and whether the client must drop it. Each packet carries the
 * most urgent ghosts that fit; a lost entry is not resent as it was, its
 * state bits go back to the ghost so the next entry carries fresh values.
 * On the client the same class reads the part and applies it to the objects.
 *
 *     ghosts->addGhost(descriptor, -1.0f, false);   // server: always replicated
 *     ghosts->beginScopePass();                      // every 0.1 s, then addGhost per relevant object
 *     ghosts->addStateMasks(changed);                // once per frame
 *     ghosts->update(serverTick);                    // before the connection writes
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Engine/World/Networkable.h"
#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::kov2::io {
class NetworkableDescriptor;
}
namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class TWPlayer;

// Dirty bits of one object: a word per networkable group.
struct StateMaskSet {
    static constexpr uint32_t c_maxWords = 12;
    // The count first: the first words share its cache line.
    uint32_t count = 0;
    std::array<uint32_t, c_maxWords> words{};

    // Inline: every queue pass and every state mask pass asks them of each ghost.
    bool any() const
    {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < count; ++i)
            bits |= words[i];
        return bits != 0;
    }
    void clear() { words.fill(0); }
    void orWith(const StateMaskSet& other)
    {
        for (uint32_t i = 0, n = std::min(count, other.count); i < n; ++i)
            words[i] |= other.words[i];
    }
    // Clears the bits other has set.
    void remove(const StateMaskSet& other)
    {
        for (uint32_t i = 0, n = std::min(count, other.count); i < n; ++i)
            words[i] &= ~other.words[i];
    }
};

class GhostManager : public StreamManagerBase {
public:
    static constexpr uint16_t c_ghostIdCount = 1023;
    static constexpr float c_boost = 10000.0f;
    static constexpr float c_permanentScopePriority = 255.0f;
    static constexpr int32_t c_stateCurrent = 1;
    static constexpr int32_t c_stateLeaving = 3;
    static constexpr uint32_t c_kindUpdate = 1;
    static constexpr uint32_t c_kindDeletion = 3;
    static constexpr uint32_t c_maxTriedPerPacket = 40;
    static constexpr uint32_t c_maxEntriesPerPart = 255;
    static constexpr uint32_t c_headerBits = 41;
    static constexpr int32_t c_failedRead = 2;
    static constexpr double c_ticksPerSecond = 30.0;
    static constexpr int32_t c_baselineSlots = 8;
    static constexpr uint32_t c_maxCorrectionBits = 4095;
    // Delta corrections between two full ones (the game setting numDeltasPerBaseLine).
    static int32_t numDeltasPerBaseLine;

    // Client: what the game client does with a correction it read (the
    // control object's id, the server's last applied action, the server
    // tick, the tick length); false fails the read.
    using CorrectionHandler = std::function<bool(uint16_t, int32_t, uint32_t, float)>;

    // What every packet's update reads comes first.
    struct Ghost {
        float accumulatedPriority = 0.0f;
        float priority = c_boost;
        int32_t state = c_stateCurrent;
        bool enabled = true;
        bool permanent = false;
        uint8_t sentCount = 0;
        uint16_t ghostId = 0;
        uint16_t networkId = 0;
        StateMaskSet stateMask;
        kov2::io::NetworkableDescriptor* descriptor = nullptr;
    };

    GhostManager() = default;
    ~GhostManager() override;

    // Creates the object's ghost or refreshes it; a negative priority makes it permanent.
    void addGhost(kov2::io::NetworkableDescriptor* descriptor, float priority, bool keepHigher);
    // The object was destroyed: its ghost leaves the client's scope.
    void markDeleted(uint16_t networkId);
    void addStateMasks(const std::vector<std::pair<kov2::io::NetworkableDescriptor*, StateMaskSet>>& changed);
    void forceInScope(uint16_t networkId);
    void removeFromForcedScope(uint16_t networkId);
    // Every non-permanent ghost leaves unless the relevance pass that follows adds it again.
    void beginScopePass();
    // Queues every enabled ghost with something to send, growing its urgency.
    void update(uint32_t serverTick);
    // Removes the ghosts whose deletion went out (all leaving ones when forced).
    void deleteGhosts(bool force);
    void clearAll();

    // Server, before each write of a connection with a player: the object
    // it controls and the last action applied, to correct the client with.
    void setControlObject(TWPlayer* player, uint32_t frame);
    // The same from the player's last applied action and control object's network id.
    void setControlObject(int32_t lastTakenSequence, uint16_t controlNetworkId);
    // Sent with the next correction, then cleared.
    void setCorrectionResetFlag() { m_correctionResetFlag = true; }
    void setCorrectionHandler(CorrectionHandler handler) { m_correctionHandler = std::move(handler); }
    // The connection's player: on the client the local player, whose view and vehicle decide what leaves the world view.
    void setPlayer(kov2::world::IPlayer* player) { m_player = player; }

    bool read(kov2::BitStream& stream) override;
    void handlePacketStatus(const PacketStatus& status, uint8_t delivered) override;
    uint32_t write(kov2::BitStream& stream, PacketStatus& status, uint32_t budget) override;

    const Ghost* findGhost(uint16_t networkId) const;
    size_t getGhostCount() const { return m_ghostCount; }
    const std::set<uint16_t>& getForcedScope() const { return m_forcedScope; }
    uint32_t getServerTick() const { return m_serverTick; }
    size_t getInFlightCount() const { return m_inFlight.size(); }
    int32_t getAcknowledgedBaseline() const { return m_acknowledgedBaseline; }
    // Client: network ids whose object left this client's scope.
    const std::set<uint16_t>& getOutOfScope() const { return m_outOfScope; }
    // Client: an object made from the server's word waits out of the world
    // view until its first state, which brings it in as a return to scope does.
    void awaitFirstState(uint16_t networkId) { m_outOfScope.insert(networkId); }

    // Ghost ids: 0..1022 first in order, a released id only after every other free one.
    bool allocateGhostId(uint16_t& id);
    void releaseGhostId(uint16_t id);

private:
    struct SentEntry {
        uint32_t kind = c_kindUpdate;
        uint16_t ghostId = 0;
        uint16_t networkId = 0;
        StateMaskSet mask;
    };
    struct PacketRecord {
        std::vector<SentEntry> entries;
        uint16_t controlNetworkId = 0;
        int32_t sequence = -1;
        int32_t baselineSlot = -1;
    };
    // A queued ghost with its urgency at the update, so that ordering reads no ghost.
    struct QueuedGhost {
        float accumulatedPriority;
        uint32_t ghostId;
    };
    // Equal urgencies go by ghost id, so that the order is one whatever the selection.
    struct MoreUrgent {
        bool operator()(const QueuedGhost& a, const QueuedGhost& b) const
        {
            return a.accumulatedPriority > b.accumulatedPriority ||
                   (a.accumulatedPriority == b.accumulatedPriority && a.ghostId < b.ghostId);
        }
    };
    // Entry lists of reported packets kept for the next packets.
    static constexpr size_t c_spareEntryLists = 4;
    // Queues up to this long are selected from by comparisons alone.
    static constexpr size_t c_selectDirectlyBelow = 128;
    static void selectMostUrgent(QueuedGhost* queue, size_t n, size_t count);

    void clearSendQueue();
    // The most urgent ghost not taken yet; null when none is left.
    Ghost* nextToSend();
    void unqueue(const Ghost* ghost);
    Ghost* findById(uint16_t ghostId);
    Ghost* findByNetworkId(uint16_t networkId);
    bool startsDisabled(kov2::io::NetworkableDescriptor* descriptor) const;
    bool writeEntry(kov2::BitStream& stream, uint32_t kind, Ghost* ghost, uint16_t networkId);
    void writeGhosts(kov2::BitStream& stream);
    bool writeCorrection(kov2::BitStream& stream);
    bool writeCorrectionState(kov2::BitStream& stream, kov2::io::NetworkableDescriptor* descriptor);
    bool readEntry(kov2::BitStream& stream);
    bool readCorrection(kov2::BitStream& stream);
    bool readCorrectionState(kov2::BitStream& stream, kov2::io::NetworkableDescriptor* descriptor);
    bool readUpdate(kov2::BitStream& stream, uint16_t networkId);
    void readDeletion(uint16_t networkId);
    bool fail(const char* warning);

    // Ghosts by id: a slot per ghost id, so every pass walks them in id order.
    template <class Visit>
    void forEachGhost(Visit visit)
    {
        if (m_ghostCount == 0)
            return;
        for (uint16_t id = 0; id < c_ghostIdCount; ++id)
            if (m_ghostInUse[id] != 0)
                visit(m_ghostsById[id]);
    }
    // The tables below are made with the first ghost: a connection that has
    // none yet (one that is joining) costs little to make and to walk.
    void makeTables();
    // Ghost ids by network id (c_noGhost for none): 128 KiB per connection for a lookup without search.
    static constexpr uint16_t c_noGhost = 0xFFFF;
    static constexpr size_t c_networkIdCount = size_t(1) << 16;
    std::unique_ptr<uint16_t[]> m_ghostIdByNetworkId;
    // One record per ghost id, side by side; a slot counts while its in-use mark is set.
    std::vector<Ghost> m_ghostsById;
    std::vector<uint8_t> m_ghostInUse;
    size_t m_ghostCount = 0;
    // The ghosts to send, the first m_sendSize of the table: [m_sendNext, m_sendSorted) most
    // urgent first, the rest in no order.
    std::vector<QueuedGhost> m_sendQueue;
    size_t m_sendSize = 0;
    size_t m_sendNext = 0;
    size_t m_sendSorted = 0;
    // False only when no ghost is leaving the scope.
    bool m_mayHaveLeaving = false;
    std::vector<std::vector<SentEntry>> m_spareEntries;
    std::deque<uint16_t> m_freeGhostIds;
    bool m_ghostIdsFilled = false;
    bool m_outOfIdsReported = false;
    std::set<uint16_t> m_forcedScope;
    uint32_t m_serverTick = 0;
    double m_serverTime = 0.0;

    PacketRecord m_currentPacket;
    uint32_t m_entriesWritten = 0;
    std::list<PacketRecord> m_inFlight;
    std::deque<uint16_t> m_resendQueue; // network ids of deletions to write again
    std::map<uint16_t, StateMaskSet> m_lostMasks;

    bool m_correctionEnabled = false;
    uint16_t m_controlNetworkId = 0;
    int32_t m_pendingSequence = -1;
    int32_t m_lastSentSequence = -1;
    int32_t m_baselineWritten = -1;
    int32_t m_acknowledgedBaseline = -1;
    int32_t m_lastBaselineSlot = 0;
    int32_t m_deltasLeft = 0;
    bool m_correctionResetFlag = false;
    bool m_oversizeReported = false;
    // Server: what each full correction sent; client: what each one stored.
    std::unique_ptr<kov2::world::BaselineRecord[]> m_baselines{new kov2::world::BaselineRecord[c_baselineSlots]()};
    uint32_t m_storedSlots = 0; // client: bit per slot a full correction filled

    std::set<uint16_t> m_outOfScope;
    CorrectionHandler m_correctionHandler;
    kov2::world::IPlayer* m_player = nullptr;
    // Client: whether a correction of this object is applied at once.
    bool appliesCorrection(uint16_t networkId) const;
};

} // namespace tovi::tw
