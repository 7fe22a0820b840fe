/*
 * Exercises the address ban list on its own against a fake clock, then through a running server
 * that refuses banned peers. Bans go in as address and duration texts, and come out through the
 * listing, the entry map or the result of a connect. Time moves only when a test advances the
 * clock, in milliseconds, while ban durations count in seconds, so exact times left can be
 * compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/IoNetworkProtocolNew/AddressBanList.h"
#include "ServerFixture.h"

using namespace tovi::kov2::io;
using namespace halvo::test;

namespace {

// The verbose form gives the time left and includes round bans; the short form is text that add
// accepts again.
std::vector<std::string> listed(AddressBanList& bans, bool verbose)
{
    std::vector<std::string> lines;
    bans.list(lines, verbose);
    return lines;
}

} // namespace

TEST(AddressBanList, DurationsAndBothTextForms)
{
    FakeClock clock;
    const std::time_t now = clock.wallClock();
    AddressBanList bans;
    ASSERT_TRUE(bans.add("1.2.3.4", "600"));
    EXPECT_EQ(bans.entries().at("1.2.3.4").value, int64_t(now) + 600);
    EXPECT_EQ(listed(bans, true), std::vector<std::string>{"IP: 1.2.3.4 Time Left: 600"});
    ASSERT_TRUE(bans.add("1.2.3.4", ":1000")); // replaces
    EXPECT_EQ(listed(bans, false), std::vector<std::string>{"1.2.3.4 :1000"});
    // A refused add must leave no entry behind, which the full listings below confirm.
    EXPECT_FALSE(bans.add("5.6.7.8", "-5"));
    EXPECT_FALSE(bans.add("no.such.host", "perm"));
    ASSERT_TRUE(bans.add("5.6.7.8", "ROUND"));
    ASSERT_TRUE(bans.add("9.9.9.9", ""));
    ASSERT_TRUE(bans.add("9.9.9.8:14567", "Perm"));
    EXPECT_EQ(listed(bans, true), (std::vector<std::string>{"IP: 1.2.3.4 Time Left: " + std::to_string(1000 - now),
                                                            "IP: 5.6.7.8 Round", "IP: 9.9.9.8:14567 Perm",
                                                            "IP: 9.9.9.9 Perm"}));
    EXPECT_EQ(listed(bans, false), (std::vector<std::string>{"1.2.3.4 :1000", "9.9.9.8:14567 Perm", "9.9.9.9 Perm"}));
    // The short form reads back to the same bans.
    AddressBanList again;
    for (const std::string& line : listed(bans, false)) {
        size_t blank = line.find(' ');
        ASSERT_TRUE(again.add(line.substr(0, blank), line.substr(blank + 1)));
    }
    EXPECT_EQ(listed(again, false), listed(bans, false));

    AddressBanList::Entry entry;
    ASSERT_TRUE(AddressBanList::parseDuration("abc", 100, entry));
    EXPECT_EQ(entry.value, 100); // no digits: ends at once
    ASSERT_TRUE(AddressBanList::parseDuration(":0", 100, entry));
    EXPECT_EQ(entry.value, 0); // never expires
    EXPECT_TRUE(bans.remove("5.6.7.8"));
    EXPECT_FALSE(bans.remove("5.6.7.8"));
    bans.clear();
    EXPECT_TRUE(listed(bans, true).empty());
    bans.expire(); // nothing to do
}

TEST(AddressBanList, TwentyExpiredBansGoInTwoFrames)
{
    FakeClock clock;
    AddressBanList bans;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(bans.add("10.0.0." + std::to_string(i), "5"));
    ASSERT_TRUE(bans.add("10.0.1.1", "perm"));
    ASSERT_TRUE(bans.add("10.0.1.2", ":0"));
    clock.advance(6000);
    bans.expire();
    // One call removes at most ten bans, so 22 entries become 12, then 2; the permanent one and
    // the ":0" one stay.
    EXPECT_EQ(bans.entries().size(), 12u);
    bans.expire();
    EXPECT_EQ(bans.entries().size(), 2u);
    bans.expire();
    EXPECT_EQ(bans.entries().size(), 2u);
}

using BannedServerTest = ServerFixture;

TEST_F(BannedServerTest, ABannedAddressIsRefusedOnEveryPort)
{
    start();
    ASSERT_TRUE(server->addAddressBan("127.0.0.5:80", "perm"));
    TestPeer p1(0x7f000005, 1), p2(0x7f000005, 2), other(0x7f000006, 1);
    EXPECT_EQ(connect(p1), -PRBanned);
    EXPECT_EQ(connect(p2), -PRBanned);
    // Refused peers used up no connection id, so this one gets 0 and p1 later gets 1.
    EXPECT_EQ(connect(other), 0);
    std::vector<std::string> lines;
    EXPECT_TRUE(server->listBans(lines, false));
    EXPECT_EQ(lines, std::vector<std::string>{"127.0.0.5:80 Perm"});
    EXPECT_TRUE(server->removeAddressBan("127.0.0.5:80"));
    EXPECT_EQ(connect(p1), 1);
    ASSERT_TRUE(server->addAddressBan("localhost", "10")); // a name, looked up at each request
    EXPECT_EQ(connect(*std::make_unique<TestPeer>(0x7f000001, 9)), -PRBanned);
    net.clock().advance(11000);
    EXPECT_TRUE(server->expireBans());
    EXPECT_TRUE(server->listBans(lines, true));
    // The vector still held the earlier ban's line, so listing has to replace its contents, not
    // append.
    EXPECT_TRUE(lines.empty());
}
