// Taking cover and roaming: the sectors danger and enemies fall into, the
// choice among them, the urgencies with their floors and fades, the
// soldier already hidden from its danger, and the fixed roam urgency.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIManagers.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "AIBotBehaviourPattern/BBRoam.h"
#include "AIBotBehaviourPattern/BBTakeCover.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/Curves.h"
#include "support/TestSupport.h"

namespace coverAndRoamTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

// Stands in for the game timer. No test passes it on by hand, so constructing it is all the setup
// there is. Time moves only when a test changes `now`; records are dated relative to it, for
// example `now - 3.0f` = 97.
class Clock final : public IAITimer {
public:
    float getTime() override { return now; }
    float getFrameTime() override { return 0.0f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    float now = 100.0f;
};

// The bot under test reduced to what the behaviours read. `records` is the input, `equipment` is
// the handle of the bot's own record, and `plan` is the current plan, which createPlan() compares
// with the danger and may clear.
struct ShotAtBot final : Bot {
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getBotNumber() const override { return 0; }
    int32_t getTeam() const override { return 1; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    const std::vector<FireRecord>& getFireRecords() const override { return records; }
    BAPStatement* getPlan() const override { return plan; }
    void setPlan(BAPStatement* p) override { plan = p; }
    bool isPlanValid() const override { return plan != nullptr; }
    IPlanInterpreter* getPlanInterpreter() const override { return interpreter; }
    uint32_t equipment = 0;
    IPlanInterpreter* interpreter = nullptr;
    BAPStatement* plan = nullptr;
    std::vector<FireRecord> records;
};

// Holds exactly one bot. getBot() ignores its index while getBotOrNull() answers only for 0, so
// tests must keep to bot 0.
class OneBot final : public IBotManager {
public:
    uint32_t getBotCount() override { return 1; }
    uint32_t getNumberOfActiveBots() override { return 1; }
    uint32_t getNumberOfDeactivatedBots() override { return 0; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    Bot* getBot(uint32_t) override { return &bot; }
    Bot* getBotOrNull(uint32_t index) override { return index == 0 ? &bot : nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return &bot; }
    void onEquipmentChanged(int32_t, IAIObject*) override {}
    void onBotKilled(int32_t) override {}
    void onBotSpawned(int32_t) override {}
    void addDamage(float, uint32_t, uint32_t) override {}
    tovi::kov2::world::IObject* getVehicleWantedBy(tovi::kov2::world::IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(tovi::kov2::world::IPlayer*, tovi::kov2::world::IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }
    ShotAtBot bot;
};

// A world whose only answer is whether lines are blocked.
class Sightlines final : public IAIEnvironment {
public:
    bool isLineBlocked(const Vec3& from, const Vec3& to, const std::vector<tovi::kov2::world::IObject*>&, bool, float,
                       bool) override
    {
        // Each query is kept, blocked or not, so a test can check where a line started and also
        // that no line was tested at all.
        lines.push_back({from, to});
        // Only the height of the starting point counts against `wall`. With a wall of 0.5 a line
        // starting at 0.2 is blocked and one starting at 0.75 is clear; the default lies so low
        // that only `blocked` can block.
        return blocked || from.y < wall;
    }
    bool blocked = false;
    float wall = -1.0e9f; // lines from below it are blocked
    std::vector<std::pair<Vec3, Vec3>> lines;

    void findFriendlyUnitsNear(std::vector<uint32_t>&, const Vec3&, AIObject*) override {}
    void findUnitsNear(std::vector<uint32_t>&, const Vec3&, float, int32_t, const Information*) override {}
    void findAroundObject(std::vector<uint32_t>&, AIObject*) override {}
    void findEnemyUnitsNear(std::vector<uint32_t>&, AIObject*, float) override {}
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>&, const Vec3&, float, int32_t, bool, const AIInformationFilter*) override {}
    void findInRadiusOfObject(std::vector<uint32_t>&, float, AIObject*, int32_t, bool,
                              const AIInformationFilter*) override
    {
    }
    int32_t countControlPointsOfTeam(int32_t) override { return 0; }
    void getControlPoint(int32_t, Vec3&, float&) override {}
    float getTerrainHeight(float, float) override { return 0.0f; }
    float getHeightAboveTerrain(const Vec3&) override { return 0.0f; }
    int32_t getTerrainMaterial(float, float) override { return 0; }
    void getTerrainNormal(float, float, Vec3&) override {}
    float getTerrainHeightAndNormal(float, float, Vec3&) override { return 0.0f; }
    float getTerrainSlope(float, float) override { return 0.0f; }
    float getWaterLevel(float, float) override { return 0.0f; }
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t) override { return {}; }
    Vec3 getSpawnGroupPosition(int32_t) override { return Vec3(); }
    int32_t getControlPointTeam(int32_t) override { return 0; }
    int32_t findControlPointInBox(const Vec2&, const Vec2&) override { return -1; }
    AIInformationGrid* getInformationGrid(int32_t, bool) override { return nullptr; }
    float getGravity() override { return -9.81f; }
    void giveDamage(tovi::kov2::world::IObject*, Bot*, float) override {}
    void findInBox(std::vector<uint32_t>&, const Vec2&, const Vec2&, int32_t, bool, const AIInformationFilter*) override
    {
    }
    void findObjectsA(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsB(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsC(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsD(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsE(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void getSecondaryHandles(std::vector<uint32_t>&, AIObject*) override {}
    void findInFrustum(std::vector<uint32_t>&, const AIFrustum&, int32_t, bool, float) override {}
    int32_t getTeamTickets(int32_t) override { return 0; }
    bool isSpawnGroupUsable(int32_t, int32_t) override { return false; }
};

// Builds a record whose threat is the same for every class in the table, so the result does not
// depend on the class of the soldier. With a decay rate of 1 the threat falls to threat / (age +
// 1).
FireRecord shotFrom(const Vec3& shooter, float time, float threat, bool direct)
{
    FireRecord r;
    r.shooterPosition = shooter;
    r.shotPosition = shooter;
    r.direct = direct;
    r.threat.fill(threat);
    r.time = time;
    r.decayRate = 1.0f;
    return r;
}

// The bot's own record (a soldier at (100, 0, 100) with physical and
// mobile records) and a bot manager holding it.
class CoverFixture : public ::testing::Test {
protected:
    CoverFixture()
    {
        // The urgencies read both curves, so the tables must be built before a test body runs.
        // Tests outside this fixture that need a curve call the builders themselves.
        AI::buildCurveLookup();
        AI::buildCurveSmoothStep();
        // The manager is a global. One is created only when none exists, and a filled
        // `m_ownManager` later tells the destructor that the global has to be cleared again.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_self.addPlugIn(new PhysicalInformation(&m_self, true));
        m_self.addPlugIn(new MobileInformation(&m_self, true));
        m_self.addPlugIn(new PlainInformationPlugIn(&m_self, IPIIndexControlInfo));
        m_selfHandle = informationManager->addInformation(&m_self);
        // This handle links bot 0 to `m_self`. The behaviours get only the bot's index, so the
        // position (100, 0, 100) expected in the plans comes through here.
        bots.bot.equipment = m_selfHandle;
    }
    ~CoverFixture() override
    {
        // `m_self` is a member and dies right after this body, so its handle has to leave the
        // manager first. A manager that existed before the fixture would otherwise keep a dangling
        // record.
        informationManager->removeInformation(m_selfHandle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }

    // Declared before `m_self` because members are destroyed in reverse order: an owned manager
    // thus outlives the record that was registered with it.
    std::unique_ptr<InformationManager> m_ownManager;
    DummyInformation m_self{Vec3(100, 0, 100), 1, 0};
    uint32_t m_selfHandle = 0;
    Clock clock;
    OneBot bots;
};

TEST(CoverSectors, OffsetsFallIntoTheirSectorsByEachNumbering)
{
    const struct {
        float x, z;
        // In these rows `axis` follows the signs of x and z: both not negative give 1, x >= 0 with
        // z < 0 gives 2. `diagonal` follows the longer offset: (-1, -2) gives 6 and (-2, -1) gives
        // 7, while the tie (-1, 1) goes to z with 4.
        int32_t axis, diagonal;      // roam and vehicle cover
        // The soldier's numbering is a different one and must not be mixed with the roam
        // numbering. (-1, -2) and (-2, -1) both give 3 and 5 here, though roaming tells them apart
        // by 6 and 7.
        int32_t first, second;       // the soldier's cover
    } cases[] = {
        {1.0f, 0.0f, 1, 5, 2, 4},    // straight along +x
        {0.0f, -1.0f, 2, 6, 1, 6},   // straight along -z: x = 0 counts as x >= 0
        {-1.0f, 1.0f, 0, 4, 0, 7},
        {-1.0f, -2.0f, 3, 6, 1, 5},
        {-2.0f, -1.0f, 3, 7, 3, 5},
        {2.0f, 1.0f, 1, 5, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        // No sector is numbered -1, so an output that roamSectors() leaves unwritten shows up as a
        // failure.
        int32_t a = -1;
        int32_t b = -1;
        AI::roamSectors(c.x, c.z, a, b);
        EXPECT_EQ(a, c.axis);
        EXPECT_EQ(b, c.diagonal);
        AI::infantryCoverSectors(c.x, c.z, a, b);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
}

TEST(CoverSectors, EqualSumsPickTheLowerSectorAndEachSectorKeepsItsGreatestSource)
{
    DangerSectors sectors;
    // The third argument goes to the first sector and the fourth to the second; the fifth is the
    // single danger by which sources compete. Sector 1 collects 0.5 + 0.5 = 1, the same as sector
    // 2, and the lower number is chosen.
    sectors.add(2, 6, 1.0f, 1.0f, 1.0f, DangerSource::object(7));
    sectors.add(1, 5, 0.5f, 0.5f, 0.5f, DangerSource::object(8));
    sectors.add(1, 5, 0.5f, 0.5f, 0.25f, DangerSource::object(9));
    EXPECT_EQ(sectors.getSum(1), 1.0f);
    EXPECT_EQ(sectors.choose(), 1) << "sectors 1 and 2 sum alike";
    EXPECT_EQ(sectors.getSource(1).handle, 8u) << "the greater single danger holds the sector";
    // Adds 0.1 to sector 6 and nothing to sector 2, so 6 leads with 1.1 against 1. Its source
    // stays object 7, since the earlier single danger of 1 is greater than 0.1.
    sectors.add(6, 2, 0.1f, 0.0f, 0.1f, DangerSource::object(10));
    EXPECT_EQ(sectors.choose(), 6) << "strictly greater wins";
    EXPECT_EQ(sectors.getSource(6).handle, 7u);
    // With nothing added choose() still returns a valid sector number, 0. Only the source kind
    // None tells this from a real danger in sector 0.
    EXPECT_EQ(DangerSectors().choose(), 0);
    EXPECT_EQ(DangerSectors().getSource(0).kind, DangerSource::None);
}

TEST(TakeCoverUrgency, ASourceNearerThanTenCountsAsTenAndASmallTotalGoesNegative)
{
    AI::buildCurveLookup();
    AI::buildCurveSmoothStep();
    const float atTen = BBTakeCover::urgencyFor(0.5f, 10.0f, 0.0f, 1.0f);
    for (float distance : {0.0f, 0.001f, 5.0f, 9.99f}) {
        const float u = BBTakeCover::urgencyFor(0.5f, distance, 0.0f, 1.0f);
        EXPECT_TRUE(std::isfinite(u));
        EXPECT_EQ(u, atTen) << distance;
    }
    // The two factors multiply: the weight of 2 doubles the urgency and the radio level of 1
    // doubles it again. The distance of 0 is raised to ten, which is why `atTen` can be the
    // reference.
    EXPECT_FLOAT_EQ(BBTakeCover::urgencyFor(0.5f, 0.0f, 1.0f, 2.0f), 4.0f * atTen) << "radio level and weight";
    // The next check rests on the curve being this low at 0.001, so a changed curve stops the test
    // here instead of failing below without a reason. Callers must expect urgencies under zero.
    ASSERT_LT(AI::curveLookup(0.001f), 0.19f);
    EXPECT_LT(BBTakeCover::urgencyFor(0.001f, 50.0f, 0.0f, 1.0f), 0.0f);
}

TEST(TakeCoverUrgency, AFireRecordFadesOutOverThreeSecondsAndADirectHitCountsTwice)
{
    const float now = 50.0f;
    // Two factors are at work, decay and fade. At an age of 1.5 the decay gives 1 / 2.5 = 0.4 and
    // the fade one half, so 0.2; a direct hit doubles that to 0.4. From three seconds on the fade
    // is 0 and doubling changes nothing.
    const struct {
        float age;
        bool direct;
        float expected;  // a threat of 1: decayed to 1 / (age + 1)
    } cases[] = {
        {0.0f, false, 1.0f},
        {1.5f, false, 0.5f / 2.5f},
        {1.5f, true, 1.0f / 2.5f},
        {3.0f, false, 0.0f},
        {3.0f, true, 0.0f},
        {10.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_FLOAT_EQ(BBTakeCoverInfantry::recordDanger(shotFrom(Vec3(), now - c.age, 1.0f, c.direct), 0, now),
                        c.expected);
    }
    // An index past the threat table has to yield no danger rather than read beyond the array,
    // even for a record of age 0.
    EXPECT_EQ(BBTakeCoverInfantry::recordDanger(shotFrom(Vec3(), now, 1.0f, false), 9, now), 0.0f)
        << "a class outside the table";
}

TEST(TakeCoverUrgency, AnEnemyBeyondItsWeaponsRangeAddsNothing)
{
    AI::buildCurveSmoothStep();
    // The factor is 1 minus the smooth step of d / range, and 0 from the range onwards. A distance
    // of 2 is used as it is, 2 / 100 = 0.02, without the floor of ten that urgencyFor() applies. A
    // range of 0 skips the division.
    const struct {
        float d, range, expected;
    } cases[] = {
        {50.0f, 0.0f, 1.0f},                                 // no weapon known: no cut
        {100.0f, 100.0f, 0.0f},
        {150.0f, 100.0f, 0.0f},
        {2.0f, 100.0f, 1.0f - AI::curveSmoothStep(0.02f)},
        {50.0f, 100.0f, 1.0f - AI::curveSmoothStep(0.5f)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BBTakeCoverInfantry::rangeFactor(c.d, c.range), c.expected) << c.d << " of " << c.range;
}

using SoldierCover = CoverFixture;

TEST_F(SoldierCover, AShotOfThreeSecondsAgoAddsNothingAFreshOneInitiatesThePatternAtTheShooter)
{
    BBTakeCoverInfantry behaviour(6, 0, std::make_unique<BBPTakeCoverInfantry>(6), {}, nullptr, nullptr);
    // The behaviour takes ownership of the pattern through the unique_ptr, so this raw pointer is
    // valid only as long as `behaviour` lives.
    auto* pattern = static_cast<BBPTakeCoverInfantry*>(behaviour.getPattern());
    behaviour.resetBot(0);

    // Exactly three seconds old, the edge at which the fade reaches 0. Even a direct hit with a
    // threat of 5 then gives no urgency, and the pattern must not be left initiated.
    bots.bot.records = {shotFrom(Vec3(130, 0, 100), clock.now - 3.0f, 5.0f, true)};
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_FALSE(pattern->isInitiated(0));

    // The expired record stays in the list, so the danger position checked below also proves that
    // the choice passed over the shooter at x = 130 and took the one at z = 60.
    bots.bot.records.push_back(shotFrom(Vec3(100, 0, 60), clock.now - 0.5f, 5.0f, false));
    const float urgency = behaviour.computeUrgency(0, true, 1.0f);
    EXPECT_GT(urgency, 0.0f);
    ASSERT_TRUE(pattern->isInitiated(0));
    EXPECT_TRUE(behaviour.isReselectable(0)) << "a new danger";
    const BBPTakeCoverBase::Danger& danger = pattern->getDanger(0);
    EXPECT_FALSE(danger.isObject);
    EXPECT_EQ(danger.dangerPosition.z, 60.0f);
    EXPECT_EQ(behaviour.getCover(0), 0xffffffffu) << "no cover around: the soldier stays where it is";

    // Twice the weight, twice the urgency; a cheap update keeps it.
    EXPECT_FLOAT_EQ(behaviour.computeUrgency(0, true, 2.0f), 2.0f * urgency);
    // The false flag asks for the cheap update: the urgency comes out as before, but the danger is
    // no longer new, so the behaviour stops being reselectable.
    EXPECT_FLOAT_EQ(behaviour.computeUrgency(0, false, 2.0f), 2.0f * urgency);
    EXPECT_FALSE(behaviour.isReselectable(0));

    // With no danger left the full update has to withdraw the initiation as well, otherwise the
    // pattern would stay ready to plan against a shooter that is gone.
    bots.bot.records.clear();
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_FALSE(pattern->isInitiated(0));
}

TEST_F(SoldierCover, WithoutAPatternNoDangerMakesTheBehaviourUrgent)
{
    BBTakeCoverInfantry onFoot(6, 0, nullptr, {}, nullptr, nullptr);
    BBTakeCover driving(6, 0, nullptr, {}, nullptr, nullptr);
    // The record is fresh and direct, so the zero urgencies come from the missing pattern alone. A
    // behaviour that cannot supply a plan must not compete with the others.
    bots.bot.records = {shotFrom(Vec3(100, 0, 60), clock.now - 0.5f, 5.0f, true)};
    EXPECT_EQ(onFoot.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(driving.computeUrgency(0, true, 1.0f), 0.0f);
}

TEST_F(SoldierCover, ASoldierTheDangerObjectCannotSeeHasNoUrgency)
{
    Sightlines world;
    BBTakeCoverInfantry behaviour(6, 0, std::make_unique<BBPTakeCoverInfantry>(6), {}, nullptr, nullptr);
    behaviour.resetBot(0);
    DummyInformation enemy(Vec3(100, 0, 140), 2, 0);
    // The record is a local object registered with the manager, so it has to be removed again
    // before this scope ends.
    const uint32_t enemyHandle = informationManager->addInformation(&enemy);
    const DangerSource source = DangerSource::object(enemyHandle);

    world.blocked = true;
    EXPECT_EQ(behaviour.urgencyWithDanger(0, m_self, source, true, 0xffffffffu, Vec3(100, 0, 100), 2.0f, 1.0f), 0.0f);
    // One query is enough for an object danger, and it runs from the enemy towards the soldier: it
    // starts at the enemy's z of 140 and above the ground height of 0.
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_GT(world.lines[0].first.y, 0.0f) << "from the enemy's eye";
    EXPECT_EQ(world.lines[0].first.z, 140.0f);

    world.blocked = false;
    const float seen = behaviour.urgencyWithDanger(0, m_self, source, true, 0xffffffffu, Vec3(100, 0, 100), 2.0f, 1.0f);
    // D = 40: curveLookup(T) x curveLookup(0.4).
    EXPECT_FLOAT_EQ(seen, AI::curveLookup(2.0f) * AI::curveLookup(0.01f * 40.0f));
    auto* pattern = static_cast<BBPTakeCoverInfantry*>(behaviour.getPattern());
    EXPECT_TRUE(pattern->getDanger(0).isObject);
    EXPECT_EQ(pattern->getDanger(0).dangerObject, enemyHandle);

    // A position danger is never tested for sight.
    world.lines.clear();
    FireRecord shot = shotFrom(Vec3(100, 0, 50), clock.now, 1.0f, false);
    // Every line counts as blocked now, yet the urgency must stay above 0: a remembered shot is a
    // place, not something that can lose sight of the soldier.
    world.blocked = true;
    EXPECT_GT(behaviour.urgencyWithDanger(0, m_self, DangerSource::record(shot), true, 0xffffffffu, Vec3(), 2.0f, 1.0f),
              0.0f);
    EXPECT_TRUE(world.lines.empty());
    informationManager->removeInformation(enemyHandle);
}

TEST_F(SoldierCover, WithoutCoverThePlanTurnsToTheShooterHoldsItsPlaceTakesAPoseAndWatches)
{
    halvo::test::NullPathfinding pathfinding;  // finds no valid cell: no cover anywhere
    BBTakeCoverInfantry behaviour(6, 0, std::make_unique<BBPTakeCoverInfantry>(6), {}, nullptr, nullptr);
    BotBehaviourPattern* pattern = behaviour.getPattern();
    behaviour.resetBot(0);
    bots.bot.records = {shotFrom(Vec3(100, 0, 60), clock.now - 0.5f, 5.0f, false)};
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    BAPStatement* plan = pattern->createPlan(&bots.bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getInfoKind(), BAPInfoWrapper::Cover);
    EXPECT_FALSE(wrapper->isTargetForm());
    // The wrapper carries the position of the danger the plan was made for, which is how the tests
    // tell an old plan from a rebuilt one.
    EXPECT_EQ(wrapper->getVector().z, 60.0f);
    auto* steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    std::vector<ai::BAPStatementType> kinds;
    for (BAPStatement* step : steps->getChildren())
        kinds.push_back(step->getId());
    // The order matters to the tests as well: this one takes the third step and the pose test the
    // fourth by position, so a step put in before them shifts both.
    EXPECT_EQ(kinds, (std::vector<ai::BAPStatementType>{ai::BAPSTWhile, ai::BAPSTResetControls, ai::BAPSTParallel,
                                                        ai::BAPSTIf, ai::BAPSTWhile}));
    // The move beside the pose chooser (stand; lie under more danger than 5 to 30; crouch never, the limit 0).
    auto* moving = dynamic_cast<BAPCombinerParallel*>(*std::next(steps->getChildren().begin(), 2));
    ASSERT_NE(moving, nullptr);
    ASSERT_EQ(moving->getChildren().size(), 2u);
    auto* chooser = dynamic_cast<BAPASoldierPose*>(moving->getChildren().front());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getDefaultPose(), 1);
    EXPECT_EQ(chooser->getFarPose(), 3);
    EXPECT_EQ(chooser->getNearPose(), 2);
    // The threshold is checked against its bounds and not a single value, so any choice from 5 to
    // 30 passes.
    EXPECT_GE(chooser->getThreshold(), 5.0f);
    EXPECT_LE(chooser->getThreshold(), 30.0f);
    auto* move = dynamic_cast<BAPAMoveToFinding*>(moving->getChildren().back());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getGoal().x, 100.0f) << "its own place";
    // The goal is a point on the ground plane, so its y holds the world's z. The 100 is the
    // soldier's z; his height is 0.
    EXPECT_EQ(move->getGoal().y, 100.0f);
    // createPlan() looks at the bot's current plan to decide between keeping and rebuilding, so
    // the plan has to be stored on the bot before the calls below.
    bots.bot.plan = plan;

    // The same danger keeps the plan; a shooter more than 3 away from the old one rebuilds it.
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(pattern->createPlan(&bots.bot), plan);
    // The shooter moves from z = 60 to 50, a distance of 10 and well over the limit of 3. The
    // rebuild destroys the first plan, so `plan`, `wrapper` and `move` must not be used after it.
    bots.bot.records = {shotFrom(Vec3(100, 0, 50), clock.now - 0.5f, 5.0f, false)};
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    BAPStatement* next = pattern->createPlan(&bots.bot);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(bots.bot.plan, nullptr) << "the old plan was destroyed";
    EXPECT_EQ(static_cast<BAPInfoWrapper*>(next)->getVector().z, 50.0f);
    // This plan was never given to the bot, so the test still has to destroy it, through the
    // pattern that made it.
    next->destroy(pattern);
}

// Runs the flow statements and keeps the first action it is asked to run.
class FirstAction final : public IPlanInterpreter {
public:
    bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override
    {
        // Flow statements execute themselves and come back here with their children, so the walk
        // goes down until it meets a real action.
        if (statement->isSelfExecuting())
            return statement->execute(bot, success, finished);
        // Only the first action is kept and later ones are ignored, so `reached` must be set back
        // to null before each new run.
        if (reached == nullptr)
            reached = statement;
        // Reports the action as going well but still running, so the flow has no reason to move on
        // to another one.
        success = true;
        finished = false;
        return true;
    }
    bool addEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool addEntry(BAPEntry*) override { return false; }
    bool removeEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool activateDefault(ai::BAPStatementType, ai::BotLodLevel) override { return false; }
    BAPStatement* reached = nullptr;
};

TEST_F(SoldierCover, InCoverTheSoldierTakesThePoseTheDangerSeesLeast)
{
    halvo::test::NullPathfinding pathfinding;
    FirstAction interpreter;
    // execute() receives only the bot, so the interpreter has to be reachable through it before
    // any step runs.
    bots.bot.interpreter = &interpreter;
    BBTakeCoverInfantry behaviour(6, 0, std::make_unique<BBPTakeCoverInfantry>(6), {}, nullptr, nullptr);
    BotBehaviourPattern* pattern = behaviour.getPattern();
    behaviour.resetBot(0);
    bots.bot.records = {shotFrom(Vec3(100, 0, 60), clock.now - 0.5f, 5.0f, false)};
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    Sightlines world;
    // The soldier's eye stands 0.75 above his position, crouching 0.2.
    struct Case {
        float wall;
        int32_t pose;
    } cases[] = {{-1.0e9f, 3}, {0.5f, 2}, {1.0f, 1}};
    for (const Case& c : cases) {
        // The bot's own plan stays null in this test, so each pass gets a new plan and destroys it
        // at the end.
        BAPStatement* plan = pattern->createPlan(&bots.bot);
        ASSERT_NE(plan, nullptr);
        auto* steps = static_cast<BAPCombinerSerial*>(static_cast<BAPInfoWrapper*>(plan)->getWrapped());
        // The fourth step is the condition that picks the pose in cover. It is run alone, without
        // the turn and the move before it.
        BAPStatement* pose = *std::next(steps->getChildren().begin(), 3);
        world.wall = c.wall;
        // Without this the interpreter would hold on to the pose of the previous pass, which was
        // destroyed together with its plan.
        interpreter.reached = nullptr;
        bool success = false;
        bool finished = false;
        pose->execute(&bots.bot, success, finished);
        auto* taken = dynamic_cast<BAPASoldierPose*>(interpreter.reached);
        ASSERT_NE(taken, nullptr) << c.wall;
        EXPECT_EQ(taken->getDefaultPose(), c.pose) << c.wall;
        world.wall = -1.0e9f;
        plan->destroy(pattern);
    }
}

using RoamFixture = CoverFixture;

TEST_F(RoamFixture, TheUrgencyIsFixedWhateverTheValuesAndTheBestSectorsEnemyIsTheTarget)
{
    BBRoam behaviour(7, 0, std::make_unique<BBPRoam2d>(7), {}, nullptr, nullptr);
    auto* pattern = static_cast<BBPRoam2d*>(behaviour.getPattern());
    const Vec3 here(100, 0, 100);
    // Values of 0.01 and 900 must both end at 0.8. In the second row 12 and 13 both lie at
    // negative x and z and so share roam sector 3; the greater value, 12, becomes the target.
    const struct {
        std::vector<RoamCandidate> candidates;
        uint32_t target;
    } cases[] = {
        {{{11, Vec3(150, 0, 100), 0.01f}}, 11},
        {{{11, Vec3(150, 0, 100), 50.0f}, {12, Vec3(50, 0, 60), 900.0f}, {13, Vec3(60, 0, 40), 1.0f}}, 12},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(behaviour.decide(0, here, c.candidates, 1.0f), 0.8f);
        EXPECT_EQ(behaviour.getTarget(0), c.target);
        ASSERT_TRUE(pattern->isInitiated(0));
        EXPECT_EQ(pattern->getPosition(0).x, 100.0f) << "the place of the evaluation";
    }
    // A candidate of value 0 counts as none: the urgency is 0, and the target and the initiation
    // of the previous decision are both taken back.
    EXPECT_EQ(behaviour.decide(0, here, {{11, Vec3(150, 0, 100), 0.0f}}, 1.0f), 0.0f) << "nothing worth it";
    EXPECT_FALSE(pattern->isInitiated(0));
    EXPECT_EQ(behaviour.getTarget(0), 0xffffffffu);
    EXPECT_EQ(behaviour.decide(0, here, {{11, Vec3(150, 0, 100), 3.0f}}, 0.0f), 0.0f) << "an order of weight 0";
    // On the ground the plan returns to the place of the evaluation, anew each time.
    EXPECT_FLOAT_EQ(behaviour.decide(0, here, {{11, Vec3(150, 0, 100), 3.0f}}, 1.0f), 0.8f);
    BAPStatement* plan = pattern->createPlan(&bots.bot);
    auto* move = dynamic_cast<BAPAMoveToFinding*>(plan);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getGoal().x, 100.0f);
    EXPECT_EQ(move->getGoal().y, 100.0f);
    bots.bot.plan = plan;
    // Unlike the cover pattern, this one does not keep a plan for an unchanged decision. The old
    // plan is destroyed on the way, so `plan` and `move` are dangling from here on.
    BAPStatement* again = pattern->createPlan(&bots.bot);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(bots.bot.plan, nullptr) << "the old one destroyed";
    again->destroy(pattern);
    // The cheap update withdraws.
    EXPECT_EQ(behaviour.computeUrgency(0, false, 5.0f), 0.0f);
    EXPECT_FALSE(pattern->isInitiated(0));
    EXPECT_TRUE(behaviour.isReselectable(0));
}

TEST(RoamWithoutPattern, ABehaviourWhosePatternWasRefusedStaysQuiet)
{
    // Created before the behaviour, so that a message from the constructor would be caught as well
    // as one from decide().
    halvo::test::MessageCapture capture;
    BBRoam behaviour(7, 0, nullptr, {}, nullptr, nullptr);
    EXPECT_EQ(behaviour.decide(0, Vec3(), {{11, Vec3(10, 0, 0), 3.0f}}, 1.0f), 0.0f);
    EXPECT_TRUE(capture.messages().empty());
}

float s_draws[8];
int s_drawIndex = 0;
// A plain function without arguments, so its script has to live in variables at file level. The
// index wraps after eight draws and never runs past the array.
float scriptedDraw() { return s_draws[s_drawIndex++ % 8]; }

TEST(RoamChoice, AnEqualSectorWinsOnlyWhenItsDrawIsAboveOneHalf)
{
    // Sectors 1 and 4 tie at 2 and all others are 0. The later one replaces the earlier only on a
    // draw strictly above one half, so 0.5 keeps sector 1 and 0.51 moves to 4.
    const float values[8] = {0, 2, 0, 0, 2, 0, 0, 0};
    const struct {
        float draw;
        int32_t sector;
    } cases[] = {{0.5f, 1}, {0.51f, 4}, {0.0f, 1}, {0.99f, 4}};
    for (const auto& c : cases) {
        // All eight slots get the same draw, so the result does not depend on how many draws
        // chooseSector() makes or for which sectors.
        for (float& d : s_draws)
            d = c.draw;
        s_drawIndex = 0;
        EXPECT_EQ(BBRoam::chooseSector(values, scriptedDraw), c.sector) << c.draw;
    }
}

TEST(CoverAndRoamMakers, TheSettingsBuildTheBehavioursWithTheirPatternsOnly)
{
    tovi::tw::AI::reset();
    // Behaviours 6 and 7 are registered below, so the count has to be at least 8 before that.
    IAISettingsModifier::getInstance()->setBehaviourCount(8);
    BotBehaviourManager* registry = BotBehaviourManager::getInstance();
    ASSERT_NE(registry, nullptr);
    registry->setBehaviour(6, "TakeCover");
    registry->setBehaviour(7, "Roam");
    std::string error;
    // constructBehaviour() hands back a raw pointer that the caller owns, hence the unique_ptr. On
    // failure `error` holds the reason, which the checks print.
    std::unique_ptr<BotBehaviour> onFoot(registry->constructBehaviour("TakeCover", "BBTakeCoverInfantry",
                                                                      "BBPTakeCoverInfantry", 0, 0, "", nullptr, error));
    ASSERT_NE(dynamic_cast<BBTakeCoverInfantry*>(onFoot.get()), nullptr) << error;
    EXPECT_NE(dynamic_cast<BBPTakeCoverInfantry*>(onFoot->getPattern()), nullptr);
    std::unique_ptr<BotBehaviour> driving(
        registry->constructBehaviour("TakeCover", "BBTakeCover", "BBPTakeCover", 0, 0, "", nullptr, error));
    EXPECT_NE(dynamic_cast<BBPTakeCover*>(driving->getPattern()), nullptr);
    // One behaviour class serves both patterns; they differ in the roam kind, which is read
    // through the common base BBPRoam.
    for (const char* name : {"BBPRoam2d", "BBPRoam3d"}) {
        std::unique_ptr<BotBehaviour> roam(registry->constructBehaviour("Roam", "BBRoam", name, 0, 0, "", nullptr, error));
        ASSERT_NE(dynamic_cast<BBRoam*>(roam.get()), nullptr) << error;
        auto* pattern = dynamic_cast<BBPRoam*>(roam->getPattern());
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->getRoamKind(), std::string(name) == "BBPRoam2d" ? BBPRoam::Ground : BBPRoam::Air);
    }
    tovi::tw::AI::kill();
}

} // namespace
} // namespace coverAndRoamTest
