// A bot sights an enemy on the hosted demo level with the AI running from
// the level's own scripts: a soldier of the other side set down in front of
// him joins his sight memory, found through the object manager's view of the
// world (a side's information grids hold only its own and side 0's records),
// and what his side knows of the enemy follows the enemy while he sees him.
// The demo soldier's look turns bring a bot's view onto a far point. The
// statistics camera attached to a bot takes his view.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIPlayer.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "AI/IBotManager.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class HostedAISightTest : public halvo::test::HostedAIRoundTest {
protected:
};

} // namespace

TEST_F(HostedAISightTest, ABotRemembersAnEnemyStandingInFrontOfHim)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    tick();
    TWPlayer* alphaPlayer = nullptr;
    TWPlayer* bravoPlayer = nullptr;
    BotMain* alpha = spawnBot("Alpha", 1, alphaPlayer);
    BotMain* bravo = spawnBot("Bravo", 2, bravoPlayer);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(bravo, nullptr);
    AIObject* alphaSoldier = AI::aiObjectOf(alphaPlayer->getVehicle());
    AIObject* bravoSoldier = AI::aiObjectOf(bravoPlayer->getVehicle());
    ASSERT_NE(alphaSoldier, nullptr);
    ASSERT_NE(bravoSoldier, nullptr);
    // Bravo stands 15 m ahead of Alpha's view.
    Mat4 view;
    ASSERT_TRUE(alpha->getViewTransform(view));
    Vec3 ahead = view.getRow(2);
    ahead.y = 0.0f;
    ASSERT_GT(ahead.length(), 0.1f);
    ahead = ahead * (15.0f / ahead.length());
    world::IObject* bravoBody = bravoPlayer->getVehicle();
    // (setPosition would not move him: it places an object relative to its parent, and he has none.)
    bravoBody->setAbsolutePosition(alphaPlayer->getVehicle()->getAbsolutePosition() + ahead + Vec3(0.0f, 0.5f, 0.0f));
    tick();

    // What side 1 knows of Bravo.
    const uint32_t bravoSeen = bravoSoldier->getInformation(1);
    ASSERT_NE(bravoSeen, 0u);
    bool alphaSaw = false;
    for (int ticks = 0; ticks < 5 * 30 && !alphaSaw; ++ticks) {
        tick();
        alphaSaw = alpha->getSightMemory().find(bravoSeen) != nullptr;
    }
    EXPECT_TRUE(alphaSaw) << "Alpha never sighted Bravo";
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

// What a side knows of an enemy moves only when the enemy is perceived: a bot
// that keeps seeing him keeps the record where he stands, so the fire
// behaviour reads where he is (not where he was first seen), and sensing,
// which tests where an object stands, finds him again once forgotten.
TEST_F(HostedAISightTest, WhatASideKnowsOfASightedEnemyFollowsHim)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(informationManager, nullptr);
    tick();
    TWPlayer* alphaPlayer = nullptr;
    TWPlayer* bravoPlayer = nullptr;
    BotMain* alpha = spawnBot("Alpha", 1, alphaPlayer);
    BotMain* bravo = spawnBot("Bravo", 2, bravoPlayer);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(bravo, nullptr);
    AIObject* bravoSoldier = AI::aiObjectOf(bravoPlayer->getVehicle());
    ASSERT_NE(bravoSoldier, nullptr);
    Mat4 view;
    ASSERT_TRUE(alpha->getViewTransform(view));
    Vec3 ahead = view.getRow(2);
    ahead.y = 0.0f;
    ASSERT_GT(ahead.length(), 0.1f);
    ahead = ahead * (1.0f / ahead.length());
    const Vec3 side(ahead.z, 0.0f, -ahead.x);
    const Vec3 origin = alphaPlayer->getVehicle()->getAbsolutePosition() + Vec3(0.0f, 0.5f, 0.0f);
    world::IObject* bravoBody = bravoPlayer->getVehicle();
    bravoBody->setAbsolutePosition(origin + ahead * 15.0f);
    tick();
    const uint32_t bravoSeen = bravoSoldier->getInformation(1);
    ASSERT_NE(bravoSeen, 0u);
    auto sees = [&] { return alpha->getSightMemory().find(bravoSeen) != nullptr; };
    for (int ticks = 0; ticks < 5 * 30 && !sees(); ++ticks)
        tick();
    ASSERT_TRUE(sees()) << "Alpha never sighted Bravo";

    // Bravo steps 4 to the side, still in view: the record goes with him.
    const Vec3 stepped = origin + ahead * 15.0f + side * 4.0f;
    bravoBody->setAbsolutePosition(stepped);
    // (Bravo may walk on once he has seen Alpha: the record is compared with where he is.)
    const Information* known = informationManager->getInformation(bravoSeen);
    ASSERT_NE(known, nullptr);
    const Vec3 first = known->getPosition();
    auto apart = [](const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    bool followed = false;
    for (int ticks = 0; ticks < 5 * 30 && !followed; ++ticks) {
        tick();
        followed = apart(known->getPosition(), bravoBody->getAbsolutePosition()) < 1.0f &&
                   apart(first, bravoBody->getAbsolutePosition()) > 3.0f;
    }
    EXPECT_TRUE(followed) << "side 1 knows Bravo at " << known->getPosition().x << "/" << known->getPosition().z
                          << ", first " << first.x << "/" << first.z << "; he stands at "
                          << bravoBody->getAbsolutePosition().x << "/" << bravoBody->getAbsolutePosition().z;
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

// The demo soldier turns his view by three times a look value (two and a
// half up and down) and drops values below 0.001; his AI template's look
// scales must let a bot's turns, made as the aim entry makes them, bring his
// view within the fire pattern's least precision radius (0.4 m) of a point
// 40 m away.
TEST_F(HostedAISightTest, ABotsLookTurnsSettleWithinTheShotsToleranceAtFortyMetres)
{
    ASSERT_NE(m_server, nullptr);
    tick();
    TWPlayer* alphaPlayer = nullptr;
    ASSERT_NE(spawnBot("Alpha", 1, alphaPlayer), nullptr);
    world::IObject* soldier = alphaPlayer->getVehicle();
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(AI::aiObjectOf(soldier));
    ASSERT_NE(controls, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    // The AI lets go of the soldier; the test turns him as the aim entry would.
    ASSERT_TRUE(AIMain::getInstance()->removeBot(alphaPlayer->getId()));
    AIPlayer camera(alphaPlayer);
    const Mat4 start = camera.getCameraTransform();
    const Vec3 target = start.getRow(3) + start.getRow(2) * 40.0f * std::cos(0.5f) + start.getRow(0) * 40.0f * std::sin(0.5f) +
                        start.getRow(1) * 3.0f;
    float pv = 0.0f;
    float ph = 0.0f;
    float error = 1.0f;
    for (int ticks = 0; ticks < 4 * 30; ++ticks) {
        const Mat4 view = camera.getCameraTransform();
        Vec3 direction = target - view.getRow(3);
        direction = direction * (1.0f / direction.length());
        error = std::acos(std::min(1.0f, dot(direction, view.getRow(2))));
        io::PlayerInput input;
        input.setInputBit(io::PIMouseLookX, true);
        input.setInputBit(io::PIMouseLookY, true);
        AI::mouseTurn(direction, view, pv, ph, 0.0f, *controls, input, nullptr);
        ASSERT_TRUE(queries->setPlayerInput(alphaPlayer, input));
        tick();
    }
    EXPECT_LT(error * 40.0f, 0.4f) << "the view stops " << error << " rad off";
}

// The statistics camera riding with a bot: the local player's camera takes
// the bot's view, moved back along it by the size of the bot's soldier.
TEST_F(HostedAISightTest, TheAttachedCameraTakesTheBotsViewMovedBackAlongIt)
{
    ASSERT_NE(m_server, nullptr);
    auto* main = AIMain::getInstance();
    ASSERT_NE(main, nullptr);
    tick();
    TWPlayer* alphaPlayer = nullptr;
    TWPlayer* bravoPlayer = nullptr;
    BotMain* alpha = spawnBot("Alpha", 1, alphaPlayer);
    ASSERT_NE(spawnBot("Bravo", 2, bravoPlayer), nullptr);
    ASSERT_NE(alpha, nullptr);
    // Bravo's camera is the local one that rides along.
    world::playerManager->setLocalPlayer(bravoPlayer);
    world::ICamera* camera = bravoPlayer->getCamera();
    ASSERT_NE(camera, nullptr);
    auto* cameraObject = static_cast<world::IObject*>(camera->queryInterface(world::c_iidObject));
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_TRUE(main->setAttachCamera(true));
    for (int i = 0; i < 2 && main->getAttachedBotIndex() != alpha->getBotNumber(); ++i)
        main->attachCameraCycle();
    ASSERT_EQ(main->getAttachedBotIndex(), alpha->getBotNumber());

    main->followAttachedBot();
    Mat4 view;
    ASSERT_TRUE(alpha->getViewTransform(view));
    const float back = alphaPlayer->getVehicle()->getBoundingRadius();
    ASSERT_GT(back, 0.0f);
    const Mat4 placed = cameraObject->getAbsoluteMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(placed.m[row][column], view.m[row][column], 1e-5f) << row << "," << column;
    const Vec3 expected = view.getTranslation() - view.getRow(2) * back;
    EXPECT_NEAR(placed.getTranslation().distance(expected), 0.0f, 1e-3f);
    EXPECT_GT(placed.getTranslation().distance(bravoPlayer->getVehicle()->getAbsolutePosition()), 5.0f)
        << "the camera left Bravo";
    main->setAttachCamera(false);
}
