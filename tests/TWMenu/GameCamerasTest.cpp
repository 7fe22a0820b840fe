// The game's placed cameras as the application hands them to the menus'
// camera selection: order, owner, team, time left, and a camera that goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    ~GameCamerasTest() override
    {
        world::playerManager->setLocalPlayer(nullptr);
        for (TWPlayer* player : m_players) {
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

    TestGame m_game;
    CurrentGameScope m_current{&m_game};
    tovi::tw::Setup m_setup;
    std::vector<TWPlayer*> m_players;
    std::vector<uint32_t> m_cameras;
};

TEST_F(GameCamerasTest, TheSelectionStepsThroughTheGamesCamerasAndLosesOneThatGoes)
{
    halvo::test::runConsole("ObjectTemplate.create Projectile GameCamerasShot");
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

} // namespace
