// Bots on the hosted demo level: an AI player the server makes gets a bot,
// which runs a serial plan of two weapon value statements through the
// Infantry interpreter that the level's AI set-up script filled; the game
// environment finds points on the bot's soldier and tests his rifle's shots;
// at medium detail the soldier is placed on the ground with his physics
// held, until full detail wakes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../TWMultiPlayer/HostedRoundTest.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPlanInterpreter/BAPInterpreter.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/EntryReducedDetail.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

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

[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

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

    // An AI player's bot set up for his soldier, as an operator would with
    // AI.updateBot, and the soldier's first weapon as the fire patterns hold
    // it; null when the AI gave none.
    Bot* armedBot(BAPWeaponRef& weapon)
    {
        tick(); // the countdown's first tick gives the teams their tickets
        const int32_t id = m_server->players().createAIPlayer("Alpha", 1, 1, Vec3());
        IBotManager* bots = IBotManager::getInstance();
        Bot* bot = id >= 0 && bots != nullptr ? bots->getBotOfPlayerId(id) : nullptr;
        if (bot == nullptr)
            return nullptr;
        std::string out;
        io::mainConsole->executeLine("AI.updateBot " + std::to_string(bot->getBotNumber()), out, c_totalAccess);
        AIObjectArmament* arms = AI::armamentOf(informationManager->getInformation(bot->getCurrentEquipment()));
        weapon = BAPWeaponRef{bot->getCurrentEquipment(), -1};
        for (int32_t slot = 0; arms != nullptr && slot < int32_t(AIObjectArmament::c_slotCount) && weapon.slot < 0;
             ++slot)
            if (arms->getWeapon(slot) != nullptr)
                weapon.slot = slot;
        return bot;
    }
};

TEST_F(DemoPlanTest, ABotRunsASerialPlanOfTwoValueStatementsThroughTheInfantryInterpreter)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    BAPValueHolder<BAPWeaponRef> weapon;
    Bot* bot = armedBot(weapon.value);
    ASSERT_NE(bot, nullptr);
    IAISettings* settings = IAISettings::getInstance();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(bot->getPlanInterpreter(), settings->getInterpreter(settings->getVehicleId("Infantry")));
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
}

TEST_F(DemoPlanTest, TheEnvironmentFindsPointsOnASoldierAndTestsHisRiflesFallingShots)
{
    ASSERT_NE(m_server, nullptr);
    BAPValueHolder<BAPWeaponRef> weapon;
    Bot* bot = armedBot(weapon.value);
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(AI::weaponOf(weapon.value), nullptr);
    Information* soldier = informationManager->getInformation(bot->getCurrentEquipment());
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);

    // Points on the soldier: on his meshes and among his body points.
    const Vec3 at = soldier->getPosition();
    Vec3 world;
    Vec3 local;
    // A part drawn without a collision mesh gives the soldier's position.
    for (int i = 0; i < 8; ++i) {
        environment->getRandomSurfacePoint(world, local, soldier->getAIObject());
        EXPECT_LT(world.distance(at), 3.0f);
        EXPECT_LT(local.length(), 3.0f);
    }
    int32_t index = -1;
    ASSERT_TRUE(environment->getRandomBodyPoint(world, local, soldier->getAIObject(), index));
    EXPECT_GE(index, 0);
    EXPECT_LT(world.distance(at), 3.0f);
    Vec3 again;
    ASSERT_TRUE(environment->getBodyPoint(again, local, soldier->getAIObject(), index));
    EXPECT_LT(again.distance(world), 1e-4f);
    EXPECT_FALSE(environment->getBodyPoint(again, local, soldier->getAIObject(), 1000));

    // A falling shot of his rifle: clear through the air, not into the ground.
    world::IObject* rifle = AI::weaponOf(weapon.value)->getFireArm();
    const std::vector<world::IObject*> own{soldier->getAIObject()->getObject()};
    const Vec3 eye = at + Vec3(0.0f, 1.5f, 0.0f);
    const Vec3 ahead = eye + Vec3(0.0f, 0.0f, 20.0f);
    ASSERT_FALSE(environment->isLineBlocked(eye, ahead, own, false, 0.0f, true));
    // Its two legs, through the point the test checks on the way, go to
    // the AI's debug display, black for ten seconds.
    auto* debug = dynamic_cast<AIDebugRenderer*>(IAIDebugRenderer::getInstance());
    ASSERT_NE(debug, nullptr);
    debug->setEnabled(true);
    const size_t before = debug->getLines().size();
    EXPECT_TRUE(environment->isBallisticPathClear(rifle, eye, ahead, own));
    ASSERT_EQ(debug->getLines().size(), before + 2);
    const AIDebugRenderer::Line& up = debug->getLines()[before];
    const AIDebugRenderer::Line& down = debug->getLines()[before + 1];
    EXPECT_EQ(up.from, eye);
    EXPECT_EQ(up.to, down.from);
    EXPECT_EQ(down.to, ahead);
    EXPECT_EQ(up.colour, 0u);
    EXPECT_EQ(down.lifetime, 10.0f);
    const Vec3 underground(ahead.x, environment->getTerrainHeight(ahead.x, ahead.z) - 5.0f, ahead.z);
    EXPECT_FALSE(environment->isBallisticPathClear(rifle, eye, underground, own));
}

TEST_F(DemoPlanTest, AMediumDetailSoldierIsPlacedOnTheGroundWithHisPhysicsHeldUntilFullDetail)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    BAPWeaponRef weapon;
    Bot* bot = armedBot(weapon);
    ASSERT_NE(bot, nullptr);
    // Each level has its own move entry.
    auto* interpreter = dynamic_cast<BAPInterpreter*>(bot->getPlanInterpreter());
    ASSERT_NE(interpreter, nullptr);
    EXPECT_NE(dynamic_cast<EntryInfanteryMoveTo*>(interpreter->getEntry(ai::BAPSTMoveTo, ai::BLLFull)), nullptr);
    EXPECT_NE(dynamic_cast<EntryMoveToMediumSoldier*>(interpreter->getEntry(ai::BAPSTMoveTo, ai::BLLMedium)), nullptr);
    EXPECT_NE(dynamic_cast<EntryMoveToLightSoldier*>(interpreter->getEntry(ai::BAPSTMoveTo, ai::BLLLight)), nullptr);
    EXPECT_NE(dynamic_cast<EntryMoveToObjectMediumSoldier*>(interpreter->getEntry(ai::BAPSTMoveToObject, ai::BLLLight)),
              nullptr);

    Information* soldier = informationManager->getInformation(bot->getCurrentEquipment());
    ASSERT_NE(soldier, nullptr);
    world::IObject* body = soldier->getAIObject()->getObject();
    world::IPhysicsNode* node = world::physicsNodeOf(body);
    ASSERT_NE(node, nullptr);
    // He spawns above the ground and lands at full detail first.
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    for (int i = 0; i < 300 && environment->getHeightAboveTerrain(soldier->getPosition()) > 1.5f; ++i)
        tick();
    const Vec3 start = soldier->getPosition();
    ASSERT_LT(environment->getHeightAboveTerrain(start), 1.5f);
    BAPAMoveToDirect move(start + Vec3(0.0f, 0.0f, 50.0f), 0.0f, 0.0f, nullptr, 0, bot, false);
    bot->setLodLevel(ai::BLLMedium);
    bool success = true;
    bool finished = false;
    for (int i = 0; i < 10; ++i) {
        tick();
        success = true;
        ASSERT_TRUE(bot->getPlanInterpreter()->interpret(&move, bot, success, finished));
        ASSERT_TRUE(success && !finished);
    }
    EXPECT_LT(node->getRestCounter(), 0);
    // The statistics display tells the held physics.
    AIMain* ai = AIMain::getInstance();
    ASSERT_NE(ai, nullptr);
    auto lodLine = [&] {
        for (const std::string& line : ai->botBlockLines(uint32_t(bot->getBotNumber())))
            if (line.rfind("LodLevel: ", 0) == 0)
                return line;
        return std::string();
    };
    EXPECT_EQ(lodLine(), "LodLevel: Medium / Physics disabled");
    const Vec3 placed = body->getAbsoluteMatrix().getRow(3);
    EXPECT_GT(placed.z, start.z + 0.5f);
    EXPECT_NEAR(placed.x, start.x, 0.01f);
    Vec3 normal;
    const float ground = environment->getTerrainHeightAndNormal(placed.x, placed.z, normal);
    EXPECT_NEAR(placed.y, ground + 1.0f, 0.01f);  // the template's lodHeight
    // The world's tick left him where the entry put him.
    tick();
    EXPECT_NEAR(body->getAbsoluteMatrix().getRow(3).y, placed.y, 0.01f);

    bot->setLodLevel(ai::BLLFull);
    success = true;
    bot->getPlanInterpreter()->interpret(&move, bot, success, finished);
    EXPECT_GT(node->getRestCounter(), 0);
    EXPECT_EQ(lodLine(), "LodLevel: Full   / Physics enabled");
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST_F(DemoPlanTest, ACrateBesideABotIsCoverWithItsFourSidePortals)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    std::string out;
    io::mainConsole->executeLine("run objects/demo/ai/crate.con", out, c_totalAccess);
    BAPValueHolder<BAPWeaponRef> weapon;
    Bot* bot = armedBot(weapon.value);
    ASSERT_NE(bot, nullptr);
    Information* soldier = informationManager->getInformation(bot->getCurrentEquipment());
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);

    // A crate made once the AI knows crates: it stands 5 beside the soldier.
    world::IObjectTemplate* crateTemplate = world::objectTemplateManager->getTemplateByName("Crate");
    ASSERT_NE(crateTemplate, nullptr);
    world::IObject* crate = crateTemplate->createObject();
    ASSERT_NE(crate, nullptr);
    crate->setAbsolutePosition(soldier->getPosition() + Vec3(5.0f, 0.5f, 0.0f));
    crate->init();
    std::vector<uint32_t> found;
    environment->findCoverInRange(soldier->getAIObject(), found);
    const AIObjectCover* cover = nullptr;
    for (uint32_t handle : found)
        if (Information* info = informationManager->getInformation(handle);
            info != nullptr && info->getAIObject() != nullptr && info->getAIObject()->getObject() == crate)
            cover = static_cast<const AIObjectCover*>(info->getAIObject()->getPlugIn(PKCover));
    ASSERT_NE(cover, nullptr) << "the crate is found as cover";
    EXPECT_EQ(cover->getPortalMesh(), 4);
    // Each side's normal points into the crate: the cover lies beyond the side away from a danger.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LT(dot(cover->getPortalNormal(i), cover->getPortalPosition(i)), 0.0f) << i;
    crate->destroy();
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

} // namespace
