// The networkables of rotational bundles, free cameras, engines and
// springs: masks, layouts and ranges on the wire, what a client applies and
// how it predicts, baselines, and states that do not read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../WorldObjTemplVehicle/VehicleTestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObjTemplNetwork/BundleNetworkables.h"
#include "Engine/WorldObjTemplNetwork/NetworkableConsole.h"
#include "Engine/WorldObjTemplNetwork/VehicleNetworkables.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::VehicleTestWorld;

namespace {

// The written bits as a stream that reads them from the start.
void toReader(const BitStream& written, BitStream& reader)
{
    // The reader is used again within several tests, so what is left of the previous packet is
    // dropped first. The data is handed over in whole bytes, which may add a few bits after the
    // last one written; tests that care about the exact length compare bit positions.
    reader.reset();
    reader.setData(written.getData(), written.getSizeInBytes());
    reader.seek(0);
    reader.setMode(BitStream::c_modeRead);
}

// Gives null both for an object without a networkable and for one whose networkable is of another
// class, so a non-null result proves the class as well.
template <class N>
N* networkableAs(IObject* object)
{
    return dynamic_cast<N*>(world::networkableOf(object));
}

// Holds the two ends of a transfer: a server object writes into packet, toReader turns it round,
// and a client object reads from reader. Both objects live in one world, so globals such as
// replicatedGameFlag are shared between them.
class PartNetworkablesTest : public ::testing::Test {
protected:
    // A networked rotational bundle of the lines (mapped yaw and pitch by default), as a root object.
    RotationalBundle* bundle(const std::vector<std::string>& lines, const std::string& name = "Turret")
    {
        // The template is networked before an object is made from it. A test that needs a server
        // and a client passes a second name, as each call makes a template of its own.
        auto* t = VehicleTestWorld::make<RotationalBundleTemplate>("RotationalBundle", name, lines);
        VehicleTestWorld::network(t);
        return VehicleTestWorld::place<RotationalBundle>(t);
    }

    Engine* engine(const std::vector<std::string>& lines, const std::string& name = "Motor")
    {
        auto* t = VehicleTestWorld::make<EngineTemplate>("Engine", name, lines);
        VehicleTestWorld::network(t);
        return VehicleTestWorld::place<Engine>(t);
    }

    VehicleTestWorld world;
    BitStream packet{256};
    BitStream reader{256};
};

TEST_F(PartNetworkablesTest, ObjectsOfThePartClassesGetTheirNetworkables)
{
    // With no lines at all a bundle still gets a networkable; what it replicates is a separate
    // matter, covered by the next test.
    EXPECT_NE(networkableAs<RotationalBundleNetworkable>(bundle({})), nullptr);
    EXPECT_NE(networkableAs<EngineNetworkable>(engine({})), nullptr);
    auto* spring = VehicleTestWorld::make<SpringTemplate>("Spring", "Wheel");
    VehicleTestWorld::network(spring);
    EXPECT_NE(networkableAs<SpringNetworkable>(VehicleTestWorld::place(spring)), nullptr);
    auto* camera = VehicleTestWorld::make<FreeCameraTemplate>("FreeCamera", "Spectator");
    VehicleTestWorld::network(camera);
    EXPECT_NE(networkableAs<FreeCameraNetworkable>(VehicleTestWorld::place(camera)), nullptr);
}

TEST_F(PartNetworkablesTest, ABundleWithoutMappedInputsWritesItsMaskAlone)
{
    auto* n = networkableAs<RotationalBundleNetworkable>(bundle({}));
    EXPECT_EQ(n->getReplicatedParts(), 0u);
    // The output for the changed parts is optional; null is passed where the test picks the parts
    // to write itself.
    n->sampleState(nullptr);
    // All seven parts are asked for with 0x7F, yet none is replicated, so nothing follows the 7
    // bits of the mask.
    ASSERT_TRUE(n->writeState(&packet, nullptr, 0x7F, 3, true));
    EXPECT_EQ(packet.getBitPosition(), 7u);

    auto* mapped = networkableAs<RotationalBundleNetworkable>(
        bundle({"ObjectTemplate.setInputToYaw 3", "ObjectTemplate.setInputToRoll 4",
                "ObjectTemplate.automaticReset 1", "ObjectTemplate.rememberExcessInput 1"},
               "Mapped"));
    // 0x45 is bits 0, 2 and 6. Bit 3, the yaw speed that the tests below send, is not among them
    // with these lines.
    EXPECT_EQ(mapped->getReplicatedParts(), 0x45u);
}

TEST_F(PartNetworkablesTest, AnglesWrapOnTheWayAndTinyValuesArriveAsZero)
{
    const std::vector<std::string> lines = {"ObjectTemplate.setInputToYaw 3",
                                            "ObjectTemplate.setMaxSpeed 0.001/1/1"};
    RotationalBundle* server = bundle(lines);
    RotationalBundle* client = bundle(lines, "Copy");
    auto* out = networkableAs<RotationalBundleNetworkable>(server);
    auto* in = networkableAs<RotationalBundleNetworkable>(client);
    // Outside the range of -180 to 180, so that the sample has to wrap it: 190 - 360 = -170.
    server->rotationState().rotation.x = 190.0f;
    server->rotationState().rotationSpeed.x = 0.0004f;
    uint32_t changed = 0;
    out->sampleState(&changed);
    // Bits 0 and 3 stand for the yaw angle and the yaw speed. The other bits are masked out of the
    // comparison.
    EXPECT_EQ(changed & 0x09u, 0x09u);
    EXPECT_FLOAT_EQ(out->getNewestState().rotation.x, -170.0f);
    ASSERT_TRUE(out->writeState(&packet, nullptr, changed & out->getUpdateMask(), 2, false));
    // 39 bits in all: the 7 of the mask, then 16 for the angle and 16 for the speed.
    EXPECT_EQ(packet.getBitPosition(), 7u + 16u + 16u);
    toReader(packet, reader);
    in->readState(&reader, 100.0f, false, nullptr, false);
    // A full turn spread over 16 bits would give steps of 360 / 65536, about 0.0055 degrees, so a
    // difference of 0.01 leaves room for the rounding.
    EXPECT_NEAR(client->getRotation().x, -170.0f, 0.01f);
    // Compared exactly: the 0.0004 sent must end as a true zero, or the client's bundle would keep
    // creeping round.
    EXPECT_EQ(client->getRotationState().rotationSpeed.x, 0.0f);
}

TEST_F(PartNetworkablesTest, YawInterpolatesTheShortWayRound)
{
    const std::vector<std::string> lines = {"ObjectTemplate.setInputToYaw 3"};
    RotationalBundle* server = bundle(lines);
    RotationalBundle* client = bundle(lines, "Copy");
    auto* out = networkableAs<RotationalBundleNetworkable>(server);
    auto* in = networkableAs<RotationalBundleNetworkable>(client);
    // The two angles are 20 degrees apart across the 180 degree line, but 340 degrees apart the
    // other way. Mixing the plain numbers would pass through 0.
    const float yaws[2] = {170.0f, -170.0f};
    for (int i = 0; i < 2; ++i) {
        server->rotationState().rotation.x = yaws[i];
        uint32_t changed = 0;
        out->sampleState(&changed);
        packet.reset();
        ASSERT_TRUE(out->writeState(&packet, nullptr, changed, 2, false));
        toReader(packet, reader);
        // The states are stamped 100 and 200, which leaves the client with two of them to
        // interpolate between.
        in->readState(&reader, 100.0f * float(i + 1), false, nullptr, false);
    }
    // Half-way between the two states: 100 ms of interpolation delay.
    in->predict(250.0f);
    // Time 250 less the delay of 100 is 150, the middle of the two stamps: 170 plus half of 20 is
    // 180. The plain average would have been 0.
    EXPECT_NEAR(client->getRotation().x, 180.0f, 0.02f);
    EXPECT_EQ(in->getPredictionState(), -1) << "the bundle keeps no prediction state";
}

TEST_F(PartNetworkablesTest, AMappedAxisWithoutSpeedCarriesZeroInItsWidth)
{
    const std::vector<std::string> lines = {"ObjectTemplate.setInputToYaw 3",
                                            "ObjectTemplate.setMaxSpeed 0/1/1"};
    RotationalBundle* server = bundle(lines);
    RotationalBundle* client = bundle(lines, "Copy");
    // A speed that is not zero, while the yaw limit of 0 leaves no range to scale it into. The
    // writer has to send zero in its place.
    server->rotationState().rotationSpeed.x = 3.0f;
    auto* out = networkableAs<RotationalBundleNetworkable>(server);
    out->sampleState(nullptr);
    // Bit 3 alone, the yaw speed, so the length is the mask's 7 bits and one value of 16.
    ASSERT_TRUE(out->writeState(&packet, nullptr, 0x08, 3, true));
    EXPECT_EQ(packet.getBitPosition(), 7u + 16u);
    toReader(packet, reader);
    networkableAs<RotationalBundleNetworkable>(client)->readState(&reader, 10.0f, true, nullptr, true);
    EXPECT_EQ(client->getRotationState().rotationSpeed.x, 0.0f);
    // The reader must consume the same 23 bits although the value means nothing here, otherwise
    // whatever follows in the stream would be read from the wrong place.
    EXPECT_EQ(reader.getBitPosition(), 7u + 16u);
}

TEST_F(PartNetworkablesTest, BaselineEntriesAndTheirBounds)
{
    auto* bundleNet = networkableAs<RotationalBundleNetworkable>(bundle({}));
    auto* engineNet = networkableAs<EngineNetworkable>(engine({}));
    BaselineRecord record{};
    // Starts away from 0 to show that entries are appended at the current position: the bundle
    // adds 24 and reaches 34, the engine adds 16 and reaches 50.
    record.position = 10;
    ASSERT_TRUE(bundleNet->writeBaseline(&record));
    EXPECT_EQ(record.position, 34);
    ASSERT_TRUE(engineNet->writeBaseline(&record));
    EXPECT_EQ(record.position, 50);
    MessageCapture capture;
    // 489 + 24 = 513 is one too many, as the accepted case at the end, 496 + 16 = 512, fills the
    // record exactly.
    record.position = 489;
    EXPECT_FALSE(bundleNet->writeBaseline(&record));
    EXPECT_TRUE(capture.contains(DTDebug, "baseLine offset out of bounds 489 baseLinedatasize 24"));
    record.position = 497;
    EXPECT_FALSE(engineNet->writeBaseline(&record));
    // A refused entry leaves the position where it was, so the record stays usable for a smaller
    // one.
    EXPECT_EQ(record.position, 497);
    record.position = 496;
    EXPECT_TRUE(engineNet->writeBaseline(&record));
}

TEST_F(PartNetworkablesTest, FreeCameraFollowedIdsBeyondSevenBitsGoAsNone)
{
    auto* t = VehicleTestWorld::make<FreeCameraTemplate>("FreeCamera", "Spectator");
    VehicleTestWorld::network(t);
    // The cameras start at different places, so the comparison of positions at the end proves that
    // the state was applied.
    auto* server = VehicleTestWorld::place<FreeCamera>(t, Vec3(5, 20, 7));
    auto* client = VehicleTestWorld::place<FreeCamera>(t, Vec3(0, 50, 0));
    auto* out = networkableAs<FreeCameraNetworkable>(server);
    auto* in = networkableAs<FreeCameraNetworkable>(client);
    // Of the ids, 5 and 127 fit and arrive unchanged. 300 and -128 do not fit and arrive as -1,
    // the same as when no object is followed.
    const struct {
        int32_t sent;
        int32_t arrives;
    } cases[] = {{5, 5}, {-1, -1}, {127, 127}, {300, -1}, {-128, -1}};
    for (const auto& c : cases) {
        server->setTargetObjectId(c.sent);
        replicatedGameFlag = true;
        out->sampleState(nullptr);
        packet.reset();
        ASSERT_TRUE(out->writeState(&packet, nullptr, 0xF, 3, true));
        // Server and client share this global. Clearing it after the write makes sure that the
        // true found below was set by the read.
        replicatedGameFlag = false;
        toReader(packet, reader);
        in->readState(&reader, 50.0f, true, nullptr, true);
        EXPECT_EQ(client->getTargetObjectId(), c.arrives) << c.sent;
        EXPECT_TRUE(replicatedGameFlag);
    }
    // Put back for later tests, since the last read left the flag set.
    replicatedGameFlag = false;
    halvo::test::expectNear(client->getAbsolutePosition(), Vec3(5, 20, 7), 0.001f);
}

TEST_F(PartNetworkablesTest, EngineRangesGearsAndTheWriteCounter)
{
    // The limits matter below: the levers are pushed somewhat beyond them, which the wire format
    // must still carry.
    Engine* server = engine({"ObjectTemplate.numberOfGears 4", "ObjectTemplate.setMaxRotation 20/0/1",
                             "ObjectTemplate.setMinRotation -30/0/-1"});
    Engine* client = engine({"ObjectTemplate.numberOfGears 4", "ObjectTemplate.setMaxRotation 20/0/1",
                             "ObjectTemplate.setMinRotation -30/0/-1"},
                            "MotorCopy");
    auto* out = networkableAs<EngineNetworkable>(server);
    auto* in = networkableAs<EngineNetworkable>(client);
    EnginePhysicsNode* node = server->engineNode();
    server->setRunning(true);
    node->m_gear = 4;
    node->m_rpm = 1.2f;
    node->m_steer = -0.5f;
    // Both values exceed the template's limits of -30 and 1. The message further down gives 1.25
    // for a limit of 1; the same quarter on 30 would be 37.5, which still covers -37.
    server->rotationState().rotation = Vec3(-37.0f, 0.0f, 1.1f);
    uint32_t changed = 0;
    out->sampleState(&changed);
    // 0x1B9 has six bits set, as many as the values changed above: running, gear, rpm, steer and
    // the two lever angles.
    EXPECT_EQ(changed, 0x1B9u);
    ASSERT_TRUE(out->writeState(&packet, nullptr, changed, 2, false));
    EXPECT_EQ(out->getWriteCount(), 1u);
    toReader(packet, reader);
    in->readState(&reader, 10.0f, false, nullptr, false);
    EXPECT_TRUE(client->isRunning());
    EXPECT_EQ(client->engineNode()->m_gear, 4);
    EXPECT_NEAR(client->engineNode()->m_rpm, 1.2f, 0.001f);
    EXPECT_NEAR(client->getRotationState().rotation.x, -37.0f, 0.01f);
    EXPECT_NEAR(client->getRotationState().rotation.z, 1.1f, 0.001f);
    EXPECT_EQ(reader.getBitPosition(), packet.getBitPosition()) << "the counter is skipped";

    // Values outside their ranges fail the write with the stream's error cleared.
    node->m_rpm = 1.3f;
    out->sampleState(nullptr);
    packet.reset();
    // Writes the rpm part alone. 1.2 went through before and 1.3 does not, so the limit lies
    // between them.
    EXPECT_FALSE(out->writeState(&packet, nullptr, EngineNetworkable::EPRpm, 2, false));
    // The caller can go on using the stream after a refused state. The write counter checked next
    // counts successful writes, so it stays at 1.
    EXPECT_FALSE(packet.isError());
    EXPECT_EQ(out->getWriteCount(), 1u);
    // Brought back into range, so that the lever angle is the one value that can fail the next
    // write.
    node->m_rpm = 0.0f;
    server->rotationState().rotation.z = 2.0f;
    out->sampleState(nullptr);
    packet.reset();
    MessageCapture capture;
    EXPECT_FALSE(out->writeState(&packet, nullptr, EngineNetworkable::EPRotationZ, 2, false));
    EXPECT_TRUE(capture.contains(DTDebug, "current rotation out of bounds (or) failed to write value  name Motor limit 1.25"));

    // Clients copy the newest state every frame, load excepted.
    client->engineNode()->m_rpm = 0.0f;
    client->engineNode()->m_load = 0.7f;
    in->predict(0.0f);
    EXPECT_NEAR(client->engineNode()->m_rpm, 1.2f, 0.001f);
    EXPECT_FLOAT_EQ(client->engineNode()->m_load, 0.7f);
}

TEST_F(PartNetworkablesTest, AnEngineWithoutLeverTravelSendsZeroLevers)
{
    Engine* server = engine({"ObjectTemplate.setMaxRotation 0/0/0"});
    auto* out = networkableAs<EngineNetworkable>(server);
    server->rotationState().rotation = Vec3(4.0f, 0.0f, 3.0f);
    out->sampleState(nullptr);
    ASSERT_TRUE(out->writeState(&packet, nullptr, EngineNetworkable::EPRotationZ | EngineNetworkable::EPRotationX, 2,
                                false));
    // 74 bits: a mask of 10, 16 for each lever angle and 32 for the write counter. An angle
    // without travel keeps its full width, so reader and writer stay in step.
    EXPECT_EQ(packet.getBitPosition(), 10u + 16u + 16u + 32u);
    Engine* client = engine({"ObjectTemplate.setMaxRotation 0/0/0"}, "Copy");
    toReader(packet, reader);
    networkableAs<EngineNetworkable>(client)->readState(&reader, 5.0f, false, nullptr, false);
    EXPECT_EQ(client->getRotationState().rotation, Vec3());
}

TEST_F(PartNetworkablesTest, SpringStatesTravelOnlyInFullStatesAndApplyWithTheFix)
{
    VehicleTestWorld::network(VehicleTestWorld::make<SpringTemplate>("Spring", "Wheel"));
    auto* car = VehicleTestWorld::make<BundleTemplate>(
        "Bundle", "Car", {"ObjectTemplate.addTemplate Wheel", "ObjectTemplate.setPosition 1/2/3"});
    auto* server = VehicleTestWorld::find<Spring>(VehicleTestWorld::place(car, Vec3(0, 10, 0)));
    auto* client = VehicleTestWorld::find<Spring>(VehicleTestWorld::place(car, Vec3(0, 20, 0)));
    // Moved away from the template's 1/2/3, so that an applied position can be told from one that
    // was there from the start.
    client->setPosition(Vec3());
    auto* out = networkableAs<SpringNetworkable>(server);
    auto* in = networkableAs<SpringNetworkable>(client);
    // No part is due in regular updates. The write below therefore passes changed as it is;
    // masking it with getUpdateMask, as the bundle test does, would leave nothing to send.
    EXPECT_EQ(out->getUpdateMask(), 0u);
    dynamic_cast<PhysicsSpring*>(physicsNodeOf(server))->m_lastDisplacement = Vec3(0, -0.1f, 0);
    server->setPosition(Vec3(1, 2.5f, 3));
    uint32_t changed = 0;
    out->sampleState(&changed);
    // One bit covers both the position and the last displacement, as both arrive from this state
    // further down.
    EXPECT_EQ(changed, 1u);
    ASSERT_TRUE(out->writeState(&packet, nullptr, changed, 3, true));

    // With the fix off the state is still read and kept in the history, but the spring itself is
    // not touched.
    springFixEnabled = false;
    toReader(packet, reader);
    in->readState(&reader, 20.0f, true, nullptr, true);
    springFixEnabled = true;
    EXPECT_EQ(in->getHistoryCount(), 1);
    EXPECT_EQ(client->getPosition(), Vec3()) << "stored, not applied";

    // The same packet is read once more from its start, now with the fix on and a later time.
    toReader(packet, reader);
    in->readState(&reader, 40.0f, true, nullptr, true);
    halvo::test::expectNear(client->getPosition(), Vec3(1, 2.5f, 3), 0.002f);
    halvo::test::expectNear(dynamic_cast<PhysicsSpring*>(physicsNodeOf(client))->m_lastDisplacement,
                            Vec3(0, -0.1f, 0), 0.002f);
}

TEST_F(PartNetworkablesTest, StatesCutShortChangeNothing)
{
    Engine* server = engine({});
    // The new engine is not running, so it would show if part of the shortened state had been
    // applied.
    Engine* client = engine({}, "Copy");
    auto* out = networkableAs<EngineNetworkable>(server);
    auto* in = networkableAs<EngineNetworkable>(client);
    server->setRunning(true);
    server->engineNode()->m_rpm = 0.5f;
    out->sampleState(nullptr);
    ASSERT_TRUE(out->writeState(&packet, nullptr, 0x3FF, 3, false));
    BitStream cut(64);
    // Leaves out the last 40 bits. That is more than the 32 of the write counter, and still 33 if
    // rounding up to whole bytes gives back 7, so the loss cannot be limited to the counter.
    cut.writeBits(packet.getData(), packet.getBitPosition() - 40);
    toReader(cut, reader);
    MessageCapture capture;
    in->readState(&reader, 10.0f, true, nullptr, false);
    EXPECT_TRUE(capture.contains(DTWarning, "error reading data"));
    // The read clears the stream's error after its warning, as a failed write does.
    EXPECT_FALSE(reader.isError());
    EXPECT_FALSE(client->isRunning());
    // The broken state is not stored either, so a later predict has nothing of it to apply.
    EXPECT_EQ(in->getHistoryCount(), 0);
}

} // namespace
