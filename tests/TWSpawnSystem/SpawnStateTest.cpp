// The spawn point manager's network state: sampling into snapshots, the
// change mask, the wire layout, quantised positions, teams that may not
// change, levels without and with more than 32 groups, and packets that end
// early or have no room.
#include <gtest/gtest.h>

#include <memory>

#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/WorldObjTemplBase/StandInGame.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "SpawnTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LiveTerrain;
using halvo::test::MessageCapture;
using halvo::test::SpawnTestWorld;
using halvo::test::StandInGame;

namespace {

// A client's manager holding the same numbered groups as the server's.
struct Client {
    // A packet names groups only by their place in the mask, so both sides must hold the same
    // numbers. The groups are made before the network state is set up. The manager exists by then,
    // because member initialisers run before the constructor's body.
    explicit Client(const TWSpawnPointManager& server)
    {
        for (const auto& [number, group] : server.getGroups())
            manager->getOrCreateGroup(number);
        manager->initNetworkState(0);
    }
    ~Client() { manager->release(); }
    SpawnGroup& group(int32_t n) { return *manager->getGroup(n); }

    TWSpawnPointManager* manager = new TWSpawnPointManager();
};

// The server samples and writes into a fresh stream, handed over for reading.
std::unique_ptr<BitStream> send(TWSpawnPointManager& server, uint32_t* maskOut = nullptr, uint32_t capacity = 256)
{
    uint32_t mask = 0;
    // Samples the groups and marks those that differ from the sample before. Each call to send
    // therefore uses up the pending changes, and writeState must follow with this mask.
    server.updateStateMask(mask);
    auto stream = std::make_unique<BitStream>(capacity);
    EXPECT_TRUE(server.writeState(stream.get(), mask));
    if (maskOut != nullptr)
        *maskOut = mask;
    // After writing, the stream stands at its end; it has to be switched to reading and set back
    // to the start.
    stream->setMode(BitStream::c_modeRead);
    stream->seek(0);
    return stream;
}

class SpawnState : public ::testing::Test {
protected:
    SpawnState()
    {
        terrain->sizeX = 512.0f;
        terrain->sizeZ = 512.0f;
        game->materialToGiveDamage = 9;
        server.initNetworkState(0);
    }

    // Declared first, so it is built before and destroyed after the terrain and the game, and it
    // exists by the time server is fetched.
    SpawnTestWorld world;
    LiveTerrain terrain;
    StandInGame game;
    TWSpawnPointManager& server = SpawnTestWorld::manager();
};

TEST(SpawnStateQuantize, EdgesAndFractions)
{
    EXPECT_EQ(TWSpawnPointManager::quantize(-1.0f, 512.0f), 0);
    EXPECT_EQ(TWSpawnPointManager::quantize(513.0f, 512.0f), 255);
    EXPECT_EQ(TWSpawnPointManager::quantize(512.0f, 512.0f), 255);
    // The fraction of the extent is scaled to 255 and cut, not rounded: 256 / 512 * 255 = 127.5
    // gives 127. Values outside the extent are held at 0 or 255.
    EXPECT_EQ(TWSpawnPointManager::quantize(256.0f, 512.0f), 127);
    EXPECT_EQ(TWSpawnPointManager::quantize(128.0f, 512.0f), 63);
}

TEST_F(SpawnState, APositionTravelsAsFractionsOfTheTerrain)
{
    SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("SP", 1), Vec3(256.0f, 0.0f, 128.0f));
    server.getGroup(1)->team = 2;
    Client client(server);
    uint32_t mask = 0;
    auto stream = send(server, &mask);
    EXPECT_EQ(mask, 1u);
    // One mask bit for the one group, then 8 bits each for x and z, 4 for the team and 1 for
    // usable.
    EXPECT_EQ(stream->getSizeInBits(), 1u + 21u);
    const auto& entry = (*server.currentSnapshot())[0];
    EXPECT_EQ(entry.x, 127);
    EXPECT_EQ(entry.z, 63);
    EXPECT_EQ(entry.usable, 1);

    game->server = false;
    client.manager->readState(stream.get(), false);
    SpawnGroup& g = client.group(1);
    // 127 / 255 * 512 = 254.996 and 63 / 255 * 512 = 126.494, so about a unit is lost against the
    // real 256 and 128. The height is not sent and arrives as 0.
    EXPECT_NEAR(g.position.x, 254.996f, 0.0005f);
    EXPECT_EQ(g.position.y, 0.0f);
    EXPECT_NEAR(g.position.z, 126.494f, 0.0005f);
    EXPECT_EQ(g.team, 2);
    EXPECT_TRUE(g.active);
}

TEST_F(SpawnState, OnlyChangedGroupsAreSent)
{
    SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("A", 1), Vec3(10.0f, 0.0f, 10.0f));
    SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("B", 2), Vec3(20.0f, 0.0f, 20.0f));
    uint32_t mask = 0;
    send(server, &mask);
    // The first sample has nothing to compare with, so both groups count as changed: bits 0 and 1
    // give 3.
    EXPECT_EQ(mask, 3u);
    auto stream = send(server, &mask);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(stream->getSizeInBits(), 2u); // the mask alone
    server.getGroup(2)->team = 1;
    send(server, &mask);
    // Group 2 is second in order and has bit 1, hence the value 2.
    EXPECT_EQ(mask, 2u);
}

TEST_F(SpawnState, TeamsArriveAsFourBitsUnlessTheGroupMayNotChange)
{
    server.getOrCreateGroup(1); // team -1, no points: sent as not usable
    server.getOrCreateGroup(2)->team = 2;
    Client client(server);
    client.group(1).team = 1;
    client.group(2).team = 1;
    client.group(2).enableToChangeTeam = false;
    auto stream = send(server);
    game->server = false;
    client.manager->readState(stream.get(), false);
    // -1 is written as four set bits and read back unsigned, so a group without a team arrives as
    // 15 and not as -1.
    EXPECT_EQ(client.group(1).team, 15);
    // The client's own flag decides here: the team sent is read and dropped.
    EXPECT_EQ(client.group(2).team, 1);
    EXPECT_FALSE(client.group(1).active);
}

TEST_F(SpawnState, ALevelWithoutGroupsSendsNothing)
{
    Client client(server);
    uint32_t mask = 0;
    auto stream = send(server, &mask);
    // The mask has one bit per group, so without groups not even a mask is written, and the reader
    // must not take the empty stream for an error.
    EXPECT_EQ(stream->getSizeInBits(), 0u);
    MessageCapture capture;
    client.manager->readState(stream.get(), false);
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

TEST_F(SpawnState, MoreThan32GroupsSendTheFirst32AndWarnOncePerLevel)
{
    MessageCapture capture;
    for (int32_t n = 0; n < 33; ++n)
        server.getOrCreateGroup(n)->team = n % 3 + 1;
    Client client(server);
    uint32_t mask = 0;
    auto stream = send(server, &mask);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(stream->getSizeInBits(), 32u + 32u * 21u);
    send(server);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);

    game->server = false;
    capture.clear();
    client.manager->readState(stream.get(), false);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u); // the client's own, once; no read error
    EXPECT_EQ(stream->getRemainingBits(), 0u);
    for (int32_t n = 0; n < 32; ++n)
        EXPECT_EQ(client.group(n).team, n % 3 + 1) << n;
    // The group past the limit is never sent and keeps its initial team.
    EXPECT_EQ(client.group(32).team, -1);

    server.clear();
    for (int32_t n = 0; n < 34; ++n)
        server.getOrCreateGroup(n);
    game->server = true;
    capture.clear();
    send(server);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u); // a new level tells again
}

TEST_F(SpawnState, ATruncatedPacketAppliesTheEntriesReadWhole)
{
    for (int32_t n = 1; n <= 3; ++n)
        server.getOrCreateGroup(n)->team = 2;
    Client client(server);
    auto full = send(server);
    // The mask, the first entry and part of the second (40 of 66 bits).
    BitStream cut(16);
    // Five bytes are 40 bits: 3 of mask and 21 for the first entry leave 16, too few for the
    // second.
    cut.setData(full->getData(), 5);
    cut.setMode(BitStream::c_modeRead);
    cut.seek(0);
    game->server = false;
    MessageCapture capture;
    client.manager->readState(&cut, false);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"read error"});
    // The reader clears the error it ran into, so the stream is usable afterwards.
    EXPECT_FALSE(cut.isError());
    EXPECT_EQ(client.group(1).team, 2);
    // The half-read entry is dropped whole, so no group gets a mixture of old and new values.
    EXPECT_EQ(client.group(2).team, -1);
    EXPECT_EQ(client.group(3).team, -1);
}

TEST_F(SpawnState, WritingWithoutRoomWritesNothing)
{
    server.getOrCreateGroup(1)->team = 1;
    uint32_t mask = 0;
    server.updateStateMask(mask);
    BitStream tight(2); // 16 bits: fewer than 1 + 21
    // The room is checked before the first bit is written, so the stream stays empty and without
    // an error.
    EXPECT_FALSE(server.writeState(&tight, mask));
    EXPECT_EQ(tight.getSizeInBits(), 0u);
    EXPECT_FALSE(tight.isError());
}

TEST_F(SpawnState, TheHistoryRestartsAtAFullRead)
{
    server.getOrCreateGroup(1)->team = 1;
    Client client(server);
    game->server = false;
    for (int i = 0; i < 20; ++i) {
        game->server = true;
        // Alternates between 1 and 2, so every round has a change to send.
        server.getGroup(1)->team = i % 2 + 1;
        auto stream = send(server);
        game->server = false;
        // Round 10 is a full read in the middle of ordinary ones; the rounds after it must still
        // apply correctly.
        client.manager->readState(stream.get(), i == 10);
        EXPECT_EQ(client.group(1).team, i % 2 + 1);
    }
}

} // namespace
