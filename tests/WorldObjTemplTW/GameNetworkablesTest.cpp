// The soldier's and the projectile's networkables: masks, size estimates
// and layouts on the wire, what a copy applies, and states that do not read.
#include <cmath>
#include <cstring>

#include "SoldierTestWorld.h"

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/ProjectileNetworkable.h"
#include "WorldObjTemplTW/TWSoldierNetworkable.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::toReader;

namespace {

// Creates the networkable by class id and ties it to the object, or returns null if either step
// fails. The instance was asked for by Networkable's interface id, so it must first be cast to
// that type, and only then does dynamic_cast step down to N. The caller owns the result and ends
// it with clearObject followed by release.
template <class N>
N* makeNetworkable(IObject* object)
{
    auto* n = static_cast<Networkable*>(classManager->createInstance(N::c_classId, Networkable::c_iid, nullptr));
    if (n == nullptr || !n->setObject(object))
        return nullptr;
    return dynamic_cast<N*>(n);
}

// The cast is valid because it names the same interface that is asked for. Callers use the result
// without a check, so the object must have armour.
IArmor* armorOf(IObject* object) { return static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)); }

// Plays both ends of a connection in one process. The writer samples m_sender into a packet, the
// packet is turned into a reading stream, and the reader applies that to m_receiver. A test
// changes the sender, samples, sends, and then looks at the receiver.
class SoldierNetworkableTest : public halvo::test::SoldierWorld {
protected:
    SoldierNetworkableTest()
    {
        TWSoldierTemplate* t = soldierTemplate();
        // Both soldiers share one template, which other tests use as well, so its turn limits are
        // kept here and put back by the destructor.
        m_turn[0] = t->m_turnLeftRightAngle[0];
        m_turn[1] = t->m_turnLeftRightAngle[1];
        // The limits are set before the soldiers are created, and the yaw of 45 degrees that a
        // later test sends lies inside them.
        t->m_turnLeftRightAngle[0] = -90.0f;
        t->m_turnLeftRightAngle[1] = 90.0f;
        t->m_pointUpDownAngle[0] = 60.0f;
        // The two start at different x and z but at the same height, so only x and z can show that
        // a position has crossed over.
        m_sender = createSoldier(Vec3(10, 50, 10));
        m_receiver = createSoldier(Vec3(0, 50, 0));
        m_writer = makeNetworkable<TWSoldierNetworkable>(m_sender);
        m_reader = makeNetworkable<TWSoldierNetworkable>(m_receiver);
        m_reader->setKeepLocalValues(false);
        // Both ends get the same maximum. Hit points of 0 to 100 travel in seven bits, and the
        // packet does not state that width, so the two sides have to agree on it.
        armorOf(m_sender)->setMaxHitPoints(100.0f);
        armorOf(m_receiver)->setMaxHitPoints(100.0f);
    }
    ~SoldierNetworkableTest() override
    {
        // This runs before the base class's destructor, so the networkables let go of their
        // soldiers before the base fixture is torn down.
        m_writer->clearObject();
        m_writer->release();
        m_reader->clearObject();
        m_reader->release();
        soldierTemplate()->m_turnLeftRightAngle[0] = m_turn[0];
        soldierTemplate()->m_turnLeftRightAngle[1] = m_turn[1];
    }

    // Writes the mask of the newest sample and reads it into the client.
    bool send(uint32_t mask, bool applyNow = true)
    {
        packet.reset();
        // Nothing is sampled here. A test that changes the sender must call sampleState first, or
        // the previous sample goes out. A refused write returns false before the receiver is
        // touched.
        if (!m_writer->writeState(&packet, nullptr, mask, 3, false))
            return false;
        toReader(packet, reader);
        // The second argument is the state's time stamp in milliseconds, the same 100 for each
        // send. Tests that need time to pass call readState themselves.
        m_reader->readState(&reader, 100.0f, applyNow, nullptr, false);
        return true;
    }

    TWSoldier* m_sender = nullptr;
    TWSoldier* m_receiver = nullptr;
    TWSoldierNetworkable* m_writer = nullptr;
    TWSoldierNetworkable* m_reader = nullptr;
    BitStream packet{256};
    BitStream reader{256};
    // The template's own turn limits, held from the constructor to the destructor.
    float m_turn[2] = {0, 0};
};

} // namespace

TEST_F(SoldierNetworkableTest, MasksAndSizes)
{
    ASSERT_NE(m_writer, nullptr);
    // The full mask has 14 bits, 0x3FFF. The update mask lacks 0x602, which is bits 1, 9 and 10,
    // all of them among the position, rotation and motion bits 0x607 that the seat test checks.
    EXPECT_EQ(m_writer->getUpdateMask(), 0x39FDu);
    EXPECT_EQ(m_writer->getMinimumBitSize(), 40);
    EXPECT_EQ(TWSoldierNetworkable::estimateBits(0x3FFF), 375u);

    // One bit short of the estimate: refused before anything is written.
    BitStream tight(64);
    tight.setWriteLimit(47); // 376 bits, two taken: 374 left
    tight.writeUInt(3, 2);
    // The two bits already written make this a position other than zero, so the check below shows
    // that a refused state leaves earlier content in place and adds nothing after it.
    uint32_t before = tight.getBitPosition();
    EXPECT_FALSE(m_writer->writeState(&tight, nullptr, 0x3FFF, 3, false));
    EXPECT_EQ(tight.getBitPosition(), before);

    // Hit points alone: the mask, the impact bit and seven bits for 0 .. 100.
    m_writer->sampleState(nullptr);
    packet.reset();
    ASSERT_TRUE(m_writer->writeState(&packet, nullptr, TWSoldierNetworkable::SSHitPoints, 2, false));
    // 14 bits of mask, 1 impact bit and 7 bits of hit points make 22.
    EXPECT_EQ(packet.getBitPosition(), 22u);
}

// Sends the full mask, including the parts that getUpdateMask leaves out, and checks both the
// decoded state and the soldier it was applied to. Positions and angles are compared with a
// tolerance, whole numbers exactly.
TEST_F(SoldierNetworkableTest, AFullStateCarriesTheSoldiersValues)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    int32_t run = machine->findState("Lb_Run", false);
    m_sender->setLayerState(0, run);
    m_sender->setLookAngles(-30.0f, 45.0f);
    m_sender->setStateBytes(100, -50);
    m_sender->setNetworkFlags(0x41);
    m_sender->setSelectionValue(3);
    // Hit points travel as whole numbers. The half shows the rounding: 64.5 arrives as 65, in the
    // state and in the receiver's armour alike.
    armorOf(m_sender)->setHitPoints(64.5f);
    uint32_t changed = 0;
    // The argument receives the bits of the parts that changed since the last sample. Tests that
    // do not need them pass null.
    m_writer->sampleState(&changed);
    EXPECT_NE(changed & TWSoldierNetworkable::SSAnimationState0, 0u);
    EXPECT_NE(changed & TWSoldierNetworkable::SSHitPoints, 0u);
    ASSERT_TRUE(send(0x3FFF));

    const TWSoldierState& got = m_reader->getNewestState();
    EXPECT_NEAR(got.position.y, 50.0f, 0.001f);
    // The receiver was created at x = 0, so 10 can only have come from the packet.
    EXPECT_NEAR(m_receiver->getAbsolutePosition().x, 10.0f, 0.001f);
    EXPECT_NEAR(m_receiver->getPitch(), -30.0f, 0.01f);
    EXPECT_NEAR(m_receiver->getYawOffset(), 45.0f, 0.01f);
    EXPECT_EQ(m_receiver->getForwardByte(), 100);
    EXPECT_EQ(m_receiver->getStrafeByte(), -50);
    EXPECT_EQ(m_receiver->getLayerState(0), run);
    EXPECT_EQ(got.hitPoints, 65);
    EXPECT_EQ(armorOf(m_receiver)->getHitPoints(), 65.0f);
    EXPECT_EQ(m_receiver->getNetworkFlags(), 0x41);
    EXPECT_EQ(m_receiver->getSelectionValue(), 3u);
}

// A dead soldier's -1 hit points would fail the ranged write and stop his updates.
TEST_F(SoldierNetworkableTest, HitPointsOutsideTheRangeAreHeldToIt)
{
    armorOf(m_sender)->setHitPoints(-1.0f);
    m_writer->sampleState(nullptr);
    ASSERT_TRUE(send(TWSoldierNetworkable::SSHitPoints));
    EXPECT_EQ(m_reader->getNewestState().hitPoints, 0);
    // Holding -1 to 0 does not lose the death, because a copy with 0 hit points counts as dead.
    EXPECT_TRUE(m_receiver->isDead());
}

// Both packets are written from the same sample with the impact source set, so the mask alone
// makes the difference. The impact bit is on the wire in either case, straight after the 14 mask
// bits, but it is true only beside the acceleration part.
TEST_F(SoldierNetworkableTest, OnlyTheAccelerationBitCarriesTheImpactFlag)
{
    m_sender->setImpactSource(m_receiver);
    m_writer->sampleState(nullptr);
    packet.reset();
    ASSERT_TRUE(m_writer->writeState(&packet, nullptr, TWSoldierNetworkable::SSPositionalAcceleration, 2, false));
    toReader(packet, reader);
    EXPECT_EQ(reader.readUInt(14), TWSoldierNetworkable::SSPositionalAcceleration);
    EXPECT_TRUE(reader.readBool());
    packet.reset();
    ASSERT_TRUE(m_writer->writeState(&packet, nullptr, TWSoldierNetworkable::SSHitPoints, 2, false));
    toReader(packet, reader);
    reader.readUInt(14);
    EXPECT_FALSE(reader.readBool());
}

// A state read with the acceleration part sets the network manager's impact
// byte to its impact flag; one without the part leaves the byte alone.
TEST_F(SoldierNetworkableTest, TheAccelerationPartSetsTheManagersImpactByte)
{
    io::NetworkManager manager;
    // Puts the test's manager into the global pointer and restores the old one on leaving the
    // scope, also when a failed ASSERT returns early. It is declared after the manager and so
    // destroyed before it, which keeps the global from pointing at a dead object.
    struct Installed {
        // Member initialisers run before the constructor's body, so this still sees the old
        // pointer.
        io::NetworkManager* previous = io::networkManager;
        explicit Installed(io::NetworkManager* m) { io::networkManager = m; }
        ~Installed() { io::networkManager = previous; }
    } installed(&manager);
    m_sender->setImpactSource(m_receiver);
    m_writer->sampleState(nullptr);
    // The impact source is set already, yet hit points alone must not raise the byte.
    ASSERT_TRUE(send(TWSoldierNetworkable::SSHitPoints));
    EXPECT_FALSE(io::networkManager->m_specialPredictActive);
    ASSERT_TRUE(send(TWSoldierNetworkable::SSPositionalAcceleration | TWSoldierNetworkable::SSHitPoints));
    EXPECT_TRUE(io::networkManager->m_specialPredictActive);
    // Repeated while the byte is true. The first send could not tell a byte left alone from one
    // written as false; this one can.
    ASSERT_TRUE(send(TWSoldierNetworkable::SSHitPoints));
    EXPECT_TRUE(io::networkManager->m_specialPredictActive);
    // Clearing the source is not enough by itself: the byte falls only once a state with the
    // acceleration part has been read.
    m_sender->setImpactSource(nullptr);
    m_writer->sampleState(nullptr);
    ASSERT_TRUE(send(TWSoldierNetworkable::SSPositionalAcceleration));
    EXPECT_FALSE(io::networkManager->m_specialPredictActive);
}

// A seated soldier's position belongs to the seat. The first half checks that sampling leaves out
// the bits 0x607, the second that a reader ignores a position that does arrive.
TEST_F(SoldierNetworkableTest, ASeatedSoldierNeitherSendsNorTakesAPosition)
{
    runConsole("ObjectTemplate.create Bundle NetSeat");
    IObject* seat = objectTemplateManager->getTemplateByName("NetSeat")->createObject();
    ASSERT_NE(seat, nullptr);
    seat->init();
    m_objects.push_back(seat);
    seat->addChild(m_sender);
    // The soldier is really moved, so without the seat the position bit would have to show up as
    // changed.
    m_sender->setPosition(Vec3(1, 2, 3));
    uint32_t changed = 0;
    m_writer->sampleState(&changed);
    EXPECT_EQ(changed & 0x607u, 0u) << "position, rotation or motion sampled";

    seat->addChild(m_receiver);
    m_receiver->setPosition(Vec3(5, 5, 5));
    // The seated sender has no position to offer, so a third soldier, standing free, supplies a
    // packet that carries one.
    TWSoldierNetworkable* other = makeNetworkable<TWSoldierNetworkable>(createSoldier(Vec3(70, 60, 80)));
    other->sampleState(nullptr);
    packet.reset();
    ASSERT_TRUE(other->writeState(&packet, nullptr, 0x3FFF, 3, false));
    toReader(packet, reader);
    m_reader->readState(&reader, 100.0f, true, nullptr, false);
    // Compared exactly: the place in the seat must not be touched at all, not even by rounding.
    EXPECT_EQ(m_receiver->getPosition(), Vec3(5, 5, 5));
    seat->removeChild(m_sender);
    seat->removeChild(m_receiver);
    // This networkable is not one of the fixture's two, so the test has to detach and release it.
    other->clearObject();
    other->release();
}

// Feeds hand-built packets to the reader. A bad state has to be dropped whole: a warning is given,
// the newest state stays as it was, and the stream is left without an error.
TEST_F(SoldierNetworkableTest, BadStatesAreDroppedWithAWarning)
{
    m_writer->sampleState(nullptr);
    // A copy and not a reference, since it is compared with the reader's state after each bad
    // packet.
    const TWSoldierState before = m_reader->getNewestState();
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    uint32_t states = uint32_t(machine->getStateCount());
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> fields; // {value, bits}
    };
    uint32_t stateBits = bitsForValue(states);
    // The fields follow the wire order: 14 mask bits, the impact bit, then the part's data. The
    // bad values fit their width but not their range. 127 fills seven bits yet exceeds the maximum
    // of 100; likewise, with 20 states in five bits, 31 would lie past the last state, 19.
    const Case cases[] = {
        {"cut short", {{TWSoldierNetworkable::SSSelection, 14}, {0, 1}, {7, 8}}},
        {"an animation state past the last", {{TWSoldierNetworkable::SSAnimationState0, 14}, {0, 1}, {(1u << stateBits) - 1, stateBits}}},
        {"hit points past the maximum", {{TWSoldierNetworkable::SSHitPoints, 14}, {0, 1}, {127, 7}}},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "an animation state past the last" && (1u << stateBits) - 1 < states)
            continue; // the width holds no value past the last state
        packet.reset();
        for (const auto& [value, bits] : c.fields)
            packet.writeUInt(value, bits);
        toReader(packet, reader);
        MessageCapture capture;
        m_reader->readState(&reader, 10.0f, true, nullptr, false);
        EXPECT_TRUE(capture.contains(DTWarning, "error reading data")) << c.what;
        // The error must not stay on the stream after the state is dropped.
        EXPECT_FALSE(reader.isError()) << c.what;
        EXPECT_EQ(std::memcmp(&before, &m_reader->getNewestState(), sizeof before), 0) << c.what;
    }
    // A baseline record without room for the entry refuses both ways.
    BaselineRecord record{};
    record.position = 441;
    EXPECT_FALSE(m_writer->writeBaseline(&record));
    record.position = 480;
    // An empty packet has room enough, so the refusal below can only come from the baseline
    // record.
    packet.reset();
    EXPECT_FALSE(m_writer->writeState(&packet, &record, 0x3FFF, 3, false));
}

// Two samples 100 ms and 10 units apart go into the history, and the predictor is then asked for
// one time between them and one time past them.
TEST_F(SoldierNetworkableTest, ACopyInterpolatesAndExtrapolatesItsPosition)
{
    INetworkableInfo* info = networkableInfoManager->getInfoByName("SoldierLinear");
    // The manager may still hold this entry from an earlier run in the same process, so it is
    // created only if the name is not found.
    if (info == nullptr)
        info = networkableInfoManager->createNewInfo("SoldierLinear");
    ASSERT_NE(info, nullptr);
    info->setPredictionMode(PMLinear);
    m_reader->setInfo(info);
    const float stamps[] = {100.0f, 200.0f};
    const float xs[] = {10.0f, 20.0f};
    for (int i = 0; i < 2; ++i) {
        // The soldier is moved before the sample is taken, because writeState sends the newest
        // sample and not the soldier's present place.
        m_sender->setAbsolutePosition(Vec3(xs[i], 50, 10));
        m_writer->sampleState(nullptr);
        packet.reset();
        ASSERT_TRUE(m_writer->writeState(&packet, nullptr, TWSoldierNetworkable::c_updateMask, 2, false));
        toReader(packet, reader);
        m_reader->readState(&reader, stamps[i], false, nullptr, false);
    }
    ASSERT_EQ(m_reader->getHistoryCount(), 2);
    // The interpolation delay is 100 ms: 250 shows the state of 150.
    m_reader->getPredictor()->predict(250.0f);
    // 150 lies halfway between the stamps 100 and 200, so x is 10 + 0.5 * (20 - 10) = 15. The
    // prediction state below is 2 while the position is interpolated.
    EXPECT_NEAR(m_receiver->getAbsolutePosition().x, 15.0f, 0.01f);
    EXPECT_EQ(m_reader->getPredictionState(), 2);
    // 50 ms past the newest state at 100 units a second.
    m_reader->getPredictor()->predict(350.0f);
    // 350 less the delay is 250, which is 50 ms past the newest stamp. At 0.1 units a millisecond
    // x becomes 20 + 50 * 0.1 = 25, and the prediction state changes to 1 for extrapolation.
    EXPECT_NEAR(m_receiver->getAbsolutePosition().x, 25.0f, 0.01f);
    EXPECT_EQ(m_reader->getPredictionState(), 1);
}

// ---- The projectile ----

namespace {

// Makes projectiles from templates defined through the console and destroys them when the test
// ends. Unlike the soldier fixture it has no send helper, so a test that writes more than once
// must reset the packet itself.
class ProjectileNetworkableTest : public halvo::test::SoldierWorld {
protected:
    ~ProjectileNetworkableTest() override
    {
        for (Projectile* p : m_made)
            p->destroy();
    }

    // The lines take effect only on the first call for a name. A later call finds the template and
    // ignores them, so make("NetShell", {}) gives a second shell with the same time to live. A
    // test that needs other settings needs another name.
    Projectile* make(const std::string& name, const std::vector<std::string>& lines)
    {
        if (objectTemplateManager->getTemplateByName(name) == nullptr) {
            // Creating the template also makes it the one that the following ObjectTemplate
            // commands change, so this line has to come first.
            runConsole("ObjectTemplate.create Projectile " + name);
            runConsole("ObjectTemplate.networkableInfo BulletInfo");
            for (const std::string& line : lines)
                runConsole(line);
        }
        auto* p = dynamic_cast<Projectile*>(objectTemplateManager->getTemplateByName(name)->createObject());
        p->setAbsolutePosition(Vec3(20, 30, 40));
        p->init();
        m_made.push_back(p);
        return p;
    }

    // Gives null if the projectile has no networkable or one of another class.
    static ProjectileNetworkable* of(IObject* p) { return dynamic_cast<ProjectileNetworkable*>(networkableOf(p)); }

    std::vector<Projectile*> m_made;
    BitStream packet{256};
    BitStream reader{256};
};

} // namespace

TEST_F(ProjectileNetworkableTest, OnlyPlacedProjectilesSendLaunchPointAndOwner)
{
    Projectile* bullet = make("NetBullet", {});
    ProjectileNetworkable* n = of(bullet);
    ASSERT_NE(n, nullptr);
    // 0xAF lacks the bits 0x50, the two parts for launch point and owner.
    EXPECT_EQ(n->getReplicatedParts(), 0xAFu);
    EXPECT_EQ(n->getMinimumBitSize(), 8);
    bullet->launch();
    // Owner and launch point are given real values, so their absence from the packet is due to the
    // kind of projectile and not to empty fields.
    bullet->setOwnerPlayer(5);
    bullet->setStartPosition(Vec3(1, 2, 3));
    n->sampleState(nullptr);
    ASSERT_TRUE(n->writeState(&packet, nullptr, 0xFF, 3, false));
    toReader(packet, reader);
    // The write asks for 0xFF, but the mask on the wire is cut to the replicated parts: 0xFF &
    // 0xAF = 0xAF.
    EXPECT_EQ(reader.readUInt(8), 0xAFu);

    Projectile* mine = make("NetMine", {"ObjectTemplate.damageType 3"});
    EXPECT_EQ(of(mine)->getReplicatedParts(), 0xFFFFFFFFu);
    // A client lists a placed camera under its owner.
    EXPECT_EQ(of(make("NetCamera", {"ObjectTemplate.projectileType 1"}))->getReplicatedParts(), 0xFFFFFFFFu);
    packet.reset();
    ASSERT_TRUE(of(mine)->writeState(&packet, nullptr, 0xFF, 3, false));
    toReader(packet, reader);
    // A placed projectile replicates all parts, so the requested 0xFF goes out uncut.
    EXPECT_EQ(reader.readUInt(8), 0xFFu);
}

// The state holds the launch count in the range 0 to 15. A server's shell is launched and
// detonated, and a copy made from the same template must follow both events from the states alone.
TEST_F(ProjectileNetworkableTest, TheLaunchCountWrapsAtSixteenAndACopyFollowsTheFlights)
{
    Projectile* server = make("NetShell", {"ObjectTemplate.timeToLive CRD_NONE/10/0/0"});
    Projectile* client = make("NetShell", {});
    ProjectileNetworkable* writer = of(server);
    ProjectileNetworkable* copy = of(client);
    copy->setKeepLocalValues(false);
    // Moved away from the place where make puts it. Otherwise the later check for z = 40 would
    // pass without any position having been read.
    client->setAbsolutePosition(Vec3(0, 0, 0));
    // 17 finished flights and the open one after the loop make 18 launches, which is sent as 18 -
    // 16 = 2.
    for (int i = 0; i < 17; ++i) {
        server->launch();
        server->rest();
    }
    // Not followed by rest, so the sample is taken in flight and the copy has a flight to take
    // over.
    server->launch();
    writer->sampleState(nullptr);
    EXPECT_EQ(writer->getNewestState().launchCount, 18 % 16);

    // The first read applies at once: launched.
    ASSERT_TRUE(writer->writeState(&packet, nullptr, 0xFF, 3, false));
    toReader(packet, reader);
    copy->readState(&reader, 100.0f, false, nullptr, false);
    EXPECT_TRUE(client->isInFlight());
    EXPECT_FALSE(client->isDone());
    EXPECT_NEAR(client->getAbsolutePosition().z, 40.0f, 0.01f);

    // The flight ends in a detonation on the server: the copy detonates too.
    server->detonate();
    writer->sampleState(nullptr);
    packet.reset();
    ASSERT_TRUE(writer->writeState(&packet, nullptr, 0xFF, 2, false));
    toReader(packet, reader);
    copy->readState(&reader, 150.0f, false, nullptr, false);
    // Nothing was called on the client's shell itself; the detonation came with the second state.
    EXPECT_TRUE(client->isDetonated());
}

// The map shows a team's artillery calls only: a client's copy of a mark
// takes the team of the owner the server names, for the team is not sent.
TEST_F(ProjectileNetworkableTest, APlacedMarkReadOnAClientTakesItsOwnersTeam)
{
    tovi::tw::TWPlayer* caller = gamePlayer(6);
    ASSERT_NE(caller, nullptr);
    caller->setTeam(2);
    // Damage type 3 makes this a placed projectile, as with the mine above. Only that kind sends
    // its owner, without whom the client could not find a team.
    Projectile* server = make("NetMark", {"ObjectTemplate.damageType 3"});
    Projectile* client = make("NetMark", {});
    of(client)->setKeepLocalValues(false);
    server->launch();
    server->setOwnerPlayer(6);
    // Set on the server's mark only. The client's 2 has to come from player 6, whose team was set
    // above.
    server->setShooterTeam(2);
    of(server)->sampleState(nullptr);
    ASSERT_TRUE(of(server)->writeState(&packet, nullptr, 0xFF, 3, false));
    toReader(packet, reader);
    of(client)->readState(&reader, 100.0f, false, nullptr, false);
    EXPECT_EQ(client->getOwnerPlayer(), 6);
    EXPECT_EQ(client->getShooterTeam(), 2);
}

// The packet announces a position and ends there. The copy must be left as if nothing had arrived.
TEST_F(ProjectileNetworkableTest, AStateThatDoesNotReadChangesNothing)
{
    Projectile* client = make("NetShell2", {});
    ProjectileNetworkable* copy = of(client);
    packet.writeUInt(0x02, 8); // a position, then nothing
    toReader(packet, reader);
    // Cuts the stream to one byte, exactly the 8 mask bits, so the read of the position runs out
    // of data at once.
    reader.setSize(1);
    MessageCapture capture;
    copy->readState(&reader, 10.0f, true, nullptr, false);
    EXPECT_TRUE(capture.contains(DTWarning, "error READING data"));
    // A failed read does not use up the first read, so the next good state is still applied at
    // once.
    EXPECT_TRUE(copy->isAwaitingFirstRead());
    EXPECT_FALSE(client->isInFlight());
}
