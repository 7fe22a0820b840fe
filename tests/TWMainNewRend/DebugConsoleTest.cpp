// The Debug console object of the game: speaking through the local game's soldier.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "support/SetupFixture.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

// The soldier reports the hand sign it lacks: the sign that he was asked to speak.
namespace {
class DebugConsoleTest : public SetupTest {};
} // namespace

// The same command runs twice, and the only difference is whether a local player is set. The error
// message then shows whether the request reached the soldier.
TEST_F(DebugConsoleTest, SpeakMakesPlayer255sSoldierSpeakOnlyWithALocalPlayer)
{
    using halvo::test::MessageCapture;
    using halvo::test::runQuiet;
    // Creating the template through the console registers it under the name that the next line
    // looks up.
    runQuiet("ObjectTemplate.create TWSoldier DebugSpeakSoldier");
    world::IObjectTemplate* soldierTemplate = world::objectTemplateManager->getTemplateByName("DebugSpeakSoldier");
    ASSERT_NE(soldierTemplate, nullptr);
    world::IObject* soldier = soldierTemplate->createObject();
    ASSERT_NE(soldier, nullptr);
    world::IPlayer* player = world::playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, "DebugSpeaker", 255);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->setVehicle(soldier, 0));
    // The previous local player is kept so that it can be put back at the end, as the manager is
    // shared state that outlives this test.
    world::IPlayer* local = world::playerManager->getLocalPlayer();
    world::playerManager->setLocalPlayer(nullptr);
    {
        MessageCapture capture;
        runQuiet("Debug.speak 2 ab hello.wav");
        EXPECT_FALSE(capture.contains(DTError, "handsign not found")) << "no local player: nobody speaks";
    }
    world::playerManager->setLocalPlayer(player);
    {
        // A fresh capture per block ties the message to this run of the command alone.
        MessageCapture capture;
        runQuiet("Debug.speak 2 ab hello.wav");
        EXPECT_TRUE(capture.contains(DTError, "handsign not found"));
    }
    // The manager must stop naming this player as local before the player is removed and released.
    // The soldier is detached first as well, so the player no longer drives it when its reference
    // goes.
    world::playerManager->setLocalPlayer(local);
    player->setVehicle(nullptr, 0);
    world::playerManager->removePlayer(player);
    player->release();
    soldier->release();
}
