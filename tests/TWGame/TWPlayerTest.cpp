// The game player: its network state on the wire, the history the client
// keeps, team and spawn group, seats and input, statistics and the
// statistics file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/PlayerDoubles.h"
#include "TWGame/TWPlayer.h"
#include "support/GameDoubles.h"
#include "support/SetupFixture.h"
#include "support/TestSupport.h"

namespace {

using namespace tovi::kov2;
using tovi::tw::EventLogger;
using tovi::tw::IRoundScoreSource;
using tovi::tw::TWPlayer;
using tovi::tw::EventLogger;
using tovi::tw::IRoundScoreSource;
using State = TWPlayer::StateBit;

// A player of its own, outside the player manager.
struct PlayerPtr {
    // The player is built with new but let go through release, since it is reference counted. Use
    // one holder for each player: the destructor gives back one reference, and a copied holder
    // would give back the same one again.
    PlayerPtr() : p(new TWPlayer()) {}
    ~PlayerPtr() { p->release(); }
    TWPlayer* operator->() const { return p; }
    TWPlayer& operator*() const { return *p; }
    TWPlayer* p;
};

// The written bits as a packet for reading.
class Packet {
public:
    explicit Packet(const BitStream& written) : m_stream(written.getCapacity() + 8)
    {
        // Only whole bytes are taken over, so up to seven padding bits can follow the written
        // ones, and a reader that asks for too much meets those before the end.
        m_stream.setData(written.getData(), written.getSizeInBytes());
        m_stream.seek(0);
        m_stream.setMode(BitStream::c_modeRead);
    }
    BitStream& stream() { return m_stream; }

private:
    BitStream m_stream;
};

// Takes the server's snapshot, writes it and reads it into the client.
uint32_t transfer(TWPlayer& server, TWPlayer& client, float timeStamp = 0.0f)
{
    // takeSnapshot has to come first: it compares the player's live values with his current
    // record, updates the record and returns a bit for each field that differs, and writeState
    // sends the fields of that mask. The mask is handed back so that a test can check which fields
    // travelled.
    uint32_t mask = server.takeSnapshot();
    BitStream out(64);
    EXPECT_TRUE(server.writeState(out, mask));
    Packet in(out);
    client.readState(in.stream(), timeStamp, false);
    EXPECT_FALSE(in.stream().isError());
    return mask;
}

TEST(TWPlayerState, UnchangedStateIsMaskAndReadyBit)
{
    PlayerPtr player;
    EXPECT_EQ(player->takeSnapshot(), 0u);
    BitStream out(64);
    EXPECT_TRUE(player->writeState(out, 0));
    // The 24-bit mask is sent even when it is 0, and the ready flag follows as a single bit
    // outside the mask: 24 + 1 = 25.
    EXPECT_EQ(out.getBitPosition(), 25u);
}

TEST(TWPlayerState, FieldsSurviveTheWire)
{
    struct Case {
        const char* name;
        uint32_t bit;
        std::function<void(TWPlayer&)> set;
        std::function<void(TWPlayer&)> check;
    };
    // Many values sit at an edge or have a part that gets lost: 255 kills and group 127 are the
    // largest that fit, ping 5000 is held to 1023, and 12.7 and 3.9 seconds arrive as 12 and 3.
    const Case cases[] = {
        {"negative score", State::SBScore, [](TWPlayer& p) { p.counters().score = -5; },
         [](TWPlayer& p) { EXPECT_EQ(p.counters().score, -5); }},
        {"kills", State::SBKills, [](TWPlayer& p) { p.counters().kills = 255; },
         [](TWPlayer& p) { EXPECT_EQ(p.counters().kills, 255); }},
        {"team kills", State::SBTeamKills, [](TWPlayer& p) { p.counters().teamKills = 4; },
         [](TWPlayer& p) { EXPECT_EQ(p.counters().teamKills, 4); }},
        {"spawn group", State::SBSpawnGroup, [](TWPlayer& p) { p.setSpawnGroup(127); },
         [](TWPlayer& p) { EXPECT_EQ(p.getSpawnGroup(), 127); }},
        {"ping", State::SBPing, [](TWPlayer& p) { p.setPing(5000); },
         [](TWPlayer& p) { EXPECT_EQ(p.getPing(), 1023); }},
        {"spawn timer", State::SBSpawnTimer, [](TWPlayer& p) { p.setSpawnTimer(12.7f); },
         [](TWPlayer& p) { EXPECT_EQ(p.getSpawnTimer(), 12.0f); }},
        {"time outside", State::SBTimeOutside, [](TWPlayer& p) { p.setTimeOutside(3.9f); },
         [](TWPlayer& p) { EXPECT_EQ(p.getTimeOutside(), 3.0f); }},
        {"kit", State::SBByte0, [](TWPlayer& p) { p.setKit(4); }, [](TWPlayer& p) { EXPECT_EQ(p.getKit(), 4); }},
        {"third byte", State::SBByte2, [](TWPlayer& p) { p.setByteValue(2, 200); },
         [](TWPlayer& p) { EXPECT_EQ(p.getByteValue(2), 200); }},
        {"last byte", State::SBLastByte, [](TWPlayer& p) { p.setLastByteValue(9); },
         [](TWPlayer& p) { EXPECT_EQ(p.getLastByteValue(), 9); }},
        {"flag A", State::SBFlagA, [](TWPlayer& p) { p.setNetworkFlagA(true); },
         [](TWPlayer& p) { EXPECT_TRUE(p.getNetworkFlagA()); }},
        {"fire", State::SBFire | State::SBAltFire, [](TWPlayer& p) { p.setFire(true, true); },
         [](TWPlayer& p) { EXPECT_TRUE(p.getFire() && p.getAltFire()); }},
        {"ready, no mask bit", 0, [](TWPlayer& p) { p.setReady(true); },
         [](TWPlayer& p) { EXPECT_TRUE(p.isReady()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPtr server;
        PlayerPtr client;
        c.set(*server);
        // The mask must match exactly, so a setter that also marks a second field fails its case.
        EXPECT_EQ(transfer(*server, *client), c.bit);
        c.check(*client);
    }
}

// The ping (bit 16) goes before the spawn timer (bit 13); ranges take the
// bit stream's widths (0..1023 in 11 bits, 0..127 in 8).
TEST(TWPlayerState, WireOrderIsExact)
{
    PlayerPtr player;
    player->setPing(700);
    player->setSpawnTimer(100.0f);
    player->counters().score = -3;
    uint32_t mask = player->takeSnapshot();
    BitStream out(64);
    ASSERT_TRUE(player->writeState(out, mask));

    BitStream expected(64);
    expected.writeUInt(State::SBScore | State::SBSpawnTimer | State::SBPing, 24);
    // A score is a sign bit and 15 bits of magnitude, so -3 goes out as true and 3. The whole
    // packet is 24 + 1 + 15 + 11 + 8 + 1 = 60 bits.
    expected.writeBool(true); // score sign
    expected.writeUInt(3, 15);
    expected.writeUInt(700, 11);
    expected.writeUInt(100, 8);
    expected.writeBool(false); // ready
    // The length is checked first, since the bytes alone could not tell 60 bits from 61 with a
    // zero at the end.
    ASSERT_EQ(out.getBitPosition(), expected.getBitPosition());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.getData()), out.getSizeInBytes()),
              std::string(reinterpret_cast<const char*>(expected.getData()), expected.getSizeInBytes()));
}

TEST(TWPlayerState, ValuesOutsideTheirRangeFailTheWrite)
{
    struct Case {
        const char* name;
        std::function<void(TWPlayer&)> set;
    };
    // Each value lies outside what its field can carry: kills and deaths run from 0 to 255, the
    // score's magnitude to 32767 and the spawn timer to 127.
    const Case cases[] = {
        {"kills 300", [](TWPlayer& p) { p.counters().kills = 300; }},
        {"negative deaths", [](TWPlayer& p) { p.counters().deaths = -1; }},
        // 15 bits of magnitude: a larger score is refused, not cut short.
        {"score 40000", [](TWPlayer& p) { p.counters().score = 40000; }},
        {"spawn timer 200 s", [](TWPlayer& p) { p.setSpawnTimer(200.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        halvo::test::MessageCapture quiet;
        PlayerPtr player;
        c.set(*player);
        BitStream out(64);
        EXPECT_FALSE(player->writeState(out, player->takeSnapshot()));
        EXPECT_FALSE(out.isError());
    }
}

TEST(TWPlayerState, SpawnGroupOutOfRangeTravelsAsZeroWithItsBit)
{
    PlayerPtr server;
    PlayerPtr client;
    // The client starts at 5 so that the 0 it ends with can only have come over the wire.
    client->setSpawnGroup(5);
    server->setSpawnGroup(200);
    EXPECT_EQ(transfer(*server, *client), uint32_t(State::SBSpawnGroup));
    EXPECT_EQ(server->getCurrentRecord().spawnGroup, 0);
    EXPECT_EQ(client->getSpawnGroup(), 0);
    // Compared as held, it differs from the record every time.
    EXPECT_EQ(server->takeSnapshot(), uint32_t(State::SBSpawnGroup));
}

TEST(TWPlayerState, PositionStateTravelsToTheClientsPosition)
{
    // The scope comes before the vehicles because they enter the object manager when constructed
    // and leave it when destroyed; declared first, it is also destroyed last.
    ObjectWorldScope objects;
    VehicleDouble serverVehicle;
    VehicleDouble clientVehicle;
    PlayerPtr server;
    PlayerPtr client;
    server->setVehicle(&serverVehicle, 0);
    client->setVehicle(&clientVehicle, 0);
    serverVehicle.position.stateNumber = 18;
    serverVehicle.position.stateFlag = true;
    EXPECT_EQ(transfer(*server, *client), uint32_t(State::SBPositionState));
    EXPECT_EQ(clientVehicle.position.stateNumber, 18);
    EXPECT_TRUE(clientVehicle.position.stateFlag);
}

// Bad peer data: a Warning, the error cleared, the fields before the bad
// one applied and nothing after it.
TEST(TWPlayerState, BadStateIsAWarningAndStopsAtTheBadField)
{
    // Numbers 19 to 31 still fit in five bits, so the refusal has to come from a check on the
    // value, not from running out of data.
    for (uint32_t number = 19; number < 32; ++number) {
        SCOPED_TRACE(number);
        VehicleDouble vehicle;
        PlayerPtr client;
        client->setVehicle(&vehicle, 0);
        BitStream out(64);
        out.writeUInt(State::SBKills | State::SBPositionState | State::SBLastByte, 24);
        // The fields go in wire order: kills, position state, last byte, ready. The 7 must be
        // applied and the 9 and the final true must not, which shows where reading stopped.
        out.writeRange(7, 0, 255);
        out.writeUInt(number, 5);
        out.writeBool(true);
        out.writeRange(9, 0, 255);
        out.writeBool(true);
        Packet in(out);
        halvo::test::MessageCapture capture;
        client->readState(in.stream(), 0.0f, false);
        EXPECT_FALSE(in.stream().isError());
        EXPECT_TRUE(capture.contains(DTWarning, "read error"));
        EXPECT_TRUE(capture.texts(DTError).empty());
        EXPECT_EQ(client->counters().kills, 7);
        EXPECT_EQ(vehicle.position.stateSets, 0);
        EXPECT_EQ(client->getLastByteValue(), 0);
        EXPECT_FALSE(client->isReady());
    }
}

TEST(TWPlayerState, ShortPacketIsAWarning)
{
    PlayerPtr client;
    client->counters().score = 11;
    BitStream out(64);
    out.writeUInt(State::SBScore, 24);
    // A score needs 16 bits. The 27 bits written here round up to 4 bytes, which leaves 8 bits
    // after the mask, too few even with the padding.
    out.writeUInt(1, 3);
    Packet in(out);
    halvo::test::MessageCapture capture;
    client->readState(in.stream(), 0.0f, false);
    EXPECT_FALSE(in.stream().isError());
    EXPECT_TRUE(capture.contains(DTWarning, "read error"));
    EXPECT_EQ(client->counters().score, 11);
}

TEST(TWPlayerState, HistoryKeepsSixteenRecords)
{
    PlayerPtr server;
    PlayerPtr client;
    // The time stamp equals the kill count, so the oldest record tells which reads are still held.
    // After 16 reads it is 1; the 17th pushes that one out and leaves 2 to 17.
    for (int i = 1; i <= 16; ++i) {
        server->counters().kills = i;
        transfer(*server, *client, float(i));
    }
    // The first read restarts the history: sixteen reads, sixteen records.
    EXPECT_EQ(client->getHistoryCount(), 16);
    EXPECT_EQ(client->getOldestRecord().timeStamp, 1.0f);
    server->counters().kills = 17;
    transfer(*server, *client, 17.0f);
    EXPECT_EQ(client->getHistoryCount(), 16);
    EXPECT_EQ(client->getOldestRecord().timeStamp, 2.0f);
    EXPECT_EQ(client->getCurrentRecord().counters.kills, 17);

    // A reset read starts again from one record that keeps the values.
    BitStream out(64);
    // Mask 0 sends no field, so the 17 kills found after the reset can only be the client's own,
    // carried into the one new record.
    server->writeState(out, 0);
    Packet in(out);
    client->readState(in.stream(), 18.0f, true);
    EXPECT_EQ(client->getHistoryCount(), 1);
    EXPECT_EQ(client->getCurrentRecord().counters.kills, 17);
}

TEST(TWPlayerState, NetworkableInterfaceWritesAndReads)
{
    PlayerPtr server;
    PlayerPtr client;
    auto* net = queryInterfaceAs<world::Networkable>(static_cast<world::IPlayer*>(server.p));
    ASSERT_NE(net, nullptr);
    server->counters().deaths = 2;
    uint32_t mask = 0;
    net->sampleState(&mask);
    EXPECT_EQ(mask, uint32_t(State::SBDeaths));
    BitStream out(64);
    // takeWritten returns the count and sets it back to zero. This first call throws away what
    // earlier writes in the same process added; without it the sum below would include them.
    io::NetworkStats::takeWritten(io::NSPlayer);
    EXPECT_TRUE(net->writeState(&out, nullptr, mask, 2, false));
    // Mask, deaths and ready bit: the range 0..255 takes 9 bits in this bit stream.
    EXPECT_EQ(io::NetworkStats::takeWritten(io::NSPlayer), 24 + 9 + 1);
    Packet in(out);
    queryInterfaceAs<world::Networkable>(static_cast<world::IPlayer*>(client.p))
        ->readState(&in.stream(), 5.0f, false, nullptr, false);
    EXPECT_EQ(client->counters().deaths, 2);
}

TEST(TWPlayer, TeamChangeResetsSpawnGroup)
{
    PlayerPtr player;
    player->setTeam(1);
    player->setSpawnGroup(3);
    player->setTeam(2);
    EXPECT_EQ(player->getTeam(), 2);
    EXPECT_EQ(player->getSpawnGroup(), 0);
    // Setting the team he already has is no change, so the group survives. The move from 1 to 2
    // above is what put it back to 0.
    player->setSpawnGroup(3);
    player->setTeam(2);
    EXPECT_EQ(player->getSpawnGroup(), 3);

    halvo::test::MessageCapture capture;
    // Team numbers start at 1; a 0 raises one assert that carries the failed condition and, as its
    // text, the value.
    player->setTeam(0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "value > 0");
    EXPECT_EQ(capture.messages()[0].text, "0");
}

TEST(TWPlayer, SeatEventsAndOwnership)
{
    ObjectWorldScope objects;
    VehicleDouble jeep;
    VehicleDouble tank;
    VehicleDouble crate(false);
    PlayerPtr player;
    player->setId(4);
    EXPECT_TRUE(player->setVehicle(&jeep, 1));
    EXPECT_EQ(player->getVehicle(), &jeep);
    EXPECT_EQ(player->getSeat(), 1);
    EXPECT_EQ(player->getPosition(), &jeep.position);
    // Entering sends event 2 and then 4, and leaving sends 5 and then 3. Ownership goes along with
    // it: the vehicle gets the player's id on entering and -1 on leaving.
    EXPECT_EQ(jeep.events, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(jeep.ownerId, 4);

    EXPECT_TRUE(player->setVehicle(&tank, 0));
    EXPECT_EQ(jeep.events, (std::vector<int32_t>{2, 4, 5, 3}));
    EXPECT_EQ(jeep.ownerId, -1);
    EXPECT_EQ(tank.ownerId, 4);
    EXPECT_EQ(jeep.refs, 1);
    // The double counts from 1, so 2 means that the player holds one reference of his own.
    EXPECT_EQ(tank.refs, 2);

    // Nothing to sit in: no vehicle.
    EXPECT_TRUE(player->setVehicle(&crate, 0));
    // setVehicle answers true here too, so its result does not say that the player sits in
    // something; getVehicle does. The tank has been left all the same.
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(player->getPosition(), nullptr);
    EXPECT_EQ(tank.ownerId, -1);
    EXPECT_EQ(tank.refs, 1);
}

// A vehicle deleted under its player: he reads it as gone, his input and the
// vehicle's hit points reach nothing, and leaving lets go of its ownership.
TEST(TWPlayer, AVehicleDeletedUnderThePlayerIsGoneForHim)
{
    ObjectWorldScope objects;
    VehicleDouble jeep;
    PlayerPtr player;
    player->setId(4);
    ASSERT_TRUE(player->setVehicle(&jeep, 1));
    // leaveWorld takes the vehicle out of the object manager while its memory stays. The player's
    // lookup by id then finds nothing, and each getter has to give its answer for no vehicle:
    // null, or -1 for the hit points.
    jeep.leaveWorld();
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(player->getPosition(), nullptr);
    EXPECT_EQ(player->getCamera(), nullptr);
    EXPECT_EQ(player->getVehicleHp(), -1.0f);
    io::PlayerInput input;
    player->handlePlayerInput(&input, 0.02f);
    EXPECT_TRUE(jeep.inputs.empty());

    // Leaving still clears the owner and gives back the player's reference, so refs falls from 2
    // to 1. Only the leaving events, 5 and 3, are held back.
    EXPECT_TRUE(player->setVehicle(nullptr, -1));
    EXPECT_EQ(jeep.events, (std::vector<int32_t>{2, 4})) << "no events to a deleted vehicle";
    EXPECT_EQ(jeep.ownerId, -1);
    EXPECT_EQ(jeep.refs, 1);
}

TEST(TWPlayer, MouseLookPositionsClearUnusedAxes)
{
    struct Case {
        const char* name;
        int32_t inputMode;
        bool mouseLook;
        std::vector<int> cleared;
    };
    // In input mode 1 the two sets of axes exclude each other: mouse look on clears pitch, roll
    // and yaw, and mouse look off clears the two look axes. In mode 0 all five pass, even with
    // mouse look on.
    const Case cases[] = {
        {"mouse look on", 1, true, {io::PIPitch, io::PIRoll, io::PIYaw}},
        {"mouse look off", 1, false, {io::PIMouseLookX, io::PIMouseLookY}},
        {"other input mode", 0, true, {}},
    };
    const int axes[] = {io::PIYaw, io::PIPitch, io::PIRoll, io::PIMouseLookX, io::PIMouseLookY};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectWorldScope objects;
        VehicleDouble vehicle;
        vehicle.position.inputMode = c.inputMode;
        PlayerPtr player;
        player->setVehicle(&vehicle, 0);
        io::PlayerInput input;
        // Every axis starts with the same nonzero value and its bit set, so a 0 at the vehicle
        // means that the player cleared it and 0.25 that he left it alone.
        for (int axis : axes) {
            input.values[axis] = 0.25f;
            input.setInputBit(uint32_t(axis), true);
        }
        input.values[io::PIMouseLook] = c.mouseLook ? 1.0f : 0.0f;
        input.setInputBit(io::PIMouseLook, true);
        player->handlePlayerInput(&input, 0.02f);
        ASSERT_EQ(vehicle.inputs.size(), 1u);
        for (int axis : axes) {
            bool cleared = std::find(c.cleared.begin(), c.cleared.end(), axis) != c.cleared.end();
            EXPECT_EQ(vehicle.inputs[0].getInput(axis), cleared ? 0.0f : 0.25f) << axis;
        }
    }
}

TEST(TWPlayer, StatisticsCountRoundAndTotal)
{
    PlayerPtr player;
    player->addBulletFired(12);
    player->addBulletFired(12);
    player->addVehicleDestroyed(3);
    player->counters().kills = 6;
    player->addWeaponKill(-1);
    // One more on a full 16-bit count would wrap 65535 round to 0, so adding has to stop there.
    player->game().shotsByWeapon[9] = UINT16_MAX;
    player->addWeaponShot(9);
    EXPECT_EQ(player->game().shotsByWeapon.at(9), UINT16_MAX) << "a full count stays full";
    EXPECT_EQ(player->roundCounters().bulletsFired.at(12), 2);
    EXPECT_EQ(player->totalCounters().bulletsFired.at(12), 2);
    // The reset empties the round and game counts and the score counters, while the totals keep
    // the 2 bullets and 1 vehicle from before.
    player->resetStatistics();
    EXPECT_TRUE(player->roundCounters().bulletsFired.empty());
    EXPECT_TRUE(player->roundCounters().vehiclesDestroyed.empty());
    EXPECT_EQ(player->totalCounters().bulletsFired.at(12), 2);
    EXPECT_EQ(player->totalCounters().vehiclesDestroyed.at(3), 1);
    EXPECT_EQ(player->counters().kills, 0);
    EXPECT_TRUE(player->game().killsByWeapon.empty());
    EXPECT_TRUE(player->game().shotsByWeapon.empty());
}

// Players in the engine's player manager.
class TWPlayerManaged : public ::testing::Test {
protected:
    TWPlayer* add(const std::string& name)
    {
        auto* player = TWPlayer::from(world::playerManager->createPlayer(TWPlayer::c_classId, name, -1));
        if (player != nullptr)
            m_players.push_back(player);
        return player;
    }
    ~TWPlayerManaged() override
    {
        // The local player is unset before any player goes, so that the manager is not left
        // pointing at a released one. For the same reason each player leaves the manager before
        // his reference is given back.
        world::playerManager->setLocalPlayer(nullptr);
        for (TWPlayer* player : m_players) {
            world::playerManager->removePlayer(player);
            player->release();
        }
    }
    std::vector<TWPlayer*> m_players;
};

TEST_F(TWPlayerManaged, NamesStayUnique)
{
    TWPlayer* bob = add("Bob");
    TWPlayer* ann = add("Ann");
    ASSERT_TRUE(bob != nullptr && ann != nullptr);
    // Names are compared without regard to case, so BOB collides with Bob and Ann keeps her name.
    // A free name is taken, and the old one can then no longer be looked up.
    ann->setName("BOB");
    EXPECT_EQ(ann->getName(), "Ann");
    ann->setName("Eve");
    EXPECT_EQ(ann->getName(), "Eve");
    EXPECT_EQ(world::playerManager->getPlayerByName("eve"), ann);
    EXPECT_EQ(world::playerManager->getPlayerByName("Ann"), nullptr);
}

TEST_F(TWPlayerManaged, MedicCallsShowForTheLocalTeamOnly)
{
    TWPlayer* local = add("Local");
    TWPlayer* mate = add("Mate");
    TWPlayer* enemy = add("Enemy");
    local->setTeam(1);
    mate->setTeam(1);
    enemy->setTeam(2);
    // Whether a call shows depends on the local player's team, so he is set before the calls are
    // made. Mate shares his team 1; the enemy is on team 2 and neither of his calls shows.
    world::playerManager->setLocalPlayer(local);
    mate->setCalledForMedic(true);
    enemy->setCalledForMedic(true);
    enemy->setCalledForRepairs(true);
    EXPECT_TRUE(mate->hasCalledForMedic());
    EXPECT_FALSE(enemy->hasCalledForMedic());
    EXPECT_FALSE(enemy->hasCalledForRepairs());
    mate->setCalledForMedic(false);
    EXPECT_FALSE(mate->hasCalledForMedic());
    EXPECT_EQ(mate->getMedicCallTime(), 0.0);
}

TEST_F(TWPlayerManaged, RankedByScoreKillsAndDeaths)
{
    TWPlayer* a = add("A");
    TWPlayer* b = add("B");
    TWPlayer* c = add("C");
    // C leads with 20. A and B tie at score 10 and 2 kills, so deaths decide: B with 0 goes before
    // A with 1. The players were added as A, B, C, so the expected list cannot come from the order
    // of adding.
    a->counters() = {.deaths = 1, .kills = 2, .score = 10};
    b->counters() = {.deaths = 0, .kills = 2, .score = 10};
    c->counters() = {.deaths = 0, .kills = 0, .score = 20};
    const world::PlayerList& list = world::playerManager->getRankedPlayers();
    std::vector<world::IPlayer*> ranked(list.begin(), list.end());
    EXPECT_EQ(ranked, (std::vector<world::IPlayer*>{c, b, a}));
    auto* stats = queryInterfaceAs<tovi::tw::IPlayerRoundStats>(static_cast<world::IPlayer*>(a));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->getRoundStats().score, 10);
}

class TWPlayerStatisticsFile : public SetupTest {
protected:
    std::string saved(const std::string& relative) const
    {
        // A missing file reads as a marker text, so it differs from an empty one and shows plainly
        // in a failed comparison.
        return std::filesystem::exists(m_dir.path() + "/" + relative) ? m_dir.readFile(relative) : "(none)";
    }
    PlayerPtr m_player;
};

TEST_F(TWPlayerStatisticsFile, ClientWritesRoundStatisticsOnly)
{
    // The values follow the struct's member order, deaths first and score last, and all differ, so
    // two lines swapped in the file would show.
    m_player->counters() = {1, 2, 3, 4, 5, 6, 7, 8, -9};
    EXPECT_TRUE(m_player->saveStatistics("Ann", 3, "island"));
    EXPECT_EQ(saved("save/Ann/3/island.con"),
              "playerStats.setDeaths 1\nplayerStats.setKills 2\nplayerStats.setCaptures 3\n"
              "playerStats.setDefences 4\nplayerStats.setObjectives 5\nplayerStats.setObjectiveTKs 6\n"
              "playerStats.setAttacks 7\nplayerStats.setTKs 8\nplayerStats.setScore -9\n");
}

namespace {

// A round's outcome as the score manager would give it.
struct StatisticsFileOutcome final : IRoundScoreSource {
    int getWinningTeam() override { return 2; }
    int getVictoryType() override { return 3; }
    int getTickets(int) override { return 0; }
};

} // namespace

TEST_F(TWPlayerStatisticsFile, ServerAddsLevelAndOutcome)
{
    RefPtr<AdminGameDouble> game(new AdminGameDouble(true));
    world::setCurrentGame(game.get());
    // The outcome comes from the score source: whatever earlier tests left there is set aside.
    StatisticsFileOutcome outcome;
    // The score source is shared by the whole program and outcome is a local object, so the old
    // source must go back before the test ends. The result waits in ok until both globals are
    // restored.
    IRoundScoreSource* previous = EventLogger::getScoreSource();
    EventLogger::setScoreSource(&outcome);
    bool ok = m_player->saveStatistics("Ann", 1, "island");
    EventLogger::setScoreSource(previous);
    world::setCurrentGame(nullptr);
    EXPECT_TRUE(ok);
    const std::string text = saved("save/Ann/1/island.con");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the file begins with these lines; what follows them is not checked.
    EXPECT_EQ(text.rfind("playerStats.setCurrentLevel \nplayerStats.setCampaignScores 0\nplayerStats.setMissionNr 0\n"
                         "playerStats.setVictoryType 3\nplayerStats.setWinner 2\nplayerStats.setDeaths 0\n",
                         0),
              0u)
        << text;
}

TEST_F(TWPlayerStatisticsFile, TemplateLinesForExistingTemplates)
{
    world::IObjectTemplate* jeep = world::objectTemplateManager->createTemplateByClassName("SimpleObject", "StatsJeep");
    ASSERT_NE(jeep, nullptr);
    // Counts are kept by template id, and saving turns each id into the template's name. No
    // template has the id 99999, so that count is left out while the jeep's lines are written.
    m_player->addVehicleDestroyed(jeep->getId());
    m_player->addVehicleDestroyed(99999);
    m_player->addBulletFired(jeep->getId());
    m_player->addBulletGivingDamage(jeep->getId());
    EXPECT_TRUE(m_player->saveStatistics("Ann", 0, "m"));
    std::string text = saved("save/Ann/0/m.con");
    EXPECT_NE(text.find("playerStats.setScore 0\nplayerStats.setVehicleDestroyed StatsJeep 1\n"
                        "playerStats.setBulletsFired StatsJeep 1\nplayerStats.setBulletsGivingDamage StatsJeep 1\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("99999"), std::string::npos);

    halvo::test::MessageCapture capture;
    m_player->logStatistics();
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"QXV: Player Name = ", "QXV: StatsJeep 1",
                                                                   "QXV: ==========================================",
                                                                   "QXV: StatsJeep 1 : 1"}));
}

TEST_F(TWPlayerStatisticsFile, UnsafeNamesWriteNothing)
{
    // Profile and map become parts of the path, as in save/Ann/1/island.con, so names that could
    // change it are refused: parent steps, both kinds of slash, a drive colon and control
    // characters such as a newline or 0x7f.
    const std::pair<std::string, std::string> cases[] = {
        {"../Ann", "island"}, {"Ann", "../../island"}, {"A/B", "m"},  {"Ann", "x\\y"},
        {"C:", "m"},          {"Ann", "bad\nname"},     {"A\x7f", "m"},
    };
    halvo::test::MessageCapture quiet;
    for (const auto& [profile, map] : cases) {
        SCOPED_TRACE(profile + " " + map);
        EXPECT_FALSE(m_player->saveStatistics(profile, 1, map));
    }
    // The names have to be refused before anything is created: a folder made ahead of the check
    // would be left behind and found here.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/save"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/island.con"));
}

} // namespace
