// The game packet and the client connection: building and reading packets,
// the player-action part, delivery verdicts, round trips and the
// interpolation adjustment.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/NullStreamManager.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// A manager that writes what it is told (a 3-bit header then its bits, or
// as many whole bytes as the packet takes) and records what it hears.
class FakeManager : public StreamManagerBase {
public:
    // The log is borrowed and may be null. Several managers can share one, which then shows the
    // order of their calls, and it must outlive them.
    explicit FakeManager(std::vector<std::string>* log = nullptr) : m_log(log) {}

    // Mirrors write: a 3-bit length, then that many bits as the value. A part that is cut short
    // shows up as a stream error and returns false.
    bool read(BitStream& stream) override
    {
        uint32_t header = stream.readUInt(3);
        lastRead = stream.readUInt(header);
        if (m_log != nullptr)
            m_log->push_back("read " + std::to_string(m_id));
        return !stream.isError();
    }
    void handlePacketStatus(const PacketStatus& status, uint8_t delivered) override
    {
        if (m_log != nullptr)
            m_log->push_back("status " + std::to_string(m_id) + " packet " + std::to_string(status.packetId) +
                             (delivered != 0 ? " delivered" : " lost"));
    }
    // StreamPart reserves the 3-bit header and holds the part to the budget. Leaving without a
    // part takes discard, which drops the header again, while finish closes the part with its
    // length.
    uint32_t write(BitStream& stream, PacketStatus&, uint32_t budget) override
    {
        lastBudget = budget;
        StreamPart part(stream, budget, 3);
        if (!part.isOpen())
            return 0;
        if (fill) {
            // The loop ends when the stream refuses a byte at the limit. That refusal leaves an
            // error set, which must be cleared or the managers writing after this one would find a
            // failed stream.
            while (stream.writeUInt(0xa5, 8))
                ++bytesWritten;
            stream.clearError();
            return part.finish(0);
        }
        if (bits == 0)
            return part.discard();
        stream.writeUInt(value, bits);
        return part.finish(bits);
    }

    // Must stay at 7 or below, the most a 3-bit header can tell; 0 means this manager writes no
    // part.
    uint32_t bits = 0;
    uint32_t value = 0;
    bool fill = false;
    uint32_t bytesWritten = 0;
    // Starts at a value the tests never expect, so a recorded 0 shows that write was really called
    // with 0.
    uint32_t lastBudget = 99;
    uint32_t lastRead = 0;

private:
    std::vector<std::string>* m_log;
};

// The bits of the stream's bytes, lowest first: what a reader sees in order.
std::string bitsOf(const BitStream& stream, uint32_t count)
{
    std::string text;
    // Bit i is bit i % 8 of byte i / 8, so bit 9 is the second lowest bit of the second byte.
    for (uint32_t i = 0; i < count; ++i)
        text += (stream.getData()[i / 8] >> (i % 8) & 1) != 0 ? '1' : '0';
    return text;
}

// Different yaws make actions that compare unequal, which lets a test tell which one arrived.
PlayerAction actionWithYaw(float yaw)
{
    io::PlayerInput input;
    input.setInputBit(io::PIYaw, true);
    input.setInput(io::PIYaw, yaw);
    return PlayerAction::fromInput(input);
}

// Moves the out stream of one connection into the in stream of another, in read mode.
void deliver(ClientConnection& from, ClientConnection& to)
{
    // The bytes are copied and the sender's stream is left alone, so one packet can be delivered
    // twice. Whole bytes are taken: 354 bits arrive as 45 bytes with padding at the end.
    BitStream& in = to.getInStream();
    in.reset();
    in.setData(from.getOutStream().getData(), from.getOutStream().getSizeInBytes());
    in.seek(0);
    in.setMode(BitStream::c_modeRead);
}

void setPacket(ClientConnection& to, const std::vector<uint8_t>& bytes)
{
    // Prepares the stream as deliver does, but from hand-built bytes, so a test can present masks
    // and broken parts. An empty vector makes a packet without even a mask.
    BitStream& in = to.getInStream();
    in.reset();
    in.setData(bytes.data(), uint32_t(bytes.size()));
    in.seek(0);
    in.setMode(BitStream::c_modeRead);
}

// Holds one reference to each player it makes and releases them after the test body, when the
// connections declared there are already gone.
struct ConnectionTest : ::testing::Test {
    ~ConnectionTest() override
    {
        for (TWPlayer* p : players)
            p->release();
    }
    TWPlayer* player(bool remote)
    {
        auto* p = new TWPlayer();
        if (remote)
            p->setFlags(world::c_playerIsNetwork);
        players.push_back(p);
        return p;
    }
    // Numbers the actions in the player's buffer and hands them to the manager, as the client does per tick.
    static void sample(ClientConnection& connection, TWPlayer* p, int count)
    {
        // The yaw starts again at 0 with each call while the sequence number runs on, so a yaw
        // tells the place within one call and not the sequence.
        for (int i = 0; i < count; ++i)
            connection.getPlayerActionManager()->addAction(p->getActionBuffer()->push(actionWithYaw(float(i))));
    }

    std::vector<TWPlayer*> players;
    MessageCapture capture;
};

} // namespace

TEST_F(ConnectionTest, AGhostOnlyPacketHasMaskFourAndItsPartFollowsAtOnce)
{
    RefPtr<FakeManager> ghosts(new FakeManager());
    // The managers are passed as events, ghosts and downloads and have ids 1, 2 and 3; id 0 is the
    // player actions. The ghosts' bit in the packet mask is therefore 1 << 2 = 4.
    ClientConnection connection(CSServer, nullptr, ghosts.get(), nullptr);
    ghosts->bits = 5;
    ghosts->value = 0x16; // 01101 lowest first
    ASSERT_TRUE(connection.transmit());
    BitStream& out = connection.getOutStream();
    EXPECT_EQ(out.getSizeInBits(), 6u + 3u + 5u);
    // Six mask bits with the lowest first (4 is 001000), the length 5 as 101, then the value, with
    // no padding between them.
    EXPECT_EQ(bitsOf(out, 14), "001000" "101" "01101");
    ASSERT_NE(connection.getOldestStatus(), nullptr);
    EXPECT_EQ(connection.getOldestStatus()->managerMask(), 4u);
    EXPECT_EQ(connection.getNextPacketId(), 1u);
    // A budget of 0 stands for no limit of its own: the ghost part was written with it.
    EXPECT_EQ(ghosts->lastBudget, 0u);
    EXPECT_EQ(connection.getManagerStatistics(2).lastPacketBytes, 1u);
}

TEST_F(ConnectionTest, WhenNobodyWritesNothingIsSent)
{
    ClientConnection connection(CSClient); // no player: no actions either
    // Sending nothing is a success, but the mask is taken back too: no packet id is used up and no
    // status waits for a verdict.
    ASSERT_TRUE(connection.transmit());
    EXPECT_EQ(connection.getOutStream().getSizeInBytes(), 0u);
    EXPECT_EQ(connection.getPendingStatusCount(), 0u);
    EXPECT_EQ(connection.getNextPacketId(), 0u);

    // A player without actions yet writes no part either.
    TWPlayer* p = player(false);
    connection.setPlayer(p);
    ASSERT_TRUE(connection.transmit());
    EXPECT_EQ(connection.getOutStream().getSizeInBytes(), 0u);
    sample(connection, p, 1);
    ASSERT_TRUE(connection.transmit());
    // The mask (6), the action count (4), the first sequence number (32) and one action (104) make
    // 146 bits.
    EXPECT_EQ(connection.getOutStream().getSizeInBits(), 6u + 4u + 32u + 104u);
    EXPECT_EQ(connection.getNextPacketId(), 1u);
}

TEST_F(ConnectionTest, TheEventPartAddsAtMost250Bytes)
{
    RefPtr<FakeManager> events(new FakeManager());
    RefPtr<FakeManager> ghosts(new FakeManager());
    ClientConnection connection(CSServer, events.get(), ghosts.get(), nullptr);
    TWPlayer* p = player(false);
    connection.setPlayer(p);
    sample(connection, p, 3); // 354 bits with the header: 44.25 bytes, 45 counted
    // Filling to the limit measures the cap itself instead of a part that happens to be small.
    events->fill = true;
    ghosts->bits = 4;
    ASSERT_TRUE(connection.transmit());
    EXPECT_EQ(events->lastBudget, 250u);
    EXPECT_EQ(ghosts->lastBudget, 0u);
    // 45 bytes before it (the partly filled one counted), 295 after it at most.
    EXPECT_EQ(connection.getManagerStatistics(1).lastPacketBytes, 250u);
    // The limit came back for the ghosts, which still fit after the events.
    EXPECT_EQ(connection.getOldestStatus()->managerMask(), 0x7u);
    // The byte shared by the actions and the events is already in the 45 and is not counted again
    // for the events, so the numbers add up to the stream's size.
    EXPECT_EQ(connection.getOutStream().getSizeInBytes(),
              45u + connection.getManagerStatistics(1).lastPacketBytes + connection.getManagerStatistics(2).lastPacketBytes);
    EXPECT_LE(connection.getOutStream().getSizeInBytes(), ClientConnection::c_streamBytes);
}

TEST_F(ConnectionTest, SuspendedSendingKeepsTheLastPacket)
{
    ClientConnection connection(CSClient);
    TWPlayer* p = player(false);
    connection.setPlayer(p);
    sample(connection, p, 2);
    ASSERT_TRUE(connection.transmit());
    // A copy is needed because the out stream is the connection's own and is used again by the
    // next transmit.
    std::vector<uint8_t> first(connection.getOutStream().getData(),
                               connection.getOutStream().getData() + connection.getOutStream().getSizeInBytes());
    connection.setSendSuspended(true);
    // These new actions would change the bytes if the packet were built again, so equal bytes show
    // that the old one was kept.
    sample(connection, p, 2);
    ASSERT_TRUE(connection.transmit());
    EXPECT_EQ(std::vector<uint8_t>(connection.getOutStream().getData(),
                                   connection.getOutStream().getData() + connection.getOutStream().getSizeInBytes()),
              first);
    EXPECT_EQ(connection.getPendingStatusCount(), 1u); // one verdict is due for those bytes
    connection.setSendSuspended(false);
    ASSERT_TRUE(connection.transmit());
    EXPECT_EQ(connection.getPendingStatusCount(), 2u);
}

// A connection starts with four managers, ids 0 to 3, even when none are passed in. That leaves
// room for two more, which get ids 4 and 5.
TEST_F(ConnectionTest, AtMostSixManagers)
{
    ClientConnection connection(CSServer);
    RefPtr<FakeManager> extra[3] = {RefPtr<FakeManager>(new FakeManager()), RefPtr<FakeManager>(new FakeManager()),
                                    RefPtr<FakeManager>(new FakeManager())};
    EXPECT_TRUE(connection.addStreamManager(extra[0].get()));
    EXPECT_TRUE(connection.addStreamManager(extra[1].get()));
    EXPECT_EQ(extra[1]->getId(), 5);
    EXPECT_FALSE(connection.addStreamManager(extra[2].get()));
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Too many streamManagers"});
    EXPECT_EQ(connection.getStreamManagerCount(), 6);
    // The refused manager keeps no id, so it does not look as if it belonged to the connection.
    EXPECT_EQ(extra[2]->getId(), IStreamManager::c_noId);
    extra[0]->setId(3); // an id sticks
    EXPECT_EQ(extra[0]->getId(), 4);
}

TEST_F(ConnectionTest, RoundTripWindowsAverageHalfwayAndLeaveSlowSamplesOut)
{
    ClientConnection connection(CSServer);
    TWPlayer* remote = player(true);
    connection.setPlayer(remote);
    // One window is 32 packets, each confirmed before the next is sent, so every window ends with
    // no status pending. The round trip is set first because each verdict takes its sample from
    // it.
    auto deliverWindow = [&](int32_t milliseconds) {
        connection.setLastRoundTripMs(milliseconds);
        for (int i = 0; i < 32; ++i) {
            sample(connection, remote, 1);
            ASSERT_TRUE(connection.transmit());
            ASSERT_TRUE(connection.handlePacketStatus(1));
        }
    };
    deliverWindow(100);
    // Each window moves the average halfway to its own value, starting from 0: (0 + 0.1) / 2 =
    // 0.05, then (0.05 + 0.1) / 2 = 0.075. The player's ping is the same value in milliseconds.
    EXPECT_NEAR(connection.getAverageRoundTripTime(), 0.05, 1e-6);
    EXPECT_EQ(remote->getPing(), 50);
    deliverWindow(100);
    EXPECT_NEAR(connection.getAverageRoundTripTime(), 0.075, 1e-6);
    EXPECT_EQ(connection.getWindowCount(), 2);
    deliverWindow(1500); // too slow to count: the average stays, the window counts
    EXPECT_NEAR(connection.getAverageRoundTripTime(), 0.075, 1e-6);
    EXPECT_EQ(connection.getWindowCount(), 3);
    // Lost packets give no sample.
    ASSERT_TRUE(connection.transmit());
    ASSERT_TRUE(connection.handlePacketStatus(0));
    EXPECT_EQ(connection.getRoundTripSampleCount(), 0);

    // A remote player's ping stops at 1023 ms.
    for (int w = 0; w < 6; ++w)
        deliverWindow(1400);
    // The average itself has no such stop: from 0.075 the first two of these windows take it to
    // 0.7375 and then 1.06875 seconds. Only the ping given to the player is held at 1023.
    EXPECT_GT(connection.getAverageRoundTripTime(), 1.023);
    EXPECT_EQ(remote->getPing(), 1023);

    // All verdicts have been used up, so one more has no packet to belong to; it is refused with a
    // warning.
    EXPECT_FALSE(connection.handlePacketStatus(1));
    EXPECT_TRUE(capture.contains(DTWarning, "Conn 0: PacketStatusQueue empty"));
}

TEST_F(ConnectionTest, VerdictsReachOnlyTheManagersOfThePacket)
{
    std::vector<std::string> log;
    RefPtr<FakeManager> events(new FakeManager(&log));
    RefPtr<FakeManager> ghosts(new FakeManager(&log));
    RefPtr<FakeManager> downloads(new FakeManager(&log));
    ClientConnection connection(CSServer, events.get(), ghosts.get(), downloads.get());
    TWPlayer* p = player(true);
    connection.setPlayer(p);
    sample(connection, p, 1);
    ghosts->bits = 2;
    ASSERT_TRUE(connection.transmit()); // actions and ghosts: bits 0 and 2
    // The ghost part (5 bits) fitted into the byte the actions left partly
    // filled: it is named in the mask all the same.
    EXPECT_EQ(connection.getOutStream().getSizeInBytes(), (6u + 140u + 7u) / 8u);
    EXPECT_EQ(connection.getOldestStatus()->managerMask(), 0x5u);
    // One byte is reported for the ghosts although the packet takes 19 bytes with or without them
    // (146 or 151 bits). Whether a part was written can therefore not be told from the growth in
    // bytes.
    EXPECT_EQ(connection.getManagerStatistics(2).lastPacketBytes, 1u);
    ghosts->bits = 0;
    downloads->bits = 1;
    ASSERT_TRUE(connection.transmit());
    // Verdicts carry no packet id and are matched in sending order: the first belongs to packet 0,
    // the second to packet 1.
    ASSERT_TRUE(connection.handlePacketStatus(1));
    ASSERT_TRUE(connection.handlePacketStatus(0));
    // The events manager wrote in neither packet and hears nothing. Ghosts hear only of packet 0
    // and downloads only of packet 1.
    EXPECT_EQ(log, (std::vector<std::string>{"status 2 packet 0 delivered", "status 3 packet 1 lost"}));
}

TEST_F(ConnectionTest, ThePacketCarriesTheNewestThreeActions)
{
    ClientConnection client(CSClient);
    ClientConnection server(CSServer);
    TWPlayer* local = player(false);
    TWPlayer* remote = player(true);
    client.setPlayer(local);
    server.setPlayer(remote);
    // Makes the numbering start at 1, so the sequence numbers below match the count of actions
    // sampled.
    local->getActionBuffer()->clear(1);

    sample(client, local, 1);
    ASSERT_TRUE(client.transmit());
    deliver(client, server);
    // The order matters: receive reads the mask and checks it for this side, and readParts then
    // hands the stream to the managers named in it.
    ASSERT_TRUE(server.receive());
    ASSERT_TRUE(server.readParts());
    EXPECT_EQ(remote->getActionBuffer()->size(), 1u);
    EXPECT_EQ(remote->getActionBuffer()->front().sequence, 1);

    sample(client, local, 4); // actions 1 to 5 in all
    ASSERT_TRUE(client.transmit());
    BitStream& out = client.getOutStream();
    EXPECT_EQ(out.getSizeInBits(), 354u);
    EXPECT_EQ(out.getSizeInBytes(), 45u);
    deliver(client, server);
    BitStream& in = server.getInStream();
    // The packet is read by hand here: mask 1, three actions, the first with sequence 3. This uses
    // up the stream, so the packet is delivered again below before the server reads it.
    EXPECT_EQ(in.readUInt(6), 1u);
    EXPECT_EQ(in.readUInt(4), 3u);
    EXPECT_EQ(in.readSignedInt(32), 3);
    PlayerAction oldest;
    ASSERT_TRUE(oldest.read(in));
    EXPECT_EQ(oldest, actionWithYaw(1.0f)); // the second of the four sampled just now

    deliver(client, server);
    ASSERT_TRUE(server.receive());
    ASSERT_TRUE(server.readParts());
    ActionBuffer& buffer = *remote->getActionBuffer();
    ASSERT_EQ(buffer.size(), 4u); // 1, then 3, 4, 5: action 2 was never sent
    EXPECT_EQ(server.getPlayerActionManager()->getLastReceivedSequence(), 5);
    // The count covers the action part without the 6-bit mask: 348 of the packet's 354 bits.
    EXPECT_EQ(server.getPlayerActionManager()->getBitsRead(), 4 + 32 + 3 * 104);

    // The next packet overlaps by two: only action 6 is new.
    sample(client, local, 1);
    ASSERT_TRUE(client.transmit());
    deliver(client, server);
    ASSERT_TRUE(server.receive());
    ASSERT_TRUE(server.readParts());
    EXPECT_EQ(buffer.size(), 5u);
    EXPECT_EQ(buffer.getNextSequence(), 6);

    // The same packet again adds nothing.
    deliver(client, server);
    ASSERT_TRUE(server.receive());
    ASSERT_TRUE(server.readParts());
    EXPECT_EQ(buffer.size(), 5u);
    // The count goes up in receive, so the repeated packet is included and the delivery that was
    // read by hand is not.
    EXPECT_EQ(server.getPacketsReceived(), 4);
}

TEST_F(ConnectionTest, EachSideReadsOnlyWhatItsPeerSends)
{
    struct Case {
        ConnectionSide side;
        uint8_t mask;
        bool received;
    };
    // The ghost bit (4) is refused by the server and the action bit (1) by the client, while the
    // bits 2 and 8 pass on both sides. Masks naming managers past the first four are refused here
    // too. An empty mask is a valid packet.
    const Case cases[] = {{CSServer, 0x0, true},  {CSServer, 0x1, true},  {CSServer, 0x2, true},
                          {CSServer, 0x4, false}, {CSServer, 0x8, true},  {CSServer, 0x10, false},
                          {CSClient, 0x1, false}, {CSClient, 0x2, true},  {CSClient, 0xe, true},
                          {CSClient, 0x20, false}};
    for (const Case& c : cases) {
        ClientConnection connection(c.side);
        // Only receive is under test: the packet is one byte, with a mask but no room for the
        // parts it names.
        setPacket(connection, {c.mask});
        EXPECT_EQ(connection.receive(), c.received) << int(c.side) << " " << int(c.mask);
    }
    // Without a single byte the mask cannot be read, which is a failure, unlike a mask of 0.
    ClientConnection empty(CSClient);
    setPacket(empty, {});
    EXPECT_FALSE(empty.receive());
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to read"));

    // A part without its manager cannot be skipped: the stand-in fails.
    ClientConnection client(CSClient);
    client.setConnection(4);
    setPacket(client, {0x04, 0xff});
    // The mask is allowed for a client, so receive succeeds and the failure comes only when the
    // part itself is to be read.
    ASSERT_TRUE(client.receive());
    EXPECT_FALSE(client.readParts());
    EXPECT_NE(client.getStreamManager(2)->hasFailed(), 0);
    EXPECT_TRUE(capture.contains(DTWarning, "Conn 4: no reader for the part of stream manager 2"));
}

TEST_F(ConnectionTest, BrokenActionPartsFailTheRead)
{
    TWPlayer* remote = player(true);
    // Every call builds a new server, so a failure does not carry over, but the player and his
    // buffer are shared. That is why the first sequence numbers rise from 10 to 20 to 30.
    auto readPart = [&](const std::function<void(BitStream&)>& fill) {
        ClientConnection server(CSServer);
        server.setPlayer(remote);
        BitStream packet(64);
        packet.writeUInt(1, 6);
        fill(packet);
        setPacket(server, std::vector<uint8_t>(packet.getData(), packet.getData() + packet.getSizeInBytes()));
        bool read = server.receive() && server.readParts();
        // The result of the read and the manager's own failure mark must agree in every case, good
        // or broken.
        EXPECT_EQ(read, server.getPlayerActionManager()->hasFailed() == 0);
        return read;
    };
    const PlayerAction neutral = PlayerAction::fromInput(io::PlayerInput());
    // The announced count and the number of actions written are separate, so a part can promise
    // more than it holds. The returned function captures by value because it is used after these
    // parameters are gone.
    auto actions = [&](uint32_t count, int32_t first, uint32_t written) {
        return [=](BitStream& s) {
            s.writeUInt(count, 4);
            s.writeSignedInt(first, 32);
            for (uint32_t i = 0; i < written; ++i)
                neutral.write(s);
        };
    };
    EXPECT_TRUE(readPart(actions(3, 10, 3)));
    EXPECT_EQ(remote->getActionBuffer()->size(), 3u);
    EXPECT_FALSE(readPart(actions(4, 20, 4)));  // more than a packet ever carries
    // Three are announced but two written: 250 bits, padded to 32 bytes, leave 6 bits where the
    // third action needs 104.
    EXPECT_FALSE(readPart(actions(3, 30, 2)));  // cut short
    EXPECT_FALSE(readPart(actions(2, 0x7fffffff, 2))); // the second would be past the 32-bit range
    EXPECT_TRUE(readPart(actions(1, 0x7fffffff, 1)));
    // With a count of 0 no sequence number follows. This packet has just 16 bits with padding, so
    // trying to read the 32-bit number would fail.
    EXPECT_TRUE(readPart([](BitStream& s) { s.writeUInt(0, 4); })); // nothing in it
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to read playerActions"));
}

TEST_F(ConnectionTest, TheLocalPlayersConnectionAdjustsTheInterpolation)
{
    // The fake clock is in place before the time is initialised, so the lengths of the periods
    // below follow from the steps given to advance.
    halvo::test::FakeClock clock;
    io::initTime();
    io::NetworkManager manager;
    // The global is pointed at a local manager, so the old pointer has to be put back before the
    // test ends or later tests would use a dead object.
    io::NetworkManager* previous = io::networkManager;
    io::networkManager = &manager;

    ClientConnection connection(CSClient);
    TWPlayer* local = player(false);
    connection.setPlayer(local);
    connection.setLastRoundTripMs(80);
    int32_t sequence = 0;
    // A window is 32 steps of 50 ms, or 1.6 s. The first packetsPerWindow steps each receive an
    // empty packet; with 16 of them the average spacing is 1.6 s / 16 = 100 ms, although they all
    // come in the first half.
    auto windows = [&](int count, int packetsPerWindow) {
        for (int w = 0; w < count; ++w)
            for (int i = 0; i < 32; ++i) {
                clock.advance(50);
                if (i < packetsPerWindow) {
                    setPacket(connection, {0x00});
                    ASSERT_TRUE(connection.receive());
                }
                // The action goes to the manager alone and not into the player's buffer, so the
                // number waiting there stays as the test set it.
                connection.getPlayerActionManager()->addAction(ActionEntry{actionWithYaw(0), sequence++});
                ASSERT_TRUE(connection.transmit());
                ASSERT_TRUE(connection.handlePacketStatus(1));
            }
    };
    // Eight windows with a packet received every 100 ms and three actions waiting in the buffer.
    for (int i = 0; i < 3; ++i)
        local->getActionBuffer()->push(actionWithYaw(0));
    windows(8, 16);
    // 128 packets over 12.8 s: 100 ms; three actions at 30 a second: 100 ms.
    EXPECT_EQ(manager.m_interpolationDelay, manager.m_extrapolationLimit);
    const uint32_t first = manager.m_interpolationDelay;
    // The delay is the sum of both parts, 100 + 100 ms; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(double(first), 200.0, 1.0);
    // The adjustment sets the count back to 0, so each period of eight windows measures its own
    // packets.
    EXPECT_EQ(connection.getPacketsReceived(), 0);
    bool logged = false;
    for (const std::string& text : capture.texts(DTLog))
        logged |= text.rfind("adjusted interpolation values to " + std::to_string(first) + " mavgrttime ", 0) == 0;
    EXPECT_TRUE(logged);

    // A period in which nothing arrived keeps the last packet part instead of dividing by zero.
    local->getActionBuffer()->clear(0);
    windows(8, 0);
    EXPECT_EQ(manager.m_interpolationDelay, first - 100); // the packet part alone: the buffer was empty

    // Without the setting nothing is adjusted.
    useAutoPingAdjust = false;
    // One packet per window is a spacing of 1600 ms, far from the 100 ms kept so far, so an
    // adjustment that still ran would show.
    windows(8, 1);
    EXPECT_EQ(manager.m_interpolationDelay, first - 100);
    // This setting is global as well and must be on again for the tests that run afterwards.
    useAutoPingAdjust = true;
    io::networkManager = previous;
}
