// Chat text in fragments: the send queue and its pacing on the engine
// clock, the choke, joining on the receiving side and the game's handler,
// and the fragment each built packet hands to the event stream.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "TWGame/Game.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/StringManager.h"
#include "support/FakeClock.h"
#include "support/NetworkDoubles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Filled by position from the arguments of chatMessage, so the field order must follow that
// parameter list. The defaulted equality lets a test compare a whole handler call at once.
struct ChatLine {
    bool toAll;
    std::string text;
    int32_t totalLength;
    int32_t senderId;
    bool fromServer;
    bool broadcast;
    bool operator==(const ChatLine&) const = default;
};

// The current game while it lives; it records the messages its chat handler gets.
class ChatGame final : public Game, public world::IChatMessages {
public:
    ChatGame() { world::setCurrentGame(this); }
    // Unregisters the game before it dies, so the world keeps no pointer to a destroyed fixture
    // member.
    ~ChatGame() override { world::setCurrentGame(nullptr); }

    // The fixture owns the game as a member, so the counts are constants and release never deletes
    // it.
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        // The chat handler is a separate base from IGame, so this id needs its own cast to return
        // the matching base pointer.
        if (iid == world::IChatMessages::c_iid)
            return static_cast<world::IChatMessages*>(this);
        return iid == IBase::c_iid || iid == IGame::c_iid ? static_cast<IGame*>(this) : nullptr;
    }
    std::string getGameLevelPath() override { return {}; }
    void printMessage(const std::string&) override {}
    void chatMessage(bool toAll, const std::string& text, int32_t totalLength, int32_t senderId, bool fromServer,
                     bool broadcast) override
    {
        lines.push_back({toAll, text, totalLength, senderId, fromServer, broadcast});
    }

    std::vector<ChatLine> lines;
};

// Each test gets a fresh clock, message capture and current game. The sizes and results add up
// over all calls of pass() in a test.
struct StringManagerTest : ::testing::Test {
    StringManagerTest()
    {
        registerGameEventTypes();
        // Runs in the constructor body, when the clock member already exists, so engine time
        // starts from the fake clock.
        io::initTime();
    }
    ~StringManagerTest() override
    {
        // The fake clock has to go before initTime runs, which is why it is held by pointer: as a
        // plain member it would outlive this body.
        clock.reset();
        io::initTime(); // the engine clock counts from the real one again
    }
    // Every fragment the sender hands out now, passed through the wire to the receiver.
    int pass(StringManager& from, StringManager& to, int32_t senderId = -1)
    {
        int passed = 0;
        // Null ends the loop, either because the queue is empty or because the half second since
        // the last fragment is not over. The caller owns what it gets.
        while (GEChatFragment* fragment = from.nextFragment()) {
            std::unique_ptr<GEChatFragment> owned(fragment);
            sizes.push_back(fragment->length);
            BitStream stream(64);
            EXPECT_TRUE(fragment->serialize(stream));
            stream.seek(0);
            stream.setMode(BitStream::c_modeRead);
            // The event type comes first in the stream and deserialize starts after it, so it is
            // read and dropped here.
            stream.readUInt(c_gameEventTypeBits);
            GEChatFragment received;
            EXPECT_TRUE(received.deserialize(stream));
            // Stored rather than asserted, so that each test can state which fragments it expects
            // to be taken.
            results.push_back(to.receiveFragment(received, senderId));
            ++passed;
        }
        return passed;
    }

    std::unique_ptr<halvo::test::FakeClock> clock = std::make_unique<halvo::test::FakeClock>();
    MessageCapture capture;
    ChatGame game;
    std::vector<int> sizes;
    std::vector<bool> results;
};

} // namespace

TEST_F(StringManagerTest, SixtyThreeCharactersGoAsFiveFragmentsHalfASecondApart)
{
    StringManager sender, receiver;
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += char('a' + i % 26);
    ASSERT_TRUE(sender.queueChat(text, true)); // cut to 63
    // Steps of 250 ms, twice as fine as the pacing: the five fragments leave at 0, 500, 1000, 1500
    // and 2000 ms, and the steps after that show nothing more is sent.
    for (int step = 0; step < 12; ++step) {
        pass(sender, receiver);
        clock->advance(250);
    }
    // 63 characters are four full fragments of 15 and a last one of 3.
    EXPECT_EQ(sizes, (std::vector<int>{15, 15, 15, 15, 3}));
    EXPECT_EQ(results, std::vector<bool>(5, true));
    ASSERT_EQ(game.lines.size(), 1u);
    // Neither queueChat nor the -1 from pass() names a sender, and the handler then gets 255.
    EXPECT_EQ(game.lines[0], (ChatLine{true, text.substr(0, 63), 63, 255, false, false}));
    EXPECT_EQ(sender.getQueuedMessages(), 0u);
    EXPECT_FALSE(receiver.isReceiving());

    // Never two within half a second.
    sender.queueChat("x", false);
    sender.queueChat("y", false);
    // The last fragment left a second ago, so "x" goes at once and "y" has to wait although it is
    // a message of its own.
    EXPECT_EQ(pass(sender, receiver), 1);
    clock->advance(499);
    EXPECT_EQ(pass(sender, receiver), 0);
    // 499 + 1 ms: the wait ends at exactly 500, not after it.
    clock->advance(1);
    EXPECT_EQ(pass(sender, receiver), 1);
    EXPECT_EQ(game.lines.size(), 3u);
}

TEST_F(StringManagerTest, AnEmptyMessageIsOneFragmentAndTheServerNamesTheSender)
{
    StringManager sender, receiver;
    ASSERT_TRUE(sender.queueMessage("", true, 4, true, true));
    // Without a fragment of length 0 the receiver would never learn of an empty message.
    EXPECT_EQ(pass(sender, receiver, 9), 1);
    EXPECT_EQ(sizes, std::vector<int>{0});
    ASSERT_EQ(game.lines.size(), 1u);
    // From the server the fragment carries no sender; the receiving server's id for the connection wins.
    EXPECT_EQ(game.lines[0], (ChatLine{true, "", 0, 9, true, true}));
}

TEST_F(StringManagerTest, AFifthClientMessageChokesForTenSeconds)
{
    StringManager client;
    // Nothing is taken from the queue here, so these four fill it and the next one is refused.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(client.queueChat("m" + std::to_string(i), true));
    EXPECT_FALSE(client.isChoked());
    EXPECT_FALSE(client.queueChat("fifth", true));
    EXPECT_TRUE(capture.contains(DTWarning, "chat queue choked; not sending message"));
    EXPECT_TRUE(client.isChoked());
    clock->advance(9900);
    EXPECT_TRUE(client.isChoked());
    // 9900 + 100 ms: the choke is over at exactly ten seconds.
    clock->advance(100);
    EXPECT_FALSE(client.isChoked());
    // Asked twice, since the answer must stay the same once the choke has ended.
    EXPECT_FALSE(client.isChoked());
}

TEST_F(StringManagerTest, TheServerQueuesSixteenAndIsNeverChoked)
{
    StringManager toClient;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(toClient.queueMessage("s", true, 3, true, true)) << i;
    EXPECT_FALSE(toClient.queueMessage("s", true, 3, true, true));
    halvo::test::RecordingServer server; // the game answers the server interface now
    // The queue is still full and has just refused a message, which would choke a client.
    EXPECT_FALSE(toClient.isChoked());
}

TEST_F(StringManagerTest, FragmentsOutOfPlaceAreRefused)
{
    StringManager receiver;
    ChatMessage message;
    std::memcpy(message.text, "abcdefghijklmnopqrstuvwxyz", 26);
    message.length = 26;
    message.senderId = 2;
    // Position 15 and length 11 end at the total of 26. It is refused only because no first
    // fragment came before it.
    GEChatFragment middle(message, 15, 11, false);
    EXPECT_FALSE(receiver.receiveFragment(middle, -1));
    EXPECT_TRUE(capture.contains(DTWarning, "vuq: expected new chat message fragment"));

    GEChatFragment start(message, 0, 15, true);
    EXPECT_TRUE(receiver.receiveFragment(start, -1));
    ChatMessage other = message;
    other.senderId = 5;
    // A first fragment from another sender while a message is half received: it is refused and the
    // 15 characters already held are kept.
    EXPECT_FALSE(receiver.receiveFragment(GEChatFragment(other, 0, 15, true), -1));
    EXPECT_TRUE(capture.contains(
        DTWarning, "vuq: corrupted chat fragment state; attempt to stream several messages at once"));
    EXPECT_TRUE(receiver.receiveFragment(middle, -1)); // the first message goes on
    ASSERT_EQ(game.lines.size(), 1u);
    EXPECT_EQ(game.lines[0].text, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(game.lines[0].senderId, 2);
}

// A message completes when exactly its total arrived. A fragment whose bytes
// cannot fit its total is refused before it blocks the chat: the next
// message goes through.
TEST_F(StringManagerTest, FragmentsAgainstTheirTotal)
{
    // One message cut into the given lengths, with a total that may not match them.
    struct Case {
        const char* name;
        int32_t total;
        std::vector<int32_t> lengths; // the first fragment, then the rest
        std::vector<bool> taken;
        const char* warning;          // of the refusal, null when none
        bool completes;
    };
    const Case cases[] = {
        {"shorter total", 3, {11}, {false}, "fragment longer than its message", false},
        {"exact total", 11, {11}, {true}, nullptr, true},
        {"longer total, in two", 20, {15, 5}, {true, true}, nullptr, true},
        {"total above a message", 64, {15}, {false}, "too much data for buffer", false},
        {"total far above a message", 255, {15, 15, 15, 15, 15}, {false, false, false, false, false},
         "too much data for buffer", false},
        {"more bytes than the total", 20, {15, 15}, {true, false}, "too much data for buffer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new receiver per case, so no half message carries over.
        StringManager receiver;
        game.lines.clear();
        capture.clear();
        ChatMessage message;
        for (int i = 0; i < 63; ++i)
            message.text[i] = char('A' + i % 26);
        // Set apart from the 63 characters of text, so the fragments can announce a total that is
        // too small or too large.
        message.length = c.total;
        int32_t position = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const GEChatFragment fragment(message, position, c.lengths[i], i == 0);
            EXPECT_EQ(receiver.receiveFragment(fragment, -1), c.taken[i]) << "fragment " << i;
            position += c.lengths[i];
        }
        EXPECT_EQ(game.lines.size(), c.completes ? 1u : 0u);
        if (c.completes) {
            EXPECT_EQ(game.lines[0].text, std::string(message.text, size_t(c.total)));
        }
        if (c.warning != nullptr) {
            EXPECT_TRUE(capture.contains(DTWarning, std::string("vuq: corrupted chat fragment state; ") + c.warning));
        }
        // Holds after a refusal too: with a total of 20, the second 15 would make 30, so the first
        // 15 are dropped as well.
        EXPECT_FALSE(receiver.isReceiving());

        ChatMessage next;
        std::memcpy(next.text, "next", 4);
        next.length = 4;
        EXPECT_TRUE(receiver.receiveFragment(GEChatFragment(next, 0, 4, true), -1));
        // Stops the test before back() is called on an empty vector.
        ASSERT_FALSE(game.lines.empty());
        EXPECT_EQ(game.lines.back().text, "next");
    }
}

TEST_F(StringManagerTest, EachBuiltPacketHandsTheNextFragmentToTheEventStream)
{
    ClientConnection connection(CSClient);
    ASSERT_NE(connection.getGameEventManager(), nullptr);
    ASSERT_NE(connection.getDownloadManager(), nullptr);
    EXPECT_EQ(connection.getStreamManager(ClientConnection::c_gameEvents), connection.getGameEventManager());
    EXPECT_EQ(connection.getStreamManager(ClientConnection::c_downloads), connection.getDownloadManager());
    // 20 characters make two fragments, of 15 and 5.
    connection.getStringManager().queueChat(std::string(20, 'c'), true);

    ASSERT_TRUE(connection.transmit());
    // The packet was built before the fragment was queued: it goes with the next one.
    EXPECT_EQ(connection.getOutStream().getSizeInBytes(), 0u);
    EXPECT_EQ(connection.getGameEventManager()->getQueuedCount(), 1u);
    ASSERT_TRUE(connection.transmit());
    // One bit set: a single stream manager put data into this packet, and the event queue is empty
    // again.
    EXPECT_EQ(connection.getOldestStatus()->managerMask(), 0x2u);
    EXPECT_EQ(connection.getGameEventManager()->getQueuedCount(), 0u); // the second waits half a second
    clock->advance(500);
    ASSERT_TRUE(connection.transmit());
    // The half second is over, so this transmit queued the fragment of 5, again after building its
    // packet.
    EXPECT_EQ(connection.getGameEventManager()->getQueuedCount(), 1u);
}
