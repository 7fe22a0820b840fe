// The game's artillery calls and the local player's desertion as the
// application hands them to the in-game map: the calls newest first with
// their caller, team, place and time left, only markers listed, and the
// seconds outside the combat area against the game's limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWGame/TestGame.h"
#include "TWMainNewRend/SetupMenuGame.h"
#include "TWMenu/MenuGame.h"
#include "WorldObjTemplTW/Projectile.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using tovi::tw::MenuArtilleryCall;
using tovi::tw::MenuPlayer;
using tovi::tw::TWPlayer;

namespace {

// The player, the local player and the placed objects live in world managers shared by the whole
// process, so the destructor has to undo what the constructor and the helpers add.
class MenuGameArtilleryTest : public ::testing::Test {
protected:
    MenuGameArtilleryTest()
    {
        // The lifetime's lower and upper bounds are both 20, so a marker starts with exactly 20
        // seconds. The stone is a plain object, there to be passed over.
        halvo::test::runConsole("ObjectTemplate.create Projectile MenuGameMarker\n"
                                "ObjectTemplate.timeToLive CRD_UNIFORM/20/20/0\n"
                                "ObjectTemplate.create SimpleObject MenuGameStone");
        me = TWPlayer::from(world::playerManager->createPlayer(TWPlayer::c_classId, "Me", -1));
        // A constructor cannot use a fatal assertion, so a failed creation leaves me null and the
        // test asserts on it.
        if (me != nullptr) {
            me->setTeam(2);
            world::playerManager->setLocalPlayer(me);
        }
    }
    ~MenuGameArtilleryTest() override
    {
        // Cleared first, so that the manager does not keep a local player that is removed and
        // released next.
        world::playerManager->setLocalPlayer(nullptr);
        if (me != nullptr) {
            world::playerManager->removePlayer(me);
            me->release();
        }
        for (world::IObject* object : m_objects)
            object->destroy();
        // Comes after the destroy() calls, so that removals they queue are carried out before the
        // next test.
        world::objectManager->processRemovalList();
    }
    // The template must exist, as the lookup is not checked. The object is also kept in m_objects
    // for the destructor.
    world::IObject* make(const char* templateName, float x, float z)
    {
        world::IObject* object = world::objectTemplateManager->getTemplateByName(templateName)->createObject();
        object->init();
        object->setAbsolutePosition(Vec3(x, 0.0f, z));
        m_objects.push_back(object);
        return object;
    }
    world::Projectile* marker(float x, float z, int owner, int team)
    {
        auto* placed = dynamic_cast<world::Projectile*>(make("MenuGameMarker", x, z));
        // Launch, owner and team are all in place before the game receives the projectile.
        placed->launch();
        placed->setOwnerPlayer(owner);
        placed->setShooterTeam(team);
        m_game.addProjectile(placed, owner);
        return placed;
    }

    TestGame m_game;
    // Declared after m_game, whose address it takes, and therefore destroyed before it.
    CurrentGameScope m_current{&m_game};
    TWPlayer* me = nullptr;
    std::vector<world::IObject*> m_objects;
};

TEST_F(MenuGameArtilleryTest, TheMapSeesTheCallsNewestFirstAndTheTimeOutsideAgainstTheLimit)
{
    ASSERT_NE(me, nullptr);
    std::unique_ptr<tovi::tw::IMenuGame> menus = tovi::tw::makeSetupMenuGame();
    world::Projectile* first = marker(100, 200, me->getId(), 2);
    // Added between the two markers, so a list that failed to filter would have three entries.
    m_game.addProjectile(make("MenuGameStone", 5, 5), -1);   // no marker: left out
    world::Projectile* second = marker(300, 400, 77, 1);     // an unknown caller of the other team
    const std::vector<MenuArtilleryCall> calls = menus->getArtilleryCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].objectId, int(second->getId())) << "newest first";
    EXPECT_EQ(calls[0].callerId, 77);
    EXPECT_EQ(calls[0].team, 1);
    EXPECT_EQ(calls[1].objectId, int(first->getId()));
    EXPECT_EQ(calls[1].callerId, me->getId());
    EXPECT_EQ(calls[1].team, 2);
    EXPECT_FLOAT_EQ(calls[1].x, 100.0f);
    EXPECT_FLOAT_EQ(calls[1].z, 200.0f);
    // A range, since some of the 20 seconds may already have passed.
    EXPECT_GT(calls[1].timeLeft, 19.0f);
    EXPECT_LE(calls[1].timeLeft, 20.0f);
    EXPECT_FALSE(menus->canCallArtillery()) << "no artillery seat";

    // The limit and the time outside reach the menu unchanged, as 10 and 3.5; no time left is
    // worked out at this point.
    m_game.setDesertionLimit(10);
    me->setTimeOutside(3.5f);
    MenuPlayer local;
    ASSERT_TRUE(menus->getLocalPlayer(local));
    EXPECT_FLOAT_EQ(local.timeOutside, 3.5f);
    EXPECT_EQ(menus->getDesertionLimit(), 10);
}

} // namespace
