/*
 * Builds and reads the packets of one peer and turns the transport's verdicts into round-trip
 * figures. transmit() lets the managers write in id order, puts their mask in front and queues a
 * record of the packet; handlePacketStatus() later matches the oldest record to the next verdict.
 * For reading, receive() checks the mask and readParts() then runs the managers it names.
 * Delivered packets fill a window of samples, full windows update the average, and every eighth
 * window may set the interpolation delay from the packet rate and the action buffer. A manager's
 * id is its index in the manager list, the statistics and the mask alike.
 */
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GhostManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IPlayer.h"
#include "TWGame/GameEnums.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/NullStreamManager.h"
#include "TWMultiPlayer/PlayerActionManager.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using kov2::DTError;
using kov2::DTLog;
using kov2::DTWarning;

bool useAutoPingAdjust = true;

namespace {

constexpr const char* c_clientConnectionSource = "TWMultiPlayer\\ClientConnection";
constexpr int32_t c_tickRate = 30;

// Per connection type: client send rate, server update rate, client packet
// size, server packet size and the two network values.
constexpr int32_t c_connectionTypes[CTNumTypes][ClientConnection::c_typeValues] = {
    {10, 4, 160, 260, 200, 200},         {10, 4, 160, 260, 200, 200},  {c_tickRate, 10, 160, 350, 200, 200},
    {c_tickRate, 20, 320, 400, 200, 200}, {c_tickRate, 20, 320, 512, 200, 200}, {c_tickRate, 20, 320, 640, 200, 200},
};

// The profiler section of each manager's write, by id.
const char* const c_managerSections[ClientConnection::c_maxStreamManagers] = {
    "PlayerActionManager", "GameEventManager", "GhostManager", "DownloadManager", "StreamManager4", "StreamManager5"};
// One set of profiler slots shared by all connections, so the timings of a manager id add up over
// every peer.
unsigned g_managerSlots[ClientConnection::c_maxStreamManagers] = {
    kov2::Profiler::NoTimerId, kov2::Profiler::NoTimerId, kov2::Profiler::NoTimerId,
    kov2::Profiler::NoTimerId, kov2::Profiler::NoTimerId, kov2::Profiler::NoTimerId};

// Yields null, after logging, when memory runs out; the nothrow form keeps the constructor from
// throwing for that allocation.
template <class T>
IStreamManager* makeManager()
{
    IStreamManager* manager = new (std::nothrow) T();
    if (manager == nullptr)
        DebugMessage(DTError, c_clientConnectionSource, __LINE__) << "Failed to create netmessagehandler";
    return manager;
}

} // namespace

ClientConnection::ClientConnection(ConnectionSide side) : ClientConnection(side, nullptr, nullptr, nullptr) {}

ClientConnection::ClientConnection(ConnectionSide side, IStreamManager* events, IStreamManager* ghosts,
                                   IStreamManager* downloads)
    : m_side(side)
{
    // The local RefPtrs hold the creating reference of each manager made here and drop it when the
    // constructor ends. What remains is the reference taken by addStreamManager().
    kov2::RefPtr<PlayerActionManager> actions(static_cast<PlayerActionManager*>(makeManager<PlayerActionManager>()));
    m_playerActionManager = actions.get();
    addStreamManager(actions.get());
    kov2::RefPtr<IStreamManager> ownEvents, ownGhosts, ownDownloads;
    if (events == nullptr)
        ownEvents.reset(events = makeManager<GameEventManager>());
    // The ghosts have no manager of their own yet: a stand-in that writes nothing and reads nothing.
    if (ghosts == nullptr)
        ownGhosts.reset(ghosts = makeManager<NullStreamManager>());
    if (downloads == nullptr)
        ownDownloads.reset(downloads = makeManager<DownloadManager>());
    // The order of registration gives the ids: actions are already 0, so these become 1, 2 and 3
    // and match c_gameEvents, c_ghosts and c_downloads.
    for (IStreamManager* manager : {events, ghosts, downloads})
        addStreamManager(manager);
    // The casts give null for a manager of another class, so users of these two pointers must test
    // them.
    m_gameEventManager = dynamic_cast<GameEventManager*>(events);
    m_downloadManager = dynamic_cast<DownloadManager*>(downloads);
    // Fills the row at once, so its values can be read before a real type is chosen.
    setConnectionType(CTConnecting);
}

ClientConnection::~ClientConnection()
{
    // Summed in 64 bits, as several 32-bit totals may exceed one. A connection that wrote nothing
    // logs 0% instead of dividing by zero; 300 of 1200 bytes log 25%.
    uint64_t total = 0;
    for (const ManagerStatistics& s : m_managerStatistics)
        total += s.totalBytes;
    for (size_t i = 0; i < m_managerStatistics.size(); ++i) {
        double share = total > 0 ? double(m_managerStatistics[i].totalBytes) * 100.0 / double(total) : 0.0;
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__) << "StreamManager " << i << " wrote " << share << "%";
    }
}

bool ClientConnection::addStreamManager(IStreamManager* manager)
{
    // The limit equals the six bits of the packet header: a seventh manager would have no bit in
    // the mask.
    if (m_streamManagers.size() >= size_t(c_maxStreamManagers)) {
        DebugMessage(DTError, c_clientConnectionSource, __LINE__) << "Too many streamManagers";
        return false;
    }
    if (manager == nullptr)
        return false;
    // The id is the index the manager is about to get. The statistics list grows in the same step,
    // so one id serves both lists.
    manager->setId(int32_t(m_streamManagers.size()));
    manager->addRef();
    m_streamManagers.emplace_back(manager);
    m_managerStatistics.emplace_back();
    return true;
}

IStreamManager* ClientConnection::getStreamManager(int32_t id) const
{
    // An id out of range gives null, which a dynamic_cast on the result passes on as null.
    return id >= 0 && size_t(id) < m_streamManagers.size() ? m_streamManagers[size_t(id)].get() : nullptr;
}

void ClientConnection::setPlayer(kov2::world::IPlayer* player)
{
    m_player = player;
    if (m_playerActionManager != nullptr)
        m_playerActionManager->setPlayer(player);
    if (auto* ghosts = dynamic_cast<GhostManager*>(getStreamManager(c_ghosts)))
        ghosts->setPlayer(player);
}

void ClientConnection::setConnection(int32_t connectionId)
{
    m_connectionId = connectionId;
    // Reaches the managers registered so far; one added later is not told by this call.
    for (const auto& manager : m_streamManagers)
        manager->setConnection(connectionId);
}

bool ClientConnection::setConnectionType(int32_t type)
{
    if (type < CTConnecting || type >= CTNumTypes)
        return false;
    m_connectionType = type;
    // The row is a copy, so setRowUpdateRate() changes this connection alone, and choosing a type
    // again overwrites that change. The packet size and update rate members are not touched.
    std::copy(std::begin(c_connectionTypes[type]), std::end(c_connectionTypes[type]), m_connectionTypeRow);
    return true;
}

// ---- building a packet ----

void ClientConnection::writeManagerPart(int32_t id, PacketStatus& status, bool& failed)
{
    kov2::ProfileScope section(c_managerSections[id], &g_managerSlots[id]);
    IStreamManager* manager = m_streamManagers[size_t(id)].get();
    const uint32_t budget = id == c_gameEvents ? c_eventBudget : 0;
    const uint32_t bytes = manager->write(m_outStream, status, budget);
    // The bit follows the reported byte count. The peer reads a part only where its bit is set, so
    // a manager that wrote must not report 0.
    if (bytes > 0)
        status.addManager(id);
    // Tested after the write, because a manager can fail while writing. A failed write is left out
    // of the statistics.
    if (manager->hasFailed() != 0) {
        failed = true;
        return;
    }
    ManagerStatistics& statistics = m_managerStatistics[size_t(id)];
    statistics.lastPacketBytes = bytes;
    statistics.totalBytes += bytes;
}

bool ClientConnection::transmit()
{
    // The transport refused the last packet: the same bytes are offered again.
    if (m_sendSuspended)
        return true;
    PacketStatus status;
    // The number is used up only if the packet gets a part; an empty one leaves it for the next
    // call.
    status.packetId = m_nextPacketId;
    m_outStream.reset();
    // A size given to setPacketSize() takes effect here, at the start of the next packet.
    if (m_outStream.getWriteLimit() != uint32_t(m_packetSize))
        m_outStream.setWriteLimit(uint32_t(m_packetSize));

    // The mask is reserved now and filled in once the managers have written.
    kov2::BitStreamPosition header;
    m_outStream.getPosition(header);
    m_outStream.beginMarkedWrite();
    if (m_outStream.skipBits(c_headerBits)) {
        m_outStream.endMarkedWrite();
    } else {
        DebugMessage(DTError, c_clientConnectionSource, __LINE__) << "Failed to transmit data";
        m_outStream.cancelMarkedWrite();
    }
    for (int32_t id = 0; id < int32_t(m_streamManagers.size()); ++id) {
        bool failed = false;
        writeManagerPart(id, status, failed);
        if (failed)
            return false;
    }
    // Only now is it known who wrote. Managers 0 and 1 give the mask 3, written over the six bits
    // skipped above, before the write position is put back.
    m_outStream.setWritePosition(header);
    m_outStream.writeUInt(status.managerMask(), c_headerBits);
    m_outStream.resetWritePosition();
    if (m_outStream.isError()) {
        // Cleared so that the error does not carry over into a later packet.
        m_outStream.clearError();
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__) << "Failed to Transmit";
        return false;
    }
    // Only a packet with content gets a record. The owner does not send an empty one, so no
    // verdict would come for it, and a leftover record would shift all later verdicts by one
    // packet.
    if (status.managerMask() != 0) {
        status.sendTime = kov2::io::getTime();
        m_packetStatusQueue.push_back(status);
        ++m_nextPacketId;
    } else {
        // Takes the reserved header bits out again, so the stream's size is 0 and the owner sees
        // there is nothing to send.
        m_outStream.reset();
    }
    // Runs after the managers have written, so the fragment cannot be in the packet just built.
    queueChatFragment();
    return true;
}

// Takes at most one fragment per built packet, which spreads a long chat text over several
// packets.
void ClientConnection::queueChatFragment()
{
    GEChatFragment* fragment = m_stringManager.nextFragment();
    if (fragment == nullptr)
        return;
    if (m_gameEventManager != nullptr)
        m_gameEventManager->sendEvent(fragment);
    // The fragment belongs to this function once nextFragment() has returned it, and is freed with
    // or without an event manager.
    delete fragment;
}

// ---- reading a packet ----

bool ClientConnection::receive()
{
    // Cleared first, so a part missing from this packet does not show the size it had in the last
    // one.
    std::fill(std::begin(m_partBitsRead), std::end(m_partBitsRead), 0u);
    const uint32_t mask = m_inStream.readUInt(c_headerBits);
    // Stored before the checks, since carriesPart() works from it. After a false result it still
    // describes the refused packet, so readParts() may follow only a true one.
    m_lastHeader = mask << PacketStatus::c_managerMaskShift;
    if (m_inStream.isError()) {
        m_inStream.clearError();
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__) << "Failed to read";
        return false;
    }
    // A peer's packet never carries what this side sends itself: no ghosts
    // reach a server, no player actions a client.
    const uint32_t readable = m_side == CSServer ? c_serverReads : c_clientReads;
    // On a server, readable is binary 1011: mask 3 passes, while mask 4, the ghosts, leaves 4 and
    // is refused.
    if ((mask & ~readable) != 0) {
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__)
            << kov2::formatString("Conn %d: packet with parts this side does not read, mask %d", int(m_connectionId),
                                  int(mask));
        return false;
    }
    // Counts accepted packets only; adjustInterpolation() derives the packet interval from it and
    // sets it back to 0.
    ++m_packetsReceived;
    return true;
}

bool ClientConnection::readParts()
{
    // Parts carry no lengths, so each one starts where the previous manager stopped reading. After
    // a failed part the start of the next is unknown, and reading ends.
    for (int32_t id = 0; id < int32_t(m_streamManagers.size()); ++id) {
        if (!carriesPart(id))
            continue;
        const uint32_t start = m_inStream.getBitPosition();
        const bool read = m_streamManagers[size_t(id)]->read(m_inStream);
        const uint32_t end = m_inStream.getBitPosition();
        // Noted even when the read failed. The test keeps the unsigned difference from wrapping
        // should the position not have moved forward.
        m_partBitsRead[id] = end > start ? end - start : 0;
        if (!read)
            return false;
    }
    return true;
}

// ---- delivery verdicts and round trips ----

bool ClientConnection::handlePacketStatus(uint8_t delivered)
{
    if (m_packetStatusQueue.empty()) {
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__)
            << kov2::formatString("Conn %d: PacketStatusQueue empty", int(m_connectionId));
        return false;
    }
    // Verdicts carry no packet id here: they are matched by order alone, so they must arrive in
    // the order of sending.
    const PacketStatus status = m_packetStatusQueue.front();
    // Only managers with a part in that packet are told, for lost packets as well as delivered
    // ones.
    for (int32_t id = 0; id < int32_t(m_streamManagers.size()); ++id)
        if (status.hasManager(id))
            m_streamManagers[size_t(id)]->handlePacketStatus(status, delivered);
    if (delivered != 0) {
        // The owner must call setLastRoundTripMs() before this, as the sample is taken from there:
        // 120 ms is stored as 0.12 s. Lost packets give no sample.
        m_roundTripSamples[m_sampleCount++] = float(m_lastRoundTripMs) * 0.001f;
        if (m_sampleCount == c_roundTripSamples && !completeRoundTripWindow())
            return false;
    }
    m_packetStatusQueue.pop_front();
    return true;
}

bool ClientConnection::isPlayedHere() const
{
    // True for a player without the network flag; no player at all counts as not played here.
    return m_player != nullptr && !m_player->testFlags(kov2::world::c_playerIsNetwork);
}

float ClientConnection::actionBufferLength() const
{
    TWPlayer* player = TWPlayer::from(m_player);
    ActionBuffer* buffer = player != nullptr ? player->getActionBuffer() : nullptr;
    // The number of actions waiting in the buffer, as a float for averaging; 0 when there is no
    // TWPlayer or no buffer.
    return buffer != nullptr ? float(buffer->size()) : 0.0f;
}

bool ClientConnection::completeRoundTripWindow()
{
    double sum = 0.0;
    int32_t counted = 0;
    // Samples of 1.5 s and more are left out, so a single stall does not distort the mean.
    for (float sample : m_roundTripSamples)
        if (sample < c_slowRoundTrip) {
            sum += double(sample);
            ++counted;
        }
    // Old average and new window weigh the same: 0.1 s and a window mean of 0.2 s give 0.15 s. As
    // the average starts at 0, it needs several windows to come near the real value. A window of
    // slow samples only leaves it unchanged.
    if (counted > 0)
        m_averageRoundTripTime = (m_averageRoundTripTime + sum / double(counted)) * 0.5;
    if (!std::isfinite(m_averageRoundTripTime)) {
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__) << "infinite averageRoundtripTime";
        return false;
    }
    ++m_windowCount;
    m_sampleCount = 0;
    // One reading of the buffer per window, so a period averages up to eight of them.
    if (isPlayedHere()) {
        m_actionBufferSum += actionBufferLength();
        ++m_actionBufferSamples;
    }
    // Eight windows of 32 samples make 256 delivered packets between two adjustments.
    if (m_windowCount >= c_windowsPerAdjustment) {
        // The order matters: adjustInterpolation() runs only for a player on this machine with the
        // setting on, and every other case counts as success.
        bool adjusted = !isPlayedHere() || !useAutoPingAdjust || adjustInterpolation();
        m_windowCount = 0;
        if (!adjusted)
            return false;
    }
    // A network player gets the average as ping in milliseconds, after every window: 0.08 s
    // becomes 80.
    if (m_player != nullptr && !isPlayedHere())
        if (TWPlayer* player = TWPlayer::from(m_player))
            player->setPing(int32_t(m_averageRoundTripTime * 1000.0)); // at most 1023
    return true;
}

bool ClientConnection::adjustInterpolation()
{
    const double now = kov2::io::getTime();
    // A period without a received packet keeps the last period's value.
    if (m_packetsReceived > 0)
        m_lastPacketPart = int32_t((now - m_lastAdjustTime) / double(m_packetsReceived) * 1000.0);
    const int32_t packetPart = m_lastPacketPart;
    m_lastAdjustTime = now;
    m_packetsReceived = 0;
    // Turns the mean number of buffered actions into milliseconds at 30 ticks a second: 3 actions
    // are 100 ms. Without a reading the part is 0, which also avoids a division by zero.
    const int32_t bufferPart =
        m_actionBufferSamples > 0
            ? int32_t(m_actionBufferSum / float(m_actionBufferSamples) / c_ticksPerSecond * 1000.0f)
            : 0;
    // Reset ahead of the check below, so the next period starts fresh whatever the result.
    m_actionBufferSum = 0.0f;
    m_actionBufferSamples = 0;
    if (m_averageRoundTripTime < 0.0) {
        DebugMessage(DTWarning, c_clientConnectionSource, __LINE__) << "invalid m_averageRoundTripTime " << m_averageRoundTripTime;
        return false;
    }
    // With 40 packets received in 2 s the packet part is 50 ms; with 100 ms of buffered actions
    // the value is 150, used as both delay and extrapolation limit.
    const int32_t value = packetPart + bufferPart;
    // Without a network manager the value is only logged, and the call still succeeds.
    if (kov2::io::networkManager != nullptr) {
        kov2::io::networkManager->m_interpolationDelay = uint32_t(value);
        kov2::io::networkManager->m_extrapolationLimit = uint32_t(value);
    }
    DebugMessage(DTLog, c_clientConnectionSource, __LINE__) << "adjusted interpolation values to " << value << " mavgrttime "
                                                << m_averageRoundTripTime << " ratepart " << packetPart;
    return true;
}

} // namespace tovi::tw
