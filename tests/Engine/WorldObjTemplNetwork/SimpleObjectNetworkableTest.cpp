// The SimpleObject networkable: how objects get it, sampling, the wire
// layout with and without baselines, reading on a client (and refusing
// what cannot be read), and prediction in each mode.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "NetworkTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::NetworkTestWorld;
using halvo::test::TemplateTestWorld;

namespace {

using SON = SimpleObjectNetworkable;

// One step is 33.333 ms, the same spacing the falling-crate test uses for its time stamps. Change
// both together, or states would be stamped at other times than the server simulated.
constexpr float c_dt = 1.0f / 30.0f;
// The low eleven bits, one for each state part. The mask takes exactly 11 bits on the wire, so a
// higher bit has no effect there.
constexpr uint32_t c_allParts = 0x7ff;

// One world tick as the server runs it: objects, physics, collision.
void worldTick()
{
    objectManager->updateGroup(c_dt, 0, 3);
    physicsNodeManager->update(c_dt, nullptr, nullptr);
    responsePhysicsManager->requestNewQuery();
    objectManager->updateCullers();
    responsePhysicsManager->newCheckRound();
    responsePhysicsManager->update(c_dt, nullptr);
}

// Turns a vector into console text such as "1/2/3", so equality is checked at the precision the
// console prints and a failure is easy to read.
std::string text(const Vec3& v)
{
    std::string out;
    ConsoleType<Vec3>::format(out, v);
    return out;
}

// The cast is unchecked, so the interface id and the target type must stay paired. Callers use the
// result without a null test, so pass objects whose template sets hasArmor.
IArmor* armorOf(IObject* object) { return static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)); }

// The tolerance applies to each component by itself, not to the distance. The checks do not stop
// the test, so one call can report three wrong components.
void expectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// GoogleTest builds this fixture anew for each test, and the world with it. Tests rely on that
// when they reuse template names such as Crate or Tank and change settings of the global managers.
class SimpleObjectNetworkableTest : public ::testing::Test {
protected:
    static SimpleObject* place(IObjectTemplate* t, const Vec3& at) { return NetworkTestWorld::place(t, at); }
    static SON* networkable(IObject* object) { return NetworkTestWorld::networkableOf(object); }

    // A state of the object's networkable written with the mask and handed
    // to a reader.
    static uint32_t write(IObject* object, uint32_t mask, BitStream& reader, bool fullRotation = false,
                          BaselineRecord* baseline = nullptr)
    {
        // Nothing is sampled here. A test that changes an object calls sampleState first, because
        // that is what brings the change into the networkable's newest state.
        BitStream out(256);
        // Success is expected here, so a test for a refused write has to call writeState directly.
        EXPECT_TRUE(networkable(object)->writeState(&out, baseline, mask, 2, fullRotation));
        NetworkTestWorld::toReader(out, reader);
        // The exact bit count, without padding to whole bytes, so layout tests can compare it with
        // a sum of field widths.
        return out.getSizeInBits();
    }

    // A mobile, armored crate template (100 hit points) with the prediction mode.
    static SimpleObjectTemplate* crate(const std::string& name, PredictionMode mode = PMLinear,
                                       std::vector<std::string> more = {})
    {
        // Mobile physics adds the motion vectors and the rest flag to the state, and armor adds
        // the hit points. An object without them leaves those parts out even when the mask asks
        // for them.
        std::vector<std::string> lines = {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasArmor 1",
                                          "ObjectTemplate.maxHitPoints 100", "ObjectTemplate.hitPoints 100"};
        // The extra lines go behind the defaults and keep their own order.
        lines.insert(lines.end(), more.begin(), more.end());
        return NetworkTestWorld::networked(name, lines, mode);
    }

    NetworkTestWorld world;
};

// ---- Creation ----

TEST_F(SimpleObjectNetworkableTest, ObjectsGetTheNetworkableTheirTemplateNames)
{
    SimpleObjectTemplate* t = NetworkTestWorld::networked("Jeep", {}, PMCubic);
    // This has to happen before the object is placed: the networkable takes its priority at
    // creation. 300 is above the range and comes out as 255.
    networkableInfoManager->getInfoByName("Jeep")->setBasePriority(300.0f);
    SimpleObject* jeep = place(t, Vec3(1, 2, 3));
    SON* n = networkable(jeep);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getObject(), jeep);
    EXPECT_EQ(n->getInfo(), networkableInfoManager->getInfoByName("Jeep"));
    EXPECT_EQ(n->getBasePriority(), 255.0f);
    // The networkable is its own predictor. The cast gives the address of that base part, which is
    // what the getter returns.
    EXPECT_EQ(n->getPredictor(), static_cast<NetworkablePredictor*>(n));
    EXPECT_EQ(text(n->getNewestState().position), "1/2/3");
    EXPECT_EQ(n->getHistoryCount(), 0);
    EXPECT_TRUE(n->isAwaitingFirstRead());
    // -1 means that no prediction has set a state yet.
    EXPECT_EQ(n->getPredictionState(), -1);

    // Later priority changes do not reach it; the mode is read every time.
    networkableInfoManager->getInfoByName("Jeep")->setBasePriority(2.0f);
    EXPECT_EQ(n->getBasePriority(), 255.0f);
}

TEST_F(SimpleObjectNetworkableTest, ObjectsWithoutAUsableInfoGoWithout)
{
    // An object that names no info counts as success: there is nothing to create and no warning. A
    // named info that is missing, or a class id that is not registered, makes the call fail with
    // one warning.
    struct Case {
        const char* what;
        const char* info;
        uint32_t classId;
        bool result;
        const char* warning;
    };
    const Case cases[] = {
        {"no info named", "", c_classIdSimpleObjectNetworkable, true, nullptr},
        {"unknown info", "Ghost", c_classIdSimpleObjectNetworkable, false, "networkable info Ghost not found!"},
        {"class not registered", "Known", 39999, false,
         "Failed to create networkable"},
    };
    // The third case needs an info that exists. Otherwise it would already fail at the lookup by
    // name and not reach the creation of the class.
    networkableInfoManager->createNewInfo("Known");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimpleObjectTemplate* t = TemplateTestWorld::simple("T" + std::to_string(n++));
        t->setNetworkableInfo(c.info);
        IObject* object = t->createObject();
        // The capture starts after the object exists, so the list holds the messages of
        // createNetworkable alone.
        MessageCapture capture;
        EXPECT_EQ(createNetworkable(object, c.classId), c.result);
        EXPECT_EQ(object->getComponent(c_iidNetworkable, c_iidNetworkable), nullptr);
        // The whole list is compared, so the first case also proves that no warning is given.
        EXPECT_EQ(capture.texts(DTWarning),
                  c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        object->destroy();
    }
}

// Each object class asks for its own networkable class when it is placed and
// reports one it cannot get (here for an info that does not exist).
TEST_F(SimpleObjectNetworkableTest, PlacedObjectsReportANetworkableTheyCannotGet)
{
    // Two messages are expected for each class: the failed lookup warns, and the object class adds
    // a debug line with its own name.
    struct Case {
        const char* className;
        const char* info;
        std::vector<std::string> warnings;
        const char* debug;
    };
    const Case cases[] = {
        {"SimpleObject", "Ghost", {"networkable info Ghost not found!"}, "Failed to create SimpleObject networkable"},
        {"RotationalBundle", "Ghost", {"networkable info Ghost not found!"},
         "Failed to create RotationalBundle networkable"},
        {"FreeCamera", "Ghost", {"networkable info Ghost not found!"}, "Failed to create FreeCamera networkable"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        IObjectTemplate* t =
            objectTemplateManager->createTemplateByClassName(c.className, "Hooked" + std::to_string(n++));
        ASSERT_NE(t, nullptr);
        // The info must be named before placing, since that is when the object asks for its
        // networkable.
        t->setNetworkableInfo(c.info);
        MessageCapture capture;
        SimpleObject* object = place(t, Vec3());
        // A missing networkable does not stop the placement: the object is still returned, just
        // without the component.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getComponent(c_iidNetworkable, c_iidNetworkable), nullptr);
        EXPECT_EQ(capture.texts(DTWarning), c.warnings);
        EXPECT_TRUE(capture.contains(DTDebug, c.debug));
    }
}

TEST_F(SimpleObjectNetworkableTest, DeletedInfoStaysWithItsNetworkables)
{
    SimpleObject* jeep = place(NetworkTestWorld::networked("Jeep", {}, PMNone), Vec3());
    // Deleting takes the info out of the lookup by name, but its networkables still point to it
    // and read the mode through it. The info must therefore outlive the deletion.
    TemplateTestWorld::run("NetworkableInfo.deleteInfo Jeep");
    EXPECT_EQ(networkableInfoManager->getInfoByName("Jeep"), nullptr);
    EXPECT_EQ(networkable(jeep)->getInfo()->getName(), "Jeep");
    EXPECT_EQ(networkable(jeep)->getInfo()->getPredictionMode(), PMNone);
}

// ---- Sampling ----

TEST_F(SimpleObjectNetworkableTest, SamplingMarksWhatChanged)
{
    SimpleObject* tank = place(crate("Tank"), Vec3(0, 5, 0));
    SON* n = networkable(tank);
    IPhysicsNode* node = physicsNodeOf(tank);
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything. They get
        // the object and its node as arguments.
        void (*change)(SimpleObject*, IPhysicsNode*);
        uint32_t expected;
    };
    // The steps run in order on one object, and each sample is compared with the one before. A
    // step therefore expects just its own bit, not those of earlier steps. Reordering is possible,
    // but a step that repeats a value would yield 0.
    const Step steps[] = {
        {"nothing", [](SimpleObject*, IPhysicsNode*) {}, 0},
        {"moved", [](SimpleObject* o, IPhysicsNode*) { o->setAbsolutePosition(Vec3(1, 5, 0)); }, SON::SPPosition},
        {"turned",
         [](SimpleObject* o, IPhysicsNode*) {
             // The matrix is read, turned and written back so that the position stays the same. A
             // fresh matrix would move the object and set the position bit too.
             Mat4 m = o->getAbsoluteMatrix();
             m.setRotationYawPitchRoll(Vec3(90, 0, 0));
             o->setAbsoluteMatrix(m);
         },
         SON::SPRotation},
        {"pushed", [](SimpleObject*, IPhysicsNode* p) { p->setVelocity(Vec3(0, 0, 4)); }, SON::SPVelocity},
        {"spun", [](SimpleObject*, IPhysicsNode* p) { p->setRotationalVelocity(Vec3(0, 1, 0)); },
         SON::SPRotationalVelocity},
        {"damaged", [](SimpleObject* o, IPhysicsNode*) { armorOf(o)->setHitPoints(60.5f); }, SON::SPHitPoints},
        {"byte", [](SimpleObject* o, IPhysicsNode*) { o->setNetworkedByte(3); }, SON::SPNetworkedByte},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(tank, node);
        // A bit outside the state parts is set beforehand. It must survive, which shows that
        // sampling adds bits to the caller's mask and does not overwrite it.
        uint32_t mask = 0x80000000u;
        n->sampleState(&mask);
        EXPECT_EQ(mask, 0x80000000u | step.expected);
    }
    EXPECT_EQ(n->getNewestState().hitPoints, 61); // rounded up
    EXPECT_EQ(n->getHistoryCount(), 0);          // the server never counts

    // A removed object is not sampled.
    SimpleObjectState before = n->getNewestState();
    tank->removeFromWorld();
    // This change would set the position bit if the object were still sampled. Without it, a mask
    // of 0 would prove nothing.
    tank->setAbsolutePosition(Vec3(9, 9, 9));
    uint32_t mask = 0;
    n->sampleState(&mask);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(text(n->getNewestState().position), text(before.position));
}

// ---- Wire layout ----

TEST_F(SimpleObjectNetworkableTest, StateSizesFollowMaskNodeArmorAndRotationWidth)
{
    // This object has neither a physics node nor armor. With every part requested it writes 11 +
    // 98 + 49 + 2 = 160 bits, while the crate below writes 396.
    SimpleObject* still = place(NetworkTestWorld::networked("Still", {}), Vec3(1, 2, 3));
    SimpleObject* armored = place(crate("Crate"), Vec3(1, 2, 3));
    // Mask 11, position raw 2 + 96, rotation 1 + 3 x 16 (or 32), each zero
    // motion vector 2 + 3 x 12, rest 1, hit points in [0, 100] 7, byte 2.
    struct Case {
        const char* what;
        IObject* object;
        uint32_t mask;
        bool fullRotation;
        uint32_t bits;
    };
    // Hit points in [0, 100] have 101 possible values, hence 7 bits. The last mask has its low
    // eleven bits clear, so it sends the same 11 bits as mask 0. The ghost update carries no
    // motion vectors, which saves 6 x 38 = 228 bits.
    const Case cases[] = {
        {"mask 0", armored, 0, false, 11},
        {"still, all parts", still, c_allParts, false, 11 + 98 + 49 + 2},
        {"still, full rotation", still, c_allParts, true, 11 + 98 + 97 + 2},
        {"mobile and armored, all parts", armored, c_allParts, false, 11 + 98 + 49 + 6 * 38 + 1 + 7 + 2},
        {"ghost update", armored, SON::c_updateMask, false, 11 + 98 + 49 + 1 + 7 + 2},
        {"motion only", armored, SON::SPVelocity | SON::SPRotationalFriction, false, 11 + 2 * 38},
        {"bits above 11 ignored", armored, 0xfffff800u, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitStream reader(256);
        EXPECT_EQ(write(c.object, c.mask, reader, c.fullRotation), c.bits);
    }
}

TEST_F(SimpleObjectNetworkableTest, ClientReadsWhatTheServerWrote)
{
    SimpleObjectTemplate* t = crate("Crate");
    SimpleObject* server = place(t, Vec3(10, 20, 30));
    Mat4 m = server->getAbsoluteMatrix();
    m.setRotationYawPitchRoll(Vec3(30, 10, 5));
    server->setAbsoluteMatrix(m);
    IPhysicsNode* node = physicsNodeOf(server);
    node->setVelocity(Vec3(1.25f, -2, 0.5f));
    node->setRotationalVelocity(Vec3(0, 0.75f, 0));
    // The getter returns a reference, so assigning to it changes the node itself.
    node->getPositionalFriction() = Vec3(0.1f, 0, 0);
    node->setRestCounter(-1);
    armorOf(server)->setHitPoints(37);
    // 6 is binary 110. The low two bits are 10, so the client ends up with 2.
    server->setNetworkedByte(6);
    // The mask is optional: with null the newest state is still refreshed, and the caller just
    // does not learn what changed.
    networkable(server)->sampleState(nullptr);

    SimpleObject* client = NetworkTestWorld::clientCopy(t);
    SON* n = networkable(client);
    BitStream reader(256);
    uint32_t bits = write(server, c_allParts, reader, true);
    // Taking the counter also resets it. This first call throws away what was counted before, so
    // the check below sees the bits of one read.
    io::NetworkStats::takeRead(io::NSSimpleObject);
    // The last argument must match the rotation width used for writing. The stream does not say
    // which width it has, and a mismatch would shift every field after the rotation.
    n->readState(&reader, 1000.0f, false, nullptr, true);
    EXPECT_EQ(io::NetworkStats::takeRead(io::NSSimpleObject), int32_t(bits));

    // The first read applies at once.
    EXPECT_FALSE(n->isAwaitingFirstRead());
    EXPECT_EQ(n->getPredictionState(), -1);
    EXPECT_EQ(n->getHistoryCount(), 1);
    expectNear(client->getAbsolutePosition(), Vec3(10, 20, 30), 1e-5f, "position");
    for (int row = 0; row < 3; ++row)
        expectNear(client->getAbsoluteMatrix().getRow(row), server->getAbsoluteMatrix().getRow(row), 1e-5f, "axis");
    IPhysicsNode* clientNode = physicsNodeOf(client);
    // Tolerances follow the wire format. The position went out as raw 32-bit floats, while motion
    // vectors can be packed into fewer bits per component and lose some precision.
    expectNear(clientNode->getVelocity(), Vec3(1.25f, -2, 0.5f), 0.001f, "velocity");
    expectNear(clientNode->getRotationalVelocity(), Vec3(0, 0.75f, 0), 0.001f, "rotational velocity");
    expectNear(clientNode->getPositionalFriction(), Vec3(0.1f, 0, 0), 0.0001f, "friction");
    EXPECT_EQ(clientNode->getRestCounter(), -1);
    EXPECT_EQ(armorOf(client)->getHitPoints(), 37.0f);
    EXPECT_EQ(client->getNetworkedByte(), 2); // two bits travel
    EXPECT_EQ(n->getNewestState().timeStamp, 1000.0f);

    // A second state with the position alone keeps the rest.
    server->setAbsolutePosition(Vec3(11, 20, 30));
    networkable(server)->sampleState(nullptr);
    write(server, SON::SPPosition, reader);
    // The third argument is true here, and the new position is expected without a call to predict.
    n->readState(&reader, 1033.0f, true, nullptr, false);
    expectNear(client->getAbsolutePosition(), Vec3(11, 20, 30), 1e-5f, "moved");
    expectNear(client->getAbsoluteMatrix().getRow(2), server->getAbsoluteMatrix().getRow(2), 1e-5f, "kept rotation");
    EXPECT_EQ(armorOf(client)->getHitPoints(), 37.0f);
}

TEST_F(SimpleObjectNetworkableTest, TracedReadsAreLogged)
{
    io::initTime(); // receive times are engine-clock seconds, not raw counter ticks
    // Reads are logged while this is on, so it has to be set before the first read.
    io::networkManager->m_debugStats = true;
    SimpleObjectTemplate* t = crate("Crate");
    SimpleObject* server = place(t, Vec3());
    SON* n = networkable(NetworkTestWorld::clientCopy(t));
    n->setNetworkId(513);
    MessageCapture capture;
    for (float stamp : {1000.0f, 1033.0f}) {
        BitStream reader(256);
        // Mask 0 writes the 11 mask bits and no parts. Such a state still counts as a read and is
        // logged.
        write(server, 0, reader);
        n->readState(&reader, stamp, false, nullptr, false);
    }
    std::vector<std::string> lines = capture.texts(DTLog);
    ASSERT_EQ(lines.size(), 2u);
    // The stamp is given in milliseconds and logged in seconds. The first line has no deltaTime
    // because there is no earlier state to measure from.
    EXPECT_EQ(lines[0], "SNU Crate id: 513 timeStamp 1");
    // Searching from position 0 backwards tests for a prefix. The number after deltaTime depends
    // on the real clock and cannot be compared.
    EXPECT_EQ(lines[1].rfind("SNU Crate id: 513 timeStamp 1.033 deltaTime ", 0), 0u) << lines[1];
    EXPECT_GE(n->getNewestState().receiveTime, 0.0f);
}

TEST_F(SimpleObjectNetworkableTest, LocalObjectsKeepTheirHitPointsAndRest)
{
    SimpleObjectTemplate* t = crate("Crate");
    SimpleObject* server = place(t, Vec3());
    armorOf(server)->setHitPoints(40);
    networkable(server)->sampleState(nullptr);
    // This object is placed like the server's own rather than made with clientCopy, which is what
    // makes it local. The state brings 40 hit points, yet it keeps its 100.
    SimpleObject* local = place(t, Vec3(5, 0, 0)); // keeps its own values
    BitStream reader(256);
    write(server, c_allParts, reader);
    networkable(local)->readState(&reader, 0.0f, true, nullptr, false);
    EXPECT_EQ(armorOf(local)->getHitPoints(), 100.0f);
    expectNear(local->getAbsolutePosition(), Vec3(), 1e-6f, "the transform still applies");
}

TEST_F(SimpleObjectNetworkableTest, HitPointsOutsideTheRangeAreClamped)
{
    SimpleObjectTemplate* t = crate("Crate");
    SimpleObject* server = place(t, Vec3());
    // More hit points than the maximum: written as the maximum, not refused.
    armorOf(server)->setMaxHitPoints(50);
    networkable(server)->sampleState(nullptr);
    ASSERT_EQ(networkable(server)->getNewestState().hitPoints, 100);
    SimpleObject* client = NetworkTestWorld::clientCopy(t);
    // Both sides derive the field width from the maximum: [0, 50] needs 6 bits, [0, 100] needs 7.
    // With different maxima the reader would take the wrong number of bits.
    armorOf(client)->setMaxHitPoints(50);
    BitStream reader(256);
    EXPECT_EQ(write(server, SON::SPHitPoints, reader), 11u + 6);
    networkable(client)->readState(&reader, 0.0f, false, nullptr, false);
    EXPECT_EQ(armorOf(client)->getHitPoints(), 50.0f);

    // A received value above the reader's maximum (6 bits hold up to 63).
    armorOf(client)->setHitPoints(10);
    // Built by hand, because writeState clamps and would not send 63. The layout is the 11-bit
    // mask followed by the 6-bit value.
    BitStream out(16);
    out.writeUInt(SON::SPHitPoints, 11);
    out.writeUInt(63, 6);
    NetworkTestWorld::toReader(out, reader);
    networkable(client)->readState(&reader, 33.0f, false, nullptr, false);
    EXPECT_EQ(armorOf(client)->getHitPoints(), 50.0f);
    EXPECT_EQ(networkable(client)->getNewestState().hitPoints, 50);
}

// ---- Baselines ----

TEST_F(SimpleObjectNetworkableTest, BaselineRecordsHoldFiveEntries)
{
    SimpleObject* tank = place(crate("Tank"), Vec3(1.5f, -2, 3));
    physicsNodeOf(tank)->setVelocity(Vec3(0, 7, 0));
    networkable(tank)->sampleState(nullptr);
    BaselineRecord record{};
    // An entry takes 100 units of two bytes, so five entries bring the position from 0 to 500, the
    // end of the record.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(networkable(tank)->writeBaseline(&record)) << i;
    EXPECT_EQ(record.position, 500);
    MessageCapture capture;
    // A sixth entry would end at 600. It is refused and the position stays, so the record remains
    // usable.
    EXPECT_FALSE(networkable(tank)->writeBaseline(&record));
    EXPECT_EQ(record.position, 500);
    EXPECT_TRUE(capture.contains(DTDebug, "baseLine offset out of bounds 500 baseLinedatasize 100"));

    // The entry at position 100 starts at byte 200: position, velocity, ..., rotation at 84.
    auto floatAt = [&record](size_t byte) {
        float f;
        uint32_t bits = readLE32(record.data + byte);
        std::memcpy(&f, &bits, 4);
        return f;
    };
    EXPECT_EQ(floatAt(200), 1.5f);
    EXPECT_EQ(floatAt(204), -2.0f);
    EXPECT_EQ(floatAt(208), 3.0f);
    // Velocity starts 12 bytes into the entry, after the three position floats, so its y is at 200
    // + 12 + 4. The rotation's w is its fourth float, at 84 + 12 = 96.
    EXPECT_EQ(floatAt(216), 7.0f);     // velocity y
    EXPECT_EQ(floatAt(200 + 96), 1.0f); // rotation w
}

TEST_F(SimpleObjectNetworkableTest, StatesRelativeToABaselineReadBackAndStayInTheRecord)
{
    SimpleObjectTemplate* t = crate("Tank");
    SimpleObject* server = place(t, Vec3(100, 20, -40));
    physicsNodeOf(server)->setVelocity(Vec3(0, 0, 3));
    networkable(server)->sampleState(nullptr);
    BaselineRecord record{};
    ASSERT_TRUE(networkable(server)->writeBaseline(&record));
    // A move of 0.25 is 500 steps of 0.0005 and the velocity change of 0.5 is 1000 steps. Both fit
    // into 12 bits, so the short form relative to the baseline is chosen.
    server->setAbsolutePosition(Vec3(100.25f, 20, -40));
    physicsNodeOf(server)->setVelocity(Vec3(0, 0, 3.5f));
    networkable(server)->sampleState(nullptr);

    // Writing the baseline left the position at 100. It goes back to 0 so that the state is
    // written relative to that entry.
    record.position = 0;
    BitStream reader(256);
    uint32_t bits = write(server, SON::SPPosition | SON::SPVelocity, reader, false, &record);
    // Each vector takes 2 + 3 x 12 = 38 bits, where a raw one takes 98.
    EXPECT_EQ(bits, 11u + 38 + 38); // both near their baseline values, in 12-bit components
    // A relative write moves on by one entry, just as a read does. Writer and reader must start at
    // the same position, or they would use different baselines.
    EXPECT_EQ(record.position, 100);

    SimpleObject* client = NetworkTestWorld::clientCopy(t);
    record.position = 0;
    networkable(client)->readState(&reader, 0.0f, false, &record, false);
    EXPECT_EQ(record.position, 100);
    // One step of 0.0005, truncated towards zero.
    expectNear(client->getAbsolutePosition(), Vec3(100.25f, 20, -40), 0.0006f, "position");
    expectNear(physicsNodeOf(client)->getVelocity(), Vec3(0, 0, 3.5f), 0.001f, "velocity");

    // An entry that would pass the record's end is neither written nor read.
    record.position = 420;
    BitStream out(256);
    EXPECT_FALSE(networkable(server)->writeState(&out, &record, c_allParts, 2, false));
    // The refusal comes before anything is written, so the caller's stream holds no partial state.
    EXPECT_EQ(out.getSizeInBits(), 0u);
    // Written without a baseline, so the stream itself is valid and the record's position is the
    // sole reason for the refusal.
    write(server, SON::SPPosition, reader);
    MessageCapture capture;
    uint32_t count = networkable(client)->getHistoryCount();
    networkable(client)->readState(&reader, 33.0f, true, &record, false);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"error reading data"});
    EXPECT_EQ(record.position, 420);
    EXPECT_EQ(networkable(client)->getHistoryCount(), count);
    expectNear(client->getAbsolutePosition(), Vec3(100.25f, 20, -40), 0.0006f, "unchanged");
}

// ---- Bad input ----

TEST_F(SimpleObjectNetworkableTest, StatesThatCannotBeReadWholeChangeNothing)
{
    SimpleObjectTemplate* t = crate("Tank");
    SimpleObject* server = place(t, Vec3(3, 4, 5));
    networkable(server)->sampleState(nullptr);
    BitStream good(256);
    networkable(server)->writeState(&good, nullptr, c_allParts, 3, true);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A position in raw floats, as size class 0 sends it.
    auto rawPosition = [](BitStream& out, float x) {
        out.writeUInt(SON::SPPosition, 11);
        out.writeUInt(0, 2);
        out.writeVec3(Vec3(x, 0, 0));
    };
    BitStream notANumber(64);
    rawPosition(notANumber, nan);
    BitStream infinite(64);
    rawPosition(infinite, -inf);
    struct Case {
        const char* what;
        const BitStream* bytes;
        uint32_t keptBytes;
        float stamp;
    };
    // The cut state is about 444 bits long. Half of it ends inside the first motion vector, after
    // position and rotation were read whole. Those must not be applied either.
    const Case cases[] = {
        {"cut short", &good, good.getSizeInBytes() / 2, 0.0f},
        {"empty", &good, 0, 0.0f},
        {"position NaN", &notANumber, notANumber.getSizeInBytes(), 0.0f},
        {"position infinite", &infinite, infinite.getSizeInBytes(), 0.0f},
        {"stamp NaN", &good, good.getSizeInBytes(), nan},
    };
    // The position differs from the server's 3/4/5, so a partly applied state would show. The same
    // client goes through all the cases, and damage from one would show in the next.
    SimpleObject* client = NetworkTestWorld::clientCopy(t, Vec3(7, 7, 7));
    SON* n = networkable(client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitStream reader(256);
        // Loads the kept bytes, then goes back to the start and switches to reading.
        reader.setData(c.bytes->getData(), c.keptBytes);
        reader.seek(0);
        reader.setMode(BitStream::c_modeRead);
        MessageCapture capture;
        n->readState(&reader, c.stamp, true, nullptr, true);
        // The bit stream warns of each underrun itself; the state warns once, last.
        const std::vector<std::string> warnings = capture.texts(DTWarning);
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), "error reading data");
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "error reading data"), 1);
        // The stream's error flag is clear again after a refused state.
        EXPECT_FALSE(reader.isError());
        // A refused state does not use up the first read.
        EXPECT_TRUE(n->isAwaitingFirstRead());
        EXPECT_EQ(n->getHistoryCount(), 0);
        EXPECT_EQ(text(client->getAbsolutePosition()), "7/7/7");
        EXPECT_EQ(text(n->getNewestState().position), "7/7/7");
    }
    // After five refusals a good state still applies at once as the first read, even though the
    // third argument is false.
    BitStream reader(256);
    NetworkTestWorld::toReader(good, reader);
    n->readState(&reader, 0.0f, false, nullptr, true);
    EXPECT_EQ(text(client->getAbsolutePosition()), "3/4/5");
}

TEST_F(SimpleObjectNetworkableTest, TheHistoryKeepsTheLastSixteenStates)
{
    SimpleObjectTemplate* t = crate("Tank");
    SimpleObject* server = place(t, Vec3());
    SimpleObject* client = NetworkTestWorld::clientCopy(t);
    SON* n = networkable(client);
    for (int i = 0; i < 17; ++i) {
        server->setAbsolutePosition(Vec3(float(i), 0, 0));
        networkable(server)->sampleState(nullptr);
        BitStream reader(256);
        write(server, SON::SPPosition, reader);
        n->readState(&reader, 10.0f * float(i), false, nullptr, false);
        // The count grows with each read up to 16 and then stays, as the newest state replaces the
        // oldest. The 17th read drops the state stamped 0.
        EXPECT_EQ(n->getHistoryCount(), std::min(i + 1, 16));
    }
    EXPECT_EQ(n->getNewestState().timeStamp, 160.0f);
    // The oldest left is the second state: T at its stamp has nothing before it.
    n->predict(10.0f + 100.0f);
    EXPECT_EQ(n->getPredictionState(), 0);
    // With the default delay of 100 ms, T is 15. That lies halfway between the states stamped 10
    // (x = 1) and 20 (x = 2), hence 1.5.
    n->predict(15.0f + 100.0f);
    EXPECT_EQ(n->getPredictionState(), 2);
    expectNear(client->getAbsolutePosition(), Vec3(1.5f, 0, 0), 1e-5f, "between the two oldest");
}

// ---- Prediction ----

// The acceptance run: a crate falls from y 50 on the server; each tick its
// state travels stamped k x 33.333 ms, and the client, predicting at the
// stamp plus the interpolation delay, shows it where the server had it.
TEST_F(SimpleObjectNetworkableTest, ClientShowsTheFallingCrateWhereTheServerHadIt)
{
    SimpleObjectTemplate* t = NetworkTestWorld::networked(
        "Crate", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.drag 0"}, PMLinear);
    SimpleObject* server = place(t, Vec3(0, 50, 0));
    SimpleObject* client = NetworkTestWorld::clientCopy(t);
    physicsNodeOf(client)->setDisabled(true); // only the server simulates
    SON* serverSide = networkable(server);
    SON* clientSide = networkable(client);
    // The ghost starts from the full state of the server's creation message.
    BitStream full(256);
    write(server, c_allParts, full, true);
    clientSide->readState(&full, 0.0f, true, nullptr, true);
    for (int k = 1; k <= 30; ++k) {
        worldTick();
        uint32_t mask = 0;
        serverSide->sampleState(&mask);
        BitStream reader(256);
        // Sends the parts that changed in this tick, limited to those that regular updates carry.
        write(server, mask & serverSide->getUpdateMask(), reader);
        float stamp = float(k) * 33.333f;
        clientSide->readState(&reader, stamp, false, nullptr, false);
        // Adding 100 cancels the interpolation delay, so T falls exactly on the newest stamp. That
        // counts as interpolation (state 2), and the client shows the newest position.
        clientSide->predict(stamp + 100.0f);
        expectNear(client->getAbsolutePosition(), server->getAbsolutePosition(), 0.0005f, "tick " + std::to_string(k));
        if (k > 1) {
            EXPECT_EQ(clientSide->getPredictionState(), 2) << k;
        }
    }
    // Thirty ticks are one second, in which the crate falls 7.1195.
    EXPECT_EQ(text(server->getAbsolutePosition()), "0/42.8805/0");
    EXPECT_NEAR(client->getAbsolutePosition().y, 42.8805f, 0.0005f);
}

// A client copy fed states at the given stamps, at x = 0, 10, 20, ... unless told.
class PredictionTest : public SimpleObjectNetworkableTest {
protected:
    // Creates a new server and client pair, and m_client then points to the new client. x() and
    // moveAway() refer to the latest feed, so finish the checks on one networkable before feeding
    // the next. Nothing is predicted here.
    SON* feed(PredictionMode mode, const std::vector<float>& stamps, const std::vector<float>& xs = {})
    {
        // The counter makes each template name unique, since one test may feed several times.
        SimpleObjectTemplate* t = crate("Crate" + std::to_string(m_count++), mode);
        SimpleObject* server = place(t, Vec3());
        m_client = NetworkTestWorld::clientCopy(t);
        SON* n = networkable(m_client);
        for (size_t i = 0; i < stamps.size(); ++i) {
            // When positions are given there must be at least one for each stamp, as the index is
            // not checked.
            server->setAbsolutePosition(Vec3(xs.empty() ? 10.0f * float(i) : xs[i], 0, 0));
            networkable(server)->sampleState(nullptr);
            BitStream reader(256);
            write(server, SON::SPPosition, reader);
            n->readState(&reader, stamps[i], false, nullptr, false);
        }
        return n;
    }
    float x() const { return m_client->getAbsolutePosition().x; }
    // No expected result lies at -1, so a position that is still -1 shows that predict did not
    // touch the object.
    void moveAway() { m_client->setAbsolutePosition(Vec3(-1, -1, -1)); }

    SimpleObject* m_client = nullptr;
    int m_count = 0;
};

TEST_F(PredictionTest, LinearInterpolatesAndExtrapolatesWithinTheLimit)
{
    struct Case {
        const char* what;
        std::vector<float> stamps;
        float time; // before the 100 ms delay
        float x;
        // 2 means interpolated between two states, 1 means ahead of the newest within the limit,
        // and 0 means the newest state is held.
        int32_t state;
    };
    // T is the time minus 100. For 250, T = 150 is 50 ms past the newest, and 10 + 50 x 0.1 = 15.
    // The limit of 1200 ms is inclusive: 10 + 1200 x 0.1 = 130, while 1201 falls back to 10. A T
    // before the oldest state also shows the newest. With states 0.5 ms apart, T = 0.75 takes the
    // later one (20) instead of the midpoint 15.
    const Case cases[] = {
        {"single state, ahead", {0}, 400, 0, 1},
        {"between two", {0, 100}, 125, 2.5f, 2},
        {"exactly at the newest", {0, 100}, 200, 10, 2},
        {"ahead: 10 per 100 ms", {0, 100}, 250, 15, 1},
        {"past the limit", {0, 100}, 200 + 1201, 10, 0},
        {"at the limit", {0, 100}, 200 + 1200, 130, 1},
        {"before the oldest", {50, 100}, 120, 10, 0},
        {"states too far apart", {0, 500}, 300, 10, 0},
        {"states 1 ms apart", {0, 0.5f, 1}, 100.75f, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh client for each row, so no history carries over.
        SON* n = feed(PMLinear, c.stamps);
        moveAway();
        n->predict(c.time);
        EXPECT_NEAR(x(), c.x, 1e-3f);
        EXPECT_EQ(n->getPredictionState(), c.state);
    }
}

TEST_F(PredictionTest, LinearSetsTheVelocityAndStopsTheRest)
{
    SON* n = feed(PMLinear, {0, 100});
    IPhysicsNode* node = physicsNodeOf(m_client);
    node->setRotationalVelocity(Vec3(1, 1, 1));
    node->getPositionalAcceleration() = Vec3(2, 2, 2);
    n->predict(150);
    // 10 units in 100 ms are 100 units per second: stamps are in milliseconds, velocities per
    // second.
    EXPECT_EQ(text(node->getVelocity()), "100/0/0");
    EXPECT_EQ(text(node->getRotationalVelocity()), "0/0/0");
    EXPECT_EQ(text(node->getPositionalAcceleration()), "0/0/0");
    EXPECT_FALSE(node->isAtRest());
    // Prediction normally keeps the node awake. With this flag the same call puts it to rest.
    n->setForceRest(true);
    n->predict(150);
    EXPECT_TRUE(node->isAtRest());
}

TEST_F(PredictionTest, CubicFollowsFourStates)
{
    // The curve needs two states on each side of T. When one is missing, as in the newest and
    // oldest segments or with three states in total, the newest position is held.
    struct Case {
        const char* what;
        std::vector<float> stamps;
        float time;
        float x;
    };
    // Positions 0, 10, 20, 30 are evenly spaced: the curve is the line.
    const Case cases[] = {
        {"middle segment", {0, 100, 200, 300}, 250, 15},
        {"three states", {0, 100, 200}, 250, 20},
        {"newest segment", {0, 100, 200, 300}, 350, 30},
        {"oldest segment", {0, 100, 200, 300}, 150, 30},
        // Ahead of the newest: its velocity times dt / limit.
        {"ahead, held at the head velocity", {0, 100, 200, 300}, 400 + 600, 30},
        {"past the limit", {0, 100, 200, 300}, 400 + 1201, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SON* n = feed(PMCubic, c.stamps);
        moveAway();
        n->predict(c.time);
        EXPECT_NEAR(x(), c.x, 1e-3f);
    }
}

TEST_F(PredictionTest, CubicBendsWithTheNeighbours)
{
    // Between 10 and 20 at f = 0.5, with tangents 10 (from 0) and 40 (to
    // 60): 0.5 x 10 + 0.125 x 10 + 0.5 x 20 - 0.125 x 40 = 11.25, where a
    // line would give 15.
    SON* n = feed(PMCubic, {0, 100, 200, 300}, {0, 10, 20, 60});
    moveAway();
    n->predict(250);
    EXPECT_NEAR(x(), 11.25f, 1e-3f);
    EXPECT_EQ(n->getPredictionState(), -1); // cubic leaves it alone
}

TEST_F(PredictionTest, GlobalCubicModeTurnsLinearInfosCubic)
{
    // The global mode overrides an info set to linear. Linear prediction would give 30 + 600 x 0.1
    // = 90 at this time, so the 30 below shows that the cubic path ran.
    io::networkManager->setGlobalPredictionMode(PMCubic);
    SON* n = feed(PMLinear, {0, 100, 200, 300});
    moveAway();
    n->predict(400 + 600); // cubic: dt / limit of the head velocity (0 here)
    EXPECT_NEAR(x(), 30.0f, 1e-3f);
    SON* none = feed(PMNone, {0, 100});
    moveAway();
    none->predict(150);
    // An info set to none is not turned cubic or linear here: at T = 50 a line would give 5, but
    // the newest position is shown.
    EXPECT_NEAR(x(), 10.0f, 1e-3f);
}

TEST_F(PredictionTest, OtherModesHoldOrLeaveTheObjectAlone)
{
    SON* n = feed(PMNone, {0, 100});
    IPhysicsNode* node = physicsNodeOf(m_client);
    node->setRotationalVelocity(Vec3(1, 1, 1));
    node->setVelocity(Vec3(3, 3, 3));
    moveAway();
    n->predict(150);
    // T = 50 lies between the two states, but this mode takes the newest position. It stops the
    // rotation and leaves the velocity as it was.
    EXPECT_EQ(x(), 10.0f);
    EXPECT_EQ(text(node->getRotationalVelocity()), "0/0/0");
    EXPECT_EQ(text(node->getVelocity()), "3/3/3");

    // With physics every read applies itself and predict does nothing.
    SON* physics = feed(PMUsePhysics, {0, 100});
    // Checked before predict is called, so the second read itself must have moved the object. Two
    // reads leave a history count of 1.
    EXPECT_EQ(x(), 10.0f);
    EXPECT_EQ(physics->getHistoryCount(), 1);
    moveAway();
    physics->predict(150);
    EXPECT_EQ(x(), -1.0f);

    SON* invalid = feed(PMLinear, {0, 100});
    // The mode is changed after the reads and still takes effect, because predict looks it up in
    // the info on each call.
    invalid->getInfo()->setPredictionMode(PredictionMode(7));
    MessageCapture capture;
    moveAway();
    invalid->predict(150);
    EXPECT_EQ(x(), -1.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "Invalid PredictionMode."));
}

TEST_F(PredictionTest, NothingIsPredictedBeforeTheFirstRead)
{
    // No stamps means no reads, so the client is still waiting for its first state and has nothing
    // to show.
    SON* n = feed(PMLinear, {});
    moveAway();
    n->predict(500);
    EXPECT_EQ(x(), -1.0f);
}

TEST_F(PredictionTest, DelayAndLimitComeFromTheNetworkManager)
{
    // Without a delay T equals the given time. 125 is 25 ms ahead of the newest state, so x = 10 +
    // 2.5, and 151 is 51 ms ahead and passes the limit of 50.
    io::networkManager->m_interpolationDelay = 0;
    io::networkManager->m_extrapolationLimit = 50;
    SON* n = feed(PMLinear, {0, 100});
    n->predict(125);
    EXPECT_NEAR(x(), 12.5f, 1e-3f);
    n->predict(151);
    EXPECT_EQ(n->getPredictionState(), 0);
}

} // namespace
