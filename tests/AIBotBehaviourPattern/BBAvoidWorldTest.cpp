// The avoid behaviour on real AI objects: what the grids of the bot's side
// hold, moving by their physics nodes' velocities, becomes dangers and
// obstacles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AITemplateManagers.h"
#include "AI/AITestSupport.h"
#include "AI/IBotManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBotBehaviourPattern/BBAvoid.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/World/IPhysicsNode.h"
#include "AIBot/FacadePathQueries.h"

namespace tovi::kov2 {
// This module goes into m_world below, for the physics nodes that carry the velocities.
IModule* createModule_Engine_WorldPhysics();
}

namespace bbAvoidWorldTest {
namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;

// Every handle is an obstacle the planner may keep.
class AnyObstacleBody final : public IBotPathBody {
public:
    // The state is reset before it is filled, so nothing the caller left in it survives.
    bool getState(BotPathBodyState& state) override
    {
        state = BotPathBodyState();
        state.hasPhysical = state.hasMobile = true;
        state.radius = 1.0f;
        return true;
    }
    bool getLastValidPosition(Vec3&) override { return false; }
    // Each handle gets the same description, so none is turned away as unknown.
    bool describeObstacle(uint32_t, ObstacleDescription& d) override
    {
        d = ObstacleDescription();
        d.radius = 1.0f;
        return true;
    }
    // Each obstacle reports speed 0, under the limit of 2 that the overload without arguments
    // returns, so it counts as standing.
    bool getObstacleSpeed(uint32_t, float& speed) override
    {
        speed = 0.0f;
        return true;
    }
    uint32_t getTargetHandle() override { return 0; }
    uint32_t getStoredTargetHandle() override { return 0; }
    uint32_t getControlLinkHandle() override { return 0; }
    Waypoint* getWaypoint() override { return nullptr; }
    std::string getName() override { return "Alpha"; }
    int32_t getBotIndex() override { return 0; }
    // With getTime fixed at 0, this timeout cannot run out during a test.
    float getObstacleTimeout() override { return 10.0f; }
    float getObstacleSpeed() override { return 2.0f; }
    float getTime() override { return 0.0f; }
};

// Carries a real planner, so the obstacles that the behaviour reports can be read back from it.
// Its team 1 has to match the side that place() gives the objects and takes their handles from.
struct WalkingBot final : Bot {
    WalkingBot(IBotPathBody& body, IBotPathQueries& queries) : planner(body, queries) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return 1; }
    int32_t getBotNumber() const override { return 0; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    BotPathPlanner* getPathPlanner() override { return &planner; }

    uint32_t equipment = 0;
    BotPathPlanner planner;
};

// The bot cannot be made without a body and path queries, so the manager takes both and passes
// them on.
class OneBot final : public IBotManager {
public:
    OneBot(IBotPathBody& body, IBotPathQueries& queries) : bot(body, queries) {}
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
    IObject* getVehicleWantedBy(IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(IPlayer*, IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }

    WalkingBot bot;
};

class BBAvoidWorldTest : public ::testing::Test {
protected:
    BBAvoidWorldTest()
    {
        // The settings line below is a console command, so the console methods are registered
        // before it runs.
        AI::registerAIConsoleMethods();
        AI::reset();
        halvo::test::runAI("aiSettings.setNSides 2");
        // The grids span 0 to 512 both ways, and the tests place their objects between 100 and
        // 140. The number of sides is set before the grids are made.
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 512.0f, 512.0f);
        // Mobile physics: the nodes keep the velocities the tests give.
        halvo::test::TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        // Applies to the Box template created on the line before.
        halvo::test::TemplateTestWorld::run("ObjectTemplate.hasMobilePhysics 1");
        soldier = aiTemplate("Soldier", "Legs", 1.0f, 80.0f, {"AITemplate.addType ITSoldier"});
        car = aiTemplate("Car", "Wheels", 2.0f, 1000.0f, {});
    }
    ~BBAvoidWorldTest() override
    {
        // The objects go first, newest first, while the grids and managers that their AI objects
        // work with still exist. m_world is a member and outlives this body.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        AI::destroyInformationGrids();
        AI::kill();
    }

    // A mobile unit of the radius and mass (taken as measured).
    AITemplate* aiTemplate(const std::string& name, const std::string& prefix, float radius, float mass,
                           const std::vector<std::string>& extra)
    {
        // These script lines act on what was created last, so maxSpeed has to follow the Mobile
        // plug-in, and the plug-ins are made before the template adds them. The prefix keeps the
        // soldier's plug-ins apart from the car's.
        for (const std::string& line : std::vector<std::string>{"AITemplatePlugIn.create Physical " + prefix + "Body", "AITemplatePlugIn.create Mobile " + prefix,
              "AITemplatePlugIn.maxSpeed 5", "AITemplatePlugIn.create Unit " + prefix + "Unit",
              "AITemplate.create " + name, "AITemplate.addType ITMobile", "AITemplate.addPlugIn " + prefix + "Body",
              "AITemplate.addPlugIn " + prefix, "AITemplate.addPlugIn " + prefix + "Unit"})
            halvo::test::runAI(line);
        for (const std::string& line : extra)
            halvo::test::runAI(line);
        // The cast relies on this plug-in having been created as Physical above.
        auto* body = static_cast<AITemplatePhysical*>(AITemplatePlugInManager::getInstance()->getTemplate(prefix + "Body"));
        // The expected numbers rest on these values: the car's 1000 enters the danger, and the
        // radii 1 + 2 enter the contact time.
        body->m_radius = radius;
        body->m_mass = mass;
        body->m_initialised = true;
        return AITemplateManager::getInstance()->getTemplate(name);
    }

    // An object of side 1 at the position, moving at the velocity; its side-1 handle.
    uint32_t place(AITemplate* t, const Vec3& position, const Vec3& velocity)
    {
        // The reference from createObject is kept in m_objects and given back in the destructor.
        IObject* object = objectTemplateManager->getTemplateByName("Box")->createObject();
        object->setAbsolutePosition(position);
        m_objects.push_back(object);
        AIObject* ai = AI::createAIObject(*t, object);
        object->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // The object's component keeps the AI object alive from here on, which is why ai can still
        // be used after this release.
        ai->release();
        ai->setSide(1);
        auto* node = static_cast<IPhysicsNode*>(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode));
        EXPECT_NE(node, nullptr);
        // EXPECT_NE does not stop the test, so a missing node has to be caught here as well.
        if (node != nullptr)
            node->setVelocity(velocity);
        // Handles are taken per side; this is the one for side 1, the bot's own team.
        return static_cast<AIObjectReal*>(ai)->getHandle(1);
    }

    // Declared first, so the world is up before the constructor body runs its template commands
    // and is destroyed after the other members.
    halvo::test::TemplateTestWorld m_world{{createModule_Engine_WorldPhysics()}};
    std::vector<IObject*> m_objects;
    AITemplate* soldier = nullptr;
    AITemplate* car = nullptr;
    AnyObstacleBody body;
    // Built from body, which therefore has to be declared before it.
    OneBot bots{body, FacadePathQueries::instance()};
    BBAvoid behaviour{2, 0, std::make_unique<BBPAvoidCollisionInfantery>(2), {}, nullptr, nullptr};
};

TEST_F(BBAvoidWorldTest, AFastCarOnCourseIsTheDangerAndSlowOnesAreObstacles)
{
    // The bot walks at 2 towards a car coming at 3: closing at 5 from 10 with radii 1 + 2.
    bots.bot.equipment = place(soldier, Vec3(100, 0, 100), Vec3(2, 0, 0));
    // The car's own speed of 3 is above the limit of 2, which makes it a danger and not an
    // obstacle.
    const uint32_t coming = place(car, Vec3(110, 0, 100), Vec3(-3, 0, 0));
    // Another soldier on the same course is none of the avoid's business:
    // counted, he would add 80 x 5 / 6.
    place(soldier, Vec3(106, 0, 100), Vec3(-3, 0, 0));
    // A parked car he walks into, and one parked beside it.
    const uint32_t parked = place(car, Vec3(104, 0, 100), Vec3(0, 0, 0));
    // It stands 20 off his line, so he would never touch it, yet the list below expects it: a
    // standing car is reported even when it is not on course.
    const uint32_t beside = place(car, Vec3(104, 0, 120), Vec3(0, 0, 0));
    // A car passing far off.
    place(car, Vec3(105, 0, 140), Vec3(-3, 0, 0));

    // The weight 0.5 scales the danger of 500 to 250. Taken for a danger, the parked car on his
    // way would add 1000 x 2 / 4 = 500 before weighting.
    EXPECT_FLOAT_EQ(behaviour.computeUrgency(0, true, 0.5f), 0.5f * 1000.0f * 5.0f / 10.0f);
    EXPECT_EQ(behaviour.getTarget(0), coming);
    auto& pattern = static_cast<BBPAvoid&>(*behaviour.getPattern());
    ASSERT_TRUE(pattern.isInitiated(0));
    EXPECT_NEAR(pattern.getThreat(0)->contactTime, 1.4f, 1e-4f);
    // Starting an evasion leaves the bot not reselectable; BBAvoidTest sees the mark set when one
    // ends.
    EXPECT_FALSE(behaviour.isReselectable(0));
    std::vector<uint32_t> obstacles;
    bots.bot.planner.getPotentialObstacles(obstacles);
    // The comparison fixes the order too, and it shows that the moving cars and the other soldier
    // stay out of the list.
    EXPECT_EQ(obstacles, (std::vector<uint32_t>{parked, beside}));
}

TEST_F(BBAvoidWorldTest, WithNothingFastOnCourseTheUrgencyIsZero)
{
    bots.bot.equipment = place(soldier, Vec3(100, 0, 100), Vec3(2, 0, 0));
    // The car moves along z 110 and the bot along z 100, so they pass 10 apart against radii of 1
    // + 2.
    place(car, Vec3(110, 0, 110), Vec3(-3, 0, 0));  // misses by 10
    auto& pattern = static_cast<BBPAvoid&>(*behaviour.getPattern());
    // The bot's own handle serves as a target that has a record. What counts is that an evasion is
    // running, so the full update has something to withdraw.
    pattern.setAvoidTarget(0, Vec3(), bots.bot.equipment, Vec3(), 1.0f);
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_FALSE(pattern.isInitiated(0));
    EXPECT_EQ(behaviour.getTarget(0), 0u);
}

} // namespace
} // namespace bbAvoidWorldTest
