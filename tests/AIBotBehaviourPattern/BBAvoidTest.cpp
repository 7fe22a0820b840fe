/*
 * Checks how a bot dodges moving bodies, from the plain geometry up to the plan it follows. The
 * free functions come first, mostly on tables of relative positions and headings. The fixture then
 * drives a BBAvoid and its pattern for bot 0: setAvoidTarget starts an evasion, a full urgency
 * update or withdraw ends it, and createPlan turns the stored threat into steps. The bot's own
 * body and the threat are records reached by handle through the global informationManager, which
 * must therefore exist before they are added. The last test builds the same classes by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIManagers.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/InformationManager.h"
#include "AIBot/Waypoint.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotBehaviourPattern/BBAvoid.h"
#include "AIUtils/AIEnums.h"

namespace bbAvoidTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

// Swerve angles are in radians, so 30 degrees is about 0.5236 in the table that uses this.
constexpr float c_degree = 3.14159265f / 180.0f;

TEST(PredictContact, FindsTheFirstTouchWithinTheLookAhead)
{
    // p and v are the other body's position and velocity relative to the bot, T is the look-ahead
    // time and R the sum of both radii. A contact of 1 means a touch within T, 0 means none.
    struct Case {
        const char* name;
        Vec3 p;
        Vec3 v;
        float T;
        float R;
        float contact;
        float time;
    };
    // The slow case would touch after 7 / 0.19, about 37 seconds, well inside its look-ahead of
    // 1000. It still expects no contact, so so low a closing speed is ignored by rule and not for
    // lack of time.
    const Case cases[] = {
        // Ten apart, closing at 5, radii summing to 3: (10 - 3) / 5.
        {"head on", {10, 0, 0}, {-5, 0, 0}, 5.0f, 3.0f, 1.0f, 1.4f},
        {"head on beyond the look-ahead", {10, 0, 0}, {-5, 0, 0}, 1.0f, 3.0f, 0.0f, 0.0f},
        // The closest approach 2 off the line: (10 - sqrt(9 - 4)) / 5.
        {"oblique", {10, 0, 2}, {-5, 0, 0}, 5.0f, 3.0f, 1.0f, (10.0f - std::sqrt(5.0f)) / 5.0f},
        {"passing wide", {10, 0, 4}, {-5, 0, 0}, 5.0f, 3.0f, 0.0f, 0.0f},
        {"moving apart", {10, 0, 0}, {5, 0, 0}, 5.0f, 3.0f, 0.0f, 0.0f},
        {"too slow ever to count", {10, 0, 0}, {-0.19f, 0, 0}, 1000.0f, 3.0f, 0.0f, 0.0f},
        {"standing still", {10, 0, 0}, {0, 0, 0}, 1000.0f, 3.0f, 0.0f, 0.0f},
        // Overlapping bodies touch now, moving or not.
        {"overlapping", {2, 0, 0}, {0, 0, 0}, 1.0f, 3.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1, a time no case expects, so a call that reports a touch without
        // writing the time fails.
        Vec3 point(-1, -1, -1);
        float time = -1.0f;
        EXPECT_EQ(AI::predictContact(c.p, c.v, 2, c.T, c.R, point, time), c.contact) << c.name;
        // Without a contact the point and time are not checked; they have a meaning here just
        // after a hit.
        if (c.contact == 0.0f)
            continue;
        // Head on, 1.4 seconds bring the other body to 10 - 7 = 3, the sum of the radii. The point
        // is thus its centre, not the spot where the surfaces meet.
        EXPECT_NEAR(time, c.time, 1e-5f) << c.name;
        // The contact point is where the other body is then, relative to the bot.
        EXPECT_NEAR(point.x, c.p.x + c.time * c.v.x, 1e-4f) << c.name;
        EXPECT_NEAR(point.z, c.p.z + c.time * c.v.z, 1e-4f) << c.name;
    }
}

TEST(JudgeBody, FastObjectsAreDangersAndSlowOnesObstacles)
{
    // An AvoidBody lists position, velocity, radius and mass. The soldier stands still, so the
    // relative velocity below equals the car's own.
    const AI::AvoidBody soldier{{0, 0, 0}, {0, 0, 0}, 1.0f, 80.0f};
    // A car of 1000 kg coming at 5 from 10 away: 1000 x 5 / 10.
    const AI::AvoidBody car{{10, 0, 0}, {-5, 0, 0}, 2.0f, 1000.0f};
    // The last two arguments are the look-ahead time and the speed that divides obstacles from
    // dangers. The car's 5 is above that 2, and contact comes at (10 - 3) / 5 = 1.4.
    AI::AvoidVerdict verdict = AI::judgeBody(soldier, car, 2, 5.0f, 2.0f);
    EXPECT_FLOAT_EQ(verdict.danger, 500.0f);
    EXPECT_FALSE(verdict.obstacle);
    EXPECT_NEAR(verdict.contactTime, 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(verdict.relativeVelocity.x, -5.0f);

    // Walking at 5 into a car that rolls at 1: on course, but it counts as standing.
    const AI::AvoidBody walker{{0, 0, 0}, {5, 0, 0}, 1.0f, 80.0f};
    const AI::AvoidBody rolling{{10, 0, 0}, {1, 0, 0}, 2.0f, 1000.0f};
    // The closing speed is 5 - 1 = 4, above the limit of 2, yet the car is judged by its own speed
    // of 1. Judged by closing speed, a parked car would become a danger to a bot running towards
    // it.
    verdict = AI::judgeBody(walker, rolling, 2, 5.0f, 2.0f);
    EXPECT_TRUE(verdict.obstacle);
    EXPECT_EQ(verdict.danger, 0.0f);

    // Already touching and fast: both an obstacle and a danger.
    const AI::AvoidBody touching{{2, 0, 0}, {-5, 0, 0}, 2.0f, 1000.0f};
    verdict = AI::judgeBody(soldier, touching, 2, 5.0f, 2.0f);
    EXPECT_TRUE(verdict.obstacle);
    // The danger is divided by the distance between the centres, 2, and not by the contact time,
    // which is 0 for overlapping bodies. That gives 2500.
    EXPECT_FLOAT_EQ(verdict.danger, 1000.0f * 5.0f / 2.0f);

    // Two centres in one point: finite.
    const AI::AvoidBody onTop{{0, 0, 0}, {-5, 0, 0}, 2.0f, 1000.0f};
    // The distance is 0 here, so a plain division would give infinity, which would outrank any
    // finite danger.
    EXPECT_TRUE(std::isfinite(AI::judgeBody(soldier, onTop, 2, 5.0f, 2.0f).danger));

    // Off course: nothing at all.
    const AI::AvoidBody wide{{10, 0, 20}, {-5, 0, 0}, 2.0f, 1000.0f};
    // The car passes 20 to the side while the radii add up to 3.
    verdict = AI::judgeBody(soldier, wide, 2, 5.0f, 2.0f);
    EXPECT_FALSE(verdict.obstacle);
    EXPECT_EQ(verdict.danger, 0.0f);
}

TEST(SwerveAngle, ThirtyDegreesToTheSideTheCrossingAsks)
{
    // Vec2 holds the world's x and z, and toThreat runs from the vehicle to the threat. Both
    // crossing headings stand at 90 degrees to the vehicle's, under the limit of 105, so there the
    // crossing decides the sign.
    struct Case {
        const char* name;
        Vec2 threatHeading;
        Vec2 toThreat;
        float angle;
    };
    // The vehicle heads along +z.
    const Case cases[] = {
        {"crossing towards -x", {-1, 0}, {10, 10}, -30.0f * c_degree},
        {"crossing towards +x", {1, 0}, {-10, 10}, 30.0f * c_degree},
        // More than 105 degrees apart: always the same way.
        {"head on", {0, -1}, {0, 10}, 30.0f * c_degree},
        // The same heading: away from the side the threat is on along the way.
        {"following, threat ahead", {0, 1}, {0, 10}, 30.0f * c_degree},
        {"followed, threat behind", {0, 1}, {0, -10}, -30.0f * c_degree},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AI::swerveAngle(Vec2(0, 1), c.threatHeading, c.toThreat), c.angle, 1e-6f) << c.name;
}

TEST(EvasionPoint, StepsAlongTheDiagonalAwayFromTheThreat)
{
    // Starts as the opposite of what the first call must write, so an output left untouched fails.
    bool behind = true;
    // Walking along +z with the threat ahead on the right (+x): forward left.
    Vec2 point = AI::evasionPoint(Vec2(10, 10), Vec2(0, 1), Vec2(5, 5), behind);
    // The third argument is an offset from the bot, not a map position: (5, 5) is ahead on the
    // right, whereas the map point (5, 5) would lie behind a bot at (10, 10). The step is 1 long,
    // 0.7071 on each axis.
    EXPECT_NEAR(point.x, 10.0f - 0.7071f, 1e-4f);
    EXPECT_NEAR(point.y, 10.0f + 0.7071f, 1e-4f);
    EXPECT_FALSE(behind);
    // On the left: forward right.
    point = AI::evasionPoint(Vec2(10, 10), Vec2(0, 1), Vec2(-5, 5), behind);
    EXPECT_NEAR(point.x, 10.0f + 0.7071f, 1e-4f);
    EXPECT_FALSE(behind);
    AI::evasionPoint(Vec2(10, 10), Vec2(0, 1), Vec2(0, -5), behind);
    // The flag was false after the call before, so this true must come from the last one.
    EXPECT_TRUE(behind);
}

// Holds the bot state the pattern works on. The bot owns its waypoint but not its plan: setPlan
// just stores the pointer, so whoever replaces a plan has to destroy the old one.
struct StandingBot final : Bot {
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getBotNumber() const override { return 0; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    Waypoint* getWaypoint() const override { return waypoint.get(); }
    void setWaypoint(std::unique_ptr<Waypoint> w) override { waypoint = std::move(w); }
    BAPStatement* getPlan() const override { return plan; }
    void setPlan(BAPStatement* p) override { plan = p; }

    uint32_t equipment = 0;
    std::unique_ptr<Waypoint> waypoint;
    BAPStatement* plan = nullptr;
};

// getBotOrNull knows index 0 alone, whereas getBot hands out the same bot for any index.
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

    StandingBot bot;
};

// A bot at (100, 100) and a threat record at (110, 100); no grids and no
// pathfinding exist, so nothing is near and no free cell is known.
class BBAvoidTest : public ::testing::Test {
protected:
    BBAvoidTest()
    {
        // The manager is global. One that already exists is used and left in place; the destructor
        // clears the pointer just when this fixture made the manager.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_own = informationManager->addInformation(&m_ownRecord);
        m_threat = informationManager->addInformation(&m_threatRecord);
        // The equipment handle leads to the bot's own record and so to its position.
        bots.bot.equipment = m_own;
        behaviour.resetBot(0);
    }
    ~BBAvoidTest() override
    {
        // A plan the bot still holds is destroyed through its pattern, which is alive here because
        // members die after this body.
        if (bots.bot.plan != nullptr)
            bots.bot.plan->destroy(behaviour.getPattern());
        // The records are members of the fixture, so the manager has to let go of them before they
        // die.
        informationManager->removeInformation(m_own);
        informationManager->removeInformation(m_threat);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    // The cast relies on behaviour being built with an avoid pattern, as it is below.
    BBPAvoid& pattern() { return static_cast<BBPAvoid&>(*behaviour.getPattern()); }

    // Declared first and so destroyed last, after the records and the behaviour.
    std::unique_ptr<InformationManager> m_ownManager;
    DummyInformation m_ownRecord{Vec3(100, 0, 100), 1, 0};
    DummyInformation m_threatRecord{Vec3(110, 0, 100), 1, 0};
    uint32_t m_own = 0;
    uint32_t m_threat = 0;
    OneBot bots;
    BBAvoid behaviour{2, 0, std::make_unique<BBPAvoidCollisionInfantery>(2), {}, nullptr, nullptr};
};

TEST_F(BBAvoidTest, NoDangerWithdrawsThePatternAndGivesUrgencyZero)
{
    // This call alone initiates the pattern; no urgency has to be computed first.
    pattern().setAvoidTarget(0, Vec3(), m_threat, Vec3(-5, 0, 0), 1.4f);
    ASSERT_TRUE(pattern().isInitiated(0));
    // A cheap update keeps a running evasion.
    behaviour.computeUrgency(0, false, 1.0f);
    EXPECT_TRUE(pattern().isInitiated(0));
    // A full update judges the surroundings anew. With no grids it finds nothing, so it ends the
    // evasion that the cheap update left running.
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(behaviour.getUrgency(0), 0.0f);
    EXPECT_FALSE(pattern().isInitiated(0));
    EXPECT_EQ(behaviour.getTarget(0), 0u);
    EXPECT_TRUE(behaviour.isReselectable(0));  // it was evading
    // The reselectable mark lasts for the update that ended the evasion. The next one, even a
    // cheap one, finds nothing running and takes it back.
    EXPECT_EQ(behaviour.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_FALSE(behaviour.isReselectable(0));
}

TEST_F(BBAvoidTest, WithoutAFreeCellTheSoldierKeepsToHisGoalUntilTheTimerEnds)
{
    // The end of this route, (100, 200), is the goal the move has to fall back on.
    bots.bot.setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 1, std::deque<RoutePoint>{{Vec3(100, 0, 200), -1}}));
    pattern().setAvoidTarget(0, Vec3(), m_threat, Vec3(-5, 0, 0), 1.4f);
    BAPStatement* plan = pattern().createPlan(&bots.bot);
    auto* steps = dynamic_cast<BAPCombinerSerial*>(plan);
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 2u);
    EXPECT_EQ(steps->getChildren().front()->getId(), ai::BAPSTSoldierPose);
    auto* move = dynamic_cast<BAPAMoveToDirect*>(steps->getChildren().back());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getTarget().x, 100.0f);
    EXPECT_EQ(move->getTarget().z, 200.0f);
    // The two conditions are joined by Or, so the move ends as soon as either holds.
    EXPECT_EQ(dynamic_cast<BAPConOr*>(move->getEndCondition())->getConditions().size(), 2u);
    // The bot has to hold the plan from here on, or the next createPlan would have nothing to
    // drop.
    bots.bot.plan = plan;

    // Withdrawn, the pattern drops the bot's plan and makes none.
    pattern().withdraw(0);
    EXPECT_EQ(pattern().createPlan(&bots.bot), nullptr);
    EXPECT_EQ(bots.bot.plan, nullptr);

    // A threat whose record is gone gives no plan either.
    pattern().setAvoidTarget(0, Vec3(), 0, Vec3(-5, 0, 0), 1.4f);
    // The pattern is initiated again here, so the null comes from handle 0 leading to no record
    // and not from the withdrawal.
    EXPECT_EQ(pattern().createPlan(&bots.bot), nullptr);
}

TEST(BBAvoidMaker, TheSettingsBuildTheBehaviourWithItsPatterns)
{
    tovi::tw::AI::reset();
    // Three behaviours give the indices 0 to 2, so the count is set before index 2 gets its name.
    IAISettingsModifier::getInstance()->setBehaviourCount(3);
    BotBehaviourManager* registry = BotBehaviourManager::getInstance();
    ASSERT_NE(registry, nullptr);
    registry->setBehaviour(2, "Avoid");
    std::string error;
    // The caller owns the returned behaviour. Classes are picked by string, so the casts below are
    // what prove that the right types were built.
    std::unique_ptr<BotBehaviour> onFoot(
        registry->constructBehaviour("Avoid", "BBAvoid", "BBPAvoidCollisionInfantery", 0, 0, "", nullptr, error));
    ASSERT_NE(dynamic_cast<BBAvoid*>(onFoot.get()), nullptr) << error;
    EXPECT_NE(dynamic_cast<BBPAvoidCollisionInfantery*>(onFoot->getPattern()), nullptr);
    // The behaviour class stays the same and just the pattern's name differs, which shows that the
    // two are chosen independently.
    std::unique_ptr<BotBehaviour> driving(
        registry->constructBehaviour("Avoid", "BBAvoid", "BBPAvoidCollision2d", 0, 0, "", nullptr, error));
    ASSERT_NE(driving, nullptr) << error;
    EXPECT_NE(dynamic_cast<BBPAvoidCollision2d*>(driving->getPattern()), nullptr);
    tovi::tw::AI::kill();
}

} // namespace
} // namespace bbAvoidTest
