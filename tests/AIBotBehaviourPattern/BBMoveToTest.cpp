#include <gtest/gtest.h>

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
using tovi::kov2::Vec3;

struct WalkingBot final : Bot {
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getBotNumber() const override { return 0; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    Waypoint* getWaypoint() const override { return waypoint.get(); }
    void setWaypoint(std::unique_ptr<Waypoint> w) override { waypoint = std::move(w); }
    BAPStatement* getPlan() const override { return plan; }
    void setPlan(BAPStatement* p) override { plan = p; }
    bool isPlanValid() const override { return plan != nullptr; }
    int32_t getPlayerId() const override { return 1; }

    uint32_t equipment = 0;
    std::unique_ptr<Waypoint> waypoint;
    BAPStatement* plan = nullptr;
};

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
        bots.bot.equipment = m_handle;
        behaviour.resetBot(0);
    }
    ~BBMoveToTest() override
    {
        if (bots.bot.plan != nullptr)
            bots.bot.plan->destroy(behaviour.getPattern());
        informationManager->removeInformation(m_handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }

    std::unique_ptr<InformationManager> m_ownManager;
    std::unique_ptr<DummyInformation> m_record = std::make_unique<DummyInformation>(Vec3(100, 0, 100), 1, 0);
    uint32_t m_handle = 0;
    OneBot bots;
    BBMoveTo behaviour{3, 0, std::make_unique<BBPGotoWaypointsInfantery>(3), {}, nullptr, nullptr};
};

TEST_F(BBMoveToTest, TheWaypointsUrgencyMakesThePlanAndHoldPositionSilencesIt)
{
    bots.bot.setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 1, std::deque<RoutePoint>{{Vec3(300, 0, 300), -1}}));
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
    bots.bot.plan = plan;

    // An unchanged waypoint keeps the running plan.
    EXPECT_EQ(behaviour.getPattern()->createPlan(&bots.bot), plan);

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
    bots.bot.setWaypoint(std::make_unique<WPPatrol>(20.0f, 2, std::deque<RoutePoint>{{Vec3(100, 0, 150), -1}}));
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    bots.bot.plan = behaviour.getPattern()->createPlan(&bots.bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(bots.bot.plan);
    ASSERT_NE(wrapper, nullptr);
    auto* move =
        dynamic_cast<BAPAMoveToFinding*>(static_cast<BAPCombinerSerial*>(wrapper->getWrapped())->getChildren().back());
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->getEndCondition()->test(&bots.bot));  // 50 away: done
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
    bots.bot.setWaypoint(std::make_unique<WPMoveTo>(10.0f, 10.0f, 1, 1, std::deque<RoutePoint>{{Vec3(300, 50, 300), -1}}));
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(behaviour.getPattern()->createPlan(&bots.bot), nullptr);
}

TEST(BBMoveToMaker, TheSettingsBuildTheBehaviourWithItsPatterns)
{
    tovi::tw::AI::reset();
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
    tovi::tw::AI::kill();
}

} // namespace
} // namespace bbMoveToTest
