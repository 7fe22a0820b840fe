// The game's placed cameras as the application hands them to the menus'
// camera selection: order, owner, team, time left, and a camera that goes;
// which positions look through them, and the view that does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/World/ICamera.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWGame/TestGame.h"
#include "TWMenu/CameraSelection.h"
#include "TWMenu/PanelGame.h"
#include "WorldObjTemplTW/Projectile.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/Setup.h"
#include "support/StartedEngine.h"

using namespace tovi::kov2;
using tovi::tw::CameraSelection;
using tovi::tw::PanelCamera;
using tovi::tw::TWPlayer;

namespace {

class GameCamerasTest : public ::testing::Test {
protected:
    // The placed camera: projectile type 1.
    GameCamerasTest()
    {
        if (world::objectTemplateManager->getTemplateByName("GameCamerasShot") == nullptr)
            halvo::test::runConsole("ObjectTemplate.create Projectile GameCamerasShot\nObjectTemplate.projectileType 1");
    }
    ~GameCamerasTest() override
    {
        world::playerManager->setLocalPlayer(nullptr);
        for (TWPlayer* player : m_players) {
            player->setVehicle(nullptr, 0);
            world::playerManager->removePlayer(player);
            player->release();
        }
        for (uint32_t id : m_cameras)
            if (world::IObject* camera = world::objectManager->getRegisteredObject(id); camera && !camera->isRemoved())
                camera->destroy();
        world::objectManager->processRemovalList();
    }
    TWPlayer* add(const std::string& name, int team)
    {
        auto* player = TWPlayer::from(world::playerManager->createPlayer(TWPlayer::c_classId, name, -1));
        if (player == nullptr)
            return nullptr;
        player->setTeam(team);
        m_players.push_back(player);
        return player;
    }
    world::Projectile* place(TWPlayer* owner)
    {
        auto* camera = dynamic_cast<world::Projectile*>(
            world::objectTemplateManager->getTemplateByName("GameCamerasShot")->createObject());
        if (camera == nullptr)
            return nullptr;
        camera->init();
        camera->setOwnerPlayer(owner->getId());
        camera->setShooterTeam(owner->getTeam());
        m_cameras.push_back(camera->getId());
        m_game.addCamera(camera, owner->getId());
        return camera;
    }

    // A position of a template made of the lines, with a camera that offers
    // the extern trace view; it stays listed to be freed with the cameras.
    world::IObject* position(const std::string& lines)
    {
        static int s_count = 0;
        const std::string name = "GameCamerasSeat" + std::to_string(++s_count);
        halvo::test::runConsole("ObjectTemplate.create Camera " + name + "Eye\nObjectTemplate.CVMExternTrace 1\n"
                                "ObjectTemplate.create PlayerControlObject " + name + "\n" + lines +
                                "\nObjectTemplate.addTemplate " + name + "Eye");
        world::IObjectTemplate* made = world::objectTemplateManager->getTemplateByName(name);
        world::IObject* object = made != nullptr ? made->createObject() : nullptr;
        if (object == nullptr)
            return nullptr;
        object->init();
        m_cameras.push_back(object->getId());
        return object;
    }

    TestGame m_game;
    CurrentGameScope m_current{&m_game};
    tovi::tw::Setup m_setup;
    std::vector<TWPlayer*> m_players;
    std::vector<uint32_t> m_cameras;
};

TEST_F(GameCamerasTest, TheSelectionStepsThroughTheGamesCamerasAndLosesOneThatGoes)
{
    ASSERT_NE(world::objectTemplateManager->getTemplateByName("GameCamerasShot"), nullptr);
    TWPlayer* me = add("Me", 1);
    TWPlayer* scout = add("Scout", 1);
    TWPlayer* foe = add("Foe", 2);
    ASSERT_TRUE(me && scout && foe);
    world::playerManager->setLocalPlayer(me);
    tovi::tw::IPanelGame& panels = *m_setup.panels().panelGame();
    EXPECT_TRUE(panels.cameras().empty());

    world::Projectile* own = place(scout);
    world::Projectile* enemy = place(foe);
    world::Projectile* second = place(scout);
    ASSERT_TRUE(own && enemy && second);
    const std::vector<PanelCamera> listed = panels.cameras();
    ASSERT_EQ(listed.size(), 3u);
    const world::Projectile* order[] = {own, enemy, second};
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].id, int(order[i]->getId()));
        EXPECT_EQ(listed[i].owner, order[i]->getOwnerPlayer());
        EXPECT_EQ(listed[i].team, order[i]->getShooterTeam());
    }

    std::vector<std::string> timers;
    CameraSelection cameras(panels, [&](const std::u16string&, int seconds) { timers.push_back(std::to_string(seconds)); });
    struct Step {
        bool forward;
        bool shown;
        const world::Projectile* selected;
    };
    // Own, the enemy's (selected but not shown), then no own camera with that id.
    const Step steps[] = {{true, true, own}, {true, false, enemy}, {true, false, enemy}};
    for (const Step& step : steps) {
        EXPECT_EQ(step.forward ? cameras.nextCamera() : cameras.previousCamera(), step.shown);
        EXPECT_EQ(cameras.selectedCameraId(), int(step.selected->getId()));
    }
    EXPECT_EQ(timers.size(), 1u);
    // A soldier (here no controlled object at all) has no camera to steer: the game's target stays.
    EXPECT_EQ(m_game.getCameraTarget(), -1);

    // The selected camera goes: the next selection finds it gone and deselects.
    enemy->destroy();
    world::objectManager->processRemovalList();
    EXPECT_EQ(panels.cameras().size(), 2u);
    EXPECT_FALSE(cameras.selectCamera(false));
    EXPECT_EQ(cameras.selectedCameraId(), 0);
    EXPECT_TRUE(cameras.previousCamera()); // from nothing: the last, the scout's second
    EXPECT_EQ(cameras.selectedCameraId(), int(second->getId()));
}

TEST_F(GameCamerasTest, OnlyAnArtilleryPositionLooksThroughTheTeamsCameras)
{
    TWPlayer* me = add("Me", 1);
    TWPlayer* foe = add("Foe", 2);
    ASSERT_TRUE(me && foe);
    world::playerManager->setLocalPlayer(me);
    tovi::tw::IPanelGame& panels = *m_setup.panels().panelGame();
    CameraSelection cameras(panels, nullptr);
    EXPECT_FALSE(panels.hasCameraView()); // on foot, here without even a soldier

    struct Kind {
        const char* lines;
        bool view;
    };
    const Kind kinds[] = {{"", false},
                          {"ObjectTemplate.artPos 1", true},
                          {"ObjectTemplate.subPos 1", false},
                          {"ObjectTemplate.sonarPos 1", false}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.lines);
        world::IObject* seat = position(kind.lines);
        ASSERT_NE(seat, nullptr);
        me->setVehicle(seat, 0);
        ASSERT_EQ(me->getVehicle(), seat);
        EXPECT_EQ(panels.hasCameraView(), kind.view);
    }

    // In the artillery position: an enemy's camera alone offers nothing to look through.
    me->setVehicle(position("ObjectTemplate.artPos 1"), 0);
    ASSERT_TRUE(place(foe));
    EXPECT_FALSE(cameras.isCameraViewAvailable());
    ASSERT_TRUE(place(me));
    EXPECT_TRUE(cameras.isCameraViewAvailable());
}

TEST_F(GameCamerasTest, TheViewLooksOutOfTheTargetCameraUntilItRests)
{
    TWPlayer* me = add("Me", 1);
    ASSERT_TRUE(me);
    world::playerManager->setLocalPlayer(me);
    me->setVehicle(position("ObjectTemplate.artPos 1"), 0);
    world::ICamera* view = me->getCamera();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getViewMode(), world::ICamera::c_viewInside);

    world::Projectile* near = place(me);
    world::Projectile* far = place(me);
    ASSERT_TRUE(near && far);
    near->setAbsolutePosition(Vec3(10.0f, 2.0f, 20.0f));
    far->setAbsolutePosition(Vec3(-40.0f, 5.0f, 60.0f));
    near->launch();

    struct Step {
        const world::Projectile* target;
        int mode;
        Vec3 eye; // checked while the view looks out of a camera
    };
    // Out of one camera, over to the other, back to the view's own mode.
    const Step steps[] = {{near, world::ICamera::c_viewExternTrace, Vec3(10.0f, 3.5f, 20.0f)},
                          {far, world::ICamera::c_viewExternTrace, Vec3(-40.0f, 6.5f, 60.0f)},
                          {nullptr, world::ICamera::c_viewInside, Vec3()}};
    for (const Step& step : steps) {
        m_game.setCameraTarget(step.target != nullptr ? int(step.target->getId()) : -1);
        m_game.updateCameraView(view);
        EXPECT_EQ(view->getViewMode(), step.mode);
        if (step.target != nullptr) {
            EXPECT_LT(view->getExternMatrix()->getTranslation().distance(step.eye), 0.001f);
        }
    }

    // The camera's time runs out: it rests and leaves the list, and the view and target let it go.
    m_game.setCameraTarget(int(near->getId()));
    m_game.updateCameraView(view);
    ASSERT_EQ(view->getViewMode(), world::ICamera::c_viewExternTrace);
    near->rest();
    world::objectManager->processRemovalList();
    EXPECT_EQ(m_game.getCameras().size(), 1u);
    m_game.updateCameraView(view);
    EXPECT_EQ(m_game.getCameraTarget(), -1);
    EXPECT_EQ(view->getViewMode(), world::ICamera::c_viewInside);
}

} // namespace
