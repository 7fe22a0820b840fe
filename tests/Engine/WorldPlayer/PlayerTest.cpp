// The engine's player: its id set once, flag pairs, the interfaces it
// answers, its saved lines, input handed to the vehicle, and getting into
// and out of vehicles through their entry points with the events the
// vehicles receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Input.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IEntryPoint.h"
#include "PlayerTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::PlayerTestWorld;
using halvo::test::TemplateTestWorld;

namespace {

// A vehicle body that records the events and input it receives.
class Body final : public PlayerObject {
public:
    Body() : PlayerObject(nullptr) {}

    // Event types pile up in order, so a test can check a whole sequence, while the data pointer
    // is only that of the latest event.
    void handleEvent(int32_t type, const void* data) override
    {
        events.push_back(type);
        lastEventData = data;
    }
    // Keeps the pointers as they came, without a copy, so a test can compare addresses; they must
    // not be followed once the caller's input is gone.
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override
    {
        inputPlayer = player;
        lastInput = input;
        lastDt = dt;
    }

    std::vector<int32_t> events;
    const void* lastEventData = nullptr;
    // Stays null until input arrives, which is how a test shows that a vehicle left behind gets
    // none.
    IPlayer* inputPlayer = nullptr;
    const io::PlayerInput* lastInput = nullptr;
    float lastDt = 0.0f;

protected:
    // Protected, so a body cannot stand on the stack or be deleted directly; the tests make it
    // with new and end it with destroy.
    ~Body() override = default;
};

// An entry point whose answers the test sets; it keeps its occupant.
class Door final : public PlayerObject, public IEntryPoint {
public:
    Door() : PlayerObject(nullptr) {}

    // Both bases declare the counting methods; one override sends them to a single count,
    // whichever interface the caller holds.
    int addRef() override { return PlayerObject::addRef(); }
    int release() override { return PlayerObject::release(); }
    // Callers cast the answer straight to IEntryPoint, so the pointer has to be that base's own;
    // the PlayerObject part may lie at another address.
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IEntryPoint::c_iid)
            return static_cast<IEntryPoint*>(this);
        return PlayerObject::queryInterface(iid);
    }
    // Counts the attempt before deciding, so enters at 0 means the door was not even asked. The
    // seat is written only on success.
    bool enter(IPlayer* player, int32_t* seatOut) override
    {
        ++enters;
        if (!opens)
            return false;
        occupant = player;
        *seatOut = seat;
        return true;
    }
    // A refusal leaves the occupant in place, and the attempt is still counted.
    bool exit(IPlayer*) override
    {
        ++exits;
        if (!letsOut)
            return false;
        occupant = nullptr;
        return true;
    }
    IPlayer* getOccupant() override { return occupant; }

    bool opens = true;
    bool letsOut = true;
    // Handed to the player on entering; -1 stands for no particular seat.
    int32_t seat = -1;
    IPlayer* occupant = nullptr;
    int enters = 0;
    int exits = 0;

protected:
    ~Door() override = default;
};

class PlayerTest : public ::testing::Test {
protected:
    // The member world is built before this body runs, so templates and the manager are ready. The
    // camera template is made here because camera() looks it up by name.
    PlayerTest()
    {
        TemplateTestWorld::run("ObjectTemplate.create Camera Eye");
        player = PlayerTestWorld::player("Ann");
    }

    // A vehicle: the body, a frame below it, and below that a door of the team.
    Body* vehicle(Door*& door, uint8_t doorTeam = 255)
    {
        auto* body = new Body();
        body->init();
        auto* frame = new PlayerObject(nullptr);
        body->addChild(frame);
        door = new Door();
        // The door's team is matched against the input id given to setVehicle. The default 255 is
        // -1 in eight bits, so such a door opens for input id -1.
        door->setTeam(doorTeam);
        frame->addChild(door);
        return body;
    }

    // A camera of the vehicle for the seat (255 for seat -1).
    static IObject* camera(IObject* vehicle, uint8_t seat)
    {
        IObject* camera = objectTemplateManager->getTemplateByName("Eye")->createObject();
        vehicle->addChild(camera);
        camera->init();
        // A camera's team number carries the seat it belongs to, which is what the player compares
        // when he picks his view.
        camera->setTeam(seat);
        return camera;
    }

    // Gives null for an object that is no camera, so a test comparing two results should first
    // make sure that one of them is not null.
    static ICamera* asCamera(IObject* object) { return static_cast<ICamera*>(object->queryInterface(ICamera::c_iid)); }

    PlayerTestWorld world;
    IPlayer* player = nullptr;
};

TEST_F(PlayerTest, IdIsSetOnceAndFlagsGoInPairs)
{
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getId(), 0);
    // The manager already gave the id 0 at creation, so this second call has no effect.
    player->setId(7);
    EXPECT_EQ(player->getId(), 0);
    EXPECT_EQ(player->getClassId(), 50151);
    EXPECT_EQ(player->getSeat(), -1);

    struct Case {
        PlayerFlags set;
        PlayerFlags test;
        bool expected;
    };
    // Each pair holds bits to set and bits to clear, and a test asks for the first to be on and
    // the second off. In the fourth row setting 3 and clearing 1 leaves 2, so testing for 2 on and
    // 1 off holds. Asking for nothing is true.
    const Case cases[] = {
        {{1, 0}, {1, 2}, true},  {{3, 0}, {1, 2}, false}, {{2, 0}, {1, 2}, false},
        {{3, 1}, {2, 1}, true},  {{3, 0}, {3, 0}, true},  {{0, 0}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        // Clears all bits first, since setFlags adds to what is there and a row would otherwise
        // see the flags of the one before.
        player->setFlags({0, ~0u});
        player->setFlags(c.set);
        EXPECT_EQ(player->testFlags(c.test), c.expected) << c.set.set << "/" << c.set.clear;
    }
    // The base class keeps no flags A and B.
    player->setFlagA(true);
    player->setFlagB(true);
    EXPECT_FALSE(player->getFlagA());
    EXPECT_FALSE(player->getFlagB());
}

TEST_F(PlayerTest, AnswersItsInterfaces)
{
    EXPECT_EQ(player->queryInterface(1), static_cast<IBase*>(player));
    EXPECT_EQ(player->queryInterface(50150), static_cast<IBase*>(player));
    EXPECT_NE(player->queryInterface(923378943), nullptr);
    // An id the player does not know must give null, because callers cast the answer without a
    // further check.
    EXPECT_EQ(player->queryInterface(50155), nullptr);
}

TEST_F(PlayerTest, SavesTheLinesThatCreateItAgain)
{
    auto saved = [](IPlayer* p) {
        auto* saver = static_cast<ObjectSaver*>(p->queryInterface(ObjectSaver::c_iid));
        RefPtr<MemStream> stream(new MemStream());
        // A failure becomes text, so it shows up in the comparison as a plain mismatch.
        if (!saver->save(static_cast<IMemStream*>(stream.get())))
            return std::string("save failed");
        // Length and bytes are taken together, as the buffer is not assumed to end in a zero; the
        // RefPtr holds the stream until the copy is made.
        return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    };
    EXPECT_EQ(saved(player), "Player.create Player Ann\n");
    player->setFlags(c_playerIsAi);
    EXPECT_EQ(saved(player), "Player.create Player Ann\nPlayer.isAi 1\n");
    player->setFlags(c_playerIsNetwork);
    // Setting the network flag leaves the AI flag alone, so both lines appear, in this order.
    EXPECT_EQ(saved(player), "Player.create Player Ann\nPlayer.isAi 1\nPlayer.isNetwork 1\n");
}

TEST_F(PlayerTest, WithoutAnEntryPointNothingChanges)
{
    auto* body = new Body();
    body->init();
    EXPECT_FALSE(player->setVehicle(body, -1));
    EXPECT_FALSE(player->setVehicle(nullptr, -1));
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_TRUE(body->events.empty());

    // The door of another team is not the input id's.
    Door* door = nullptr;
    Body* jeep = vehicle(door, 1);
    EXPECT_FALSE(player->setVehicle(jeep, 2));
    // The door was passed over, not tried and refused.
    EXPECT_EQ(door->enters, 0);
    // The same jeep lets him in with id 1, so the refusal above was down to the id alone.
    EXPECT_TRUE(player->setVehicle(jeep, 1));
}

TEST_F(PlayerTest, EnteringTakesTheRootAndTheSeatsCamera)
{
    Door* door = nullptr;
    Body* jeep = vehicle(door);
    door->seat = 1;
    // Added before the camera of seat 1, so simply taking the first camera found would give the
    // wrong one.
    IObject* anyView = camera(jeep, 255);
    IObject* seatView = camera(jeep, 1);
    // Without this, two nulls would compare equal below and the camera check would prove nothing.
    ASSERT_NE(asCamera(seatView), nullptr);

    MessageCapture capture;
    // The frame is passed, not the body: the door is found below it, and the vehicle becomes the
    // root above it.
    EXPECT_TRUE(player->setVehicle(jeep->getFirstChild(), -1));
    EXPECT_TRUE(capture.contains(DTDebug, "setVehicle enter ok"));
    EXPECT_EQ(player->getVehicle(), static_cast<IObject*>(jeep));
    EXPECT_EQ(player->getSeat(), 1);
    EXPECT_EQ(player->getCamera(), asCamera(seatView));
    EXPECT_NE(player->getCamera(), asCamera(anyView));
    EXPECT_EQ(jeep->events, (std::vector<int32_t>{2, 4}));
    // The address is compared as that of an IPlayer, so the event has to carry that very pointer
    // and not one to another base.
    EXPECT_EQ(jeep->lastEventData, static_cast<const void*>(player));

    // Input goes to the vehicle.
    io::PlayerInput input;
    player->handlePlayerInput(&input, 0.25f);
    EXPECT_EQ(jeep->inputPlayer, player);
    EXPECT_EQ(jeep->lastInput, &input);
    EXPECT_EQ(jeep->lastDt, 0.25f);
}

TEST_F(PlayerTest, ChangingVehiclesLeavesTheOldOneFirst)
{
    Door* jeepDoor = nullptr;
    Door* tankDoor = nullptr;
    Body* jeep = vehicle(jeepDoor);
    Body* tank = vehicle(tankDoor);
    ASSERT_TRUE(player->setVehicle(jeep, -1));

    // The old door will not let the player out: he stays.
    jeepDoor->letsOut = false;
    MessageCapture capture;
    EXPECT_FALSE(player->setVehicle(tank, -1));
    EXPECT_TRUE(capture.contains(DTDebug, "setVehicle mEntryPoint->exit(this) failed"));
    EXPECT_EQ(player->getVehicle(), static_cast<IObject*>(jeep));
    // The old vehicle is left before the new door is asked, so a refused exit stops the change
    // before the tank is involved.
    EXPECT_EQ(tankDoor->enters, 0);

    jeepDoor->letsOut = true;
    EXPECT_TRUE(player->setVehicle(tank, -1));
    // Entering sends 2 and 4, leaving 5 and 3. The list covers the whole test, so it also shows
    // that the refused attempt sent the jeep nothing.
    EXPECT_EQ(jeep->events, (std::vector<int32_t>{2, 4, 5, 3}));
    EXPECT_EQ(tank->events, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(player->getVehicle(), static_cast<IObject*>(tank));
    EXPECT_EQ(jeepDoor->occupant, nullptr);
}

TEST_F(PlayerTest, AFailedEnterLeavesThePlayerOutside)
{
    Door* jeepDoor = nullptr;
    Door* tankDoor = nullptr;
    Body* jeep = vehicle(jeepDoor);
    Body* tank = vehicle(tankDoor);
    // Gives the player a camera to lose; without one the null check after the failed change would
    // say nothing.
    camera(jeep, 255);
    ASSERT_TRUE(player->setVehicle(jeep, -1));
    ASSERT_NE(player->getCamera(), nullptr);

    tankDoor->opens = false;
    MessageCapture capture;
    // By the time the tank refuses, the jeep has already been left, and the player is not put
    // back.
    EXPECT_FALSE(player->setVehicle(tank, -1));
    EXPECT_TRUE(capture.contains(DTDebug, "setVehicle enter failed"));
    // The jeep was left: the player names neither it nor its camera.
    EXPECT_EQ(jeep->events, (std::vector<int32_t>{2, 4, 5, 3}));
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(player->getCamera(), nullptr);
    io::PlayerInput input;
    player->handlePlayerInput(&input, 0.1f);
    EXPECT_EQ(jeep->inputPlayer, nullptr);

    // Nothing is left to leave on the next try.
    tankDoor->opens = true;
    EXPECT_TRUE(player->setVehicle(tank, -1));
    // Still 1 from the first try: the old entry point was forgotten, so it is not asked to let him
    // out again.
    EXPECT_EQ(jeepDoor->exits, 1);
    EXPECT_EQ(jeep->events.size(), 4u);
}

TEST_F(PlayerTest, ADeletedEntryPointTakesThePlayerOut)
{
    // Uses the engine's own entry point instead of Door, because what it does on deletion is the
    // point here.
    TemplateTestWorld::run("ObjectTemplate.create EntryPoint Seat");
    IObjectTemplate* seat = objectTemplateManager->getTemplateByName("Seat");
    IObject* first = seat->createObject();
    first->init();
    ASSERT_TRUE(player->setVehicle(first, -1));
    // Good only until first is destroyed; the second object is queried afresh at the end.
    auto* entry = static_cast<IEntryPoint*>(first->queryInterface(IEntryPoint::c_iid));
    EXPECT_EQ(entry->getOccupant(), player);

    first->destroy();
    // The next object may take the deleted one's memory: the player names neither.
    IObject* second = seat->createObject();
    second->init();
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(player->getCamera(), nullptr);
    EXPECT_TRUE(player->setVehicle(second, -1));
    EXPECT_EQ(player->getVehicle(), second);
    // Leaving through a null object empties the seat.
    EXPECT_FALSE(player->setVehicle(nullptr, -1));
    // The false above is no refusal to leave: the vehicle is gone and the seat is empty.
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(static_cast<IEntryPoint*>(second->queryInterface(IEntryPoint::c_iid))->getOccupant(), nullptr);
}

TEST_F(PlayerTest, AVehicleDestroyedUnderThePlayerIsGoneForHim)
{
    // The test door keeps its occupant without letting him out when it goes.
    Door* jeepDoor = nullptr;
    Door* tankDoor = nullptr;
    Body* jeep = vehicle(jeepDoor);
    Body* tank = vehicle(tankDoor);
    camera(jeep, 255);
    ASSERT_TRUE(player->setVehicle(jeep, -1));
    ASSERT_NE(player->getCamera(), nullptr);
    // From here on jeep and jeepDoor point to destroyed objects and are not used again.
    jeep->destroy();
    EXPECT_EQ(player->getVehicle(), nullptr);
    EXPECT_EQ(player->getCamera(), nullptr);
    io::PlayerInput input;
    // Has no expectation of its own: with a stale vehicle pointer this call would reach the
    // destroyed body.
    player->handlePlayerInput(&input, 0.1f);
    // Entering must not first ask the destroyed door to let him out, as a normal change of
    // vehicles does.
    EXPECT_TRUE(player->setVehicle(tank, -1));
    EXPECT_EQ(player->getVehicle(), static_cast<IObject*>(tank));
}

} // namespace
