// The vehicle crews' fire: the ground pattern's fire states and miss radius,
// the large-bore, guided and aircraft scores, the artillery driver's minimum
// range, the aircraft's attack runs and take-cover urgency, and a fixed gun
// that gives a target up beyond its reach.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AISettings.h"
#include "AI/BotBehaviourManager.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotBehaviourPattern/AircraftFire.h"
#include "AIBotBehaviourPattern/VehicleFire.h"
#include "AIBotBehaviourPattern/FireTestWorld.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/Curves.h"
#include "Engine/Io/Input.h"
#include "Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using namespace halvo::test;

namespace vehicleFireTest {
namespace {

// Checks the vehicle crews' fire rules first as plain functions, with tables of worked values, and
// then through behaviours and patterns on live AI objects. One fixture builds a fixed gun that
// reaches from 10 to 100, the other a carrier whose gun, reaching from 20 to 200, sits on a
// secondary object. In both, targetAt registers a target and its sighting, setTarget hands it to a
// pattern, and createPlan settles the fire state and builds the plan or returns null. Patterns and
// behaviours read the equipment handle through a pointer into the fixture. Plans are destroyed
// before the weapons and objects they work with.
TEST(VehicleFireRules, GroundFireStatesTurnAtNinetyFivePercentOfTheRange)
{
    struct Case {
        float distance;
        bool mobile, visible, ballistic;
        int32_t state;
    };
    const Case cases[] = {
        {95.0f, false, true, false, AI::GFSVisible},     // exactly 0.95 R is in range
        {95.01f, false, true, false, AI::GFSGiveUp},     // a fixed gun gives up beyond
        {95.01f, true, true, false, AI::GFSCloseIn},     // a mobile one closes in
        {50.0f, false, false, true, AI::GFSBallistic},   // hidden, over the top
        {50.0f, false, false, false, AI::GFSGiveUp},
        {50.0f, true, false, false, AI::GFSCloseIn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AI::groundFireState(c.distance, 100.0f, c.mobile, c.visible, c.ballistic), c.state) << c.distance;
}

// Ground targets use a factor of 5, or 10 when strong; aircraft use 5 x 0.8 x size. A distance
// factor multiplies this: 0.1 at a distance of 10 and 1 at 100.
TEST(VehicleFireRules, MissRadiusGrowsWithDistanceAndTargetKind)
{
    struct Case {
        float distance, size;
        bool air, strong;
        float radius;
    };
    // In the last row 5 x 0.8 x 0.1 gives 0.4, which is raised to 0.5; times 0.1 that makes 0.05.
    const Case cases[] = {
        {100.0f, 10.0f, true, false, 40.0f}, // 5 x 0.8 x 10
        {10.0f, 2.0f, false, false, 0.5f},   // 0.1 x 5
        {10.0f, 2.0f, false, true, 1.0f},    // 0.1 x 10
        {10.0f, 0.1f, true, false, 0.05f},   // aircraft factor at least 0.5
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AI::vehicleMissRadius(c.distance, 10.0f, 100.0f, c.size, c.air, c.strong), c.radius, 1e-4f)
            << c.distance << " " << c.size;
    // A weapon whose range has no span: no radius (no shot), not a division by zero.
    EXPECT_EQ(AI::vehicleMissRadius(50.0f, 100.0f, 100.0f, 2.0f, false, false), 0.0f);
    // Both limits at 0 is the second way to have no span, tried here on the aircraft branch.
    EXPECT_EQ(AI::vehicleMissRadius(50.0f, 0.0f, 0.0f, 2.0f, true, false), 0.0f);
}

TEST(VehicleFireRules, LargeBoreDistanceFactors)
{
    // The values fit 1 - 1.5 x distance / range, held to at most 0.9: a distance of 1 would give
    // 0.985 and comes out as 0.9.
    EXPECT_FLOAT_EQ(AI::largeBoreSightedFactor(200.0f / 3.0f, 100.0f), 0.0f); // two thirds of the range
    EXPECT_FLOAT_EQ(AI::largeBoreSightedFactor(1.0f, 100.0f), 0.9f);
    // The nearby factor fades more slowly, as 1 - distance / (1.5 x range): 100 of 150 leaves one
    // third, and 150 leaves nothing.
    EXPECT_NEAR(AI::largeBoreNearbyFactor(100.0f, 100.0f), 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(AI::largeBoreNearbyFactor(150.0f, 100.0f), 0.0f);
    // A range of 0 gives a factor of 0 and no division.
    EXPECT_EQ(AI::largeBoreSightedFactor(10.0f, 0.0f), 0.0f);
    EXPECT_EQ(AI::largeBoreNearbyFactor(10.0f, 0.0f), 0.0f);
}

TEST(VehicleFireRules, GuidedWeaponValueCountsUnlimitedRoundsAndNothingForOtherNegatives)
{
    EXPECT_EQ(AI::guidedWeaponValue(40.0f, 0), 0.0f);
    // The rule is value / (10 / rounds + 1), with -1 counted as 65536 rounds. Ten rounds halve the
    // value: 40 / (1 + 1) = 20.
    EXPECT_FLOAT_EQ(AI::guidedWeaponValue(40.0f, -1), 40.0f / (10.0f / 65536.0f + 1.0f));
    EXPECT_EQ(AI::guidedWeaponValue(40.0f, -2), 0.0f);
    EXPECT_FLOAT_EQ(AI::guidedWeaponValue(40.0f, 10), 20.0f);
}

TEST(VehicleFireRules, GuidedHitFactorStaysFiniteForStillTargetsAndNoRange)
{
    AI::HitFactorInputs in;
    in.targetMobile = true;
    in.distance = 300.0f;
    in.maxRange = 100.0f;
    in.direction = Vec3(1, 0, 0);
    in.targetMaxSpeed = 30.0f;
    // Still target and shooter beyond range: no relative speed, no division by it.
    EXPECT_FLOAT_EQ(AI::guidedHitFactor(in), 0.25f);
    in.targetVelocity = Vec3(10, 0, 0);
    // Speed and velocity are separate inputs, so both are set, and they agree: the vector's length
    // is 10.
    in.targetSpeed = 10.0f;
    // Movement makes the divisor 26, so the factor falls from 0.25 to about 0.0096.
    EXPECT_FLOAT_EQ(AI::guidedHitFactor(in), 0.25f / (5.0f + 20.0f + 1.0f));
    in.maxRange = 0.0f;
    // With no range the test asks just for a finite number, not for a particular one.
    EXPECT_TRUE(std::isfinite(AI::guidedHitFactor(in)));
    // A ground gun without anti-air: an aircraft beyond half the range is out.
    in.targetAir = true;
    in.maxRange = 100.0f;
    in.distance = 60.0f;
    // Half the range is 50 and the aircraft is at 60, so the factor is exactly 0.
    EXPECT_EQ(AI::guidedHitFactor(in), 0.0f);
}

TEST(VehicleFireRules, ArtilleryIsTooCloseInsideHalfAMetreBeyondTheMinimumRange)
{
    // The limit is 20 + 0.5 = 20.5, and 20.5 itself is no longer too close.
    EXPECT_TRUE(AI::artilleryTooClose(20.49f, 20.0f));
    EXPECT_FALSE(AI::artilleryTooClose(20.5f, 20.0f));
    EXPECT_EQ(AI::guidedFireState(95.0f, 100.0f, false), AI::GFSVisible);
    // Guided weapons turn at the same 0.95 of the range; beyond it the last argument decides
    // whether the crew gives up or closes in.
    EXPECT_EQ(AI::guidedFireState(96.0f, 100.0f, false), AI::GFSGiveUp);
    EXPECT_EQ(AI::guidedFireState(96.0f, 100.0f, true), AI::GFSCloseIn);
}

TEST(VehicleFireRules, TheRetreatTakesTheFarthestProbedPointAwayFromTheTarget)
{
    // Straight away from the target is blocked after 3 m; any other probe reaches its point.
    auto probe = [](const Vec3& from, const Vec3& towards, Vec3& end, void*) {
        // Bot and target both lie on z = 0, so the straight retreat is the one probe whose z does
        // not change.
        const bool straight = std::fabs(towards.z - from.z) < 1e-3f;
        // The straight probe ends at x = 13, just 13 from the target, so a probe to the side that
        // reaches 25 must win.
        end = straight ? Vec3(from.x + 3.0f, 0.0f, from.z) : towards;
        return true;
    };
    const Vec3 bot(10, 0, 0);
    const Vec3 target(0, 0, 0);
    const Vec3 point = AI::artilleryRetreatPoint(bot, target, 10.0f, probe, nullptr);
    // 2 r_min + 5 = 25 from the target, 15 degrees off the straight line.
    EXPECT_NEAR(std::sqrt(point.x * point.x + point.z * point.z), 25.0f, 1e-3f);
    // The absolute value accepts either side, since 15 degrees left and right are equally far.
    EXPECT_NEAR(std::fabs(std::atan2(point.z, point.x)), 15.0f * c_pi / 180.0f, 1e-3f);
    // Nothing probes: the bot stays where it is.
    auto none = [](const Vec3&, const Vec3&, Vec3&, void*) { return false; };
    const Vec3 stay = AI::artilleryRetreatPoint(bot, target, 10.0f, none, nullptr);
    EXPECT_FLOAT_EQ(stay.x, 10.0f);
    EXPECT_FLOAT_EQ(stay.z, 0.0f);
}

// A pattern that does not suit its behaviour is dropped, but the behaviour itself is still built
// and no null comes back.
TEST(VehicleFireRules, TheManagerBuildsEachCrewBehaviourWithItsPatternAndRefusesOthers)
{
    AISettings settings;
    // Makes room for four behaviours, the same number as the weights passed below.
    settings.setBehaviourCount(4);
    BotBehaviourManager manager;
    manager.setBehaviour(0, "Fire");
    float weights[4] = {1, 1, 1, 1};
    struct Case {
        const char* className;
        const char* pattern;
        int32_t fireKind; // -1: a pattern that is not a fire pattern; 0: none
    };
    // The pairs show that acceptance depends on both names: BBPFire2d is taken by the large-bore
    // and guided behaviours and refused by the driver's.
    const Case cases[] = {
        {"BBFireLargeBore", "BBPFire2d", 2},     {"BBFireLargeBore", "BBPFireInfantery", 5},
        {"BBFireLargeBore", "BBPFire3d", 0},     {"BBFireGuided", "BBPFireGuided", 6},
        {"BBFireGuided", "BBPFire2d", 2},        {"BBFireDriver", "BBPFire2dDriver", 3},
        {"BBFireDriver", "BBPFire2d", 0},        {"BBFire3d", "BBPFire3d", 4},
        {"BBTakeCover3d", "BBPTakeCover3d", -1}, {"BBTakeCover3d", "BBPTakeCover", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        // The unique_ptr takes over the new behaviour, and with it the pattern that is examined
        // below.
        std::unique_ptr<BotBehaviour> behaviour(
            manager.constructBehaviour("Fire", c.className, c.pattern, 0, 0, "none", weights, error));
        ASSERT_NE(behaviour, nullptr) << c.className << " " << error;
        EXPECT_EQ(behaviour->getClassName(), c.className);
        BotBehaviourPattern* pattern = behaviour->getPattern();
        if (c.fireKind == 0) {
            EXPECT_EQ(pattern, nullptr) << c.className << " " << c.pattern;
        } else if (c.fireKind < 0) {
            EXPECT_NE(dynamic_cast<BBPTakeCover3d*>(pattern), nullptr);
        } else {
            auto* fire = dynamic_cast<BBPFireBase*>(pattern);
            ASSERT_NE(fire, nullptr) << c.className << " " << c.pattern;
            EXPECT_EQ(fire->getFireKind(), c.fireKind);
            // The pattern reports to the behaviour that owns it, the driver's too.
            EXPECT_EQ(fire->getBehaviour(), behaviour.get());
        }
    }
}

// The gun's rounds as the game would answer for them.
class LoadedGame final : public IAIGameQueries {
public:
    // One game can be installed at a time; the destructor leaves null behind.
    LoadedGame() { AI::setGameQueries(this); }
    ~LoadedGame() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject*) override { return false; }
    int32_t getActiveItem(IObject*) override { return 1; }
    int32_t getRounds(IObject*) override { return rounds; }
    int32_t getMagazineCount(IObject*) override { return 2; }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    // Does not follow the rounds field: a test that sets rounds to 0 changes getRounds alone, and
    // this still reports two magazines of 5.
    bool getMagazines(IObject*, std::vector<int32_t>& out) override
    {
        out = {5, 5};
        return true;
    }
    uint8_t getFireArmState(IObject*) override { return 1; }
    float getFireArmHeat(IObject*) override { return 0.0f; }
    int32_t rounds = 5;
};

// Reports the test's enemies around the bot; flat ground, nothing blocks a line.
using NearbyWorld = fireTestWorld::QuietWorld;

// A pattern served the test's equipment as the bot's.
template <class Pattern>
class ServedPattern final : public Pattern {
public:
    // Keeps the address and not the handle. The fixtures build their pattern before their
    // constructor body has fetched the handle, and a later read still finds the right one.
    ServedPattern(int32_t behaviourId, uint32_t* equipment) : Pattern(behaviourId), m_equipment(equipment) {}

protected:
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }

private:
    // Not owned; the variable has to outlive the pattern.
    uint32_t* m_equipment;
};

// A behaviour over the test's bot, served the test's equipment.
template <class Behaviour>
class Served final : public Behaviour {
public:
    // The id is fixed at 4, so the patterns passed in are built with 4 as well.
    Served(BotMain* bot, uint32_t* equipment, std::unique_ptr<BotBehaviourPattern> pattern)
        : Behaviour(4, 0, std::move(pattern), {}, nullptr, nullptr), m_bot(bot), m_equipment(equipment)
    {
    }

protected:
    // Returns the same bot for whatever number is asked.
    BotMain* botAt(int32_t) const override { return m_bot; }
    uint32_t equipmentOf(const BotMain&) const override { return *m_equipment; }

private:
    BotMain* m_bot;
    uint32_t* m_equipment;
};

// A fixed gun (no Mobile plug-in) with a cannon that reaches from 10 to 100.
class FixedGunTest : public ::testing::Test {
protected:
    // The plug-ins are created before the template that adds them by name, and the aim controls
    // apply to Aim, created just before them. Leaving out a Mobile plug-in is what makes the gun
    // fixed.
    FixedGunTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setNSides 2");
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        for (const char* line :
             {"AITemplatePlugIn.create Physical Body", "AITemplatePlugIn.create Unit Rank",
              "AITemplatePlugIn.create Armament Arms", "AITemplatePlugIn.create ControlInfo Aim",
              "AITemplatePlugIn.aimHorizontalControl PIMouseLookX", "AITemplatePlugIn.aimVerticalControl PIMouseLookY",
              "AITemplate.create Gun", "AITemplate.active Gun", "AITemplate.addPlugIn Body",
              "AITemplate.addPlugIn Rank", "AITemplate.addPlugIn Arms", "AITemplate.addPlugIn Aim"})
            runAI(line);
        m_gun = objectTemplateManager->getTemplateByName("Box")->createObject();
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Gun"), m_gun);
        m_gun->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // The component on the gun now keeps the AI object alive, so the reference from creation
        // can go.
        ai->release();
        m_gunAI = ai;
        ai->setSide(1);
        m_arms = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
        m_cannon.m_weaponFire = io::PIFire;
        m_cannon.m_minRange = 10.0f;
        // This range puts the turning point between firing and giving up at 0.95 x 100 = 95.
        m_cannon.m_maxRange = 100.0f;
        m_cannon.m_exitVelocity = 300.0f;
        m_cannon.setStrength(ai::CSTInfantry, 30);
        m_barrel = objectTemplateManager->getTemplateByName("Box")->createObject();
        WeaponFireArm* weapon = AI::createWeaponComponent(m_cannon, m_barrel);
        m_arms->setWeapons({weapon});
        weapon->release();
        // m_pattern already holds the address of this field, so from here on it is served the gun.
        m_equipment = ai->getInformation(1);
        m_bot.setBotNumber(0);
    }
    ~FixedGunTest() override
    {
        if (BAPStatement* plan = m_bot.getPlan())
            plan->destroy(&m_pattern);
        // Cleared so that the bot, destroyed later as a member, does not hold a pointer to a
        // destroyed plan.
        m_bot.setPlan(nullptr);
        // Some tests remove a target themselves, so each handle is looked up before it is removed.
        for (uint32_t handle : m_handles)
            if (informationManager->getInformation(handle) != nullptr)
                informationManager->removeInformation(handle);
        // The weapon goes before the barrel it was built on.
        m_arms->setWeapons({});
        m_barrel->release();
        m_gun->release();
        AI::kill();
    }
    // A visible target at the distance straight ahead of the gun.
    uint32_t targetAt(float distance)
    {
        // Side 2 makes it an enemy of the gun's side 1. The distance runs along z, so a negative
        // one puts the target on the other side of the gun.
        m_targets.push_back(std::make_unique<DummyInformation>(Vec3(0, 0, distance), 2, 1 << ai::ITTargetTemperature));
        DummyInformation& info = *m_targets.back();
        info.addPlugIn(new PhysicalInformation(&info, true));
        const uint32_t handle = informationManager->addInformation(&info);
        m_handles.push_back(handle);
        // Registering the target is not enough: the bot also needs a memory of having seen it, and
        // the fire counter is kept in that entry.
        m_bot.getSightMemory().recordSighting(handle, Vec3(0, 1, 0), -1, Vec3(0, 0, distance), 0.0f);
        return handle;
    }
    // Gives 0 for a target that is not remembered as well as for one with an untouched counter.
    int32_t counterOf(uint32_t handle)
    {
        const SightEntry* entry = m_bot.getSightMemory().find(handle);
        return entry != nullptr ? entry->record.fireCounter : 0;
    }

    TemplateTestWorld m_world;
    FakeClock m_clock;
    LoadedGame m_game;
    IObject* m_gun = nullptr;
    AIObject* m_gunAI = nullptr;
    IObject* m_barrel = nullptr;
    AIObjectArmament* m_arms = nullptr;
    WeaponTemplate m_cannon{"Cannon", 7};
    uint32_t m_equipment = 0;
    // Held by pointer because the manager and the bot's plans refer to these objects, whose
    // addresses must not change when the vector grows.
    std::vector<std::unique_ptr<DummyInformation>> m_targets;
    std::vector<uint32_t> m_handles;
    BotMain m_bot{-1, 1, "", "Gunner"};
    // Takes the address of m_equipment, which is declared above it.
    ServedPattern<BBPFire2d> m_pattern{4, &m_equipment};
};

TEST_F(FixedGunTest, LargeBoreScoresSightedTargetsOnlyWellInsideTheRange)
{
    // The scores read this curve table, so it has to be built before the first urgency.
    AI::buildCurveLookup();
    // The gun counts 10 against infantry, as its record's next update takes it.
    static_cast<AIObjectUnit*>(m_gunAI->getPlugIn(PKUnit))->getBattleStrengths()[0] = 10;
    informationManager->getInformation(m_equipment)->getPlugIn(IPIIndexUnit)->update(0.0f);
    // Rebuilds the bot's target lists for side 1. The callback returns false for a handle whose
    // information is gone, which drops it; this is why it is called again after each removal.
    auto enemies = [&] {
        m_bot.getSightMemory().rebuildLists(1, [](uint32_t handle, int32_t& side) {
            Information* info = informationManager->getInformation(handle);
            if (info == nullptr)
                return false;
            side = info->getOwnerSide();
            return true;
        });
    };
    struct Case {
        float distance;
        bool scores;
    };
    // Two thirds of the range and beyond fade to 0; beyond 0.89 a fixed gun does not reach.
    const Case cases[] = {{50.0f, true}, {200.0f / 3.0f + 0.01f, false}, {90.0f, false}};
    for (const Case& c : cases) {
        // A new behaviour for each case, so that no target or urgency is left over from the last
        // one.
        Served<BBFireLargeBore> fire(&m_bot, &m_equipment, std::make_unique<ServedPattern<BBPFire2d>>(4, &m_equipment));
        const uint32_t target = targetAt(c.distance);
        enemies();
        const float urgency = fire.computeUrgency(0, true, 1.0f);
        EXPECT_EQ(urgency > 0.0f, c.scores) << c.distance;
        // The target has to be taken exactly when it scores; at 50 the sighted factor is 1 - 1.5 x
        // 0.5 = 0.25.
        EXPECT_EQ(fire.getTarget(0) == target, c.scores) << c.distance;
        informationManager->removeInformation(target);
        enemies();
    }
}

TEST_F(FixedGunTest, AircraftTakeCoverSumsFireDangerAndWithdrawsWithoutAny)
{
    Served<BBTakeCover3d> cover(&m_bot, &m_equipment, std::make_unique<BBPTakeCover3d>(4));
    // Without fire in memory there is no danger, and the pattern is not initiated.
    EXPECT_EQ(cover.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_FALSE(cover.getPattern()->isInitiated(0));
    FireRecord shot;
    shot.threat.fill(2.0f);
    shot.time = 0.0f;
    m_bot.getFireMemory().add(shot);
    // One shot with a threat of 2 at a weight of 0.5 gives 1.
    EXPECT_FLOAT_EQ(cover.computeUrgency(0, true, 0.5f), 1.0f);
    EXPECT_TRUE(cover.getPattern()->isInitiated(0));
    // A cheap update keeps the stored urgency while the pattern is initiated.
    EXPECT_FLOAT_EQ(cover.computeUrgency(0, false, 1.0f), 1.0f);
    EXPECT_FALSE(cover.isReselectable(0));
}

TEST_F(FixedGunTest, GuidedFireScoresNearbyEnemiesOnlyWithRoundsLeft)
{
    AI::buildCurveLookup();
    static_cast<AIObjectUnit*>(m_gunAI->getPlugIn(PKUnit))->getBattleStrengths()[0] = 10;
    informationManager->getInformation(m_equipment)->getPlugIn(IPIIndexUnit)->update(0.0f);
    NearbyWorld world;
    world.enemies = {targetAt(50.0f)};
    Served<BBFireGuided> guided(&m_bot, &m_equipment, std::make_unique<BBPFireGuided>(4));
    EXPECT_GT(guided.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(guided.getTarget(0), world.enemies[0]);
    // An empty weapon is worth 0, whatever the distance, and the target found before must be given
    // up with the urgency.
    m_game.rounds = 0;
    EXPECT_EQ(guided.computeUrgency(0, true, 1.0f), 0.0f);
    // The handle -1 means no target.
    EXPECT_EQ(guided.getTarget(0), uint32_t(-1));
}

TEST_F(FixedGunTest, AircraftFirePrefersTheTargetAhead)
{
    AI::buildCurveLookup();
    static_cast<AIObjectUnit*>(m_gunAI->getPlugIn(PKUnit))->getBattleStrengths()[0] = 10;
    informationManager->getInformation(m_equipment)->getPlugIn(IPIIndexUnit)->update(0.0f);
    // The third row of the transform is the gun's forward direction; its z puts the targets before
    // and behind the gun without assuming which way it faces.
    const Vec3 forward = informationManager->getInformation(m_equipment)->getTransform().getRow(2);
    NearbyWorld world;
    const uint32_t behind = targetAt(-50.0f * forward.z);
    const uint32_t ahead = targetAt(50.0f * forward.z);
    // Reported behind first: only facing tells them apart.
    world.enemies = {behind, ahead};
    // Forgets the sightings that targetAt recorded, so that the candidates come from the world's
    // search.
    m_bot.getSightMemory().clear();
    Served<BBFire3d> aircraft(&m_bot, &m_equipment, std::make_unique<BBPFire3d>(4));
    EXPECT_GT(aircraft.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(aircraft.getTarget(0), ahead);
}

TEST_F(FixedGunTest, AircraftAttackRunsByTargetKindRunAndEndWithTheTarget)
{
    // The jet reuses the fixture's plug-ins and adds Wings, a Mobile one, which is what separates
    // it from the fixed gun.
    for (const char* line :
         {"AITemplatePlugIn.create Mobile Wings", "AITemplatePlugIn.maxSpeed 60", "AITemplatePlugIn.turnRadius 80",
          "AITemplate.create Jet", "AITemplate.active Jet", "AITemplate.addPlugIn Body", "AITemplate.addPlugIn Rank",
          "AITemplate.addPlugIn Arms", "AITemplate.addPlugIn Aim", "AITemplate.addPlugIn Wings"})
        runAI(line);
    IObject* jet = objectTemplateManager->getTemplateByName("Box")->createObject();
    AIObject* jetAI = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Jet"), jet);
    jet->setComponent(c_iidAIObject, static_cast<IAIObject*>(jetAI));
    jetAI->release();
    jetAI->setSide(1);
    auto* arms = static_cast<AIObjectArmament*>(jetAI->getPlugIn(PKArmament));
    IObject* gun = objectTemplateManager->getTemplateByName("Box")->createObject();
    WeaponFireArm* weapon = AI::createWeaponComponent(m_cannon, gun);
    arms->setWeapons({weapon});
    weapon->release();
    uint32_t equipment = jetAI->getInformation(1);
    struct Case {
        uint32_t equipment;
        int32_t types;
        int32_t mode;
    };
    // The first two rows differ in the target's kind; the third serves the fixed gun's handle, and
    // the same aircraft pattern then takes the static mode.
    const Case cases[] = {
        {equipment, 1 << ai::ITGround, AI::AAMGround},
        {equipment, 1 << ai::ITAir, AI::AAMAir},
        {m_equipment, 1 << ai::ITGround, AI::AAMStatic},
    };
    for (const Case& c : cases) {
        // The shift binds tighter than the bitwise or, so this joins the case's type bit with the
        // target's. At 60 the target is inside the cannon's range of 100.
        m_targets.push_back(std::make_unique<DummyInformation>(Vec3(0, 0, 60), 2, c.types | 1 << ai::ITTargetTemperature));
        DummyInformation& info = *m_targets.back();
        info.addPlugIn(new PhysicalInformation(&info, true));
        const uint32_t target = informationManager->addInformation(&info);
        m_handles.push_back(target);
        // A variable that can be written to, since the pattern takes a plain pointer and the cases
        // are const.
        uint32_t served = c.equipment;
        ServedPattern<BBPFire3d> pattern(7, &served);
        pattern.setTarget(0, target, -1, 0, 0);
        BAPStatement* plan = pattern.createPlan(&m_bot);
        ASSERT_NE(plan, nullptr) << c.mode;
        EXPECT_EQ(pattern.getContext().mode, c.mode);
        // createPlan leaves the plan with the pattern as its owner; the bot takes it over before
        // it is stepped, and destroys it as owner at the end.
        plan->changeOwner(&pattern, &m_bot);
        DirectInterpreter direct;
        m_bot.setPlanInterpreter(&direct);
        bool success = true;
        bool finished = false;
        for (int i = 0; i < 3; ++i)
            AI::interpret(plan, &m_bot, success, finished);
        // Removed while the plan runs, so the following steps find a handle without a target.
        informationManager->removeInformation(target);
        finished = false;
        for (int i = 0; i < 5 && !finished; ++i) {
            success = true;
            AI::interpret(plan, &m_bot, success, finished);
        }
        // A run in static mode is not required to end within these five steps.
        EXPECT_TRUE(finished || c.mode == AI::AAMStatic) << c.mode;
        // The interpreter is local to this round, so the bot must let go of it first.
        m_bot.setPlanInterpreter(nullptr);
        // The bot owns this plan but was not given it through setPlan, so the fixture would not
        // destroy it.
        plan->destroy(&m_bot);
    }
    arms->setWeapons({});
    gun->release();
    jet->release();
}

TEST_F(FixedGunTest, TheGuidedPatternFiresWithinItsRangeAndAFixedLauncherGivesUpBeyond)
{
    ServedPattern<BBPFireGuided> pattern(8, &m_equipment);
    const uint32_t near = targetAt(50.0f);
    pattern.setTarget(0, near, -1, 0, 0);
    BAPStatement* plan = pattern.createPlan(&m_bot);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(pattern.getLastState(0), AI::GFSVisible);
    // The owner is still the pattern here, since the plan was not passed on to the bot.
    plan->destroy(&pattern);
    const uint32_t far = targetAt(96.0f);
    pattern.setTarget(0, far, -1, 0, 0);
    EXPECT_EQ(pattern.createPlan(&m_bot), nullptr);
    EXPECT_EQ(pattern.getLastState(0), AI::GFSGiveUp);
    // Giving up does more than return no plan: it sets the target's counter to -100 in the bot's
    // memory.
    EXPECT_EQ(counterOf(far), -100);
}

TEST_F(FixedGunTest, BeyondNinetyFivePercentTheGunGivesTheTargetUpAndAtItFires)
{
    // 95.5 lies just past the limit of 95, and the gun has no means to drive closer.
    const uint32_t far = targetAt(95.5f);
    m_pattern.setTarget(0, far, -1, 0, 0);
    EXPECT_EQ(m_pattern.createPlan(&m_bot), nullptr);
    EXPECT_EQ(m_pattern.getLastState(0), AI::GFSGiveUp);
    EXPECT_EQ(counterOf(far), -100);

    const uint32_t edge = targetAt(95.0f);
    m_pattern.setTarget(0, edge, -1, 0, 0);
    BAPStatement* plan = m_pattern.createPlan(&m_bot);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(m_pattern.getLastState(0), AI::GFSVisible);
    // The limit itself is still in range, so the target's counter is left alone.
    EXPECT_EQ(counterOf(edge), 0);
    // The wrapper records the state the plan was built for.
    ASSERT_EQ(plan->getId(), ai::BAPSTInfoWrapper);
    EXPECT_EQ(static_cast<BAPInfoWrapper*>(plan)->getLastValue(), float(AI::GFSVisible));
    plan->changeOwner(&m_pattern, &m_bot);
    m_bot.setPlan(plan);
    // Steps read the target by its handle: once it is gone the plan ends.
    DirectInterpreter direct;
    m_bot.setPlanInterpreter(&direct);
    bool success = true;
    bool finished = false;
    for (int i = 0; i < 3; ++i)
        AI::interpret(plan, &m_bot, success, finished);
    informationManager->removeInformation(edge);
    // Earlier steps may have set the flag, and the loop below would then stop before it ran once.
    finished = false;
    for (int i = 0; i < 5 && !finished; ++i) {
        success = true;
        AI::interpret(plan, &m_bot, success, finished);
    }
    EXPECT_TRUE(finished);
    // Unset before the local interpreter goes; the plan itself stays with the bot for the fixture
    // to destroy.
    m_bot.setPlanInterpreter(nullptr);
}

// A carrier whose gun sits on a secondary object, with a minimum range of 20.
class ArtilleryTest : public ::testing::Test {
protected:
    ArtilleryTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setNSides 2");
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        // The carrier can drive but has no weapons, and the cannon has weapons but cannot drive.
        // The body and rank plug-ins are shared by name between the two templates.
        for (const char* line :
             {"AITemplatePlugIn.create Physical Body", "AITemplatePlugIn.create Unit Rank",
              "AITemplatePlugIn.create Mobile Wheels", "AITemplatePlugIn.maxSpeed 10",
              "AITemplatePlugIn.create ControlInfo Drive", "AITemplatePlugIn.create Armament Arms",
              "AITemplate.create Carrier", "AITemplate.active Carrier", "AITemplate.addPlugIn Body",
              "AITemplate.addPlugIn Rank", "AITemplate.addPlugIn Wheels", "AITemplate.addPlugIn Drive",
              "AITemplate.create Cannon", "AITemplate.active Cannon", "AITemplate.addPlugIn Body",
              "AITemplate.addPlugIn Rank", "AITemplate.addPlugIn Arms"})
            runAI(line);
        m_carrier = make("Carrier", m_carrierAI);
        m_cannon = make("Cannon", m_cannonAI);
        // This link is how the driver's pattern can get from the carrier it is served to the gun.
        carrierAI()->addSecondary(cannonAI());
        m_arms = static_cast<AIObjectArmament*>(cannonAI()->getPlugIn(PKArmament));
        m_shell.m_weaponFire = io::PIFire;
        // With this minimum the driver backs off below 20.5.
        m_shell.m_minRange = 20.0f;
        m_shell.m_maxRange = 200.0f;
        m_shell.m_exitVelocity = 300.0f;
        m_shell.setStrength(ai::CSTInfantry, 30);
        m_barrel = objectTemplateManager->getTemplateByName("Box")->createObject();
        WeaponFireArm* weapon = AI::createWeaponComponent(m_shell, m_barrel);
        m_arms->setWeapons({weapon});
        weapon->release();
        // The bot's equipment is the carrier and not the cannon, as for a driver.
        m_equipment = carrierAI()->getInformation(1);
        m_bot.setBotNumber(0);
    }
    ~ArtilleryTest() override
    {
        if (BAPStatement* plan = m_bot.getPlan())
            plan->destroy(&m_pattern);
        m_bot.setPlan(nullptr);
        for (uint32_t handle : m_handles)
            if (informationManager->getInformation(handle) != nullptr)
                informationManager->removeInformation(handle);
        m_arms->setWeapons({});
        m_barrel->release();
        m_carrier->release(); // the carrier first: it lists the cannon
        m_cannon->release();
        AI::kill();
    }
    // Hands the AI object back through out and returns the object with the reference that the
    // destructor releases.
    IObject* make(const char* aiTemplate, AIObject*& out)
    {
        IObject* object = objectTemplateManager->getTemplateByName("Box")->createObject();
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate(aiTemplate), object);
        object->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1);
        out = ai;
        return object;
    }
    AIObject* carrierAI() { return m_carrierAI; }
    AIObject* cannonAI() { return m_cannonAI; }
    uint32_t targetAt(float distance)
    {
        m_targets.push_back(std::make_unique<DummyInformation>(Vec3(0, 0, distance), 2, 1 << ai::ITTargetTemperature));
        DummyInformation& info = *m_targets.back();
        info.addPlugIn(new PhysicalInformation(&info, true));
        const uint32_t handle = informationManager->addInformation(&info);
        m_handles.push_back(handle);
        m_bot.getSightMemory().recordSighting(handle, Vec3(0, 1, 0), -1, Vec3(0, 0, distance), 0.0f);
        return handle;
    }
    // Replaces the bot's plan by one for this target. The old plan is destroyed with the bot as
    // its owner, because ownership passed to the bot when it was set. Null comes back when there
    // is no plan or when it is not a wrapper.
    const BAPInfoWrapper* planFor(uint32_t target)
    {
        if (BAPStatement* old = m_bot.getPlan())
            old->destroy(&m_bot);
        m_bot.setPlan(nullptr);
        m_pattern.setTarget(0, target, -1, 0, 0);
        BAPStatement* plan = m_pattern.createPlan(&m_bot);
        if (plan == nullptr || plan->getId() != ai::BAPSTInfoWrapper)
            return nullptr;
        plan->changeOwner(&m_pattern, &m_bot);
        m_bot.setPlan(plan);
        return static_cast<const BAPInfoWrapper*>(plan);
    }

    TemplateTestWorld m_world;
    FakeClock m_clock;
    LoadedGame m_game;
    IObject* m_carrier = nullptr;
    IObject* m_cannon = nullptr;
    AIObject* m_carrierAI = nullptr;
    AIObject* m_cannonAI = nullptr;
    IObject* m_barrel = nullptr;
    AIObjectArmament* m_arms = nullptr;
    WeaponTemplate m_shell{"Shell", 8};
    uint32_t m_equipment = 0;
    std::vector<std::unique_ptr<DummyInformation>> m_targets;
    std::vector<uint32_t> m_handles;
    BotMain m_bot{-1, 1, "", "Driver"};
    ServedPattern<BBPFire2dDriver> m_pattern{5, &m_equipment};
};

TEST_F(ArtilleryTest, InsideHalfAMetreBeyondTheMinimumRangeTheDriverBacksOff)
{
    const BAPInfoWrapper* close = planFor(targetAt(20.49f));
    ASSERT_NE(close, nullptr);
    // At 20.49, just under 20.5, the wrapper's flag and the pattern's own record both say too
    // close, and the wrapped step is a move in place of fire.
    EXPECT_TRUE(close->getFlag1());
    EXPECT_TRUE(m_pattern.getTooClose(0));
    EXPECT_NE(dynamic_cast<const BAPAMoveToFinding*>(close->getWrapped()), nullptr);

    // This call destroys the plan that close points to, so close must not be read from here on.
    const BAPInfoWrapper* held = planFor(targetAt(20.5f));
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->getFlag1());
    // The record follows the latest plan: it was true after the first target and is false again
    // now.
    EXPECT_FALSE(m_pattern.getTooClose(0));
    EXPECT_NE(dynamic_cast<const BAPCombinerParallel*>(held->getWrapped()), nullptr);
}

} // namespace
} // namespace vehicleFireTest
