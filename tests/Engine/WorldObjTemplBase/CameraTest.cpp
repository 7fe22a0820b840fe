// Cameras: the view modes the template offers, the external view that waits
// for the first player, entering and leaving, recentring under toggled mouse
// look, the camera matrix of the chase, inside, trace and fly-by views over
// the terrain, the vehicle's zoom and the saved lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../World/TestPlayers.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "PartsTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::expectNear;
using halvo::test::inputOf;
using halvo::test::PartsTestWorld;
using halvo::test::StandInPlayer;
using halvo::test::StandInVehicle;
using halvo::test::TemplateTestWorld;

namespace {

using halvo::test::c_dt;

class CameraTest : public ::testing::Test {
protected:
    // A camera of a new template of the lines, in a new vehicle at the
    // position; the camera sits 1 above the vehicle.
    Camera* cameraInVehicle(const std::vector<std::string>& cameraLines, const Vec3& position = Vec3(0, 0, 0))
    {
        // The counter gives each camera a template name of its own (Eye1, Eye2), so a test can
        // build two cameras with different lines. The Jeep template is shared instead: it is
        // looked up first and made only when it is not there yet.
        std::string name = "Eye" + std::to_string(++m_cameras);
        auto* eye = PartsTestWorld::make<CameraTemplate>("Camera", name, cameraLines);
        IObjectTemplate* jeep = objectTemplateManager->getTemplateByName("Jeep");
        if (jeep == nullptr)
            jeep = PartsTestWorld::make<SimpleObjectTemplate>("Vehicle", "Jeep");
        // Replaces the fixture's vehicle, so after a second call the member names the newer one.
        vehicle = PartsTestWorld::place<StandInVehicle>(jeep, position);
        IObject* camera = eye->createObject();
        // The camera is attached before it is placed, which makes the position relative to the
        // vehicle: in a vehicle at (50, 0, 50) the camera stands at (50, 1, 50). init comes last,
        // when parent and place are settled.
        vehicle->addChild(camera);
        camera->setPosition(Vec3(0, 1, 0));
        camera->init();
        // Gives null if the template made something other than a Camera, which is why a caller may
        // assert on the result.
        return dynamic_cast<Camera*>(camera);
    }

    // A player without flags enters the camera's vehicle.
    void enter(Camera* camera) { camera->handleEvent(2, static_cast<IPlayer*>(&player)); }

    // Declared first, so the world exists before the player and is torn down after it.
    PartsTestWorld world;
    // The vehicle of the latest cameraInVehicle call; null before the first.
    StandInVehicle* vehicle = nullptr;
    StandInPlayer player{"Ann"};

private:
    int m_cameras = 0;
};

TEST_F(CameraTest, ViewModesAreThoseTheTemplateOffers)
{
    // Only two modes are named here. Inside and front chase are accepted further down without a
    // line, so the template offers them by default.
    Camera* camera = cameraInVehicle({"ObjectTemplate.CVMChase 0", "ObjectTemplate.CVMTrace 1"});
    ASSERT_NE(camera, nullptr);
    // Both sides are cast to ICamera because an interface pointer may differ in address from the
    // Camera that carries it.
    EXPECT_EQ(static_cast<ICamera*>(camera->queryInterface(ICamera::c_iid)), static_cast<ICamera*>(camera));
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewInside);
    // A refused mode returns false and must leave the current one in place, whether the template
    // forbids it or the number is no mode at all, such as 5.
    EXPECT_FALSE(camera->setViewMode(ICamera::c_viewChase, 0, 0));
    EXPECT_FALSE(camera->setViewMode(5, 0, 0));
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewInside);
    EXPECT_TRUE(camera->setViewMode(ICamera::c_viewFrontChase, 0, 0));
    // The camera went from inside to front chase to trace, so the previous mode is the one before
    // the last accepted change, not the mode it started in.
    EXPECT_TRUE(camera->setViewMode(ICamera::c_viewTrace, 0, 0));
    EXPECT_EQ(camera->getPreviousViewMode(), ICamera::c_viewFrontChase);
    EXPECT_TRUE(camera->restorePreviousViewMode());
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewFrontChase);
    // 0 is the inside view; its value is the HUD offset switch.
    EXPECT_TRUE(camera->setViewMode(0, 0, 1));
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewInside);
    EXPECT_TRUE(camera->getUseHudOffset());

    // Extern trace needs the template's flag and an extern matrix away from the origin.
    Camera* outside = cameraInVehicle({"ObjectTemplate.CVMExternTrace 1", "ObjectTemplate.CVMFlyBy 0"});
    // The template switched fly-by off. Extern trace, refused next, is switched on, but its matrix
    // still has no translation.
    EXPECT_FALSE(outside->setViewMode(ICamera::c_viewFlyBy, 0, 0));
    EXPECT_FALSE(outside->setViewMode(ICamera::c_viewExternTrace, 0, 0));
    Mat4 extern_ = Mat4::identity();
    // Row 3 holds the translation. Any place other than the origin would do; with it the same call
    // that failed before succeeds.
    extern_.setRow(3, Vec3(0, 5, -10));
    outside->setExternMatrix(extern_);
    EXPECT_TRUE(outside->setViewMode(ICamera::c_viewExternTrace, 0, 0));
    EXPECT_EQ(outside->getExternMatrix()->getTranslation(), Vec3(0, 5, -10));
}

TEST_F(CameraTest, ExternalViewWaitsForTheFirstPlayer)
{
    Camera* camera = cameraInVehicle({"ObjectTemplate.inputToYaw PIYaw"});
    // The external view runs from init on, without a call to showExternalView.
    ASSERT_TRUE(camera->isExternalViewRunning());
    io::PlayerInput turn = inputOf({{io::PIYaw, 1.0f}});
    // The player has not entered yet, so full yaw must leave the rotation input at zero.
    camera->handlePlayerInput(&player, &turn, c_dt);
    EXPECT_EQ(camera->getRotationState().input, Vec3());
    // A flagged player (an AI) does not make the camera local, but ends the wait.
    player.flagA = true;
    // Ending the wait and becoming local are separate results of the same event: the flagged
    // player causes the first only, and entering again without the flag brings the second.
    enter(camera);
    EXPECT_FALSE(camera->isExternalViewRunning());
    EXPECT_FALSE(camera->isLocalPlayerInside());
    player.flagA = false;
    enter(camera);
    EXPECT_TRUE(camera->isLocalPlayerInside());
    // The same input that was dropped before now arrives, with yaw in the x component.
    camera->handlePlayerInput(&player, &turn, c_dt);
    EXPECT_EQ(camera->getRotationState().input, Vec3(1, 0, 0));
}

TEST_F(CameraTest, ExternalViewLastsTheLongestDurationAndEndsOnUse)
{
    Camera* camera = cameraInVehicle({"ObjectTemplate.CVMExternTrace 1"});
    // Ends the wait for the first player, so that what runs below is the timed view alone.
    enter(camera);
    Mat4 view = Mat4::identity();
    // The translation must not be zero, or the extern trace mode would be refused.
    view.setRow(3, Vec3(10, 5, 0));
    camera->showExternalView(view, 5.0f);
    // The shorter request must not cut the running one: the view still has its 5 seconds, not 2.
    camera->showExternalView(view, 2.0f);
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewExternTrace);
    // Stops just short of the 5 seconds. The two steps further down then pass the end with some
    // margin, so rounding in the summed time does not decide the result.
    for (int i = 0; i < 149; ++i)
        camera->updateInGroup(c_dt, 0);
    EXPECT_TRUE(camera->isExternalViewRunning());
    camera->updateInGroup(c_dt, 4); // nothing under update flag 4
    EXPECT_TRUE(camera->isExternalViewRunning());
    camera->updateInGroup(2 * c_dt, 0);
    EXPECT_FALSE(camera->isExternalViewRunning());
    // When the time is up the camera returns to the mode it had before the view was shown.
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewInside);
    // The extern matrix from before the view is back.
    EXPECT_EQ(camera->getExternMatrix()->getTranslation(), Vec3());

    // A fresh view of 5 seconds, so only the use input can be what ends it after a single step.
    camera->showExternalView(view, 5.0f);
    io::PlayerInput use = inputOf({{io::PIUse, 1.0f}});
    camera->handlePlayerInput(&player, &use, c_dt);
    EXPECT_FALSE(camera->isExternalViewRunning());
}

TEST_F(CameraTest, ToggledMouseLookRecentresAndLeavingResets)
{
    Camera* camera = cameraInVehicle({"ObjectTemplate.toggleMouseLook 1", "ObjectTemplate.inputToYaw PIYaw"});
    enter(camera);
    EXPECT_TRUE(camera->getToggleMouseLook());
    // Three different angles with mixed signs show that each axis is scaled by itself and goes
    // toward zero from either side.
    camera->setRotation(Vec3(40, 20, -8));
    io::PlayerInput released = inputOf({{io::PIYaw, 1.0f}});
    camera->handlePlayerInput(&player, &released, c_dt);
    // Each input without the mouse look key keeps three quarters of the angles: 40 becomes 30,
    // then 22.5. The step shrinks with the angle. The yaw in the same input is not used for
    // turning.
    expectNear(camera->getRotation(), Vec3(30, 15, -6));
    EXPECT_EQ(camera->getRotationState().input, Vec3());
    camera->handlePlayerInput(&player, &released, c_dt);
    expectNear(camera->getRotation(), Vec3(22.5f, 11.25f, -4.5f));
    // With the mouse look key held the same yaw reaches the rotation input again instead of
    // recentring the view.
    io::PlayerInput held = inputOf({{io::PIYaw, 1.0f}, {io::PIMouseLook, 1.0f}});
    camera->handlePlayerInput(&player, &held, c_dt);
    EXPECT_EQ(camera->getRotationState().input, Vec3(1, 0, 0));

    // Leaves the inside view first, so that the reset on leaving has something to undo.
    ASSERT_TRUE(camera->setViewMode(ICamera::c_viewChase, 0, 0));
    // Event 3 is the player leaving. It also resets the previous mode, so restoring it later would
    // not bring the chase view back.
    camera->handleEvent(3, &player);
    EXPECT_FALSE(camera->isLocalPlayerInside());
    EXPECT_EQ(camera->getViewMode(), ICamera::c_viewInside);
    EXPECT_EQ(camera->getPreviousViewMode(), ICamera::c_viewInside);
    EXPECT_EQ(camera->getRotationState().input, Vec3());
}

TEST_F(CameraTest, ChaseViewSettlesBehindAndAboveAndStaysOffTheGround)
{
    // The ground lies at 0 and the water at -10, well out of the way.
    PartsTestWorld::setFlatTerrain(0.0f, -10.0f);
    Camera* camera = cameraInVehicle({}, Vec3(50, 0, 50));
    enter(camera);
    ASSERT_TRUE(camera->setViewMode(ICamera::c_viewChase, 0, 0));
    // The chase distance is the vehicle's bounding radius with a fifth added. It must not be 0, or
    // eye and centre would coincide and the look direction would have no length.
    float r = vehicle->getBoundingRadius() * 1.2f;
    ASSERT_GT(r, 0.0f);
    Mat4 out;
    // The eye moves toward its place gradually, so the final position is compared only after many
    // steps.
    for (int i = 0; i < 300; ++i)
        camera->computeCameraMatrix(c_dt, out);
    Vec3 center(50, 1, 50);
    Vec3 eye = out.getTranslation();
    // The vehicle faces +z, so behind it is -r on z, and the eye is 0.3 r above the camera's
    // centre. With r above 0 its height 1 + 0.3 r is already over the limit of 1, so the ground at
    // 0 does not move it.
    Vec3 expected = center + Vec3(0, 0.3f * r, -r);
    // The terrain keeps the eye 1 above it.
    expected.y = std::max(expected.y, 1.0f);
    expectNear(eye, expected);
    // It looks at the camera's centre.
    Vec3 look = center - eye;
    look.normalize();
    // Row 2 of the matrix is the forward axis and has unit length, hence the normalized vector.
    expectNear(out.getRow(2), look);

    // A higher ground lifts the eye.
    PartsTestWorld::setFlatTerrain(100.0f, -10.0f);
    // One step is enough: the ground limit is applied to the result at once and not smoothed, so
    // ground at 100 gives exactly 101.
    camera->computeCameraMatrix(c_dt, out);
    EXPECT_FLOAT_EQ(out.getTranslation().y, 101.0f);
    // dt 0 repeats the last matrix.
    Mat4 again;
    camera->computeCameraMatrix(0.0f, again);
    expectNear(again.getTranslation(), out.getTranslation());
}

TEST_F(CameraTest, InsideViewIsTheCameraWithTheHudOffset)
{
    Camera* camera = cameraInVehicle({"ObjectTemplate.outsideHudOffset 0/0.5/1"}, Vec3(3, 0, 4));
    enter(camera);
    Mat4 out;
    camera->computeCameraMatrix(c_dt, out);
    // The template's offset alone changes nothing; the eye is the camera's own position until the
    // HUD offset is switched on.
    EXPECT_EQ(out.getTranslation(), Vec3(3, 1, 4));
    // The mode is already inside, yet the call still takes over the last argument. The offset then
    // adds up to (3, 1, 4) + (0, 0.5, 1) = (3, 1.5, 5).
    ASSERT_TRUE(camera->setViewMode(ICamera::c_viewInside, 0, 1));
    camera->computeCameraMatrix(c_dt, out);
    EXPECT_EQ(out.getTranslation(), Vec3(3, 1.5f, 5));
}

TEST_F(CameraTest, ChaseWithoutALocalPlayerFallsBackToTheTraceView)
{
    Camera* camera = cameraInVehicle({}, Vec3(0, 0, 0));
    // Nobody has entered, but the mode itself is accepted; the fallback happens only when the
    // matrix is computed.
    ASSERT_TRUE(camera->setViewMode(ICamera::c_viewChase, 0, 0));
    Mat4 out;
    camera->computeCameraMatrix(c_dt, out);
    // From the camera, along the vehicle's forward axis.
    EXPECT_EQ(out.getTranslation(), Vec3(0, 1, 0));
    expectNear(out.getRow(2), Vec3(0, 0, 1));
}

TEST_F(CameraTest, FlyByWatchesFromAPointAheadAndAboveTheGround)
{
    PartsTestWorld::setFlatTerrain(0.0f, -10.0f);
    Camera* camera = cameraInVehicle({}, Vec3(0, 0, 0));
    enter(camera);
    ASSERT_TRUE(camera->setViewMode(ICamera::c_viewFlyBy, 0, 0));
    Mat4 out;
    camera->computeCameraMatrix(c_dt, out);
    // The first computation picks one point to watch from, and later ones reuse it while it still
    // serves.
    EXPECT_EQ(camera->getTraceSampleCount(), 1u);
    float r = vehicle->getBoundingRadius() * 1.2f;
    // The point lies 0.4 of 8 r, that is 3.2 r, ahead on the vehicle's axis, at the camera's
    // height of 1. That is also the least height allowed over ground at 0.
    Vec3 sample(0, 1, 0.4f * 8.0f * r);
    sample.y = std::max(sample.y, 1.0f);
    expectNear(out.getTranslation(), sample);
    // The vehicle drives on; the eye stays and watches it.
    vehicle->setAbsolutePosition(Vec3(0, 0, 40));
    camera->computeCameraMatrix(c_dt, out);
    expectNear(out.getTranslation(), sample);
    // The camera moved with its vehicle to (0, 1, 40), and the view turns from the fixed point to
    // that place.
    Vec3 look = Vec3(0, 1, 40) - sample;
    look.normalize();
    expectNear(out.getRow(2), look);
}

TEST_F(CameraTest, VehiclesFieldOfViewZoomsTheViewAndBack)
{
    Camera* camera = cameraInVehicle({});
    auto* view = new rend::RenderView();
    view->setFov(1.0f);
    // The vehicle's field of view has not been set yet, so the view keeps its own value of 1.
    camera->updateZoom(view);
    EXPECT_EQ(view->getFov(), 1.0f);
    vehicle->fov = 0.5f;
    camera->updateZoom(view);
    // The vehicle's value replaces the view's and locks it. The old value is kept aside for the
    // way back.
    EXPECT_EQ(view->getFov(), 0.5f);
    EXPECT_TRUE(view->isFovLocked());
    // 0 stands for no zoom: the view returns to the 1 it had before and is unlocked.
    vehicle->fov = 0.0f;
    camera->updateZoom(view);
    EXPECT_EQ(view->getFov(), 1.0f);
    EXPECT_FALSE(view->isFovLocked());
    // Asked of the class and not of one camera, so a zoom left active here would outlast this
    // camera.
    EXPECT_FALSE(Camera::zoomActive());
    view->release();
}

TEST_F(CameraTest, SavedLinesKeepAForbiddenFlyBy)
{
    auto* eye = PartsTestWorld::make<CameraTemplate>("Camera", "Eye");
    // Fly-by is written even at its default, while the other settings appear only when they differ
    // from theirs.
    EXPECT_EQ(TemplateTestWorld::saved(eye), "ObjectTemplate.create Camera Eye\nObjectTemplate.CVMFlyBy 1\n");
    // The lines go to the template made last, so no line has to name it.
    PartsTestWorld::script({
        "ObjectTemplate.setHasTarget 1",
        "ObjectTemplate.pcoId 4",
        "ObjectTemplate.cameraId 2",
        "ObjectTemplate.CVMInside 0",
        "ObjectTemplate.CVMChase 0",
        "ObjectTemplate.CVMFrontChase 0",
        "ObjectTemplate.CVMFlyBy 0",
        "ObjectTemplate.CVMTrace 1",
        "ObjectTemplate.CVMExternTrace 1",
        "ObjectTemplate.toggleMouseLook 1",
        "ObjectTemplate.outsideHudOffset 0/0.25/0",
    });
    const std::string saved = TemplateTestWorld::saved(eye);
    // The order and spelling are the writer's own: toggleMouseLook moves up and cameraId comes out
    // as CameraId. pcoId is not written at all.
    EXPECT_EQ(saved, "ObjectTemplate.create Camera Eye\n"
                     "ObjectTemplate.setHasTarget 1\n"
                     "ObjectTemplate.toggleMouseLook 1\n"
                     "ObjectTemplate.CameraId 2\n"
                     "ObjectTemplate.CVMInside 0\n"
                     "ObjectTemplate.CVMChase 0\n"
                     "ObjectTemplate.CVMFrontChase 0\n"
                     "ObjectTemplate.CVMFlyBy 0\n"
                     "ObjectTemplate.CVMTrace 1\n"
                     "ObjectTemplate.CVMExternTrace 1\n"
                     "ObjectTemplate.OutsideHudOffset 0/0.25/0\n");

    // Frees the name Eye, so that the saved create line makes a new template. The old pointer must
    // not be used from here on.
    objectTemplateManager->deleteTemplate(eye);
    PartsTestWorld::script(halvo::test::linesOf(saved));
    auto* copy = dynamic_cast<CameraTemplate*>(objectTemplateManager->getTemplateByName("Eye"));
    ASSERT_NE(copy, nullptr);
    // Fly-by is on by default, so it comes back as off only because the 0 was saved. The pcoId of
    // 4 was not saved and returns to -1.
    EXPECT_FALSE(copy->m_cvmFlyBy);
    EXPECT_EQ(copy->m_pcoId, -1);
    // Saving the copy must give the same text, so nothing drifts on repeated saving and loading.
    EXPECT_EQ(TemplateTestWorld::saved(copy), saved);
}

} // namespace

// A cleared world keeps its templates; the next world's camera is made from
// the manager's own camera template again, which lives as long as the camera.
TEST_F(CameraTest, TheObjectManagersCameraComesBackAfterAWorldClear)
{
    IObject* first = objectManager->getCamera();
    ASSERT_NE(first, nullptr);
    // The first camera belongs to the cleared world and is not touched again.
    objectManager->clearWorld();
    // Set up after the clear, so that it collects only the messages of making the second camera.
    halvo::test::MessageCapture capture;
    IObject* next = objectManager->getCamera();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(capture.texts(DTError).empty());
    // A level load removes every template: the camera keeps its own.
    objectTemplateManager->removeAllTemplates();
    ASSERT_NE(next->getTemplate(), nullptr);
    EXPECT_EQ(next->getTemplate()->getName(), "ObjectManagerCamera");
    // Removes the camera while its template is already out of the manager, the case in which the
    // camera is the template's last user.
    objectManager->clearWorld();
}
