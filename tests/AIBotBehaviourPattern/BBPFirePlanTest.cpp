// The infantry fire pattern's plans for an armed soldier whose fire arm a
// stand-in game answers for: the turn it makes while firing, the end of the
// plan once its target is gone, the pose it fires from and the tactics at the
// portals of the building its target is in.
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
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotActionPlan/PlanTextDump.h"
#include "AIBotBehaviourPattern/BBFire.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "AIBotBehaviourPattern/FireTestWorld.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IPortalManager.h"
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
    // The rounds in the weapon's magazine are the first of the list.
    int32_t getRounds(IObject*) override { return magazines.empty() ? 0 : magazines.front(); }
    int32_t getMagazineCount(IObject*) override { return int32_t(magazines.size()); }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    bool getMagazines(IObject*, std::vector<int32_t>& out) override
    {
        out = magazines;
        return true;
    }
    uint8_t getFireArmState(IObject*) override { return 1; }
    float getFireArmHeat(IObject*) override { return 0.0f; }
    // The soldier's eye stands 1.6, 1.0 and 0.3 above his feet.
    bool getPoseViewPoint(IObject* object, int32_t pose, Vec3& point) override
    {
        constexpr float heights[3] = {1.6f, 1.0f, 0.3f};
        if (object != soldier || pose < 1 || pose > 3)
            return false;
        point = object->getAbsolutePosition() + Vec3(0.0f, heights[pose - 1], 0.0f);
        return true;
    }
    IObject* soldier = nullptr;
    std::vector<int32_t> magazines{30, 30, 30};
};

// Flat ground at height 0 under water of the test's level; a wall of the
// test's height hides every line that starts below its top.
class WaterWorld final : public fireTestWorld::QuietWorld {
public:
    float wall = -1.0e9f;
    bool isLineBlocked(const Vec3& from, const Vec3&, const std::vector<IObject*>&, bool, float, bool) override
    {
        return from.y < wall;
    }
    // A falling shot clears everything up to the test's reach.
    bool isBallisticPathClear(IObject*, const Vec3& from, const Vec3& to, const std::vector<IObject*>&) override
    {
        return (to - from).length() <= reach;
    }
    float reach = 0.0f;
};

// Every spot asked for is valid where the search starts.
class OpenGround final : public NullPathfinding {
public:
    bool findValidOnLine(int32_t, const Vec2& from, const Vec2&, uint32_t, Vec2& found) override
    {
        found = from;
        return true;
    }
    bool findValidOnLine(int32_t, const Vec2& from, const Vec2&, Vec2& found) override
    {
        found = from;
        return true;
    }
};

// Beyond z = 0 flows a river: the first valid spot walking back is its bank.
class RiverGround final : public NullPathfinding {
public:
    bool isValidPosition(int32_t, const Vec2& at) override { return at.y <= 0.0f; }
    bool findValidOnLine(int32_t, const Vec2& from, const Vec2& to, Vec2& found) override
    {
        if (from.y <= 0.0f)
            found = from;
        else if (to.y <= 0.0f)
            found = Vec2(from.x + (to.x - from.x) * from.y / (from.y - to.y), 0.0f);
        else
            return false;
        return true;
    }
};

// A wall along z = -2: the first valid spot walking back is at the wall.
class WallBehind final : public NullPathfinding {
public:
    bool findValidOnLine(int32_t, const Vec2& from, const Vec2& to, Vec2& found) override
    {
        if (from.y >= -2.0f)
            found = from;
        else if (to.y >= -2.0f)
            found = Vec2(from.x + (to.x - from.x) * (-2.0f - from.y) / (to.y - from.y), -2.0f);
        else
            return false;
        return true;
    }
};

// The sector an object stands in, as the portal manager would set it.
class InSector final : public RefCounted<IPortalPassingComponent> {
public:
    IObject* getCurrentSector() override { return sector; }
    void setCurrentSector(IObject* s) override { sector = s; }
    const Vec3& getPassingPosition() override { return passing; }
    IObject* sector = nullptr;
    Vec3 passing;
};

// Serves the test's soldier as the bot's equipment; the test may name the
// tactic to run and the building the target is in.
class TestedPattern final : public BBPFireInfantery {
public:
    explicit TestedPattern(uint32_t* equipment) : BBPFireInfantery(3), m_equipment(equipment) {}
    int32_t forced = -1;
    bool inBuilding = false;
    Building house;
    mutable Situation seen;

protected:
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }
    int32_t chooseKind(const Situation& situation, const Tactics& tactics) const override
    {
        seen = situation;
        return forced >= 0 ? forced : BBPFireInfantery::chooseKind(situation, tactics);
    }
public:
    // The lookup the game uses.
    bool realBuildingOf(const Information& target, Building& building) const
    {
        return BBPFireInfantery::buildingOf(target, 1, building);
    }

protected:
    bool buildingOf(const Information&, int32_t, Building& building) const override
    {
        if (inBuilding)
            building = house;
        return inBuilding;
    }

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
              "AITemplate.addType ITSoldier",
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
    // The next request, the running plan handed back to the pattern for it.
    BAPStatement* request()
    {
        if (BAPStatement* running = bot.getPlan())
            running->changeOwner(&bot, &pattern);
        BAPStatement* plan = pattern.createPlan(&bot);
        if (plan != nullptr)
            plan->changeOwner(&pattern, &bot);
        bot.setPlan(plan);
        return plan;
    }
    // A second weapon beside the rifle: a launcher of 5 to 60 m.
    void armLauncher()
    {
        launcher.m_weaponActivate = io::PIMenuSelect2;
        launcher.m_weaponFire = io::PIFire;
        launcher.m_minRange = 5.0f;
        launcher.m_maxRange = 60.0f;
        launcher.m_exitVelocity = 100.0f;
        launcher.setStrength(ai::CSTInfantry, 20);
        WeaponFireArm* first = AI::createWeaponComponent(rifle, object());
        WeaponFireArm* second = AI::createWeaponComponent(launcher, object());
        arms->setWeapons({first, second});
        first->release();
        second->release();
    }
    template <class T>
    std::vector<const T*> statementsOf(BAPStatement* plan)
    {
        PlanTextDump dump(plan, &bot);
        std::vector<const BAPStatement*> statements;
        dump.getStatements(statements);
        std::vector<const T*> found;
        for (const BAPStatement* statement : statements)
            if (const auto* match = dynamic_cast<const T*>(statement))
                found.push_back(match);
        return found;
    }

    TemplateTestWorld m_world;
    FakeClock m_clock;
    FakeGame game;
    std::vector<IObject*> m_objects;
    WeaponTemplate rifle{"Rifle", 6};
    WeaponTemplate launcher{"Launcher", 7};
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

TEST_F(FirePlanTest, AnEmptyMagazineWithMoreToComeIsReloadedAndTheTargetKept)
{
    AI::buildCurveLookup();
    TestedFire fire(&bot, &equipment);
    bot.getSightMemory().rebuildLists(1, [](uint32_t, int32_t& side) {
        side = 2;
        return true;
    });
    struct Case {
        std::vector<int32_t> magazines;
        bool fights;
    } cases[] = {{{0, 30, 30}, true}, {{0, 0, 12}, true}, {{0}, false}, {{0, 0}, false}};
    for (const Case& c : cases) {
        const std::string name = ::testing::PrintToString(c.magazines);
        game.magazines = c.magazines;
        bot.getSightMemory().find(target)->record.fireCounter = 0;
        EXPECT_EQ(fire.computeUrgency(0, true, 1.0f) > 0.0f, c.fights) << name;
        EXPECT_EQ(fire.getTarget(0), c.fights ? target : uint32_t(-1)) << name;

        pattern.withdraw(0);
        BAPStatement* plan = firstPlan();
        // A soldier out of rounds gives the target up for good.
        EXPECT_EQ(bot.getSightMemory().find(target)->record.fireCounter, c.fights ? 0 : -100) << name;
        if (c.fights) {
            ASSERT_NE(plan, nullptr) << name;
            bool reloads = false;
            for (const BAPATrigger* trigger : statementsOf<BAPATrigger>(plan))
                reloads = reloads || trigger->getControl() == io::PIReload;
            EXPECT_TRUE(reloads) << name;
        }
        if (plan != nullptr)
            plan->destroy(&pattern);
        bot.setPlan(nullptr);
    }
}

TEST_F(FirePlanTest, ASoldierFiresFromTheLowestPoseThatSeesItsTargetAndHoldsIt)
{
    WaterWorld world;
    struct Case {
        float wall;
        int32_t pose; // 0: none sees it, no pose asked
    } cases[] = {{-1.0e9f, 3}, {0.5f, 2}, {1.2f, 1}, {2.0f, 0}};
    for (const Case& c : cases) {
        world.wall = c.wall;
        pattern.withdraw(0);
        BAPStatement* plan = firstPlan();
        ASSERT_NE(plan, nullptr) << c.wall;
        EXPECT_EQ(pattern.getTactics(0)->kind, BBPFireInfantery::FireHere);
        EXPECT_EQ(pattern.getParameters(0)->stanceFlag, c.pose != 0) << c.wall;
        EXPECT_EQ(pattern.getParameters(0)->stance, c.pose) << c.wall;
        const auto poses = statementsOf<BAPASoldierPose>(plan);
        ASSERT_EQ(poses.size(), c.pose != 0 ? 1u : 0u) << c.wall;
        // The pose is held while the part fires: reaching it ends nothing.
        if (!poses.empty()) {
            EXPECT_FALSE(poses[0]->getEndCondition()->test(&bot));
        }
        plan->destroy(&pattern);
        bot.setPlan(nullptr);
    }
}

TEST(BBPFireInfanteryTest, ThePortalOfLeastCostIsTheFirstOfEqualOnes)
{
    using Portal = BBPFireInfantery::Portal;
    const Vec3 bot(0, 0, 0);
    const Vec3 target(0, 0, 20);
    // Facing the bot 15 m out: 2 + 0.3 x 17.5 + 0 = 7.25 for a weapon of 5 to 60 m.
    const Portal front{Vec3(0, 0, 15), Vec3(0, 0, -1), 1.0f, 1.0f};
    // On the side: 1 + 0.3 x |(37.5, 0, 20)| + 0 = 13.75.
    const Portal side{Vec3(5, 0, 20), Vec3(1, 0, 0), 0.5f, 0.5f};
    // Wide but otherwise the front one: 4 more.
    const Portal wide{Vec3(0, 0, 15), Vec3(0, 0, -1), 3.0f, 3.0f};
    struct Case {
        const char* what;
        std::vector<Portal> portals;
        int32_t chosen;
    } cases[] = {
        {"none", {}, -1},
        {"the front one", {side, front}, 1},
        {"the narrower of two alike", {wide, front}, 1},
        {"the first of equal costs", {front, front}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BBPFireInfantery::choosePortal(c.portals, bot, target, 5.0f, 60.0f), c.chosen) << c.what;
    // Near enough to the side portal it wins: 1 + 0 + 0 against 2 + 0.3 x |front spot - bot| + 0.
    EXPECT_EQ(BBPFireInfantery::choosePortal({front, side}, Vec3(37.5f, 0, 20), target, 5.0f, 60.0f), 1);
}

TEST_F(FirePlanTest, FromAPortalTheSoldierWalksToItsFiringSpotThenFiresIntoIt)
{
    OpenGround ground;
    armLauncher();
    m_clock.now = 100.0f; // past the first cool-down
    pattern.forced = BBPFireInfantery::FirePortal;
    pattern.inBuilding = true;
    pattern.house.portals = {{Vec3(5, 0, 20), Vec3(1, 0, 0), 0.5f, 0.5f}, {Vec3(0, 0, 15), Vec3(0, 0, -1), 1.0f, 1.0f}};
    BAPStatement* plan = firstPlan();
    ASSERT_NE(plan, nullptr);
    const BBPFireInfantery::Tactics* tactics = pattern.getTactics(0);
    const BBPFireInfantery::PlanParameters* p = pattern.getParameters(0);
    // The launcher's portal: the front one; the spot the launcher's 5 m out of it.
    EXPECT_EQ(tactics->portal, 1);
    EXPECT_EQ(tactics->step, BBPFireInfantery::Moving);
    EXPECT_EQ(p->weapon, 1);
    EXPECT_TRUE(p->moveToPosition);
    EXPECT_FLOAT_EQ(p->position.z, 10.0f);
    EXPECT_EQ(statementsOf<BAPAMoveToFinding>(plan).size(), 1u);

    // Still far from the spot: on the way.
    soldier->setAbsolutePosition(Vec3(3, 0, 0));
    request();
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::Moving);
    EXPECT_FALSE(pattern.getParameters(0)->aimAtPoint);

    // At the spot, facing into the portal: one round at its centre.
    soldier->setAbsolutePosition(Vec3(0, 0, 10));
    plan = request();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::Firing);
    EXPECT_EQ(p->burst, 1);
    EXPECT_TRUE(p->aimAtPoint);
    EXPECT_FLOAT_EQ(p->aimPoint.z, 15.0f);
    EXPECT_EQ(statementsOf<BAPAAimAtPoint>(plan).size(), 1u);
    EXPECT_GT(pattern.getTactics(0)->coolDownLength, 0.0f);
}

TEST_F(FirePlanTest, TheMovesToAndFromTheBuildingFireNothingAndEndAtTheirPlace)
{
    OpenGround ground;
    armLauncher();
    pattern.inBuilding = true;
    pattern.house.portals = {{Vec3(0, 0, 15), Vec3(0, 0, -1), 1.0f, 1.0f}, {Vec3(5, 0, 20), Vec3(1, 0, 0), 0.5f, 0.5f}};
    struct Case {
        int32_t kind;
        float z; // where the soldier goes
    } cases[] = {
        // The rifle's spot, 1 m out of the front portal.
        {BBPFireInfantery::MoveToPortal, 14.0f},
        // 100 m from the first portal, against its normal.
        {BBPFireInfantery::MoveFromBuilding, 115.0f},
    };
    for (const Case& c : cases) {
        soldier->setAbsolutePosition(Vec3(0, 0, 0));
        pattern.withdraw(0);
        if (BAPStatement* running = bot.getPlan())
            running->destroy(&pattern);
        bot.setPlan(nullptr);
        pattern.forced = c.kind;
        BAPStatement* plan = firstPlan();
        ASSERT_NE(plan, nullptr) << c.kind;
        const BBPFireInfantery::PlanParameters* p = pattern.getParameters(0);
        EXPECT_EQ(p->burst, 0);
        EXPECT_EQ(p->weapon, 1);
        EXPECT_TRUE(p->moveToPosition);
        EXPECT_FLOAT_EQ(p->position.z, c.z) << c.kind;
        // Only the reload may be pulled.
        for (const BAPATrigger* trigger : statementsOf<BAPATrigger>(plan))
            EXPECT_EQ(trigger->getInputMask(), AI::inputBit(io::PIReload)) << c.kind;
        EXPECT_TRUE(statementsOf<BAPATriggerContinously>(plan).empty());
        // Arrived: the tactic is done and enters the history.
        soldier->setAbsolutePosition(Vec3(0, 0, c.z));
        pattern.forced = -1;
        request();
        EXPECT_EQ(pattern.getTactics(0)->history.back(), c.kind);
    }
}

TEST_F(FirePlanTest, APortalTacticWithoutTheTargetsBuildingIsDroppedAndReported)
{
    MessageCapture capture;
    armLauncher();
    m_clock.now = 100.0f;
    pattern.forced = BBPFireInfantery::FirePortal;
    EXPECT_EQ(firstPlan(), nullptr);
    bool reported = false;
    for (const CapturedMessage& message : capture.messages())
        reported = reported || (message.type == DTError && message.expression == "sector && sectorCover");
    EXPECT_TRUE(reported);
    EXPECT_EQ(pattern.getTactics(0)->kind, BBPFireInfantery::None);
}

TEST_F(FirePlanTest, ASpotThePathfindingRefusesGivesWayToTheFirstValidOneTowardsTheBot)
{
    RiverGround river;
    armLauncher();
    m_clock.now = 100.0f;
    pattern.forced = BBPFireInfantery::CloseIn;
    // 100 m off: 90 m to the point 10 m short of the target, beyond the
    // launcher's 60; the soldier would walk 88 m on to z = 8, over the river.
    soldier->setAbsolutePosition(Vec3(0, 0, -80));
    ASSERT_NE(firstPlan(), nullptr);
    const BBPFireInfantery::PlanParameters* p = pattern.getParameters(0);
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::Moving);
    ASSERT_TRUE(p->moveToPosition);
    EXPECT_FLOAT_EQ(p->position.z, 0.0f);
}

TEST_F(FirePlanTest, TheSecondWeaponsTacticsAskWhetherItsShotClearsTheWayToTheTargetOrShortOfIt)
{
    WaterWorld world;
    armLauncher();
    m_clock.now = 100.0f;
    struct Case {
        float reach;
        bool clear;
        bool clearShort; // to the point 5 m short of the target, 20 m off
    } cases[] = {{25.0f, true, true}, {17.0f, false, true}, {10.0f, false, false}};
    for (const Case& c : cases) {
        world.reach = c.reach;
        pattern.withdraw(0);
        if (BAPStatement* running = bot.getPlan())
            running->destroy(&pattern);
        bot.setPlan(nullptr);
        firstPlan();
        EXPECT_EQ(pattern.seen.secondaryPathClear, c.clear) << c.reach;
        EXPECT_EQ(pattern.seen.closeInPathClear, c.clearShort) << c.reach;
    }
}

TEST(BBPFireInfanteryTest, BackingOffTakesTheFarthestSpotTurningAsideUntilOneIsFarEnough)
{
    Vec3 spot;
    {
        OpenGround open;
        // Straight back, 7 m.
        ASSERT_TRUE(BBPFireInfantery::backOffPosition(Vec3(0, 0, 0), Vec3(0, 0, 3), 7.0f, 0, spot));
        EXPECT_NEAR(spot.x, 0.0f, 1e-4f);
        EXPECT_NEAR(spot.z, -7.0f, 1e-4f);
        // On the target itself: along x.
        ASSERT_TRUE(BBPFireInfantery::backOffPosition(Vec3(0, 0, 0), Vec3(0.1f, 0, 0.1f), 7.0f, 0, spot));
        EXPECT_NEAR(spot.x, 7.0f, 1e-4f);
    }
    {
        // A wall 2 m behind: 0 and 15 to 45 degrees reach the wall at most
        // 5.4 m from the target; +60 degrees gets 6.08 > 7 - 1 and ends the search.
        WallBehind wall;
        ASSERT_TRUE(BBPFireInfantery::backOffPosition(Vec3(0, 0, 0), Vec3(0, 0, 3), 7.0f, 0, spot));
        EXPECT_NEAR(spot.x, 2.0f * std::sqrt(3.0f), 1e-3f);
        EXPECT_NEAR(spot.z, -2.0f, 1e-4f);
    }
    {
        NullPathfinding nowhere;
        EXPECT_FALSE(BBPFireInfantery::backOffPosition(Vec3(0, 0, 0), Vec3(0, 0, 3), 7.0f, 0, spot));
    }
}

TEST_F(FirePlanTest, ASoldierTooCloseForHisWeaponBacksOffThenStartsOver)
{
    OpenGround ground;
    // 1.5 m from the target, within the rifle's 1 m + 1: back 2 x 1 + 5 m.
    soldier->setAbsolutePosition(Vec3(0, 0, 18.5f));
    BAPStatement* plan = firstPlan();
    ASSERT_NE(plan, nullptr);
    const BBPFireInfantery::PlanParameters* p = pattern.getParameters(0);
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::BackingOff);
    EXPECT_TRUE(p->wrapper);
    EXPECT_NEAR(p->position.z, 11.5f, 1e-4f);
    // The plan walks there rather than at the target.
    EXPECT_EQ(statementsOf<BAPAMoveToFinding>(plan).size(), 1u);
    EXPECT_TRUE(statementsOf<BAPAMoveToObjectFinding>(plan).empty());
    // Still too close: the spot stays.
    soldier->setAbsolutePosition(Vec3(0, 0, 18.8f));
    request();
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::BackingOff);
    EXPECT_NEAR(p->position.z, 11.5f, 1e-4f);
    // Far enough: the tactic starts over, no plan this time, then fires.
    soldier->setAbsolutePosition(Vec3(0, 0, 15));
    EXPECT_EQ(request(), nullptr);
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::Start);
    ASSERT_NE(request(), nullptr);
    EXPECT_EQ(pattern.getTactics(0)->step, BBPFireInfantery::Firing);
    EXPECT_FALSE(p->wrapper);
}

TEST_F(FirePlanTest, FireAtATargetLostFromViewGoesOnFiveSecondsAndEndsAfterTwenty)
{
    m_clock.now = 100.0f;
    ASSERT_NE(firstPlan(), nullptr);
    ASSERT_EQ(pattern.getTactics(0)->kind, BBPFireInfantery::FireHere);
    SightEntry* entry = bot.getSightMemory().find(target);
    entry->record.outOfSight = true;
    entry->outOfSightTime = 100.0f;
    // Requests every 4 s keep the tactic alive; the burst it started stays while the loss is young.
    for (float t : {104.0f, 108.0f, 112.0f, 116.0f, 120.0f}) {
        m_clock.now = t;
        request();
        if (t == 104.0f) {
            EXPECT_EQ(pattern.getTactics(0)->fireStart, 100.0f);
        }
    }
    // Lost 21 s ago: past any draw, the tactic ends and a new one starts.
    m_clock.now = 121.0f;
    request();
    EXPECT_EQ(pattern.getTactics(0)->fireStart, 121.0f);
}

TEST_F(FirePlanTest, TheTargetsBuildingIsTheSectorItsPortalPassingNamesWhenThatGivesCover)
{
    for (const char* line : {"AITemplatePlugIn.create Cover Shelter", "AITemplatePlugIn.coverValue 3",
                             "AITemplate.create House", "AITemplate.addPlugIn Shelter", "AITemplate.create Shed",
                             "AITemplate.create Enemy"})
        runAI(line);
    auto aiOf = [&](const char* name, IObject* game) {
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate(name), game);
        game->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(2);
        return ai;
    };
    IObject* house = object();
    IObject* shed = object();
    IObject* enemy = object();
    aiOf("House", house);
    aiOf("Shed", shed);
    AIObject* enemyAI = aiOf("Enemy", enemy);
    auto* passing = new InSector;
    enemy->setComponent(c_iidPortalPassingComponent, passing);
    passing->release();
    Information* record = informationManager->getInformation(enemyAI->getInformation(1));
    ASSERT_NE(record, nullptr);

    BBPFireInfantery::Building building;
    EXPECT_FALSE(pattern.realBuildingOf(*record, building)) << "outside every sector";
    passing->sector = shed;
    EXPECT_FALSE(pattern.realBuildingOf(*record, building)) << "a sector without cover";
    passing->sector = house;
    ASSERT_TRUE(pattern.realBuildingOf(*record, building));
    EXPECT_EQ(building.handle, AI::aiObjectOf(house)->getInformation(1));
    EXPECT_FLOAT_EQ(building.coverValue, 3.0f);
    EXPECT_TRUE(building.portals.empty()); // no portal mesh
}

} // namespace
} // namespace firePlanTest
