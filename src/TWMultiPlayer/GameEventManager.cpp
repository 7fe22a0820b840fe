/*
 * Moves game events between two peers in numbered blocks, holding to one order at both ends when
 * packets are lost. A queued event goes from m_sendQueue into a block in write(), waits in
 * m_saveQueue for the packet's verdict, then passes to m_resendQueue or to its slot in
 * m_acknowledged, where confirmNextBlock() frees it. On the other side read() rebuilds the events,
 * m_receivedBlocks holds them by index, and deliverInOrder() passes them to m_delivered for
 * nextReceivedEvent(). The lists own their events, so moving an event between lists moves its
 * ownership. Verdicts must reach handlePacketStatus() in the order write() produced the blocks.
 */
#include "TWMultiPlayer/GameEventManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvents.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using kov2::BitStream;
using kov2::DebugMessage;
using kov2::DTDebug;
using kov2::DTError;
using kov2::DTWarning;
using kov2::formatString;

namespace {

constexpr const char* c_gameEventManagerSource = "TWMultiPlayer\\GameEventManager";
// Lines written for every received block come at a peer's pace: they sit in
// the received events' trace directory, switched off unless asked for.
constexpr const char* c_receivedBlockSource = "TWMultiPlayer\\ReceivedEvents\\GameEventManager";

// Block counters run on freely and are reduced to an index only here, so block 33 travels as index
// 1. The 32-bit counter may wrap without a jump, because 32 divides its range evenly.
uint32_t blockIndex(uint32_t counter) { return counter % GameEventManager::c_blockIndices; }

// The network id of an object, 0 for none or an object without a networkable.
uint16_t eventNetworkIdOf(kov2::world::IObject* object)
{
    kov2::world::Networkable* networkable = object != nullptr ? kov2::world::networkableOf(object) : nullptr;
    return networkable != nullptr ? networkable->getNetworkId() : 0;
}

// The network id of the kit a soldier default vehicle carries; 0 for any other vehicle or no kit.
uint16_t kitNetworkIdOf(kov2::world::IObject* vehicle)
{
    // The class check and the cast both have to pass: the kit id is read only from an object that
    // really is a TWSoldier.
    if (!kov2::world::hasTemplateClass(vehicle, kov2::world::c_templateClassSoldier))
        return 0;
    auto* soldier = dynamic_cast<kov2::world::TWSoldier*>(vehicle);
    // A negative kit id means no kit, so it is ruled out before the cast to unsigned would turn it
    // into a huge id.
    if (soldier == nullptr || soldier->getKitId() < 0 || kov2::world::objectManager == nullptr)
        return 0;
    const auto id = uint32_t(soldier->getKitId());
    // The kit is sought by id in two lookups, the second covering non-collidable objects. If both
    // come back empty, the null goes on to eventNetworkIdOf(), which answers 0.
    kov2::world::IObject* kit = kov2::world::objectManager->getObjectById(id);
    if (kit == nullptr)
        kit = kov2::world::objectManager->getNonCollidableObjectById(id);
    return eventNetworkIdOf(kit);
}

} // namespace

GameEventManager::~GameEventManager()
{
    const int connection = int(m_connectionId);
    DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn: " << connection << " Num events sent " << m_eventsQueued;
    DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn: " << connection << " Num events rcvd "
                                                  << m_eventsDelivered;
    DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn: " << connection << " Num events written "
                                                  << m_eventsWritten;
    DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn: " << connection << " Num events read " << m_eventsRead;
    DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn: " << connection << "remaining enqueued events "
                                                  << m_sendQueue.count();
    // The lists free their events with them.
}

uint32_t GameEventManager::getUnacknowledgedCount() const
{
    // An unconfirmed event sits in exactly one place: the send queue, a saved block, a resend
    // block or an acknowledged slot. Adding up the four therefore counts it once.
    uint32_t held = m_sendQueue.count();
    for (const auto* blocks : {&m_saveQueue, &m_resendQueue})
        for (const Block& block : *blocks)
            held += block.events.count();
    for (uint32_t i = 0; i < c_blockIndices; ++i)
        if (m_acknowledgedFilled[i])
            held += m_acknowledged[i].count();
    return held;
}

// ---- the owner's side ----

bool GameEventManager::sendEvent(const GameEvent* event)
{
    if (event == nullptr)
        return false;
    // The maker is what knows the event's concrete class, so without one there is no way to copy
    // the event.
    const GameEventMaker* maker = gameEventRegistry::findMaker(uint32_t(event->getType()));
    if (maker == nullptr) {
        DebugMessage(DTError, c_gameEventManagerSource, __LINE__)
            << "Trying to send unregistred GameEvent " << gameEventTypeName(event->getType());
        return false;
    }
    // The caller keeps its own event; only the clone passes to the queue.
    return queueEvent(maker->clone(*event));
}

bool GameEventManager::queueEvent(GameEvent* event)
{
    if (event == nullptr)
        return false;
    // Only events not yet written count here, not those in flight. With 4,095 waiting one more is
    // accepted; with 4,096 the next is refused, and it is deleted because ownership passed in with
    // the call.
    if (m_sendQueue.count() >= c_maxQueuedEvents) {
        // The peer confirms nothing: the queue would hold the event pool forever.
        DebugMessage(DTError, c_gameEventManagerSource, __LINE__)
            << formatString("conn %d: %u events wait to be sent; the peer confirms nothing", int(m_connectionId),
                            unsigned(m_sendQueue.count()));
        m_failed = c_queueOverflow;
        delete event;
        return false;
    }
    // Numbers start at 0 and follow queue order. A refused event has returned before this point,
    // so it leaves no gap.
    event->setSequence(m_eventsQueued++);
    m_sendQueue.append(event);
    if (gameEventTraceOn())
        DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__)
            << "vuq: event: adding to send queue " << static_cast<void*>(event);
    return true;
}

GameEvent* GameEventManager::nextReceivedEvent() { return m_delivered.removeFirst(); }

// The common end of the send helpers: they pass on the result of their new unchecked, and null is
// logged here and reported as false.
bool GameEventManager::queueBuilt(GameEvent* event, const char* failure)
{
    if (event == nullptr) {
        DebugMessage(DTError, c_gameEventManagerSource, __LINE__) << failure;
        return false;
    }
    return queueEvent(event);
}

bool GameEventManager::sendDestroyPlayer(uint8_t playerId)
{
    GameEvent* event = new GEDestroyPlayer(playerId);
    if (event == nullptr)
        DebugMessage(DTError, c_gameEventManagerSource, __LINE__) << "failed to create DestroyPlayerMsg";
    return queueBuilt(event, " Failed to create event");
}

bool GameEventManager::sendRemoteCommand(const std::string& password, const std::string& command)
{
    // A command of 64 characters or more would lose its end or its NUL in the 64-byte field. It is
    // refused outright, since a cut command would reach the peer as a different one.
    if (command.size() >= c_remoteCommandBytes)
        return false;
    auto* event = new GERemoteCommand();
    if (event != nullptr) {
        copyEventText(event->password, sizeof event->password, password, sizeof event->password - 1);
        copyEventText(event->command, sizeof event->command, command, sizeof event->command - 1);
    }
    return queueBuilt(event, " Failed to create Event");
}

bool GameEventManager::sendSetLevel(const SetLevelRecord& level)
{
    // The order matters to the receiver, which gets the events as queued. If only the second one
    // fails, the result is false although GESetLevel is already in the queue.
    if (!queueBuilt(new GESetLevel(level), "Failed to createEvent"))
        return false;
    return queueBuilt(new GESessionId(level.idText), "Failed to createEvent");
}

bool GameEventManager::sendCreatePlayerRequest(const std::string& name, uint32_t team)
{
    auto* event = new GECreatePlayer();
    if (event != nullptr) {
        // The request's field holds fewer characters than a command line may give: cut as the server cuts, aloud.
        event->setName(cutPlayerNameTo(name, sizeof event->name - 1, c_gameEventManagerSource, __LINE__));
        event->team = team;
    }
    return queueBuilt(event, "failed to create event");
}

bool GameEventManager::sendCreatePlayer(kov2::world::IPlayer* player, bool remote)
{
    // The announcement is built from a TWPlayer only; when from() gives none, nothing is queued
    // and nothing is logged.
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return false;
    auto* event = new GECreatePlayer();
    if (event != nullptr) {
        event->team = uint32_t(game->getTeam());
        event->spawnGroup = uint32_t(game->getSpawnGroup());
        event->playerId = uint8_t(game->getId());
        event->setName(game->getName());
        event->netId = game->getNetworkId();
        // Objects travel as network ids, and 0 tells the peer that the player has no such object.
        event->controlledId = eventNetworkIdOf(game->getBodyObject());
        event->defaultVehicleId = eventNetworkIdOf(game->getDefaultVehicle());
        event->kitId = kitNetworkIdOf(game->getDefaultVehicle());
        event->isAI = game->getFlagB();
        event->remote = remote;
    }
    return queueBuilt(event, "failed to create event");
}

bool GameEventManager::sendDestroyObject(uint16_t objectId)
{
    return queueBuilt(new GEDestroyObject(objectId), "failed to create event");
}

bool GameEventManager::sendCreateMultipleObjects(uint32_t templateId, uint16_t firstId, uint32_t count)
{
    return queueBuilt(new GECreateMultipleObjects(templateId, firstId, count), "failed to create event");
}

bool GameEventManager::sendCreateObject(uint32_t templateId, uint16_t objectId, bool hasTransform,
                                        const kov2::Vec3& position, const kov2::Vec3& rotation)
{
    return queueBuilt(new GECreateObject(templateId, objectId, hasTransform, position, rotation),
                      "failed to create event");
}

// ---- writing ----

bool GameEventManager::writeEvent(BitStream& stream, GameEvent& event)
{
    // Tracing waits for a successful write, so an event left for a later packet is not traced as
    // sent.
    if (!writeEventMarked(stream, event))
        return false;
    event.trace(true, m_connectionId);
    return true;
}

// A resent block has to go out with all its events, because the receiver files whatever arrives
// under the index as the complete block. It cannot be split over two packets as waiting events
// can, so a block that does not fit ends in failure.
bool GameEventManager::writeResend(BitStream& stream, Block& block)
{
    if (m_verbose)
        DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "conn " << m_connectionId << " Resending events";
    // Events move here one at a time after each is written, which keeps their order; the full list
    // goes back into the block at the end.
    GameEventList written;
    while (GameEvent* event = block.events.first()) {
        if (!writeEvent(stream, *event)) {
            DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__)
                << "conn " << m_connectionId << " Gameeventmanager overflow when resending packet";
            // The block stays whole for the destructor to free.
            while (GameEvent* done = written.removeFirst())
                block.events.append(done);
            return false;
        }
        written.append(block.events.removeFirst());
    }
    block.events = std::move(written);
    return true;
}

void GameEventManager::writeNewBlock(BitStream& stream, GameEventList& events)
{
    // The limit of 255 is the largest count the 8-bit header field can hold.
    while (events.count() < c_maxBlockEvents && !m_sendQueue.empty()) {
        // The event leaves the queue only after it is written. The first one that does not fit
        // ends the block, and smaller ones behind it are not tried, since they would overtake it.
        if (!writeEvent(stream, *m_sendQueue.first())) {
            if (m_verbose)
                DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__)
                    << "Gameeventmanager: " << "conn " << m_connectionId << " not enough space for all events.";
            return;
        }
        events.append(m_sendQueue.removeFirst());
        ++m_eventsWritten;
    }
}

bool GameEventManager::windowIsOpen() const
{
    // Unsigned subtraction keeps the distance right across the wrap. At the start it is 0 - 31,
    // which is 1 modulo 32; after 14 unconfirmed blocks it is 14 - 31, which is 15, and the window
    // closes.
    return (m_nextSendBlock - m_lastConfirmedBlock) % c_blockIndices < c_sendWindow;
}

uint32_t GameEventManager::write(BitStream& stream, PacketStatus& status, uint32_t budget)
{
    // Nothing to write: the packet is left as it is.
    if (m_resendQueue.empty() && (m_sendQueue.empty() || !windowIsOpen()))
        return 0;
    // Room for the header is set aside first, because the event count is known only once the
    // events are written; finish() supplies the value.
    StreamPart part(stream, budget, c_headerBits);
    if (!part.isOpen())
        return 0;
    Block block;
    bool resend = false;
    // Resends ignore the window: their blocks were counted in it when first sent. The receiver may
    // also be holding back later blocks until this one comes.
    if (!m_resendQueue.empty()) {
        block = std::move(m_resendQueue.front());
        m_resendQueue.pop_front();
        if (!writeResend(stream, block)) {
            // Back at the front, the block keeps its place and is still counted by
            // getUnacknowledgedCount().
            m_resendQueue.push_front(std::move(block));
            m_failed = c_resendOverflow;
            return part.discard();
        }
        resend = true;
    } else {
        // The block number advances only if at least one event was written. A number used up by an
        // empty block would leave a gap that the receiver waits on forever.
        writeNewBlock(stream, block.events);
        block.index = blockIndex(m_nextSendBlock);
        if (!block.events.empty())
            ++m_nextSendBlock;
    }
    const uint32_t count = block.events.count();
    // Reached when not even the first waiting event fits; the event is still in m_sendQueue.
    // Resent blocks do not end here, as handlePacketStatus() queues no empty ones.
    if (count == 0) {
        DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__) << "vuq: removing leaked (empty) eventList";
        return part.discard();
    }
    PacketStatus::setField(status.flags, PacketStatus::c_eventCountShift, PacketStatus::c_eventCountBits, count);
    PacketStatus::setField(status.flags, PacketStatus::c_eventBlockShift, PacketStatus::c_eventBlockBits, block.index);
    if (sendTraced())
        DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__)
            << formatString("conn %d: wrote gameeventheader %d %d, sendWindow %d", int(m_connectionId), int(count),
                            int(block.index), int((m_nextSendBlock - m_lastConfirmedBlock) % c_blockIndices));
    // The slot must read as unfilled while this block is in flight, or confirmNextBlock() could
    // take it as acknowledged before its own verdict.
    m_acknowledged[block.index].deleteAll();
    m_acknowledgedFilled[block.index] = false;
    const uint32_t index = block.index;
    m_saveQueue.push_back(std::move(block));
    // The fields are packed from the lowest bit in the order read() takes them. A resent block 5
    // with 3 events gives 3 + 5 * 256 + 8192 = 9475.
    return part.finish(count | index << c_countBits | (resend ? 1u : 0u) << (c_countBits + c_indexBits));
}

// ---- delivery verdicts ----

void GameEventManager::handlePacketStatus(const PacketStatus&, uint8_t delivered)
{
    if (m_saveQueue.empty())
        return;
    // The verdict is matched by order alone: it applies to the oldest saved block, and the status
    // argument is not consulted. The caller must therefore report once for each packet that
    // carried a block, oldest first.
    Block& block = m_saveQueue.front();
    if (delivered != 0) {
        if (sendTraced())
            DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << " PACKET ACK FOR block index " << block.index;
        if (gameEventTraceOn())
            DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__)
                << "(handlePacketStatus) copying saved event queue " << static_cast<const void*>(&block.events)
                << " to index " << block.index;
        // Acknowledged is not yet confirmed: the events wait in their slot until all earlier
        // blocks are acknowledged too. If 1 and 2 arrive before 0, the verdict for 0 lets the loop
        // below confirm all three.
        m_acknowledged[block.index] = std::move(block.events);
        m_acknowledgedFilled[block.index] = true;
        while (confirmNextBlock()) {
        }
    } else {
        if (m_verbose)
            DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__) << "packetstatus NOT, should resend event block "
                                                          << block.index << " size " << block.events.count();
        if (!block.events.empty()) {
            DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__)
                << "(handlePacketStatus) inserting list to resend queue: " << static_cast<const void*>(&block.events);
            // The block keeps its index, so the receiver can fit it into the gap it left.
            m_resendQueue.push_back(std::move(block));
        }
    }
    m_saveQueue.pop_front();
}

bool GameEventManager::confirmNextBlock()
{
    const uint32_t next = (m_lastConfirmedBlock + 1) % c_blockIndices;
    // The walk ends at the first index not yet sent or at the first block without a positive
    // verdict.
    if (next == blockIndex(m_nextSendBlock) || !m_acknowledgedFilled[next])
        return false;
    if (sendTraced())
        DebugMessage(DTDebug, c_gameEventManagerSource, __LINE__)
            << "conn: " << m_connectionId << " Confirmed blockindex " << next;
    GameEventList& events = m_acknowledged[next];
    while (GameEvent* event = events.removeFirst()) {
        event->acknowledged(m_connectionId);
        delete event;
    }
    m_acknowledgedFilled[next] = false;
    // Only this step reopens the window. With block 0 lost and 1 to 13 acknowledged, the distance
    // stays 15 and no new block goes out until 0 is confirmed.
    m_lastConfirmedBlock = next;
    return true;
}

// ---- reading ----

bool GameEventManager::failRead(BitStream& stream, const char* message)
{
    // The failure is kept in m_failed rather than in the stream's error state. Returning false
    // lets callers leave with one statement.
    stream.clearError();
    DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__) << message;
    m_failed = c_readFailed;
    return false;
}

// No length is read for an event, so one of unknown type cannot be stepped over; null makes read()
// give up the whole part.
GameEvent* GameEventManager::readEvent(BitStream& stream)
{
    const uint32_t type = stream.readUInt(c_gameEventTypeBits);
    const GameEventMaker* maker = stream.isError() ? nullptr : gameEventRegistry::findMaker(type);
    GameEvent* event = maker != nullptr ? maker->create() : nullptr;
    if (event == nullptr) {
        DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__) << "Failed to create event of type " << type;
        return nullptr;
    }
    if (!event->deserialize(stream)) {
        DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__) << "Failed to deSerialize event" << type;
        delete event;
        return nullptr;
    }
    return event;
}

bool GameEventManager::read(BitStream& stream)
{
    const uint32_t start = stream.getBitPosition();
    const uint32_t count = stream.readUInt(c_countBits);
    const uint32_t index = stream.readUInt(c_indexBits);
    // The flag is used for the log line only; repeated blocks are recognised by their distance
    // from the expected one.
    const bool resent = stream.readBool();
    if (m_verbose)
        DebugMessage(DTDebug, c_receivedBlockSource, __LINE__) << formatString(
            "conn %d: read gameeventheader %d %d %d", int(m_connectionId), int(count), int(index), int(resent));
    if (stream.isError())
        return failRead(stream, "Failed to read GameEventManagerHeader");
    if (count > 0) {
        GameEventList events;
        // The events are read even if the block turns out to be a repeat, since only reading them
        // brings the stream to the end of the part. The local list frees them on a failure or a
        // repeat.
        for (uint32_t i = 0; i < count; ++i) {
            GameEvent* event = readEvent(stream);
            if (event == nullptr)
                return failRead(stream, "Failed to receive eventBlock");
            ++m_eventsRead;
            events.append(event);
        }
        // How far the block lies ahead of the expected one. With 30 expected, index 1 gives 3 and
        // is kept; with 3 expected, index 2 gives 31 and is dropped as already delivered.
        const uint32_t distance = (index - m_nextExpectedBlock) % c_blockIndices;
        if (distance > c_sendWindow) {
            // A block delivered already, come again: kept, it would pass for
            // the block 32 indexes later.
            DebugMessage(DTWarning, c_gameEventManagerSource, __LINE__)
                << "THIS MUST BE A RESENT INDEX " << distance << " index " << index;
        } else {
            // An index within the window that is already waiting means two blocks claim the same
            // place, which is treated as a broken stream.
            if (m_receivedBlocks.count(index) != 0)
                return failRead(stream, "overwriting old block index");
            if (m_verbose)
                DebugMessage(DTDebug, c_receivedBlockSource, __LINE__)
                    << formatString("conn %d: received event list with %d events and blockindex %d, expected %d",
                                    int(m_connectionId), int(count), int(index),
                                    int(blockIndex(m_nextExpectedBlock)));
            m_receivedBlocks.emplace(index, std::move(events));
            deliverInOrder();
        }
    }
    m_bitsRead = int32_t(stream.getBitPosition() - start);
    return true;
}

// Delivers the expected block and every waiting one that follows without a gap. With 4 expected
// and 5 and 6 waiting, the arrival of 4 delivers all three and 7 is expected next; the arrival of
// 7 instead would deliver nothing.
void GameEventManager::deliverInOrder()
{
    for (auto found = m_receivedBlocks.find(blockIndex(m_nextExpectedBlock)); found != m_receivedBlocks.end();
         found = m_receivedBlocks.find(blockIndex(m_nextExpectedBlock))) {
        GameEventList& events = found->second;
        if (m_verbose)
            DebugMessage(DTDebug, c_receivedBlockSource, __LINE__)
                << formatString("conn %d: inserted event list with %d events and blockindex %d", int(m_connectionId),
                                int(events.count()), int(found->first));
        while (GameEvent* event = events.removeFirst()) {
            // The receiver numbers events itself, also from 0 and in delivery order, so no
            // sequence number has to be taken from the block header.
            event->setSequence(m_eventsDelivered++);
            m_delivered.append(event);
        }
        // Erasing frees the index for the block 32 later, which read() would otherwise reject as a
        // duplicate. It also invalidates the iterator, so the loop looks up the next block afresh.
        m_receivedBlocks.erase(found);
        ++m_nextExpectedBlock;
    }
}

} // namespace tovi::tw
