// The infantry fire pattern's plans for an armed soldier whose fire arm a
// stand-in game answers for: the turn it makes while firing and the end of
// the plan once its target is gone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using namespace halvo::test;

namespace firePlanTest {
namespace {

// The soldier's fire arm as the game would answer for it.
class FakeGame final : public IAIGameQueries {
public:
    FakeGame() { AI::setGameQueries(this); }
    ~FakeGame() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject* object) override { return object == soldier; }
    int32_t getActiveItem(IObject*) override { return 1; }
    int32_t getRounds(IObject*) override { return 30; }
    int32_t getMagazineCount(IObject*) override { return 3; }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    bool getMagazines(IObject*, std::vector<int32_t>& out) override
    {
        out = {30, 30, 30};
        return true;
    }
    uint8_t getFireArmState(IObject*) override { return 1; }
    float getFireArmHeat(IObject*) override { return 0.0f; }
    IObject* soldier = nullptr;
};

// Serves the test's soldier as the bot's equipment.
class TestedPattern final : public BBPFireInfantery {
public:
    explicit TestedPattern(uint32_t* equipment) : BBPFireInfantery(3), m_equipment(equipment) {}

protected:
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }

private:
    uint32_t* m_equipment;
};

class FirePlanTest : public ::testing::Test {
protected:
    FirePlanTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        AI::buildCurveSmoothStep();
        runAI("aiSettings.setNSides 2");
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 512.0f, 512.0f);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        for (const char* line :
             {"AITemplatePlugIn.create Physical Body", "AITemplatePlugIn.create Mobile Legs",
              "AITemplatePlugIn.maxSpeed 3", "AITemplatePlugIn.isTurnable 1", "AITemplatePlugIn.create Unit Rank",
              "AITemplatePlugIn.create Armament Arms", "AITemplatePlugIn.create ControlInfo Aim",
              "AITemplatePlugIn.driveTurnControl PIMouseLookX", "AITemplatePlugIn.aimHorizontalControl PIMouseLookX",
              "AITemplatePlugIn.aimVerticalControl PIMouseLookY", "AITemplate.create Soldier", "AITemplate.active Soldier",
              "AITemplate.addPlugIn Body", "AITemplate.addPlugIn Legs", "AITemplate.addPlugIn Rank",
              "AITemplate.addPlugIn Arms", "AITemplate.addPlugIn Aim"})
            runAI(line);
        soldier = object();
        game.soldier = soldier;
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Soldier"), soldier);
        soldier->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1);
        arms = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
        rifle.m_weaponActivate = io::PIMenuSelect1;
        rifle.m_weaponFire = io::PIFire;
        rifle.m_minRange = 1.0f;
        rifle.m_maxRange = 100.0f;
        rifle.m_exitVelocity = 300.0f;
        rifle.setStrength(ai::CSTInfantry, 30);
        WeaponFireArm* weapon = AI::createWeaponComponent(rifle, object());
        arms->setWeapons({weapon});
        weapon->release();
        equipment = ai->getInformation(1);

        target = informationManager->addInformation(m_target.get());
        m_target->addPlugIn(new PhysicalInformation(m_target.get(), true));
        bot.setBotNumber(0);
        bot.getSightMemory().recordSighting(target, Vec3(0, 1, 0), -1, Vec3(0, 0, 20), 0.0f);
    }
    ~FirePlanTest() override
    {
        if (BAPStatement* plan = bot.getPlan())
            plan->destroy(&pattern);
        bot.setPlan(nullptr);
        if (informationManager->getInformation(target) != nullptr)
            informationManager->removeInformation(target);
        arms->setWeapons({});
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        AI::destroyInformationGrids();
        AI::kill();
    }
    IObject* object()
    {
        IObject* made = objectTemplateManager->getTemplateByName("Box")->createObject();
        m_objects.push_back(made);
        return made;
    }
    // The plan of a first request, owned by the bot as its decision would leave it.
    BAPStatement* firstPlan()
    {
        pattern.setTarget(0, target, -1, 0, 0);
        BAPStatement* plan = pattern.createPlan(&bot);
        if (plan != nullptr) {
            plan->changeOwner(&pattern, &bot);
            bot.setPlan(plan);
        }
        return plan;
    }

    TemplateTestWorld m_world;
    FakeClock m_clock;
    FakeGame game;
    std::vector<IObject*> m_objects;
    WeaponTemplate rifle{"Rifle", 6};
    IObject* soldier = nullptr;
    AIObjectArmament* arms = nullptr;
    uint32_t equipment = 0;
    std::unique_ptr<DummyInformation> m_target = std::make_unique<DummyInformation>(Vec3(0, 0, 20), 2, 0);
    uint32_t target = 0;
    BotMain bot{-1, 1, "", "Alpha"};
    TestedPattern pattern{&equipment};
};

TEST_F(FirePlanTest, ATurnableSoldierTurnsWithItsTurnControlsBitWhileItFires)
{
    BAPStatement* plan = firstPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->getCreatorId(), 3);
    EXPECT_EQ(pattern.getTactics(0)->kind, BBPFireInfantery::FireHere);
    EXPECT_GT(pattern.getParameters(0)->burst, 0);
    PlanTextDump dump(plan, &bot);
    std::vector<const BAPStatement*> statements;
    dump.getStatements(statements);
    int32_t turns = 0;
    for (const BAPStatement* statement : statements)
        if (dynamic_cast<const BAPATurnTowardsObject*>(statement) != nullptr) {
            ++turns;
            // The input's bit, not its number (PIMouseLookX as a mask would name other inputs).
            EXPECT_EQ(statement->getInputMask(), AI::inputBit(io::PIMouseLookX));
        }
    EXPECT_EQ(turns, 1);
}

TEST_F(FirePlanTest, ATargetGoneBetweenChoiceAndStepEndsThePlanAtItsNextStep)
{
    DirectInterpreter direct;
    bot.setPlanInterpreter(&direct);
    BAPStatement* plan = firstPlan();
    ASSERT_NE(plan, nullptr);
    informationManager->removeInformation(target);
    m_target.reset(); // freed: a step that read it would be caught by the sanitizers
    // Each step looks the target up by its handle: the fire part ends, and the plan with it.
    bool success = true;
    bool finished = false;
    for (int i = 0; i < 5 && !finished; ++i) {
        success = true;
        finished = false;
        AI::interpret(plan, &bot, success, finished);
    }
    EXPECT_TRUE(finished);
    // The next request finds no target: the pattern withdraws and hands back what the bot runs.
    plan->changeOwner(&bot, &pattern);
    EXPECT_EQ(pattern.createPlan(&bot), plan);
    plan->changeOwner(&pattern, &bot);
    EXPECT_FALSE(pattern.isInitiated(0));
}

} // namespace
} // namespace firePlanTest
