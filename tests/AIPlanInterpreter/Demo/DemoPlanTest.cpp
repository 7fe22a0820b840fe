// A bot's plan on the hosted demo level: an AI player the server makes gets
// a bot, which runs a serial plan of two weapon value statements through
// the Infantry interpreter that the level's AI set-up script filled; the
// environment finds points on the bot's soldier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../TWMultiPlayer/HostedRoundTest.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        rend::setHeadless(true);
        registerEngineModules();
        // The level's AI set-up script runs on the AI's console rows.
        AI::registerAIConsoleMethods();
        AI::reset();
    }
    void TearDown() override
    {
        AI::kill();
        shutdownEngineModules();
    }
};

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

class DemoPlanTest : public halvo::test::HostedRoundTest {
protected:
    // The level's AI set-up as the dedicated server runs it on an AI level.
    DemoPlanTest()
    {
        if (m_server == nullptr)
            return;
        m_server->setIsAiLevel(true);
        std::string out;
        // Hosted in-process the level loads with its AI flag clear and skips
        // its AI scripts: they run here, the soldier's and the rifle's AI
        // templates before any soldier spawns.
        for (const char* script : {"objects/demo/ai/soldier.con", "objects/demo/ai/rifle.con",
                                   "Levels/Demo/AI/AISetup.con"})
            io::mainConsole->executeLine(std::string("run ") + script, out, c_totalAccess);
    }
    void tick() { m_server->update(1, 1.0f / 30.0f); }
};

TEST_F(DemoPlanTest, ABotRunsASerialPlanOfTwoValueStatementsThroughTheInfantryInterpreter)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    tick(); // the countdown's first tick gives the teams their tickets
    const int32_t id = m_server->players().createAIPlayer("Alpha", 1, 1, Vec3());
    ASSERT_GE(id, 0);
    IBotManager* bots = IBotManager::getInstance();
    ASSERT_NE(bots, nullptr);
    Bot* bot = bots->getBotOfPlayerId(id);
    ASSERT_NE(bot, nullptr);
    // As an operator would: the bot takes its soldier's vehicle type.
    std::string out;
    io::mainConsole->executeLine("AI.updateBot " + std::to_string(bot->getBotNumber()), out, c_totalAccess);
    IAISettings* settings = IAISettings::getInstance();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(bot->getPlanInterpreter(), settings->getInterpreter(settings->getVehicleId("Infantry")));

    // The soldier's first weapon, as the fire patterns hold it.
    Information* soldier = informationManager->getInformation(bot->getCurrentEquipment());
    ASSERT_NE(soldier, nullptr);
    AIObjectArmament* arms = AI::armamentOf(soldier);
    ASSERT_NE(arms, nullptr);
    BAPValueHolder<BAPWeaponRef> weapon{BAPWeaponRef{bot->getCurrentEquipment(), -1}};
    for (int32_t slot = 0; slot < int32_t(AIObjectArmament::c_slotCount) && weapon.value.slot < 0; ++slot)
        if (arms->getWeapon(slot) != nullptr)
            weapon.value.slot = slot;
    ASSERT_NE(AI::weaponOf(weapon.value), nullptr);
    BAPValueHolder<int32_t> rounds{-7};
    BAPValueHolder<float> heat{-1.0f};
    BAPCombinerSerial plan(bot);
    plan.add(new BAPWrapperWeapon(BAPWrapperWeapon::Rounds, &rounds, &weapon, false, bot));
    plan.add(new BAPWrapperWeapon(BAPWrapperWeapon::Heat, &heat, &weapon, false, bot));

    bool success = true;
    bool finished = false;
    ASSERT_TRUE(AI::interpret(&plan, bot, success, finished));
    EXPECT_TRUE(success);
    EXPECT_FALSE(finished);
    EXPECT_GT(rounds.value, 0);
    PlanTextDump dump(&plan, bot);
    std::vector<int32_t> depths;
    std::vector<int32_t> running;
    dump.getDepths(depths);
    dump.getRunning(running);
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(running, (std::vector<int32_t>{1, 0, 1}));

    success = true;
    ASSERT_TRUE(AI::interpret(&plan, bot, success, finished));
    EXPECT_TRUE(success && finished);
    EXPECT_EQ(heat.value, 0.0f);
    EXPECT_TRUE(capture.texts(DTError).empty());

    // Points on the soldier: on his meshes and among his body points.
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);
    const Vec3 at = soldier->getPosition();
    Vec3 world;
    Vec3 local;
    environment->getRandomSurfacePoint(world, local, soldier->getAIObject());
    EXPECT_LT(world.distance(at), 3.0f);
    EXPECT_GT(local.length(), 0.0f);
    int32_t index = -1;
    ASSERT_TRUE(environment->getRandomBodyPoint(world, local, soldier->getAIObject(), index));
    EXPECT_GE(index, 0);
    EXPECT_LT(world.distance(at), 3.0f);
    Vec3 again;
    ASSERT_TRUE(environment->getBodyPoint(again, local, soldier->getAIObject(), index));
    EXPECT_LT(again.distance(world), 1e-4f);
    EXPECT_FALSE(environment->getBodyPoint(again, local, soldier->getAIObject(), 1000));
}

} // namespace
