/*
 * Checks how the move behaviour turns a bot's waypoint into an urgency and then into a plan, for
 * soldiers, boats and aircraft, and how it is built from setting names. computeUrgency comes
 * first, because it initiates the pattern; createPlan then reads the bot's waypoint and, through
 * its equipment handle, its position. The bot holds the resulting plan, which the pattern hands
 * back while nothing relevant has changed. Plans are destroyed through the pattern that made them.
 * The information manager, the landing zone finder and the behaviour registry are global, so
 * fixtures and tests set them up and take them down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIManagers.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/InformationManager.h"
#include "AIBot/Waypoint.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotBehaviourPattern/BBMoveTo.h"
#include "AIUtils/AIEnums.h"

namespace bbMoveToTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

// A bot reduced to its equipment handle, waypoint and plan, in public fields that tests set
// directly. It owns the waypoint but not the plan: setPlan and the destructor free nothing, so
// whoever drops a plan must destroy it.
struct WalkingBot final : Bot {
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getBotNumber() const override { return 0; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    Waypoint* getWaypoint() const override { return waypoint.get(); }
    // The former waypoint is destroyed here, so no pointer to it may be kept across this call.
    void setWaypoint(std::unique_ptr<Waypoint> w) override { waypoint = std::move(w); }
    BAPStatement* getPlan() const override { return plan; }
    void setPlan(BAPStatement* p) override { plan = p; }
    bool isPlanValid() const override { return plan != nullptr; }
    int32_t getPlayerId() const override { return 1; }

    uint32_t equipment = 0;
    std::unique_ptr<Waypoint> waypoint;
    BAPStatement* plan = nullptr;
};

// A manager of exactly one bot. The behaviour is given just an index: getBot answers any with this
// bot, while getBotOrNull knows only index 0.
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

    WalkingBot bot;
};

class BBMoveToTest : public ::testing::Test {
protected:
    BBMoveToTest()
    {
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_handle = informationManager->addInformation(m_record.get());
        // This handle leads to the bot's position, so exchanging it is enough to move the bot.
        bots.bot.equipment = m_handle;
        behaviour.resetBot(0);
    }
    ~BBMoveToTest() override
    {
        // The plan goes while the pattern that made it still exists. In a derived fixture the boat
        // and aircraft are already gone by now, so their plans must be dropped before the test
        // ends.
        if (bots.bot.plan != nullptr)
            bots.bot.plan->destroy(behaviour.getPattern());
        informationManager->removeInformation(m_handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }

    std::unique_ptr<InformationManager> m_ownManager;
    // The bot stands at (100, 0, 100), from which the distances in the tests are measured.
    std::unique_ptr<DummyInformation> m_record = std::make_unique<DummyInformation>(Vec3(100, 0, 100), 1, 0);
    uint32_t m_handle = 0;
    OneBot bots;
    // The 3 given to behaviour and pattern is the creator id found later on the plans. The bot
    // manager is declared earlier and so outlives the behaviour.
    BBMoveTo behaviour{3, 0, std::make_unique<BBPGotoWaypointsInfantery>(3), {}, nullptr, nullptr};
};

TEST_F(BBMoveToTest, TheWaypointsUrgencyMakesThePlanAndHoldPositionSilencesIt)
{
    bots.bot.setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 1, std::deque<RoutePoint>{{Vec3(300, 0, 300), -1}}));
    // The last argument is a weight: this distant waypoint is worth a full 1, and a weight of 0.5
    // halves it.
    EXPECT_FLOAT_EQ(behaviour.computeUrgency(0, true, 0.5f), 0.5f);
    ASSERT_TRUE(behaviour.getPattern()->isInitiated(0));
    BAPStatement* plan = behaviour.getPattern()->createPlan(&bots.bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getInfoKind(), BAPInfoWrapper::Waypoint);
    EXPECT_EQ(wrapper->getVector().x, 300.0f);
    auto* steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 2u);
    EXPECT_EQ(steps->getChildren().front()->getId(), ai::BAPSTSoldierPose);
    EXPECT_EQ(steps->getChildren().back()->getId(), ai::BAPSTMoveTo);
    // The pattern can return the running plan only if the bot holds it, so it is stored before the
    // second request.
    bots.bot.plan = plan;

    // An unchanged waypoint keeps the running plan.
    EXPECT_EQ(behaviour.getPattern()->createPlan(&bots.bot), plan);

    // A hold-position call heard at full level brings the urgency to 0 and withdraws the pattern,
    // though the waypoint is still set. The bot is then free to choose again.
    AIRadio radio(4);
    radio.subscribe(ai::RMLocalHoldPosition, 10.0f, 1.0f);
    radio.sendMessage(ai::RMLocalHoldPosition, 0, 9, Vec3(), 0.0f, true);
    ASSERT_EQ(radio.getMessageLevel(ai::RMLocalHoldPosition, 0), 1.0f);
    EXPECT_EQ(behaviour.computeUrgency(0, true, 0.5f), 0.0f);
    EXPECT_FALSE(behaviour.getPattern()->isInitiated(0));
    EXPECT_TRUE(behaviour.isReselectable(0));
}

TEST_F(BBMoveToTest, AnAreaWaypointEndsTheMoveWithinFiftyMetres)
{
    // The waypoint is 50 from the bot along z, exactly on the limit, which still counts as
    // arrived.
    bots.bot.setWaypoint(std::make_unique<WPPatrol>(20.0f, 2, std::deque<RoutePoint>{{Vec3(100, 0, 150), -1}}));
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    bots.bot.plan = behaviour.getPattern()->createPlan(&bots.bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(bots.bot.plan);
    ASSERT_NE(wrapper, nullptr);
    auto* move =
        dynamic_cast<BAPAMoveToFinding*>(static_cast<BAPCombinerSerial*>(wrapper->getWrapped())->getChildren().back());
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->getEndCondition()->test(&bots.bot));  // 50 away: done
    // The end condition looks up the bot's equipment at each test, so a second record one metre
    // further back moves the bot without a new plan. The record is a local variable and must leave
    // the manager before it goes out of scope.
    DummyInformation farther(Vec3(100, 0, 99), 1, 0);
    const uint32_t handle = informationManager->addInformation(&farther);
    bots.bot.equipment = handle;
    EXPECT_FALSE(move->getEndCondition()->test(&bots.bot));  // 51 away
    bots.bot.equipment = m_handle;
    informationManager->removeInformation(handle);
}

TEST_F(BBMoveToTest, NoWaypointOrAnUnknownKindGivesNoPlan)
{
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    bots.bot.setWaypoint(std::make_unique<WPPosition>(Vec3(1, 0, 1)));
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);  // the bot's own place is never urgent
    // This waypoint is urgent, yet the infantry pattern has no plan for its kind. A caller must
    // therefore accept a null plan even after a positive urgency.
    bots.bot.setWaypoint(std::make_unique<WPMoveTo>(10.0f, 10.0f, 1, 1, std::deque<RoutePoint>{{Vec3(300, 50, 300), -1}}));
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(behaviour.getPattern()->createPlan(&bots.bot), nullptr);
}

// A landing zone from (90, 90) to (130, 120); its points are fixed.
class FixedZone final : public WaypointLandingZone {
public:
    // The finder is a lambda without captures, so it reaches the zone through a static pointer.
    // Only one zone may exist at a time, and it answers to id 0.
    FixedZone()
    {
        s_zone = this;
        AI::setLandingZoneFinder([](int32_t id) -> const WaypointLandingZone* { return id == 0 ? s_zone : nullptr; });
    }
    ~FixedZone() override
    {
        // The finder is cleared first, so it can no longer hand out the zone being destroyed.
        AI::setLandingZoneFinder(nullptr);
        s_zone = nullptr;
    }
    // Squared distance on the ground to the rectangle, 0 inside it; the y of a corner is the
    // world's z. From (100, 0, 60), dx is 0 and dz is 90 - 60 = 30, giving 900.
    float squaredDistance(const Vec3& p) const override
    {
        const float dx = std::max({m_min.x - p.x, 0.0f, p.x - m_max.x});
        const float dz = std::max({m_min.y - p.z, 0.0f, p.z - m_max.y});
        return dx * dx + dz * dz;
    }
    bool getBeachPoint(int32_t, Vec2& out) const override
    {
        out = Vec2(110.0f, 120.0f);
        return true;
    }
    bool getApproachPoint(int32_t, Vec2& out, float distance) const override
    {
        // The point moves inward from the edge at z = 90: a distance of 10 gives (100, 100), the
        // goal the boat test expects.
        out = Vec2(100.0f, 90.0f + distance);
        return true;
    }
    const Vec2& getMinCorner() const override { return m_min; }
    const Vec2& getMaxCorner() const override { return m_max; }
    const std::string& getName() const override { return m_name; }

private:
    static inline FixedZone* s_zone = nullptr;
    Vec2 m_min{90.0f, 90.0f};
    Vec2 m_max{130.0f, 120.0f};
    std::string m_name = "North";
};

class BoatAndAircraftTest : public BBMoveToTest {
protected:
    // The plan the behaviour's pattern builds now, held by the bot.
    BAPStatement* plan(BBMoveTo& by)
    {
        EXPECT_GT(by.computeUrgency(0, true, 1.0f), 0.0f);
        // The bot still holds its former plan during this call, so the pattern can keep it or
        // build another.
        BAPStatement* made = by.getPattern()->createPlan(&bots.bot);
        bots.bot.plan = made;
        return made;
    }
    // Takes the behaviour whose pattern made the plan, and clears the pointer so that the base
    // destructor does not destroy it again.
    void drop(BBMoveTo& by)
    {
        if (bots.bot.plan != nullptr)
            bots.bot.plan->destroy(by.getPattern());
        bots.bot.plan = nullptr;
    }
    // Puts the bot at p until the next call.
    void moveBotTo(const Vec3& p)
    {
        // The manager holds a raw pointer to the old record, so it is removed before the
        // assignment frees it. The new handle goes to the bot and to m_handle, which the
        // destructor removes.
        informationManager->removeInformation(m_handle);
        m_record = std::make_unique<DummyInformation>(p, 1, 0);
        m_handle = informationManager->addInformation(m_record.get());
        bots.bot.equipment = m_handle;
    }

    FixedZone zone;
    BBMoveTo boat{3, 0, std::make_unique<BBPGotoWaypointsBoat>(3), {}, nullptr, nullptr};
    BBMoveTo aircraft{3, 0, std::make_unique<BBPGotoWaypoints3d>(3), {}, nullptr, nullptr};
};

// Inside its zone a landing boat drives straight at the beach with input 1
// held for as long as the plan runs; outside, it takes a path to the
// approach point; the plan names the zone's middle or that point.
TEST_F(BoatAndAircraftTest, ABoatLandsOnTheBeachOnceInsideTheZone)
{
    bots.bot.setWaypoint(std::make_unique<WPBeachLanding>(4, 0, "North", 0));
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan(boat));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getCreatorId(), 3);
    // The zone's middle: (90 + 130) / 2 = 110 and (90 + 120) / 2 = 105. The boat itself steers for
    // the beach point at z = 120.
    EXPECT_EQ(wrapper->getVector(), Vec3(110.0f, 0.0f, 105.0f));
    auto* steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 1u);
    auto* loop = dynamic_cast<BAPFlowCWhile*>(steps->getChildren().front());
    ASSERT_NE(loop, nullptr);
    auto* together = dynamic_cast<BAPCombinerParallel*>(loop->getBody());
    ASSERT_NE(together, nullptr);
    EXPECT_EQ(together->getMode(), BAPCombinerParallel::Any);
    ASSERT_EQ(together->getChildren().size(), 2u) << "no look-ahead: one control turns and looks";
    auto* straight = dynamic_cast<BAPAMoveToDirect*>(together->getChildren().front());
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->getTarget(), Vec3(110.0f, 0.0f, 120.0f));
    auto* hold = dynamic_cast<BAPATriggerContinously*>(together->getChildren().back());
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->getControl(), 1);
    // Control 1 as a bit mask: 1 << 1 = 2.
    EXPECT_EQ(hold->getInputMask(), 2u);
    EXPECT_EQ(plan(boat), wrapper) << "kept while the waypoint stays unchanged";

    // The bot is now 30 outside the zone. The waypoint is the same, but the goal becomes the
    // approach point, so the landing plan must not be kept.
    moveBotTo(Vec3(100.0f, 0.0f, 60.0f));
    wrapper = dynamic_cast<BAPInfoWrapper*>(plan(boat));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getVector(), Vec3(100.0f, 0.0f, 100.0f));
    auto* move = dynamic_cast<BAPAMoveToFinding*>(wrapper->getWrapped());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getRadius(), 10.0f);
    drop(boat);

    // A boat on an area waypoint lets go of its controls on arrival.
    bots.bot.setWaypoint(std::make_unique<WPPatrol>(20.0f, 2, std::deque<RoutePoint>{{Vec3(300, 0, 300), -1}}));
    wrapper = dynamic_cast<BAPInfoWrapper*>(plan(boat));
    ASSERT_NE(wrapper, nullptr);
    steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 2u);
    EXPECT_EQ(steps->getChildren().front()->getId(), ai::BAPSTMoveTo);
    EXPECT_EQ(steps->getChildren().back()->getId(), ai::BAPSTResetControls);
    drop(boat);
}

// Aircraft fly kind 6 at its first value's clearance and kind 7 at its
// further value's; any change rebuilds the plan, even to the same goal.
TEST_F(BoatAndAircraftTest, AnAircraftFliesToItsWaypointAtItsClearance)
{
    const std::deque<RoutePoint> route{{Vec3(300, 50, 300), -1}, {Vec3(600, 50, 300), -1}};
    bots.bot.setWaypoint(std::make_unique<WPMoveTo>(40.0f, 120.0f, 75, 2, route));
    // The flight is the plan itself, with no wrapper around it, and it heads for the route's first
    // point.
    auto* fly = dynamic_cast<BAPAMoveTo3d*>(plan(aircraft));
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->getCreatorId(), 3);
    EXPECT_EQ(fly->getTarget(), Vec3(300, 50, 300));
    EXPECT_EQ(fly->getFurtherValue(), 75.0f);
    EXPECT_EQ(plan(aircraft), fly);
    // Only the clearance differs, 90 instead of 75. Comparing goals alone would wrongly keep the
    // old plan.
    bots.bot.setWaypoint(std::make_unique<WPMoveTo>(40.0f, 120.0f, 90, 2, route));
    fly = dynamic_cast<BAPAMoveTo3d*>(plan(aircraft));
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->getFurtherValue(), 90.0f);

    bots.bot.setWaypoint(std::make_unique<WPPatrol3d>(30.0f, 10.0f, 2.0f, 100.0f, route));
    fly = dynamic_cast<BAPAMoveTo3d*>(plan(aircraft));
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->getFurtherValue(), 100.0f);

    // The urgency is positive but this pattern does not fly such a waypoint. The null plan also
    // leaves the base destructor nothing to destroy.
    bots.bot.setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 1, route));
    EXPECT_EQ(plan(aircraft), nullptr);
}

TEST(BBMoveToMaker, TheSettingsBuildTheBehaviourWithItsPatterns)
{
    tovi::tw::AI::reset();
    // The count makes room for index 1, and the name is registered before anything is constructed
    // under it.
    IAISettingsModifier::getInstance()->setBehaviourCount(3);
    BotBehaviourManager* registry = BotBehaviourManager::getInstance();
    ASSERT_NE(registry, nullptr);
    registry->setBehaviour(1, "MoveTo");
    std::string error;
    std::unique_ptr<BotBehaviour> onFoot(
        registry->constructBehaviour("MoveTo", "BBMoveTo", "BBPGotoWaypointInfantery", 0, 0, "", nullptr, error));
    ASSERT_NE(dynamic_cast<BBMoveTo*>(onFoot.get()), nullptr) << error;
    EXPECT_NE(dynamic_cast<BBPGotoWaypointsInfantery*>(onFoot->getPattern()), nullptr);
    std::unique_ptr<BotBehaviour> driving(
        registry->constructBehaviour("MoveTo", "BBMoveTo", "BBPGotoWaypoint2d", 0, 0, "", nullptr, error));
    EXPECT_NE(dynamic_cast<BBPGotoWaypoints2d*>(driving->getPattern()), nullptr);
    std::unique_ptr<BotBehaviour> boat(
        registry->constructBehaviour("MoveTo", "BBMoveTo", "BBPGotoWaypointBoat", 0, 0, "", nullptr, error));
    EXPECT_NE(dynamic_cast<BBPGotoWaypointsBoat*>(boat->getPattern()), nullptr);
    std::unique_ptr<BotBehaviour> flying(
        registry->constructBehaviour("MoveTo", "BBMoveTo", "BBPGotoWaypoint3d", 0, 0, "", nullptr, error));
    EXPECT_NE(dynamic_cast<BBPGotoWaypoints3d*>(flying->getPattern()), nullptr);
    tovi::tw::AI::kill();
}

} // namespace
} // namespace bbMoveToTest
