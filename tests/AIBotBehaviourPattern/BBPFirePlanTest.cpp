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
#include "AI/AIRadio.h"
#include "AI/AITemplateManagers.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "AIBotBehaviourPattern/BBFire.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "AIBotBehaviourPattern/FireTestWorld.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/AIEnums.h"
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

// Flat ground at height 0 under water of the test's level; nothing blocks a line.
using WaterWorld = fireTestWorld::QuietWorld;

// Serves the test's soldier as the bot's equipment.
class TestedPattern final : public BBPFireInfantery {
public:
    explicit TestedPattern(uint32_t* equipment) : BBPFireInfantery(3), m_equipment(equipment) {}

protected:
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }

private:
    uint32_t* m_equipment;
};

// The infantry fire behaviour over the test's bot and soldier.
class TestedFire final : public BBFire {
public:
    TestedFire(BotMain* bot, uint32_t* equipment)
        : BBFire(3, 0, std::make_unique<TestedPattern>(equipment), {}, nullptr, nullptr, "BBFireInfantery"),
          m_bot(bot), m_equipment(equipment)
    {
    }

protected:
    BotMain* botAt(int32_t) const override { return m_bot; }
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }

private:
    BotMain* m_bot;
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
        // The soldier counts 10 against infantry, as his record's next update takes it.
        static_cast<AIObjectUnit*>(ai->getPlugIn(PKUnit))->getBattleStrengths()[0] = 10;
        informationManager->getInformation(equipment)->getPlugIn(IPIIndexUnit)->update(0.0f);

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
    std::unique_ptr<DummyInformation> m_target = std::make_unique<DummyInformation>(Vec3(0, 0, 20), 2, 1 << ai::ITTargetTemperature);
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

TEST_F(FirePlanTest, TheFireBehaviourCommitsTheRememberedEnemyOrFallsToExactlyZero)
{
    AI::buildCurveLookup();
    TestedFire fire(&bot, &equipment);
    // Not yet an enemy: the memory's lists are not built.
    EXPECT_EQ(fire.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(fire.getTarget(0), uint32_t(-1));
    EXPECT_FALSE(fire.getPattern()->isInitiated(0));

    bot.getSightMemory().rebuildLists(1, [](uint32_t handle, int32_t& side) {
        Information* info = informationManager->getInformation(handle);
        if (info == nullptr)
            return false;
        side = info->getOwnerSide();
        return true;
    });
    const float urgency = fire.computeUrgency(0, true, 1.0f);
    EXPECT_GT(urgency, 0.0f);
    EXPECT_EQ(fire.getTarget(0), target);
    EXPECT_EQ(fire.getWeapon(0), 0);
    EXPECT_TRUE(fire.isReselectable(0)); // a new target
    auto* pattern = static_cast<BBPFireInfantery*>(fire.getPattern());
    EXPECT_TRUE(pattern->isInitiated(0));
    EXPECT_EQ(pattern->getTarget(0), target);
    EXPECT_EQ(bot.getCollisionQuery().getTarget(), target);
    // The same target again: kept, not reselectable; half the weight halves the urgency.
    EXPECT_FLOAT_EQ(fire.computeUrgency(0, true, 0.5f), 0.5f * urgency);
    EXPECT_FALSE(fire.isReselectable(0));

    // Marked a moment ago while both stand still: passed over, urgency exactly 0, pattern withdrawn.
    fire.markObject(target, 0.0f);
    EXPECT_EQ(fire.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(fire.getTarget(0), uint32_t(-1));
    EXPECT_FALSE(pattern->isInitiated(0));
    m_clock.now = 21.0f;
    EXPECT_GT(fire.computeUrgency(0, true, 1.0f), 0.0f);

    // A cheap update keeps the urgency while the record lives and drops it once it is gone.
    EXPECT_GT(fire.computeUrgency(0, false, 1.0f), 0.0f);
    informationManager->removeInformation(target);
    EXPECT_EQ(fire.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_TRUE(fire.isReselectable(0));
    EXPECT_FALSE(pattern->isInitiated(0));
}

TEST_F(FirePlanTest, ASoldierStandingInAMetreOfWaterHasNoTargetAndUrgencyZero)
{
    AI::buildCurveLookup();
    WaterWorld world;
    TestedFire fire(&bot, &equipment);
    bot.getSightMemory().rebuildLists(1, [](uint32_t, int32_t& side) {
        side = 2;
        return true;
    });
    struct Case {
        float water;
        bool fights;
    } cases[] = {{0.5f, true}, {1.0f, false}, {0.74f, true}};
    for (const Case& c : cases) {
        world.water = c.water;
        const float urgency = fire.computeUrgency(0, true, 1.0f);
        EXPECT_EQ(urgency > 0.0f, c.fights) << c.water;
        EXPECT_EQ(fire.getTarget(0), c.fights ? target : uint32_t(-1)) << c.water;
        EXPECT_EQ(fire.getPattern()->isInitiated(0), c.fights) << c.water;
    }
}

TEST_F(FirePlanTest, HoldFireSilencesTheUrgencyAndAFireCallDoublesIt)
{
    AI::buildCurveLookup();
    TestedFire fire(&bot, &equipment);
    bot.getSightMemory().rebuildLists(1, [](uint32_t, int32_t& side) {
        side = 2;
        return true;
    });
    const float calm = fire.computeUrgency(0, true, 1.0f);
    ASSERT_GT(calm, 0.0f);
    // Calls to all of team 0, heard at full level by the manager's bot 0 (the behaviour's bot index).
    std::unique_ptr<AIRadio> owned;
    if (AIRadio::getInstance() == nullptr)
        owned = std::make_unique<AIRadio>(2);
    AIRadio* radio = AIRadio::getInstance();
    TwoBots manager;
    radio->subscribe(ai::RMLocalFire, 10.0f, 1.0f);
    radio->sendMessage(ai::RMLocalFire, 0, 99, Vec3(), 1.0f, true);
    EXPECT_FLOAT_EQ(fire.computeUrgency(0, true, 1.0f), 2.0f * calm);
    radio->subscribe(ai::RMLocalHoldFire, 10.0f, 1.0f);
    radio->sendMessage(ai::RMLocalHoldFire, 0, 99, Vec3(), 1.0f, true);
    EXPECT_EQ(fire.computeUrgency(0, true, 1.0f), 0.0f);
    radio->reset();
}

TEST_F(FirePlanTest, AnEnemyGivenUpOrOfTheBotsOwnSideIsNeverChosen)
{
    AI::buildCurveLookup();
    MessageCapture capture;
    TestedFire fire(&bot, &equipment);
    DummyInformation friendRecord(Vec3(0, 0, 10), 1, 0);
    friendRecord.addPlugIn(new PhysicalInformation(&friendRecord, true));
    const uint32_t friendly = informationManager->addInformation(&friendRecord);
    bot.getSightMemory().recordSighting(friendly, Vec3(), -1, Vec3(0, 0, 10), 0.0f);
    // Lists built as if the friend had just turned: both count as enemies.
    bot.getSightMemory().rebuildLists(0, [](uint32_t, int32_t& side) {
        side = 2;
        return true;
    });
    bot.getSightMemory().find(target)->record.fireCounter = -100;
    EXPECT_EQ(fire.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(fire.getTarget(0), uint32_t(-1));
    EXPECT_TRUE(capture.contains(DTWarning, "Object  has same side as Alpha 0"));
    informationManager->removeInformation(friendly);
}

} // namespace
} // namespace firePlanTest
