/*
 * Sends the changing state of networked objects to a peer as ghosts, and reads the same stream on
 * the receiving side. A scope pass marks the ghosts as leaving, addGhost takes back those still
 * wanted, update queues by gathered priority what has something to say, and write packs the most
 * urgent into a packet. Each packet with content leaves a record, and handlePacketStatus uses the
 * oldest one to bring back what a lost packet carried. That needs one report per recorded packet,
 * in sending order. A correction of the controlled object may lead the entries, coded in full or
 * against a baseline the peer is known to hold.
 */
#include "TWMultiPlayer/GhostManager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/WorldTick.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using kov2::world::rootOf;
using kov2::io::NetworkableDescriptor;

namespace {
constexpr const char* c_ghostManagerSource = "TWMultiPlayer\\GhostManager";
// These widths are the wire format, used by the writing and the reading functions alike. An 11-bit
// size lets an update hold at most 2047 bits of state, and an 8-bit count lets a packet hold at
// most 255 entries.
constexpr uint32_t c_kindBits = 2;
constexpr uint32_t c_idBits = 16;
constexpr uint32_t c_sizeBits = 11;
constexpr uint32_t c_countBits = 8;
constexpr uint32_t c_correctionSizeBits = 12;
// Below this many bytes under the write limit no further entry is tried.
constexpr uint32_t c_minBytesToTry = 3;
// Three bits name slots 0 to 7, so c_baselineSlots may not exceed 8.
constexpr uint32_t c_slotBits = 3;
constexpr float c_rootPositionScale = 0.0005f;
} // namespace

// A full correction may be followed by this many deltas before the next full one. Until a baseline
// is acknowledged the number has no effect, because each correction is then full.
int32_t GhostManager::numDeltasPerBaseLine = 5;

// ---- state masks ----

// ---- ghosts ----

GhostManager::~GhostManager() { clearAll(); }

// addGhost calls this when it makes the first ghost. Until then findById and findByNetworkId take
// the missing tables to mean that there is no ghost.
void GhostManager::makeTables()
{
    // One fill of the whole table: an entry by entry loop costs more than
    // the rest of the tables in instrumented builds.
    static_assert(c_noGhost == 0xFFFF, "the fill sets every byte");
    m_ghostIdByNetworkId.reset(new uint16_t[c_networkIdCount]);
    std::memset(m_ghostIdByNetworkId.get(), 0xFF, c_networkIdCount * sizeof(uint16_t));
    // The tables get their full size at once. Ghost pointers therefore stay valid while other
    // ghosts are added, and update can fill the queue by index without growing it.
    m_ghostsById.resize(c_ghostIdCount);
    m_ghostInUse.assign(c_ghostIdCount, 0);
    m_sendQueue.resize(c_ghostIdCount);
}

// Hands out the id that has been free the longest. Records of unreported packets name ghosts by
// id, so late reuse keeps an old record from soon meeting a different ghost under the same id.
bool GhostManager::allocateGhostId(uint16_t& id)
{
    if (!m_ghostIdsFilled) {
        for (uint16_t i = 0; i < c_ghostIdCount; ++i)
            m_freeGhostIds.push_back(i);
        m_ghostIdsFilled = true;
    }
    if (m_freeGhostIds.empty()) {
        // Once until an id frees: a full world would otherwise log every pass.
        if (!m_outOfIdsReported)
            DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << "Out of ghost ids";
        m_outOfIdsReported = true;
        return false;
    }
    id = m_freeGhostIds.front();
    m_freeGhostIds.pop_front();
    return true;
}

void GhostManager::releaseGhostId(uint16_t id)
{
    m_freeGhostIds.push_back(id);
    m_outOfIdsReported = false;
}

// The size check also covers the time before makeTables, when the table is empty.
GhostManager::Ghost* GhostManager::findById(uint16_t ghostId)
{
    return ghostId < m_ghostInUse.size() && m_ghostInUse[ghostId] != 0 ? &m_ghostsById[ghostId] : nullptr;
}

// There is no look at m_ghostInUse here: an entry other than c_noGhost is taken as a live ghost.
// Whoever frees a ghost has to reset this table together with the in-use flag, as deleteGhosts
// does.
GhostManager::Ghost* GhostManager::findByNetworkId(uint16_t networkId)
{
    const uint16_t ghostId = m_ghostIdByNetworkId != nullptr ? m_ghostIdByNetworkId[networkId] : c_noGhost;
    return ghostId != c_noGhost ? &m_ghostsById[ghostId] : nullptr;
}

const GhostManager::Ghost* GhostManager::findGhost(uint16_t networkId) const
{
    return const_cast<GhostManager*>(this)->findByNetworkId(networkId);
}

// Asked only when a ghost is made. While a ghost is disabled update leaves it out of the queue, so
// neither its state nor its deletion is sent; forceInScope enables it later.
bool GhostManager::startsDisabled(NetworkableDescriptor* descriptor) const
{
    // A player's control object waits until the client was told it exists.
    if (descriptor->controlPointId < 0 || m_forcedScope.count(descriptor->id) != 0)
        return false;
    kov2::world::Networkable* first = descriptor->getFirstNetworkable();
    return first == nullptr || first->getObject() == nullptr;
}

// Puts an object in scope, or keeps it there by taking an existing ghost out of the leaving state.
// For a new ghost the priority argument only decides whether it is permanent (below zero); its
// first priority is the one Ghost starts with.
void GhostManager::addGhost(NetworkableDescriptor* descriptor, float priority, bool keepHigher)
{
    if (descriptor == nullptr)
        return;
    if (Ghost* ghost = findByNetworkId(descriptor->id)) {
        ghost->state = c_stateCurrent;
        // The id may have been given again to a new object since this ghost was made.
        ghost->descriptor = descriptor;
        // A scope pass leaves c_boost behind, so the first call after it replaces the priority and
        // later calls can only raise it. With keepHigher and calls of 2, 5 and 1, the ghost goes
        // from c_boost to 2, then 5, and stays at 5.
        if (keepHigher && ghost->priority < c_boost)
            ghost->priority = std::max(ghost->priority, priority);
        else
            ghost->priority = priority;
        return;
    }
    // A descriptor with more groups than the mask has words cannot be tracked. It is refused
    // before an id is taken, so no id is lost.
    if (descriptor->groups.size() > StateMaskSet::c_maxWords) {
        DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__) << "To many statemasks";
        return;
    }
    uint16_t ghostId = 0;
    if (!allocateGhostId(ghostId))
        return;
    if (m_ghostIdByNetworkId == nullptr)
        makeTables();
    Ghost* ghost = &m_ghostsById[ghostId];
    *ghost = Ghost();
    ghost->ghostId = ghostId;
    ghost->networkId = descriptor->id;
    ghost->descriptor = descriptor;
    ghost->permanent = priority < 0.0f;
    ghost->stateMask.count = uint32_t(descriptor->groups.size());
    // The peer has none of this object's state yet, so all bits start as changed and the first
    // update carries everything.
    std::fill_n(ghost->stateMask.words.begin(), ghost->stateMask.count, 0xFFFFFFFFu);
    ghost->enabled = !startsDisabled(descriptor);
    m_ghostIdByNetworkId[descriptor->id] = ghostId;
    m_ghostInUse[ghostId] = 1;
    ++m_ghostCount;
}

// Call this before the descriptor is freed, and let update run before the next write. update adds
// the boost to the gathered priority; deleteGhosts takes a leaving ghost at zero as done and would
// drop it with no deletion sent.
void GhostManager::markDeleted(uint16_t networkId)
{
    if (Ghost* ghost = findByNetworkId(networkId)) {
        ghost->state = c_stateLeaving;
        m_mayHaveLeaving = true;
        ghost->priority = c_boost;
        // The descriptor is freed right after: a deletion entry needs only the id.
        ghost->descriptor = nullptr;
    }
}

// New bits join those still waiting to be sent. Objects without a ghost are passed over without
// loss, because a ghost made later starts with all bits set.
void GhostManager::addStateMasks(const std::vector<std::pair<NetworkableDescriptor*, StateMaskSet>>& changed)
{
    for (const auto& [descriptor, mask] : changed)
        if (descriptor != nullptr)
            if (Ghost* ghost = findByNetworkId(descriptor->id))
                ghost->stateMask.orWith(mask);
}

// The id is remembered even when no ghost exists yet, so that one made later starts enabled.
// writeCorrection also requires the id in this set before it corrects the object.
void GhostManager::forceInScope(uint16_t networkId)
{
    m_forcedScope.insert(networkId);
    if (Ghost* ghost = findByNetworkId(networkId)) {
        ghost->enabled = true;
        // The client confirmed the object: what reached it before the
        // object did was dropped there, so all of its state goes again.
        std::fill_n(ghost->stateMask.words.begin(), ghost->stateMask.count, 0xFFFFFFFFu);
    }
}

// An enabled ghost stays enabled. Removing the id stops corrections for the object and affects how
// a later ghost of it starts.
void GhostManager::removeFromForcedScope(uint16_t networkId) { m_forcedScope.erase(networkId); }

// The first half of a mark and sweep: ghosts that are not permanent count as leaving until
// addGhost names them again. Running update before those calls would queue deletions for objects
// still in scope.
void GhostManager::beginScopePass()
{
    forEachGhost([this](Ghost& ghost) {
        if (ghost.permanent) {
            ghost.priority = c_permanentScopePriority;
        } else {
            ghost.state = c_stateLeaving;
            ghost.priority = c_boost;
            m_mayHaveLeaving = true;
        }
    });
}

// Rebuilds the queue and lets waiting ghosts grow more urgent, so low priorities are not starved.
// A ghost of priority 4 that is sent each time stands at 4 again on each update; one of priority 1
// that keeps waiting stands at 5 on the fifth and goes first.
void GhostManager::update(uint32_t serverTick)
{
    clearSendQueue();
    m_serverTick = serverTick;
    m_serverTime = serverTick / c_ticksPerSecond;
    QueuedGhost* queue = m_sendQueue.data();
    size_t queued = 0;
    forEachGhost([&](Ghost& ghost) {
        // A current ghost without changes is skipped and gathers no urgency. A leaving one is
        // queued even with an empty mask, since its deletion must still be told.
        if (!ghost.enabled || (ghost.state == c_stateCurrent && !ghost.stateMask.any()))
            return;
        ghost.accumulatedPriority += ghost.priority;
        queue[queued++] = {ghost.accumulatedPriority, ghost.ghostId};
    });
    m_sendSize = queued;
}

// The cursors keep m_sendNext <= m_sendSorted <= m_sendSize. Entries before m_sendNext are taken,
// those up to m_sendSorted are in order, and the rest are not sorted yet.
void GhostManager::clearSendQueue()
{
    m_sendSize = 0;
    m_sendNext = 0;
    m_sendSorted = 0;
}

namespace {

// A float's bits as an unsigned number in the float's order (-0 as +0).
uint32_t orderedBits(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value + 0.0f);
    // Setting the top bit lifts positive values above negative ones, and inverting puts larger
    // negative values lower. So 1.0 (0x3F800000) becomes 0xBF800000, -1.0 becomes 0x407FFFFF and
    // -2.0 becomes 0x3FFFFFFF.
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

} // namespace

// Brings the count most urgent of the n queued ghosts to the front, in order.
// The order is total (ties go by ghost id), so any selection gives the same
// front. Comparison sorts and heaps mispredict a branch on about every other
// of their thousands of comparisons over a full queue; here one pass counts
// the urgencies by their top bits, and only those in the buckets that reach
// the count are compared.
void GhostManager::selectMostUrgent(QueuedGhost* queue, size_t n, size_t count)
{
    if (n > c_selectDirectlyBelow) {
        constexpr uint32_t c_bucketBits = 12;
        std::array<uint32_t, size_t(1) << c_bucketBits> buckets{};
        for (size_t i = 0; i < n; ++i)
            ++buckets[orderedBits(queue[i].accumulatedPriority) >> (32 - c_bucketBits)];
        // The lowest bucket that, with those above it, holds count ghosts.
        uint32_t lowest = uint32_t(buckets.size());
        // Needs count <= n, or the walk would run below bucket 0. If the top buckets hold 3, 0 and
        // 4 ghosts and count is 5, the sum goes 3, 3, 7 and stops at the third bucket, leaving 7
        // ghosts to compare.
        for (size_t above = 0; above < count;)
            above += buckets[--lowest];
        // The ghosts of those buckets to the front, the others after them.
        size_t front = 0;
        // front never passes i, so a swap only moves back an entry that was already examined. At
        // least count entries end up in front, which the selection below relies on.
        for (size_t i = 0; i < n; ++i)
            if ((orderedBits(queue[i].accumulatedPriority) >> (32 - c_bucketBits)) >= lowest)
                std::swap(queue[i], queue[front++]);
        n = front;
    }
    // First the count most urgent are separated from the rest, then only those are sorted.
    if (count < n)
        std::nth_element(queue, queue + count, queue + n, MoreUrgent());
    std::sort(queue, queue + count, MoreUrgent());
}

GhostManager::Ghost* GhostManager::nextToSend()
{
    if (m_sendNext >= m_sendSize)
        return nullptr;
    // Only the few a packet can take are put in order, a packet's worth at a time.
    if (m_sendNext == m_sendSorted) {
        // Sorting goes in batches, each starting where the last one ended. Were
        // c_maxTriedPerPacket 40 and the queue 100 long, the calls would order entries 0 to 39,
        // then 40 to 79, then 80 to 99, and the later batches only if packets get that far.
        m_sendSorted = std::min(m_sendSize, m_sendNext + c_maxTriedPerPacket);
        selectMostUrgent(m_sendQueue.data() + m_sendNext, m_sendSize - m_sendNext, m_sendSorted - m_sendNext);
    }
    return &m_ghostsById[m_sendQueue[m_sendNext++].ghostId];
}

// Takes a ghost out of the queue without skipping or repeating another. With 20 entries,
// m_sendNext 5 and m_sendSorted 8, removing entry 2 gives 19, 4 and 7, and the ghost that was next
// is still next.
void GhostManager::unqueue(const Ghost* ghost)
{
    const auto end = m_sendQueue.begin() + long(m_sendSize);
    auto queued = std::find_if(m_sendQueue.begin(), end,
                               [ghost](const QueuedGhost& entry) { return entry.ghostId == ghost->ghostId; });
    if (queued == end)
        return;
    const size_t at = size_t(queued - m_sendQueue.begin());
    // Removing keeps the order of what is left; the cursors move with it.
    std::move(queued + 1, end, queued);
    --m_sendSize;
    if (at < m_sendNext)
        --m_sendNext;
    if (at < m_sendSorted)
        --m_sendSorted;
}

// Frees leaving ghosts whose gathered priority is zero, which writeGhosts sets once the deletion
// is in a packet. The others stay until theirs is sent, unless force is set.
void GhostManager::deleteGhosts(bool force)
{
    // Every packet asks: without a leaving ghost there is nothing to look for.
    if (!m_mayHaveLeaving)
        return;
    // The ids are collected first so that the tables do not change while forEachGhost walks them.
    std::vector<uint16_t> leaving;
    bool staying = false;
    forEachGhost([&](const Ghost& ghost) {
        if (ghost.state != c_stateLeaving)
            return;
        if (force || ghost.accumulatedPriority <= 0.0f)
            leaving.push_back(ghost.ghostId);
        else
            staying = true;
    });
    // The flag stays set while a leaving ghost still waits, so the next packet looks again.
    m_mayHaveLeaving = staying;
    for (uint16_t id : leaving) {
        Ghost* ghost = findById(id);
        if (ghost == nullptr) {
            DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << "Failed to delete ghost, not found?";
            continue;
        }
        // A queued pointer must not outlive its ghost.
        unqueue(ghost);
        // The network id is cleared here, so an object that returns gets a new ghost with all of
        // its state.
        m_ghostIdByNetworkId[ghost->networkId] = c_noGhost;
        m_ghostInUse[id] = 0;
        --m_ghostCount;
        releaseGhostId(id);
    }
}

// Drops all ghosts at once without queueing deletions for the peer. Emptying the queue first
// leaves unqueue nothing to search.
void GhostManager::clearAll()
{
    clearSendQueue();
    // Permanent ghosts stay in state 1 through a scope pass; clearing takes them too.
    forEachGhost([](Ghost& ghost) { ghost.state = c_stateLeaving; });
    m_mayHaveLeaving = true;
    deleteGhosts(true);
}

// ---- writing (server) ----

bool GhostManager::writeEntry(BitStream& stream, uint32_t kind, Ghost* ghost, uint16_t networkId)
{
    // An entry is written whole or not at all: when it does not fit, the marked write is cancelled
    // and the ghost's mask is untouched, so its changes stay pending.
    stream.beginMarkedWrite();
    bool ok = stream.writeUInt(kind, c_kindBits) && stream.writeUInt(networkId, c_idBits);
    if (ok && kind == c_kindUpdate) {
        // readUpdate reads this bit as its initial flag.
        ok = stream.writeBool(false);
        kov2::BitStreamPosition sizeAt;
        stream.getPosition(sizeAt);
        // Holds the place of the size, which is known only after the state is written and is then
        // filled in. The reader needs it to step over an object it does not have.
        ok = ok && stream.writeUInt(0, c_sizeBits);
        const uint32_t start = stream.getBitPosition();
        ok = ok && kov2::io::networkManager != nullptr &&
             kov2::io::networkManager->writeDescriptor(&stream, ghost->descriptor, ghost->stateMask.words.data(), 2,
                                                       true);
        const uint32_t size = stream.getBitPosition() - start;
        ok = ok && !stream.isError() && size < (1u << c_sizeBits);
        if (ok) {
            stream.setWritePosition(sizeAt);
            stream.writeUInt(size, c_sizeBits);
            stream.resetWritePosition();
        }
    }
    if (!ok || stream.isError()) {
        stream.clearError();
        stream.cancelMarkedWrite();
        return false;
    }
    stream.endMarkedWrite();
    SentEntry entry;
    entry.kind = kind;
    entry.networkId = networkId;
    if (ghost != nullptr) {
        entry.ghostId = ghost->ghostId;
        // The record keeps the bits just sent before the ghost's mask is cleared. If the packet is
        // lost, handlePacketStatus puts them back from here.
        entry.mask = ghost->stateMask;
        ghost->stateMask.clear();
    }
    m_currentPacket.entries.push_back(entry);
    ++m_entriesWritten;
    return true;
}

void GhostManager::writeGhosts(BitStream& stream)
{
    {
        KOV2_PROFILE_SCOPE("ResendGhosts");
        // Deletions from lost packets go ahead of the queue. Their ghosts may already be freed, so
        // these entries carry just the network id and no ghost.
        while (!m_resendQueue.empty() && m_entriesWritten < c_maxEntriesPerPart) {
            const uint16_t networkId = m_resendQueue.front();
            m_resendQueue.pop_front();
            if (!writeEntry(stream, c_kindDeletion, nullptr, networkId))
                break;
        }
    }
    KOV2_PROFILE_SCOPE("SendGhosts");
    for (uint32_t tried = 0; m_sendNext < m_sendSize && tried < c_maxTriedPerPacket; ++tried) {
        // The count field holds 255; the rest waits for the next packet.
        if (m_entriesWritten >= c_maxEntriesPerPart)
            break;
        Ghost* ghost = nextToSend();
        const uint32_t kind = ghost->state == c_stateLeaving ? c_kindDeletion : c_kindUpdate;
        // Only a written ghost loses its gathered priority. One that did not fit keeps it for the
        // next update, and the loop goes on to try smaller entries while at least 24 bits remain;
        // a deletion takes 18.
        if (writeEntry(stream, kind, ghost, ghost->networkId)) {
            ++ghost->sentCount;
            ghost->accumulatedPriority = 0.0f;
        } else if (stream.getRemainingBits() < c_minBytesToTry * 8) {
            break;
        }
    }
}

uint32_t GhostManager::write(BitStream& stream, PacketStatus& status, uint32_t budget)
{
    // The tick leads the header; the count and the correction flag follow it.
    StreamPart part(stream, budget, 32);
    kov2::BitStreamPosition countAt;
    stream.getPosition(countAt);
    // Reserves the count and the correction flag, filled in at the end. The reserved width must
    // equal c_countBits + 1, or the later write would run into the first entry.
    if (!part.isOpen() || !stream.writeUInt(0, c_headerBits - 32)) {
        PacketStatus::setField(status.flags, PacketStatus::c_ghostCountShift, PacketStatus::c_ghostCountBits, 0);
        return part.discard();
    }
    m_entriesWritten = 0;
    m_currentPacket = PacketRecord();
    // The entry list of a reported packet serves again; else one allocation for what a packet usually holds.
    if (!m_spareEntries.empty()) {
        m_currentPacket.entries = std::move(m_spareEntries.back());
        m_spareEntries.pop_back();
        m_currentPacket.entries.clear();
    }
    m_currentPacket.entries.reserve(c_maxTriedPerPacket);
    m_baselineWritten = -1;
    bool corrected = false;
    {
        KOV2_PROFILE_SCOPE("WriteControlObject");
        // The correction is written before the ghosts, so it gets its room first, and read expects
        // it there. writeCorrection sets the vector reference, which stays in force for the
        // entries that follow.
        if (m_correctionEnabled && m_pendingSequence != -1) {
            stream.resetVec3Reference();
            corrected = writeCorrection(stream);
            if (corrected) {
                m_currentPacket.controlNetworkId = m_controlNetworkId;
                m_currentPacket.sequence = m_pendingSequence;
                m_currentPacket.baselineSlot = m_baselineWritten;
            }
            // The sequence is spent whether or not the correction was written; the next one waits
            // until setControlObject brings a different sequence.
            m_lastSentSequence = m_pendingSequence;
            m_pendingSequence = -1;
        }
    }
    writeGhosts(stream);
    uint32_t grown = 0;
    {
        KOV2_PROFILE_SCOPE("WrapUp");
        // A packet with neither correction nor entries leaves no record and gives its space back,
        // so no status report may be passed on for it.
        if (corrected || m_entriesWritten > 0) {
            m_inFlight.push_back(std::move(m_currentPacket));
            stream.setWritePosition(countAt);
            stream.writeUInt(m_entriesWritten, c_countBits);
            stream.writeBool(corrected);
            stream.resetWritePosition();
            grown = part.finish(m_serverTick);
        } else {
            grown = part.discard();
        }
        m_currentPacket = PacketRecord();
    }
    PacketStatus::setField(status.flags, PacketStatus::c_ghostCountShift, PacketStatus::c_ghostCountBits,
                           m_entriesWritten);
    // Runs after the entries are written, so ghosts whose deletion went into this packet are freed
    // now. Should the packet be lost, the network id in its record is enough to send the deletion
    // again.
    deleteGhosts(false);
    stream.resetVec3Reference();
    return grown;
}

// Settles the oldest record in flight. The status argument is not looked at, so the order of the
// calls alone decides which packet is meant.
void GhostManager::handlePacketStatus(const PacketStatus&, uint8_t delivered)
{
    if (m_inFlight.empty())
        return;
    if (delivered != 0) {
        const PacketRecord& record = m_inFlight.front();
        // A slot acknowledged for an earlier control object describes another object's state and
        // must not become the base for deltas.
        if (record.baselineSlot != -1 && record.controlNetworkId == m_controlNetworkId)
            m_acknowledgedBaseline = record.baselineSlot;
    } else {
        const PacketRecord& lost = m_inFlight.front();
        // Collects what the lost packet carried, by ghost id. If it had bits 0111 of a word and a
        // newer packet carries 0010, only 0101 goes back to the ghost.
        m_lostMasks.clear();
        for (const SentEntry& entry : lost.entries) {
            if (entry.kind == c_kindUpdate)
                m_lostMasks.emplace(entry.ghostId, entry.mask);
            else
                m_resendQueue.push_back(entry.networkId);
        }
        // Bits a newer, unreported packet carries again need not come back.
        for (auto record = std::next(m_inFlight.begin()); record != m_inFlight.end(); ++record)
            for (const SentEntry& entry : record->entries)
                if (auto it = m_lostMasks.find(entry.ghostId); entry.kind == c_kindUpdate && it != m_lostMasks.end())
                    it->second.remove(entry.mask);
        for (const auto& [ghostId, mask] : m_lostMasks) {
            // The ghost may have been freed since the packet was sent; its lost bits are then of
            // no use.
            if (Ghost* ghost = findById(ghostId)) {
                ghost->stateMask.orWith(mask);
                ghost->priority = c_boost;
            }
        }
    }
    // Keeps a few emptied lists so that write can reuse their memory instead of allocating for
    // each packet.
    if (m_spareEntries.size() < c_spareEntryLists)
        m_spareEntries.push_back(std::move(m_inFlight.front().entries));
    m_inFlight.pop_front();
}

// ---- reading (client) ----

bool GhostManager::fail(const char* warning)
{
    DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << warning;
    m_failed = c_failedRead;
    return false;
}

bool GhostManager::read(BitStream& stream)
{
    // The fields come in the order write puts them. A failure ends the whole read, because the
    // start of the next entry is then unknown.
    const uint32_t tick = stream.readUInt(32);
    const uint32_t count = stream.readUInt(c_countBits);
    const bool correction = stream.readBool();
    if (stream.isError())
        return fail("Failed to read GhostManagerHeader");
    // Set before the entries are read, since the object readers below take m_serverTime as the
    // time of the state.
    m_serverTick = tick;
    m_serverTime = tick / c_ticksPerSecond;
    stream.resetVec3Reference();
    if (correction && !readCorrection(stream))
        return fail("Failed to read GhostManagerHeader");
    for (uint32_t i = 0; i < count; ++i)
        if (!readEntry(stream))
            return fail("Failed to receive ghostmanager");
    stream.resetVec3Reference();
    return true;
}

// ---- the control-object correction ----

void GhostManager::setControlObject(TWPlayer* player, uint32_t)
{
    if (player == nullptr || player->getActionBuffer() == nullptr)
        return;
    // A player without a networked vehicle is passed on with id 0.
    kov2::world::IObject* vehicle = player->getVehicle();
    kov2::world::Networkable* networkable = vehicle != nullptr ? kov2::world::networkableOf(vehicle) : nullptr;
    setControlObject(player->getActionBuffer()->getLastTakenSequence(),
                     networkable != nullptr ? networkable->getNetworkId() : uint16_t(0));
}

void GhostManager::setControlObject(int32_t lastTakenSequence, uint16_t id)
{
    m_correctionEnabled = true;
    m_pendingSequence = lastTakenSequence;
    // The acknowledged baseline belongs to the previous object, so a change of object forces a
    // full correction.
    if (id != m_controlNetworkId)
        m_acknowledgedBaseline = -1;
    m_controlNetworkId = id;
    // Nothing new applied since the last correction: nothing to correct.
    if (m_lastSentSequence != -1 && m_lastSentSequence == m_pendingSequence)
        m_pendingSequence = -1;
}

bool GhostManager::writeCorrection(BitStream& stream)
{
    // Only an object the client has confirmed is corrected; forceInScope records that.
    if (m_forcedScope.count(m_controlNetworkId) == 0)
        return false;
    NetworkableDescriptor* descriptor =
        kov2::io::networkManager != nullptr ? kov2::io::networkManager->getDescriptor(m_controlNetworkId) : nullptr;
    kov2::world::IObject* root = descriptor != nullptr ? rootOf(descriptor->getOwner()) : nullptr;
    if (root == nullptr) {
        // The root position leads the state: without the object there is no correction.
        DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__) << "Control object not found";
        return false;
    }
    stream.beginMarkedWrite();
    kov2::BitStreamPosition sizeAt;
    stream.getPosition(sizeAt);
    stream.writeUInt(0, c_correctionSizeBits);
    const uint32_t start = stream.getBitPosition();
    stream.writeSignedInt(m_pendingSequence, 32);
    stream.writeBool(m_correctionResetFlag);
    m_correctionResetFlag = false;
    // The root position goes first and becomes the reference for the vectors that follow.
    // readCorrection sets the same reference at the same point, or the two sides would decode
    // different positions.
    const kov2::Vec3 position = root->getAbsolutePosition();
    stream.writeVec3Relative(position, c_rootPositionScale);
    stream.setVec3Reference(position);
    stream.writeUInt(m_controlNetworkId, c_idBits);
    if (stream.isError() || !writeCorrectionState(stream, descriptor)) {
        stream.clearError();
        stream.cancelMarkedWrite();
        return false;
    }
    // Counts from the sequence on, without the size field itself; readCorrection measures from the
    // same point.
    const uint32_t size = stream.getBitPosition() - start;
    // c_maxCorrectionBits has to stay below 4096, the first value the 12-bit size field cannot
    // hold.
    if (size > c_maxCorrectionBits) {
        if (!m_oversizeReported)
            DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__) << "control object size is to big!!! " << size;
        m_oversizeReported = true;
        stream.cancelMarkedWrite();
        return false;
    }
    stream.setWritePosition(sizeAt);
    stream.writeUInt(size, c_correctionSizeBits);
    stream.resetWritePosition();
    if (stream.isError()) {
        stream.clearError();
        stream.cancelMarkedWrite();
        return false;
    }
    stream.endMarkedWrite();
    return true;
}

bool GhostManager::writeCorrectionState(BitStream& stream, NetworkableDescriptor* descriptor)
{
    // Writes the full state while no baseline is acknowledged or the deltas are used up, otherwise
    // the difference from the acknowledged one.
    if (m_acknowledgedBaseline == -1 || m_deltasLeft <= 0) {
        stream.writeBool(false);
        const int32_t slot = (m_lastBaselineSlot + 1) % c_baselineSlots;
        // Stores the state being sent as the baseline that later deltas refer to.
        // m_lastBaselineSlot moves only when the writing succeeds, so after a failure the same
        // slot is filled again.
        if (!kov2::io::networkManager->applyDescriptor(&m_baselines[size_t(slot)], descriptor)) {
            DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__) << "Failed to get baseLine";
            return false;
        }
        stream.writeUInt(uint32_t(slot), c_slotBits);
        if (!kov2::io::networkManager->writeDescriptor(&stream, descriptor, nullptr, 3, false)) {
            DebugMessage(kov2::DTDebug, c_ghostManagerSource, __LINE__)
                << "Conn: " << m_connectionId << "Failed to write correctionData to stream";
            return false;
        }
        m_lastBaselineSlot = slot;
        m_baselineWritten = slot;
        m_deltasLeft = numDeltasPerBaseLine;
        return true;
    }
    stream.writeBool(true);
    // The delta refers to the acknowledged slot, not the newest: the newest full correction may
    // still be under way or lost, and the client could not apply a delta to it.
    stream.writeUInt(uint32_t(m_acknowledgedBaseline), c_slotBits);
    if (!kov2::io::networkManager->writeDescriptor(&stream, descriptor, &m_baselines[size_t(m_acknowledgedBaseline)],
                                                   nullptr, 3, false))
        return false;
    --m_deltasLeft;
    return true;
}

bool GhostManager::readCorrection(BitStream& stream)
{
    const uint32_t size = stream.readUInt(c_correctionSizeBits);
    const uint32_t start = stream.getBitPosition();
    const int32_t sequence = stream.readSignedInt(32);
    stream.readBool(); // the reset flag is the game client's, with the correction it handles
    const kov2::Vec3 position = stream.readVec3Relative(c_rootPositionScale);
    stream.setVec3Reference(position);
    const uint16_t networkId = uint16_t(stream.readUInt(c_idBits));
    // What is left plus what was read since start gives the bits there were at start. With 880
    // left after reading 120, a size of up to 1000 is accepted.
    if (stream.isError() || size > stream.getRemainingBits() + (stream.getBitPosition() - start)) {
        DebugMessage(kov2::DTDebug, c_ghostManagerSource, __LINE__) << "Error reading correctionData from stream";
        stream.clearError();
        return false;
    }
    NetworkableDescriptor* descriptor =
        kov2::io::networkManager != nullptr ? kov2::io::networkManager->getDescriptor(networkId) : nullptr;
    if (descriptor != nullptr) {
        if (!readCorrectionState(stream, descriptor))
            return false;
    } else {
        DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__)
            << kov2::formatString("Control object not found!!! id %d", int(networkId));
        // Its size carries the reader past the state to the ghost entries.
        const uint32_t read = stream.getBitPosition() - start;
        // The comparison comes first because size - read is unsigned and would wrap to a huge
        // skip.
        if (read > size || !stream.skipBits(size - read))
            return false;
    }
    // The handler runs after the state was read or skipped, so it is called even for an object not
    // found here. If it returns false, the read of the packet fails.
    if (m_correctionHandler && !m_correctionHandler(networkId, sequence, m_serverTick, float(1.0 / c_ticksPerSecond)))
        return false;
    const uint32_t read = stream.getBitPosition() - start;
    // A difference is only logged here and reading goes on, while readUpdate treats one as a
    // failure.
    if (read != size)
        DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__)
            << "Size differs bits read " << read << " indicated size " << size;
    return true;
}

bool GhostManager::readCorrectionState(BitStream& stream, NetworkableDescriptor* descriptor)
{
    const bool delta = stream.readBool();
    const uint32_t slot = stream.readUInt(c_slotBits);
    if (stream.isError()) {
        DebugMessage(kov2::DTDebug, c_ghostManagerSource, __LINE__) << "Error reading correctionData from stream";
        stream.clearError();
        return false;
    }
    const float timeMs = float(m_serverTime * 1000.0);
    kov2::io::NetworkManager& manager = *kov2::io::networkManager;
    // The state is read from the stream either way, which keeps the reader in step with the
    // entries that follow.
    const int32_t apply = appliesCorrection(descriptor->id) ? 1 : 0;
    bool ok;
    if (delta) {
        // A slot no full correction filled holds nothing the delta could apply to.
        if ((m_storedSlots >> slot & 1u) == 0) {
            DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << "Correction against an unknown baseline " << slot;
            return false;
        }
        ok = manager.readDescriptor(&stream, descriptor, &m_baselines[slot], timeMs, apply, true);
    } else {
        ok = manager.readDescriptor(&stream, descriptor, timeMs, apply, true);
        if (ok && !stream.isError()) {
            // Stores the object's state after a full correction under the slot the server named,
            // so that later deltas have the same base on both sides.
            if (!manager.applyDescriptor(&m_baselines[slot], descriptor)) {
                DebugMessage(kov2::DTError, c_ghostManagerSource, __LINE__) << "Failed to get baseLine";
                return false;
            }
            // One bit per slot: a full correction in slot 3 sets 1000, after which a delta against
            // slot 3 is accepted and one against slot 2 is still refused.
            m_storedSlots |= 1u << slot;
        }
    }
    if (!ok || stream.isError()) {
        DebugMessage(kov2::DTDebug, c_ghostManagerSource, __LINE__) << "Error reading correctionData from stream";
        stream.clearError();
        return false;
    }
    return true;
}

bool GhostManager::appliesCorrection(uint16_t networkId) const
{
    // A dead local player watching through its vehicle without a free camera keeps the view it has.
    auto* game = m_player != nullptr ? static_cast<kov2::world::IGamePlayer*>(
                                           m_player->queryInterface(kov2::world::IGamePlayer::c_iid))
                                     : nullptr;
    // A player object that does not answer the game player interface counts as not alive here.
    if (kov2::world::enableFreeCamera || m_player == nullptr || (game != nullptr && game->isAlive()))
        return true;
    kov2::world::IObject* vehicle = m_player->getVehicle();
    kov2::world::Networkable* networkable = vehicle != nullptr ? kov2::world::networkableOf(vehicle) : nullptr;
    return networkable == nullptr || networkable->getNetworkId() != networkId;
}

bool GhostManager::readEntry(BitStream& stream)
{
    const uint32_t kind = stream.readUInt(c_kindBits);
    const uint16_t networkId = uint16_t(stream.readUInt(c_idBits));
    if (stream.isError())
        return false;
    switch (kind) {
    case c_kindUpdate:
        return readUpdate(stream, networkId);
    case c_kindDeletion:
        readDeletion(networkId);
        return true;
    // An entry of kind 0 consists of its header alone and changes nothing.
    case 0:
        return true;
    default:
        return fail("should not get here");
    }
}

bool GhostManager::readUpdate(BitStream& stream, uint16_t networkId)
{
    bool initial = stream.readBool();
    const uint32_t size = stream.readUInt(c_sizeBits);
    if (stream.isError() || size > stream.getRemainingBits()) {
        DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << "Error reading ghost size";
        stream.clearError();
        return false;
    }
    NetworkableDescriptor* descriptor =
        kov2::io::networkManager != nullptr ? kov2::io::networkManager->getDescriptor(networkId) : nullptr;
    // The update may be about an object this side does not have. Its size carries the reader to
    // the next entry, and the packet stays usable.
    if (descriptor == nullptr) {
        if (!stream.skipBits(size)) {
            DebugMessage(kov2::DTDebug, c_ghostManagerSource, __LINE__) << "postskip bit pos " << stream.getBitPosition();
            return fail("Failed to skip requested bits");
        }
        return true;
    }
    if (m_outOfScope.erase(networkId) != 0) {
        // Back in scope: the object rejoins the world and takes the state at once.
        unmarkSeparateObject(descriptor->getOwner());
        initial = true;
    }
    const uint32_t start = stream.getBitPosition();
    if (!kov2::io::networkManager->readDescriptor(&stream, descriptor, float(m_serverTime * 1000.0), initial ? 1 : 0,
                                                  false) ||
        stream.isError())
        return false;
    // The object's reader and the sender disagree about the length, so the following entries would
    // be read from the wrong place.
    if (stream.getBitPosition() - start != size) {
        DebugMessage(kov2::DTWarning, c_ghostManagerSource, __LINE__) << "Invalid size read for object of id " << networkId;
        m_failed = c_failedRead;
        return false;
    }
    return true;
}

// The object is not destroyed: at most it is taken out of the world view. The id is remembered so
// that the next readUpdate for it can undo this.
void GhostManager::readDeletion(uint16_t networkId)
{
    NetworkableDescriptor* descriptor =
        kov2::io::networkManager != nullptr ? kov2::io::networkManager->getDescriptor(networkId) : nullptr;
    if (descriptor == nullptr)
        return;
    kov2::world::IObject* object = descriptor->getOwner();
    // An object out of scope leaves the world view until it returns: a
    // remote player's vehicle, or a free object that is not what the local
    // player sits in.
    if (object != nullptr && object->getParent() == nullptr) {
        // A control object is hidden only when a network player holds it; one that is empty or
        // held by a local player stays in view.
        if (descriptor->controlPointId >= 0) {
            auto* control = static_cast<kov2::world::IPlayerControlObject*>(
                object->queryInterface(kov2::world::c_iidPlayerControlObject));
            kov2::world::IPlayer* owner = control != nullptr ? control->getPlayer() : nullptr;
            if (owner != nullptr && owner->testFlags(kov2::world::c_playerIsNetwork))
                markSeparateObject(object);
        } else if (kov2::world::IObject* vehicle = m_player != nullptr ? m_player->getVehicle() : nullptr;
                   vehicle != nullptr && object != rootOf(vehicle)) {
            // Reached only while the local player sits in a vehicle. Without one, free objects
            // that went out of scope stay in view.
            markSeparateObject(object);
        }
    }
    // Also noted for objects left in view, such as those with a parent, so that their next update
    // counts as initial.
    m_outOfScope.insert(networkId);
}

} // namespace tovi::tw
