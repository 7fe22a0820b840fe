// The free camera: free flight, the death camera (rise, turn, follow, the
// next-target input, invalid places of death and the fallback view), the
// ground and water below it, and its entry point, camera and player control
// object answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../World/TestPlayers.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "PartsTestWorld.h"
#include "StandInGame.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::InstalledPlayerManager;
using halvo::test::expectNear;
using halvo::test::inputOf;
using halvo::test::MessageCapture;
using halvo::test::PartsTestWorld;
using halvo::test::StandInGame;
using halvo::test::StandInPlayer;
using halvo::test::StandInSetup;

namespace {

using halvo::test::c_dt;

// Flies and updates a FreeCamera over flat ground and checks where it ends up, whom it follows and
// how it answers through its three interfaces. Input reaches it through handlePlayerInput; the
// global enableFreeCamera decides whether that means free flight or the death camera. For the
// death camera, updateInGroup advances the timer while updateDeathCamera moves the view, so the
// tests call the two separately. Team mates are found through the installed player manager, with
// the camera's occupant supplying the team. The fixture resets the global switch around every
// test.
class FreeCameraTest : public ::testing::Test {
protected:
    FreeCameraTest()
    {
        freeCameraTemplate = PartsTestWorld::make<FreeCameraTemplate>("FreeCamera", "Ghost");
        // Ground at 0 and water at -10, so the water plays no part until a test raises it.
        PartsTestWorld::setFlatTerrain(0.0f, -10.0f);
        // The switch is global and outlives a test. It is cleared here and in the destructor,
        // which also runs when an assertion ends a test early.
        enableFreeCamera = false;
    }
    ~FreeCameraTest() override { enableFreeCamera = false; }

    FreeCamera* newCamera(const Vec3& position = Vec3(0, 50, 0))
    {
        return PartsTestWorld::place<FreeCamera>(freeCameraTemplate, position);
    }

    // A player of the stand-in manager with its game team and alive flag.
    StandInPlayer* player(const std::string& name, int32_t team, bool alive = true)
    {
        // Created by the manager and not on its own, so the player has an id and belongs to the
        // list that the camera searches.
        IPlayer* created = players.manager.createPlayerByClassName("Player", name, -1);
        auto* stand = static_cast<StandInPlayer*>(created);
        stand->gameTeam = team;
        stand->alive = alive;
        return stand;
    }

    // World and player manager are built before the constructor's body, which already needs the
    // world to make a template.
    PartsTestWorld world;
    InstalledPlayerManager players;
    FreeCameraTemplate* freeCameraTemplate = nullptr;

public:
    // Runs before each test body. player() asks for the class by this name, so the name must be
    // registered first.
    void SetUp() override { players.manager.registerPlayerClass(50151, "Player"); }
};

TEST_F(FreeCameraTest, FlightMovesAlongTheCameraAxes)
{
    FreeCamera* camera = newCamera();
    io::PlayerInput throttle = inputOf({{io::PIThrottle, 1.0f}});
    // Off, with the death camera idle: nothing moves.
    camera->handlePlayerInput(nullptr, &throttle, 0.1f);
    EXPECT_EQ(camera->getAbsolutePosition(), Vec3(0, 50, 0));

    enableFreeCamera = true;
    // Each case is one step of 0.1 s. Full throttle covers 2 units; run multiplies that by ten and
    // walk by a tenth, so both together cancel out. The last case would give 0.18 if it counted,
    // but an input as small as 0.009 is ignored.
    struct Case {
        std::vector<std::pair<int, float>> inputs;
        float distance;
    } cases[] = {
        {{{io::PIThrottle, 1.0f}}, 2.0f},
        {{{io::PIThrottle, 1.0f}, {io::PIRun, 1.0f}}, 20.0f},
        {{{io::PIThrottle, 1.0f}, {io::PIWalk, 1.0f}}, 0.2f},
        {{{io::PIThrottle, -1.0f}, {io::PIWalk, 1.0f}, {io::PIRun, 1.0f}}, -2.0f},
        {{{io::PIThrottle, 0.009f}, {io::PIRun, 1.0f}}, 0.0f},
    };
    for (const Case& c : cases) {
        // Every case starts from the same place and direction. The matrix goes first, because
        // setting it also overwrites the position.
        camera->setAbsoluteMatrix(Mat4::identity());
        camera->setAbsolutePosition(Vec3(0, 50, 0));
        io::PlayerInput input = inputOf(c.inputs);
        camera->handlePlayerInput(nullptr, &input, 0.1f);
        expectNear(camera->getAbsolutePosition(), Vec3(0, 50, c.distance));
    }
    // Strafing follows the right axis.
    io::PlayerInput strafe = inputOf({{io::PIYaw, 1.0f}});
    // The last case did not move the camera, so this step starts at (0, 50, 0). Yaw shifts it
    // sideways by the same 2 units instead of turning it.
    camera->handlePlayerInput(nullptr, &strafe, 0.1f);
    expectNear(camera->getAbsolutePosition(), Vec3(2, 50, 0));
    // A camera with a parent does not fly.
    camera->setAbsolutePosition(Vec3(0, 50, 0));
    // The holder is just some object to serve as parent. Flight is still enabled, so only the
    // parent can be what stops the camera.
    IObject* holder = PartsTestWorld::place(freeCameraTemplate, Vec3(0, 50, 0));
    holder->addChild(camera);
    camera->handlePlayerInput(nullptr, &throttle, 0.1f);
    expectNear(camera->getAbsolutePosition(), Vec3(0, 50, 0));
}

TEST_F(FreeCameraTest, TurningNeverRolls)
{
    enableFreeCamera = true;
    FreeCamera* camera = newCamera();
    // Turns on both axes at once, the case in which roll would creep in over repeated steps.
    io::PlayerInput look = inputOf({{io::PIMouseLookX, 0.05f}, {io::PIMouseLookY, -0.03f}});
    for (int i = 0; i < 5; ++i) {
        camera->handlePlayerInput(nullptr, &look, c_dt);
        const Mat4& m = camera->getAbsoluteMatrix();
        // A right axis without height means no roll. The next two checks make sure that the axes
        // keep their length and stay at right angles instead of drifting.
        EXPECT_NEAR(m.getRow(0).y, 0.0f, 1e-6f);
        EXPECT_NEAR(m.getRow(0).length(), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(m.getRow(1), m.getRow(2)), 0.0f, 1e-5f);
    }
    // Guards against a camera that did not turn at all, which would pass every check in the loop.
    EXPECT_NE(camera->getAbsoluteMatrix().getRow(2), Vec3(0, 0, 1));
}

TEST_F(FreeCameraTest, DeathCameraRisesOverThePlaceOfDeathAndTurnsToTheCause)
{
    StandInGame game;
    FreeCamera* camera = newCamera();
    IObject* wreck = PartsTestWorld::place(freeCameraTemplate, Vec3(0, 10, 0));
    // Starts the death camera over the wreck and sets the timer to 0.
    camera->setDeathCamera(true, wreck);
    EXPECT_EQ(camera->getDeathTimer(), 0.0f);
    // Only advances the timer; the camera moves in the updateDeathCamera call.
    camera->updateInGroup(1.5f, 0);
    EXPECT_EQ(camera->getDeathTimer(), 1.5f);
    camera->updateDeathCamera();
    // The rise goes from the wreck's height of 10 toward 40. Halfway through its three seconds the
    // camera has done 21.498 of the 30 units, so it is faster at the start.
    EXPECT_NEAR(camera->getAbsolutePosition().y, 31.498f, 1e-3f);
    EXPECT_NEAR(camera->getAbsolutePosition().x, 0.0f, 1e-5f);
    expectNear(camera->getAbsoluteMatrix().getRow(2), Vec3(0, -1, 0));
    // While looking straight down, the view turns about the vertical axis: the angle is 0.75
    // radians at 1.5 seconds.
    expectNear(camera->getAbsoluteMatrix().getRow(1), Vec3(std::cos(0.75f), 0, std::sin(0.75f)));

    // Type 0 holds after three seconds.
    camera->updateInGroup(2.0f, 0);
    // A copy and not a reference, or the comparison after the update would compare the matrix with
    // itself.
    Mat4 held = camera->getAbsoluteMatrix();
    camera->updateDeathCamera();
    EXPECT_EQ(camera->getAbsoluteMatrix().getTranslation(), held.getTranslation());

    // Type 1 turns toward the target object, which the object manager must know.
    game->deathCameraType = 1;
    PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Shooter", {"ObjectTemplate.hasCollisionPhysics 1"});
    IObject* shooter = PartsTestWorld::place(objectTemplateManager->getTemplateByName("Shooter"), Vec3(40, 10, 0));
    // The target is kept by id, and setting it does not restart the timer, which still reads 3.5.
    camera->setTargetObjectId(static_cast<int32_t>(shooter->getId()));
    ASSERT_EQ(camera->getDeathTimer(), 3.5f);
    camera->updateDeathCamera();
    // The full height is reached: 10 for the wreck plus 30.
    EXPECT_NEAR(camera->getAbsolutePosition().y, 40.0f, 1e-4f);
    // The view aims at a point between the wreck at x 0 and the shooter at x 40. A quarter of the
    // way gives x 10, seen from the camera at height 40.
    Vec3 look = Vec3(10, 10, 0) - Vec3(0, 40, 0); // a quarter of the way to the shooter
    look.normalize();
    expectNear(camera->getAbsoluteMatrix().getRow(2), look);
    // No object has this id, so the camera keeps its direction exactly, hence the tolerance of 0.
    camera->setTargetObjectId(12345);
    held = camera->getAbsoluteMatrix();
    camera->updateDeathCamera();
    expectNear(camera->getAbsoluteMatrix().getRow(2), held.getRow(2), 0.0f);

    // Only a server runs the clock; a client's camera waits.
    game->server = false;
    // The timer would read 4.5 if the client counted as well.
    camera->updateInGroup(1.0f, 0);
    EXPECT_EQ(camera->getDeathTimer(), 3.5f);
}

TEST_F(FreeCameraTest, PickNextTargetWalksTheLivingTeamMates)
{
    // Of the seven players only A, B and C qualify: the others are the occupant himself, an enemy,
    // a dead player and one with flagB set.
    StandInPlayer* self = player("Self", 1);
    StandInPlayer* a = player("A", 1);
    player("Enemy", 2);
    StandInPlayer* b = player("B", 1);
    player("Dead", 1, false);
    StandInPlayer* c = player("C", 1);
    player("Spectator", 1)->flagB = true;
    FreeCamera* camera = newCamera();

    // Without an occupant there are no team mates.
    camera->pickNextTarget(false);
    EXPECT_EQ(camera->getTargetPlayerId(), -1);

    int32_t team = 0;
    ASSERT_TRUE(camera->enter(static_cast<IPlayer*>(self), &team));
    std::vector<int32_t> picked;
    // Four picks among three mates show the order in which they were created and the wrap from C
    // back to A.
    for (int i = 0; i < 4; ++i) {
        camera->pickNextTarget(false);
        picked.push_back(camera->getTargetPlayerId());
    }
    EXPECT_EQ(picked, (std::vector<int32_t>{a->getId(), b->getId(), c->getId(), a->getId()}));
    // true walks backwards: from A, the first, it wraps to C, the last.
    camera->pickNextTarget(true);
    EXPECT_EQ(camera->getTargetPlayerId(), c->getId());

    // Nobody left: the target stays.
    a->alive = b->alive = c->alive = false;
    // C is the current target and dead as well. The search ends without a result and leaves him as
    // the target.
    camera->pickNextTarget(false);
    EXPECT_EQ(camera->getTargetPlayerId(), c->getId());
}

TEST_F(FreeCameraTest, NextTargetInputSwitchesOncePerPress)
{
    StandInGame game;
    StandInPlayer* self = player("Self", 2);
    StandInPlayer* a = player("A", 2);
    StandInPlayer* b = player("B", 2);
    FreeCamera* camera = newCamera();
    // The occupant must be in before the first press, since his team decides who can be picked.
    camera->enter(static_cast<IPlayer*>(self), nullptr);
    camera->setDeathCamera(true, nullptr);
    io::PlayerInput pressed = inputOf({{io::PIToggleCameraMode, 1.0f}});
    io::PlayerInput released = inputOf({{io::PIToggleCameraMode, 0.0f}});

    game->gameState = 4;
    // In game state 4 the press is ignored. It is not remembered as held either, because the next
    // one works without a release in between.
    camera->handlePlayerInput(nullptr, &pressed, c_dt);
    EXPECT_EQ(camera->getTargetPlayerId(), -1);
    game->gameState = 2;
    camera->handlePlayerInput(nullptr, &pressed, c_dt);
    EXPECT_EQ(camera->getTargetPlayerId(), a->getId());
    // Choosing a target by hand puts the timer at 10, well past the three seconds of the rise.
    EXPECT_EQ(camera->getDeathTimer(), 10.0f);
    // The input is still down from the last call, so it must not switch again. Only the release
    // below makes the next press count.
    camera->handlePlayerInput(nullptr, &pressed, c_dt);
    EXPECT_EQ(camera->getTargetPlayerId(), a->getId());
    camera->handlePlayerInput(nullptr, &released, c_dt);
    camera->handlePlayerInput(nullptr, &pressed, c_dt);
    EXPECT_EQ(camera->getTargetPlayerId(), b->getId());

    // Switched off, the death camera takes no input.
    camera->setDeathCamera(false, nullptr);
    // Release and press would have moved on from B to A, so an unchanged target shows that the
    // input was not used.
    camera->handlePlayerInput(nullptr, &released, c_dt);
    camera->handlePlayerInput(nullptr, &pressed, c_dt);
    EXPECT_EQ(camera->getTargetPlayerId(), b->getId());
}

TEST_F(FreeCameraTest, FollowViewSmoothsBehindTheMatesCamera)
{
    StandInGame game;
    StandInPlayer* self = player("Self", 1);
    StandInPlayer* mate = player("Mate", 1);
    // The mate sits in a vehicle and looks through its camera.
    PartsTestWorld::make<CameraTemplate>("Camera", "Eye");
    auto* vehicle = PartsTestWorld::place<halvo::test::StandInVehicle>(
        PartsTestWorld::make<SimpleObjectTemplate>("Vehicle", "Jeep"), Vec3(100, 0, 100));
    IObject* eye = objectTemplateManager->getTemplateByName("Eye")->createObject();
    vehicle->addChild(eye);
    // Relative to the vehicle at (100, 0, 100), so the mate looks from (100, 2, 100), the point
    // that the camera follows.
    eye->setPosition(Vec3(0, 2, 0));
    eye->init();
    mate->vehicle = vehicle;
    mate->camera = static_cast<ICamera*>(eye->queryInterface(ICamera::c_iid));

    FreeCamera* camera = newCamera();
    camera->enter(static_cast<IPlayer*>(self), nullptr);
    camera->setDeathCamera(true, vehicle);
    camera->pickNextTarget(false);
    ASSERT_EQ(camera->getTargetPlayerId(), mate->getId());
    camera->updateDeathCamera();
    float r = vehicle->getBoundingRadius();
    // The place to reach is one bounding radius behind the followed point and 0.3 of it above.
    Vec3 offset = (Vec3(0, 0.3f, 0) - Vec3(0, 0, 1)) * r;
    // Each update closes the same fraction of the remaining gap, about 6.4 percent.
    // updateDeathCamera takes no time, so the step is a fixed one.
    const float k = 1.0f - std::exp(-2.0f / 30.0f);
    EXPECT_NEAR(k, 0.064493f, 1e-6f);
    // The offset starts at zero, so after the first update it is k times the full offset.
    expectNear(camera->getFollowOffset(), offset * k, 1e-5f);
    expectNear(camera->getAbsolutePosition(), Vec3(100, 2, 100) + offset * k, 1e-4f);
    camera->updateDeathCamera();
    // The second update covers k of what was left: 1 - 0.9355 * 0.9355 is about 0.125 of the full
    // offset.
    expectNear(camera->getFollowOffset(), offset * (1 - (1 - k) * (1 - k)), 1e-5f);

    // The vehicle's camera offset moves the followed point and its factor the distance.
    vehicle->cameraOffset = Vec3(1, 0, 0);
    vehicle->distanceFactor = 2.0f;
    camera->updateDeathCamera();
    // The vehicle's offset is subtracted from the followed point, so x goes from 100 to 99.
    Vec3 target(99, 2, 100);
    Vec3 eyeAt = camera->getAbsolutePosition();
    Vec3 look = target - eyeAt;
    look.normalize();
    // Only the direction is compared. The eye is still on its way, but it must look at the
    // followed point from wherever it is.
    expectNear(camera->getAbsoluteMatrix().getRow(2), look);

    // The mate dies: his own free camera's target becomes the object to turn to.
    FreeCamera* matesCamera = newCamera();
    matesCamera->setTargetObjectId(77);
    // The camera reads the cause of the mate's death from the mate's own free camera, so that one
    // needs a target object before he dies.
    mate->freeCamera = matesCamera;
    mate->alive = false;
    camera->updateDeathCamera();
    // The player target is dropped, the object 77 takes its place and the timer starts again at 0,
    // so the turn toward it runs from the beginning.
    EXPECT_EQ(camera->getTargetPlayerId(), -1);
    EXPECT_EQ(camera->getTargetObjectId(), 77);
    EXPECT_EQ(camera->getDeathTimer(), 0.0f);
}

TEST_F(FreeCameraTest, InvalidPlaceOfDeathFallsBackToTheTeamsWaitingPosition)
{
    StandInGame game;
    StandInSetup setup;
    // The positions are indexed from 0 while teams count from 1, so index 1 belongs to team 2, the
    // team of the player below.
    setup.teamPositions[1] = Vec3(7, 60, 9);
    StandInPlayer* self = player("Self", 2);
    FreeCamera* camera = newCamera();
    // A place of death exactly at the origin counts as invalid, just like one with NaN in it.
    IObject* atOrigin = PartsTestWorld::place(freeCameraTemplate, Vec3(0, 0, 0));
    IObject* lost = PartsTestWorld::place(freeCameraTemplate, Vec3(0, 5, 0));
    lost->setAbsolutePosition(Vec3(std::numeric_limits<float>::quiet_NaN(), 5, 0));

    // Without an occupant the fallback has no team: the camera stays.
    MessageCapture capture;
    camera->setDeathCamera(true, atOrigin);
    // The bad place is reported as a warning even though there is no team to fall back to.
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"QXV: setDeathCamera pos = 0,0,0"});
    EXPECT_EQ(camera->getAbsolutePosition(), Vec3(0, 50, 0));

    camera->enter(static_cast<IPlayer*>(self), nullptr);
    // Drops the first warning, so that the next comparison sees only the new one.
    capture.clear();
    camera->setDeathCamera(true, lost);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"QXV: setDeathCamera pos = nan"});
    // Now the occupant supplies team 2, and with no team mate alive the camera goes to that team's
    // waiting position with its axes straight.
    EXPECT_EQ(camera->getAbsolutePosition(), Vec3(7, 60, 9));
    EXPECT_EQ(camera->getAbsoluteMatrix().getRow(0), Vec3(1, 0, 0));
    // -1 marks the death camera as idle, in contrast to 0, which is a timer that has just started.
    EXPECT_EQ(camera->getDeathTimer(), -1.0f);
    // Idle: the update does nothing, not even the ground check.
    camera->setAbsolutePosition(Vec3(7, -50, 9));
    camera->updateDeathCamera();
    EXPECT_EQ(camera->getAbsolutePosition(), Vec3(7, -50, 9));

    // With a living team mate the camera follows him instead.
    player("Mate", 2);
    // The same invalid place as in the first call. A team mate to follow comes before the waiting
    // position, and the timer starts at 0 rather than going idle.
    camera->setDeathCamera(true, atOrigin);
    EXPECT_NE(camera->getTargetPlayerId(), -1);
    EXPECT_EQ(camera->getDeathTimer(), 0.0f);
}

TEST_F(FreeCameraTest, StaysAboveTheGroundAndTheWater)
{
    StandInGame game;
    FreeCamera* camera = newCamera(Vec3(0, -3, 0));
    camera->updateInGroup(c_dt, 0);
    // The camera is kept 1 above the ground at 0.
    EXPECT_EQ(camera->getAbsolutePosition().y, 1.0f);
    // The water counts in the death camera's update, not in the group update.
    PartsTestWorld::setFlatTerrain(0.0f, 4.0f);
    camera->updateInGroup(c_dt, 0);
    EXPECT_EQ(camera->getAbsolutePosition().y, 1.0f);
    // Switches the death camera off. The update below still corrects the height, now to 1 above
    // the water at 4, which is 5.
    camera->setDeathCamera(false, nullptr);
    camera->updateDeathCamera();
    EXPECT_EQ(camera->getAbsolutePosition().y, 5.0f);
    // While free flight is on the death camera does nothing.
    enableFreeCamera = true;
    camera->setAbsolutePosition(Vec3(0, 2, 0));
    camera->updateDeathCamera();
    // A height of 2 is below the water, so an update that did anything would have lifted the
    // camera to 5.
    EXPECT_EQ(camera->getAbsolutePosition().y, 2.0f);
}

TEST_F(FreeCameraTest, AnswersAsEntryPointCameraAndPlayerControlObject)
{
    FreeCamera* camera = newCamera();
    camera->setTeam(2);
    // Each interface is asked for by its own id, and all three must lead to the same object. An id
    // that it does not know gives null.
    auto* entry = static_cast<IEntryPoint*>(camera->queryInterface(IEntryPoint::c_iid));
    auto* view = static_cast<ICamera*>(camera->queryInterface(ICamera::c_iid));
    auto* position = static_cast<IPlayerControlObject*>(camera->queryInterface(IPlayerControlObject::c_iid));
    ASSERT_TRUE(entry != nullptr && view != nullptr && position != nullptr);
    EXPECT_EQ(asObject(view), static_cast<IObject*>(camera));
    EXPECT_EQ(camera->queryInterface(50300), nullptr);

    StandInPlayer& ann = *player("Ann", 2);
    StandInPlayer& bob = *player("Bob", 2);
    int32_t team = 0;
    EXPECT_TRUE(entry->enter(&ann, &team));
    // Entering writes the camera's team to the caller, which the plain entry point does not do.
    EXPECT_EQ(team, 2);
    EXPECT_FALSE(entry->enter(&bob, &team));
    EXPECT_EQ(entry->getOccupant(), &ann);
    EXPECT_TRUE(entry->exit(&ann));
    // The second exit fails because nobody is inside any more. Here the result does tell whether
    // the player was the occupant.
    EXPECT_FALSE(entry->exit(&ann));

    // 0 is the only mode set with success here. A refused mode leaves it in place.
    EXPECT_FALSE(view->setViewMode(ICamera::c_viewChase, 0, 0));
    EXPECT_EQ(view->getViewMode(), 0);
    EXPECT_TRUE(view->setViewMode(0, 0, 0));
    EXPECT_EQ(view->getExternMatrix(), nullptr);
    Mat4 out;
    EXPECT_TRUE(view->computeCameraMatrix(c_dt, out));
    EXPECT_EQ(out.getTranslation(), Vec3(0, 50, 0));

    // Ann has left already, so this answer does not depend on an occupant.
    EXPECT_TRUE(position->isOccupied());
    EXPECT_EQ(position->getCurrentCamera(), view);
    ASSERT_EQ(position->getCameras().size(), 1u);
    EXPECT_EQ(position->getCameras().front(), view);
    EXPECT_EQ(position->getPositions().at(0), position);
    EXPECT_EQ(position->getControllingPosition(), position);
    EXPECT_EQ(position->getWeapon(0), nullptr);
    EXPECT_EQ(position->getSpawnerId(), -1);
    camera->setSeatOffset(Vec3(3, 1, 0));
    // The factor comes from the seat offset's 3; the length of (3, 1, 0) would be about 3.16.
    EXPECT_EQ(position->getCameraDistanceFactor(), 3.0f);
    // Entering as a player control object takes a different path from the entry point: it also
    // tells the player about his new vehicle, and exit tells him with null and -1.
    position->enter(&ann, 0);
    ASSERT_EQ(ann.vehicleCalls.size(), 1u);
    EXPECT_EQ(ann.vehicleCalls[0].object, static_cast<IObject*>(camera));
    EXPECT_EQ(ann.vehicleCalls[0].inputId, 0);
    EXPECT_EQ(position->getPlayer(), &ann);
    position->exit(0);
    ASSERT_EQ(ann.vehicleCalls.size(), 2u);
    EXPECT_EQ(ann.vehicleCalls[1].object, nullptr);
    EXPECT_EQ(ann.vehicleCalls[1].inputId, -1);
    EXPECT_EQ(position->getPlayer(), nullptr);
    // With nobody inside there is no player to hand back.
    EXPECT_EQ(position->releasePlayer(), nullptr);
}

// The occupant is held by its player id: once he leaves the game the camera
// names nobody and takes the next player in.
TEST_F(FreeCameraTest, AnOccupantThatLeavesTheGameIsNoLongerNamed)
{
    FreeCamera* camera = newCamera();
    StandInPlayer* ann = player("Ann", 1);
    StandInPlayer* bob = player("Bob", 1);
    ASSERT_TRUE(camera->enter(ann, nullptr));
    EXPECT_EQ(camera->getOccupant(), ann);
    // The test still holds the pointer to Ann, but the manager no longer finds her id, and that
    // lookup is what the camera relies on.
    players.manager.removePlayer(ann);
    EXPECT_EQ(camera->getOccupant(), nullptr);
    EXPECT_EQ(camera->getPlayer(), nullptr);
    // There is no occupant to find, so exit must do nothing and not reach for the player who was
    // there.
    camera->exit(0);
    EXPECT_TRUE(ann->vehicleCalls.empty()) << "nothing is asked of a player who left";
    // The seat is free again although Ann never left it through exit.
    EXPECT_TRUE(camera->enter(bob, nullptr));
    EXPECT_EQ(camera->getOccupant(), bob);
}

} // namespace
