// The game event stream on its own: blocks and their window, confirmation
// in order, resends, the reader's ordering and its refusals, the senders
// and the bounds a peer cannot push past.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "TWGame/PlayerDoubles.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "support/NetworkDoubles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// One written part, decoded by hand from its first 14 bits: byte 0 is the event count, the low
// five bits of byte 1 the block index and bit 5 the resend flag. Block 14 sent again therefore has
// 0x2e in the low six bits of byte 1; the two bits above them already belong to the first event. A
// part too short to hold a field reads as 0 or false.
struct EventPart {
    uint32_t bytes = 0;
    PacketStatus status;
    std::vector<uint8_t> data;
    uint32_t count() const { return data.empty() ? 0 : data[0]; }
    uint32_t index() const { return data.size() < 2 ? 0 : data[1] & 0x1f; }
    bool resent() const { return data.size() >= 2 && (data[1] >> 5 & 1) != 0; }
};

// `capacity` is the size of the stream in bytes and `budget` is handed to write() as a separate
// limit. A `bytes` of 0 means that no part was written, so tests check it before they trust
// count() or index().
EventPart writePart(GameEventManager& manager, uint32_t capacity = 1024, uint32_t budget = 0)
{
    BitStream stream(capacity);
    EventPart part;
    part.bytes = manager.write(stream, part.status, budget);
    part.data.assign(stream.getData(), stream.getData() + stream.getSizeInBytes());
    return part;
}

// Returns the manager's own verdict. The stream must be free of errors even when the manager
// refuses the data, so the tests with broken blocks also check that a refusal leaves the stream
// usable.
bool readPart(GameEventManager& manager, const std::vector<uint8_t>& data)
{
    BitStream stream(2048);
    stream.setData(data.data(), uint32_t(data.size()));
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    const bool read = manager.read(stream);
    EXPECT_FALSE(stream.isError());
    return read;
}

// A block as a peer would write it: count, index, resend flag, the events.
std::vector<uint8_t> block(uint32_t index, const std::vector<int32_t>& numbers, bool resent = false)
{
    BitStream stream(2048);
    // The count field has 8 bits, so `numbers` may hold at most 255 entries; the index has 5 bits,
    // so callers wrap it themselves, as with `i % 32`.
    stream.writeUInt(uint32_t(numbers.size()), 8);
    stream.writeUInt(index, 5);
    stream.writeBool(resent);
    for (int32_t number : numbers) {
        GEDebugEvent event(number);
        EXPECT_TRUE(event.serialize(stream));
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSizeInBytes());
}

// Empties the queue of delivered events. Each one belongs to the caller once it is handed out,
// hence the unique_ptr. The cast is unchecked, so use this only where every received event is a
// GEDebugEvent, as those from block() are.
std::vector<int32_t> drain(GameEventManager& manager)
{
    std::vector<int32_t> numbers;
    while (GameEvent* event = manager.nextReceivedEvent()) {
        std::unique_ptr<GameEvent> owned(event);
        numbers.push_back(static_cast<GEDebugEvent*>(event)->number);
    }
    return numbers;
}

// An object in the object manager with a network id of its own.
struct NetworkedDouble {
    // Ties object and networkable to each other in both directions, so that code holding only the
    // object can find its network id. `info` is kept by pointer and has to outlive the double.
    NetworkedDouble(world::INetworkableInfo* info, uint16_t networkId) : net(new halvo::test::NetNetworkable(info))
    {
        net->setObject(&object);
        net->setNetworkId(networkId);
        object.networkable = net;
    }
    ~NetworkedDouble()
    {
        // Both links are cut before the reference is given up: `object` is a member and is
        // destroyed only after this body, when `net` may already be gone.
        object.networkable = nullptr;
        net->clearObject();
        net->release();
    }
    // A copy would share `net` and release it a second time.
    NetworkedDouble(const NetworkedDouble&) = delete;
    NetworkedDouble& operator=(const NetworkedDouble&) = delete;

    VehicleDouble object;
    halvo::test::NetNetworkable* net;
};

// The events the peer receives of what the manager wrote.
std::vector<std::unique_ptr<GameEvent>> receive(GameEventManager& manager)
{
    // Takes one part only, so everything queued has to fit in 255 events and 4096 bytes. The new
    // peer expects block 0 first, so this works only for a manager that has not written a block
    // yet.
    EventPart part = writePart(manager, 4096);
    RefPtr<GameEventManager> peer(new GameEventManager());
    EXPECT_TRUE(readPart(*peer, part.data));
    std::vector<std::unique_ptr<GameEvent>> events;
    // The events are owned by the returned vector and so outlive the peer, which goes away when
    // this function returns.
    while (GameEvent* event = peer->nextReceivedEvent())
        events.emplace_back(event);
    return events;
}

// Event types are registered before a test sends or reads anything, since an unregistered type is
// refused both ways. Connection number 3 is what the expected messages and the recorded scope
// pairs show.
struct EventManagerTest : ::testing::Test {
    EventManagerTest()
    {
        registerGameEventTypes();
        manager->setConnection(3);
    }
    // The event lives only for this call. A failed ASSERT_TRUE leaves this helper but not the test
    // that called it.
    void queue(int32_t number)
    {
        GEDebugEvent event(number);
        ASSERT_TRUE(manager->sendEvent(&event));
    }

    // Declared before the manager and so destroyed after it: what the manager reports while it is
    // being destroyed is still captured.
    MessageCapture capture;
    RefPtr<GameEventManager> manager{new GameEventManager()};
};

} // namespace

TEST_F(EventManagerTest, FourteenBlocksGoBeforeAConfirmationAndIndexesWrap)
{
    EXPECT_EQ(writePart(*manager).bytes, 0u); // nothing queued: no part
    std::vector<uint32_t> indexes;
    for (int i = 0; i < 15; ++i) {
        queue(i);
        EventPart part = writePart(*manager);
        if (part.bytes > 0)
            indexes.push_back(part.index());
    }
    EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(manager->getQueuedCount(), 1u); // the 15th waits
    // The status is empty, yet block 0 gets confirmed: a verdict applies to the oldest block still
    // awaiting one, so verdicts have to come in the order the blocks were written.
    manager->handlePacketStatus(PacketStatus(), 1);
    EXPECT_EQ(manager->getLastConfirmedBlock(), 0u);
    EventPart next = writePart(*manager);
    EXPECT_EQ(next.index(), 14u);
    EXPECT_EQ(next.count(), 1u);

    // Confirmed as they go, blocks run on past 31 to 0 again.
    for (int i = 0; i < 14; ++i)
        manager->handlePacketStatus(PacketStatus(), 1);
    // Blocks 0 to 14 are used and confirmed by now, so entry i carries index (15 + i) % 32: entry
    // 16 is 31, entry 17 is 0 and entry 19 is 2.
    std::vector<uint32_t> later;
    for (int i = 0; i < 20; ++i) {
        queue(100 + i);
        later.push_back(writePart(*manager).index());
        manager->handlePacketStatus(PacketStatus(), 1);
    }
    EXPECT_EQ(later[16], 31u);
    EXPECT_EQ(later[17], 0u);
    EXPECT_EQ(later[19], 2u);
    EXPECT_EQ(manager->getLastConfirmedBlock(), 2u);
}

// The 8-bit count caps a block at 255 events however much room the stream has, and the remaining
// 45 go in the next block.
TEST_F(EventManagerTest, ThreeHundredEventsGoAs255Then45)
{
    for (int i = 0; i < 300; ++i) {
        GESuicide event;
        ASSERT_TRUE(manager->sendEvent(&event));
    }
    EventPart first = writePart(*manager, 4096);
    EXPECT_EQ(first.count(), 255u);
    // A GESuicide is nothing but its 7-bit type, after a header of 14 bits: 14 + 255 * 7 = 1799
    // bits, rounded up to 225 bytes.
    EXPECT_EQ(first.bytes, (14u + 255u * 7u + 7u) / 8u);
    // The packet status carries the block's count and index too, packed into its flags.
    EXPECT_EQ(PacketStatus::field(first.status.flags, PacketStatus::c_eventCountShift, 8), 255u);
    EXPECT_EQ(PacketStatus::field(first.status.flags, PacketStatus::c_eventBlockShift, 5), 0u);
    EventPart second = writePart(*manager, 4096);
    EXPECT_EQ(second.count(), 45u);
    EXPECT_EQ(second.index(), 1u);
    EXPECT_EQ(manager->getEventsWritten(), 300);
}

TEST_F(EventManagerTest, TheBudgetLeavesWhatDoesNotFitForTheNextPacket)
{
    for (int i = 0; i < 40; ++i)
        queue(i);
    // The stream has room for 1024 bytes, so it is the budget of 50 that stops the block. Events
    // that did not fit stay queued, and unlike a resend that does not fit this is no failure.
    EventPart first = writePart(*manager, 1024, 50);
    EXPECT_LE(first.bytes, 50u);
    EXPECT_GT(first.count(), 0u);
    EXPECT_EQ(manager->getQueuedCount(), 40u - first.count());
    EXPECT_TRUE(capture.contains(DTDebug, "Gameeventmanager: conn 3 not enough space for all events."));
    // Not even the header: no part at all.
    EXPECT_EQ(writePart(*manager, 1).bytes, 0u);
    EXPECT_EQ(manager->hasFailed(), 0);
}

// Uses object creations because their confirmation can be seen from outside: each adds a pair of
// connection and object id to `server.inScope`. Blocks 0, 1 and 2 carry the objects 10, 11 and 12.
TEST_F(EventManagerTest, ALostBlockComesBackWithItsIndexBeforeAnyNewBlock)
{
    halvo::test::RecordingServer server;
    auto create = [&](uint16_t id) {
        GECreateObject event(1, id, false, Vec3(), Vec3());
        ASSERT_TRUE(manager->sendEvent(&event));
    };
    create(10);
    EventPart zero = writePart(*manager);
    create(11);
    EventPart one = writePart(*manager);
    ASSERT_EQ(one.index(), 1u);
    manager->handlePacketStatus(zero.status, 0); // lost
    manager->handlePacketStatus(one.status, 1);  // arrived, waits for block 0
    // Block 1 has arrived, but its confirmation is held back until block 0 is confirmed too;
    // otherwise object 11 would come into scope before object 10.
    EXPECT_TRUE(server.inScope.empty());
    create(12);
    EventPart again = writePart(*manager, 1024, 0);
    // Object 12 is queued already, but the lost block goes first and with its old content: a count
    // of 1 shows that no new event was added to it.
    EXPECT_EQ(again.index(), 0u);
    EXPECT_TRUE(again.resent());
    EXPECT_EQ(again.count(), 1u);
    EXPECT_EQ(again.data, [&] {
        std::vector<uint8_t> expected = zero.data;
        // The resent block is the same bytes except for the resend flag, bit 5 of the second byte.
        expected[1] |= 0x20;
        return expected;
    }());
    EventPart two = writePart(*manager);
    EXPECT_EQ(two.index(), 2u);
    EXPECT_FALSE(two.resent());
    // Confirming block 0 also releases block 1, whose verdict came earlier, so both pairs appear
    // after this one call.
    manager->handlePacketStatus(again.status, 1);
    // Both confirmed now, in send order.
    const std::vector<std::pair<int32_t, int32_t>> acknowledged = {{3, 10}, {3, 11}};
    EXPECT_EQ(server.inScope, acknowledged);
    manager->handlePacketStatus(two.status, 1);
    EXPECT_EQ(server.inScope.back(), (std::pair<int32_t, int32_t>{3, 12}));
    // A verdict with nothing saved changes nothing.
    manager->handlePacketStatus(PacketStatus(), 0);
    EXPECT_EQ(manager->getResendBlocks(), 0u);
}

TEST_F(EventManagerTest, AResendThatNoLongerFitsFailsTheManager)
{
    for (int i = 0; i < 20; ++i)
        queue(i);
    EventPart part = writePart(*manager);
    manager->handlePacketStatus(part.status, 0);
    // A resent block has to go whole, and 8 bytes hold only 64 bits. The header and the 7-bit
    // types of 20 events alone need 14 + 20 * 7 = 154, so the manager fails where new events would
    // simply have waited.
    EXPECT_EQ(writePart(*manager, 8).bytes, 0u);
    EXPECT_EQ(manager->hasFailed(), GameEventManager::c_resendOverflow);
    EXPECT_TRUE(capture.contains(DTWarning, "conn 3 Gameeventmanager overflow when resending packet"));
}

// A block that arrives early is accepted and kept, and its events come out only once the gap
// before it is filled. Here block 0 releases its own events 1 and 2 and then 3 and 4 from block 1.
TEST_F(EventManagerTest, BlocksAreDeliveredInIndexOrder)
{
    ASSERT_TRUE(readPart(*manager, block(1, {3, 4})));
    EXPECT_TRUE(drain(*manager).empty()); // waits for block 0
    EXPECT_EQ(manager->getWaitingBlocks(), 1u);
    ASSERT_TRUE(readPart(*manager, block(0, {1, 2}, true)));
    EXPECT_EQ(drain(*manager), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(manager->getNextExpectedBlock(), 2u);
    EXPECT_EQ(manager->getEventsDelivered(), 4);

    // A header with no events is accepted and changes nothing.
    ASSERT_TRUE(readPart(*manager, block(9, {})));
    EXPECT_EQ(manager->getWaitingBlocks(), 0u);
    // 8 + 5 + 1 bits, the header alone. The earlier blocks are not added in, so the figure covers
    // the latest read only.
    EXPECT_EQ(manager->getBitsRead(), 14);
}

// A peer sets the pace of received blocks: their lines are written only
// while the received events' trace is switched on, as the program starts
// with it off.
TEST_F(EventManagerTest, ReceivedBlocksAreTracedOnlyWhenAskedFor)
{
    turnOffDebug(DTDebug, c_eventTraceDirectory);
    ASSERT_TRUE(readPart(*manager, block(0, {1, 2})));
    EXPECT_EQ(drain(*manager).size(), 2u);
    // gtest evaluates the streamed text only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(capture.texts(DTDebug).empty()) << capture.texts(DTDebug).front();

    turnOnDebug(DTDebug, c_eventTraceDirectory);
    ASSERT_TRUE(readPart(*manager, block(1, {3})));
    EXPECT_EQ(capture.texts(DTDebug).size(), 3u);
}

// Queued events and written, delivered and confirmed blocks come at the
// connection's pace: their lines wait for the same switch.
TEST_F(EventManagerTest, SentBlocksAreTracedOnlyWhenAskedFor)
{
    // Takes one block through its whole life, from queueing to confirmation, so each kind of trace
    // line gets its chance to appear.
    const auto sendOneBlock = [&] {
        queue(1);
        queue(2);
        EXPECT_GT(writePart(*manager).bytes, 0u);
        manager->handlePacketStatus(PacketStatus(), 1);
    };
    turnOffDebug(DTDebug, c_eventTraceDirectory);
    sendOneBlock();
    turnOnDebug(DTDebug, c_eventTraceDirectory);
    EXPECT_EQ(manager->getLastConfirmedBlock(), 0u);
    // Checks messages of every severity, so the warning counted further down must be silent as
    // well while the switch is off.
    EXPECT_TRUE(capture.messages().empty()) << capture.messages().front().text;

    sendOneBlock();
    EXPECT_EQ(manager->getLastConfirmedBlock(), 1u);
    // Two queued, the header, the acknowledgement and the confirmation; the copy's warning.
    EXPECT_EQ(capture.texts(DTDebug).size(), 5u);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
}

// Block 32 arrives with index 0 again and must count as new. That works because the expected index
// has moved on by 32 in step with the deliveries.
TEST_F(EventManagerTest, DeliveryFollowsTheWrap)
{
    for (uint32_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(readPart(*manager, block(i % 32, {int32_t(i)})));
        EXPECT_EQ(drain(*manager), std::vector<int32_t>{int32_t(i)}) << i;
    }
}

TEST_F(EventManagerTest, ALateDuplicateIsDroppedNotDeliveredThirtyTwoBlocksLater)
{
    ASSERT_TRUE(readPart(*manager, block(0, {1})));
    ASSERT_TRUE(readPart(*manager, block(1, {2})));
    EXPECT_EQ(drain(*manager), (std::vector<int32_t>{1, 2}));
    // Block 0 again: 30 ahead of the expected block 2, so already delivered.
    ASSERT_TRUE(readPart(*manager, block(0, {1})));
    // The distance is taken modulo 32: (0 - 2) mod 32 = 30. A block that far ahead is taken for an
    // old one and dropped, while the read still succeeds. Were it kept, it would be delivered as
    // soon as the expected index came round to 0.
    EXPECT_TRUE(capture.contains(DTWarning, "THIS MUST BE A RESENT INDEX 30 index 0"));
    EXPECT_EQ(manager->getWaitingBlocks(), 0u);
    for (uint32_t i = 2; i < 33; ++i)
        ASSERT_TRUE(readPart(*manager, block(i % 32, {int32_t(i + 1)})));
    std::vector<int32_t> numbers = drain(*manager);
    // Blocks 2 to 32 make 31 events, numbered 3 to 33.
    ASSERT_EQ(numbers.size(), 31u);
    EXPECT_EQ(numbers.front(), 3);
    EXPECT_EQ(numbers.back(), 33); // block 32 (index 0) carries its own event, not the duplicate
    EXPECT_EQ(manager->hasFailed(), 0);
}

TEST_F(EventManagerTest, BrokenBlocksFailTheRead)
{
    // Broken input and the warning it must lead to; `what` names the case when an expectation
    // fails.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* message;
    };
    const Case cases[] = {
        {"short header", {0x01}, "Failed to read GameEventManagerHeader"},
        {"cut short", [] {
             // The header still promises two events, but the last byte of the second is missing.
             std::vector<uint8_t> d = block(0, {1, 2});
             d.pop_back();
             return d;
         }(),
         "Failed to receive eventBlock"},
        {"unregistered type", [] {
             // A well-formed header for one event, followed by a 7-bit type number that has no
             // registered event.
             BitStream s(16);
             s.writeUInt(1, 8);
             s.writeUInt(0, 5);
             s.writeBool(false);
             s.writeUInt(1, 7);
             return std::vector<uint8_t>(s.getData(), s.getData() + s.getSizeInBytes());
         }(),
         "Failed to create event of type 1"},
    };
    for (const Case& c : cases) {
        // A failed manager stays failed, so each case gets its own; clearing the capture keeps one
        // case's warning from satisfying the next.
        RefPtr<GameEventManager> fresh(new GameEventManager());
        capture.clear();
        EXPECT_FALSE(readPart(*fresh, c.data)) << c.what;
        EXPECT_EQ(fresh->hasFailed(), GameEventManager::c_readFailed) << c.what;
        EXPECT_TRUE(capture.contains(DTWarning, c.message)) << c.what;
    }

    // Block 2 is kept because block 0 is still expected. A second block 2 then finds its place
    // taken and fails the read, unlike the late duplicate of a delivered block, which is merely
    // dropped.
    ASSERT_TRUE(readPart(*manager, block(2, {1})));
    EXPECT_FALSE(readPart(*manager, block(2, {1})));
    EXPECT_TRUE(capture.contains(DTWarning, "overwriting old block index"));
    EXPECT_EQ(manager->hasFailed(), GameEventManager::c_readFailed);
}

// Nothing is written or confirmed here, so the queue fills to its limit. The event beyond it is
// refused and not queued, and it marks the manager as failed, which makes the connection's
// transmit() return false.
TEST_F(EventManagerTest, APeerThatNeverConfirmsCannotGrowTheQueueWithoutBound)
{
    ClientConnection connection(CSServer);
    GameEventManager* events = connection.getGameEventManager();
    for (uint32_t i = 0; i < GameEventManager::c_maxQueuedEvents; ++i) {
        GESuicide event;
        ASSERT_TRUE(events->sendEvent(&event));
    }
    GESuicide more;
    EXPECT_FALSE(events->sendEvent(&more));
    EXPECT_EQ(events->hasFailed(), GameEventManager::c_queueOverflow);
    EXPECT_EQ(events->getQueuedCount(), GameEventManager::c_maxQueuedEvents);
    // Its owner gives the connection up.
    EXPECT_FALSE(connection.transmit());
}

TEST_F(EventManagerTest, SendersBuildTheirEvents)
{
    // Its type is missing from the registered ones, so sendEvent() must refuse it before it is
    // queued.
    class Unregistered final : public GameEvent {
    public:
        GameEventType getType() const override { return GameEventType::GENone; }
    };
    Unregistered stray;
    EXPECT_FALSE(manager->sendEvent(&stray));
    EXPECT_TRUE(capture.contains(DTError, "Trying to send unregistred GameEvent GENone"));
    EXPECT_FALSE(manager->queueEvent(nullptr));

    // A command of 64 characters is refused outright, while 63 are accepted. The password is
    // treated differently: it is shortened to eight characters, and the peer reads "longpass".
    EXPECT_FALSE(manager->sendRemoteCommand("pw", std::string(64, 'c')));
    EXPECT_TRUE(manager->sendRemoteCommand("longpassword", std::string(63, 'c')));
    SetLevelRecord level;
    level.levelPath = "Levels/Demo/";
    level.idText = "Halvo_ClientID_3";
    // Queues two events, the level and then the session id, which is why eight accepted calls make
    // nine events.
    EXPECT_TRUE(manager->sendSetLevel(level));
    EXPECT_TRUE(manager->sendCreatePlayerRequest(std::string(40, 'n'), 2));
    // The request's field is shorter than the name: the cut is said, not silent.
    const std::string cut = "' is longer than 31 characters: cut to '" + std::string(31, 'n') + "'";
    EXPECT_TRUE(capture.contains(DTWarning, "Player name '" + std::string(40, 'n') + cut));
    ObjectWorldScope objects;
    auto* player = new TWPlayer();
    player->setName("Bob");
    player->setId(5);
    player->setTeam(2);
    player->setSpawnGroup(3);
    player->setNetworkId(40);
    player->setFlagB(true);
    // The object it controls and its default vehicle travel as their network ids.
    halvo::test::NetInfo info("Camera");
    NetworkedDouble body(&info, 21), vehicle(&info, 22);
    player->setBodyObject(&body.object);
    player->setDefaultVehicle(&vehicle.object);
    EXPECT_TRUE(manager->sendCreatePlayer(player, false));
    EXPECT_TRUE(manager->sendDestroyPlayer(5));
    EXPECT_TRUE(manager->sendDestroyObject(9));
    EXPECT_TRUE(manager->sendCreateMultipleObjects(1, 100, 3));
    EXPECT_TRUE(manager->sendCreateObject(1, 7, true, Vec3(1, 2, 3), Vec3(4, 5, 6)));
    EXPECT_EQ(manager->getEventsQueued(), 9);

    // What the peer receives, in order.
    std::vector<std::unique_ptr<GameEvent>> events = receive(*manager);
    // An assertion rather than an expectation, because the checks below index the list and cast
    // each entry by its position.
    ASSERT_EQ(events.size(), 9u);
    auto* command = static_cast<GERemoteCommand*>(events[0].get());
    EXPECT_STREQ(command->password, "longpass");
    EXPECT_EQ(std::string(command->command), std::string(63, 'c'));
    EXPECT_STREQ(static_cast<GESetLevel*>(events[1].get())->levelPath, "Levels/Demo/");
    EXPECT_STREQ(static_cast<GESessionId*>(events[2].get())->sessionId, "Halvo_ClientID_3");
    auto* request = static_cast<GECreatePlayer*>(events[3].get());
    EXPECT_EQ(std::string(request->name), std::string(31, 'n'));
    EXPECT_EQ(request->team, 2u);
    // A request carries no player id yet, so 0 is read; the creation that follows it carries the
    // real id, 5.
    EXPECT_EQ(request->playerId, 0);
    auto* created = static_cast<GECreatePlayer*>(events[4].get());
    EXPECT_STREQ(created->name, "Bob");
    EXPECT_EQ(created->playerId, 5);
    EXPECT_EQ(created->team, 2u);
    EXPECT_EQ(created->spawnGroup, 3u);
    EXPECT_EQ(created->netId, 40);
    EXPECT_EQ(created->controlledId, 21);
    EXPECT_EQ(created->defaultVehicleId, 22);
    EXPECT_EQ(created->kitId, 0);
    EXPECT_TRUE(created->isAI);
    EXPECT_FALSE(created->remote);
    EXPECT_EQ(static_cast<GEDestroyPlayer*>(events[5].get())->playerId, 5);
    EXPECT_EQ(static_cast<GECreateMultipleObjects*>(events[7].get())->count, 3u);
    auto* object = static_cast<GECreateObject*>(events[8].get());
    EXPECT_TRUE(object->hasTransform);
    EXPECT_EQ(object->rotation.z, 6.0f);
    // Sequence numbers start at 0 and follow the order of sending. The three refused sends at the
    // top left no gap.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i]->getSequence(), int32_t(i));
    // The player still refers to the two doubles, so it is released before they are destroyed at
    // the end of the scope.
    player->release();
}

// A client joining after the player's soldier and default vehicle were
// deleted hears of neither.
TEST_F(EventManagerTest, AJoiningClientHearsOnlyOfThePlayersObjectsThatStillExist)
{
    ObjectWorldScope objects;
    RefPtr<TWPlayer> player(new TWPlayer());
    player->setName("Bob");
    player->setId(5);
    halvo::test::NetInfo info("Soldier");
    NetworkedDouble body(&info, 21), vehicle(&info, 22);
    player->setBodyObject(&body.object);
    player->setDefaultVehicle(&vehicle.object);
    // Both objects leave the world after the player was given them and before the event is built.
    // From then on the player returns null for each, and the event carries network id 0 in place
    // of 21 and 22.
    body.object.leaveWorld();
    vehicle.object.leaveWorld();
    EXPECT_EQ(player->getBodyObject(), nullptr);
    EXPECT_EQ(player->getDefaultVehicle(), nullptr);
    ASSERT_TRUE(manager->sendCreatePlayer(player.get(), true));
    std::vector<std::unique_ptr<GameEvent>> events = receive(*manager);
    ASSERT_EQ(events.size(), 1u);
    auto* created = static_cast<GECreatePlayer*>(events[0].get());
    EXPECT_EQ(created->playerId, 5);
    EXPECT_EQ(created->controlledId, 0);
    EXPECT_EQ(created->defaultVehicleId, 0);
    EXPECT_EQ(created->kitId, 0);
}

TEST_F(EventManagerTest, DestructionCountsWhatPassed)
{
    queue(1);
    queue(2);
    writePart(*manager);
    queue(3);
    ASSERT_TRUE(readPart(*manager, block(0, {7})));
    drain(*manager);
    // Drops the trace lines of the steps above, so that only what destruction reports is compared.
    capture.clear();
    // Lets go of the fixture's reference, which destroys the manager here. Three events were
    // queued, two of them went out in block 0 and one is left; a single event came in.
    manager.reset();
    const std::vector<std::string> expected = {"conn: 3 Num events sent 3", "conn: 3 Num events rcvd 1",
                                               "conn: 3 Num events written 2", "conn: 3 Num events read 1",
                                               "conn: 3remaining enqueued events 1"};
    EXPECT_EQ(capture.texts(DTDebug), expected);
}

// An event counts from queueing to confirmation, whether it is waiting, under way or lost. Block 0
// holds two events and block 1 one, so the count stays at 3 until block 0 is confirmed and then
// falls to 0 in one step, as block 1 had already arrived.
TEST_F(EventManagerTest, AnEventIsUnacknowledgedUntilItsBlockIsConfirmedInOrder)
{
    queue(1);
    queue(2);
    EventPart zero = writePart(*manager);
    queue(3);
    EXPECT_EQ(manager->getUnacknowledgedCount(), 3u) << "written or waiting";
    EventPart one = writePart(*manager);
    manager->handlePacketStatus(zero.status, 0);
    EXPECT_EQ(manager->getUnacknowledgedCount(), 3u) << "lost, to be sent again";
    manager->handlePacketStatus(one.status, 1);
    EXPECT_EQ(manager->getUnacknowledgedCount(), 3u) << "block 1 arrived before block 0";
    EventPart again = writePart(*manager);
    ASSERT_TRUE(again.resent());
    manager->handlePacketStatus(again.status, 1);
    EXPECT_EQ(manager->getUnacknowledgedCount(), 0u);
}
