// The reduced-detail move entries on a real AI object in a test world: the
// object placed by the entry (step, height, up row), its physics held and
// woken again at full detail, the boat's water and beach, and the light
// entries' report once per bot and level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../AI/AITestSupport.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AILODManager.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/EntryReducedDetail.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IPhysicsNode.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using namespace halvo::test;

namespace reducedDetailEntriesTest {
namespace {

// Time stands still at 0, but each frame lasts 0.5. With the walker's top speed of 10, one run of
// an entry covers at most 5.
class StepClock final : public IAITimer {
public:
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return 0.5f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
};

// Ground at a fixed height with a fixed normal; water at its own level.
class FlatGround final : public IAIEnvironment {
public:
    float getTerrainHeightAndNormal(float, float, Vec3& n) override
    {
        n = normal;
        return height;
    }
    float getWaterLevel(float, float) override { return water; }

    float height = 2.0f;
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Far below the ground at 2, so a test meets water only when it raises this level itself.
    float water = -100.0f;

    // The searches from here on leave their output lists untouched, so the entries find no other
    // units, cover or control points to react to.
    void findFriendlyUnitsNear(std::vector<uint32_t>&, const Vec3&, AIObject*) override {}
    void findUnitsNear(std::vector<uint32_t>&, const Vec3&, float, int32_t, const Information*) override {}
    void findAroundObject(std::vector<uint32_t>&, AIObject*) override {}
    void findEnemyUnitsNear(std::vector<uint32_t>&, AIObject*, float) override {}
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>&, const Vec3&, float, int32_t, bool, const AIInformationFilter*) override {}
    void findInRadiusOfObject(
        std::vector<uint32_t>&, float, AIObject*, int32_t, bool, const AIInformationFilter*) override
    {
    }
    bool isLineBlocked(const Vec3&, const Vec3&, const std::vector<IObject*>&, bool, float, bool) override
    {
        return false;
    }
    int32_t countControlPointsOfTeam(int32_t) override { return 0; }
    void getControlPoint(int32_t, Vec3&, float&) override {}
    float getTerrainHeight(float, float) override { return height; }
    float getHeightAboveTerrain(const Vec3&) override { return 0.0f; }
    int32_t getTerrainMaterial(float, float) override { return 0; }
    void getTerrainNormal(float, float, Vec3& n) override { n = normal; }
    float getTerrainSlope(float, float) override { return 0.0f; }
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t) override { return {}; }
    Vec3 getSpawnGroupPosition(int32_t) override { return Vec3(); }
    int32_t getControlPointTeam(int32_t) override { return 0; }
    int32_t findControlPointInBox(const Vec2&, const Vec2&) override { return -1; }
    AIInformationGrid* getInformationGrid(int32_t, bool) override { return nullptr; }
    float getGravity() override { return -9.81f; }
    void giveDamage(IObject*, Bot*, float) override {}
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

// Every object is a soldier of the stance the test sets.
class StanceGame final : public IAIGameQueries {
public:
    // Installs itself for the soldier queries and is taken out again on destruction. As a fixture
    // member it is still installed while the fixture's destructor body runs, because members are
    // destroyed after that body.
    StanceGame() { AI::setGameQueries(this); }
    ~StanceGame() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject*) override { return true; }
    int32_t getActiveItem(IObject*) override { return 0; }
    int32_t getRounds(IObject*) override { return 0; }
    int32_t getMagazineCount(IObject*) override { return 0; }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    int32_t getSoldierStance(IObject*) override { return stance; }
    // The tests use 1 for standing and 3 for lying. The move entries scale their speed and height
    // by it.
    int32_t stance = 1;
};

// A physics node that only keeps its values: enough to see it held and woken.
class RestNode final : public RefCounted<IPhysicsNode> {
public:
    void setObject(IObject* object) override { m_object = object; }
    IObject* getObject() override { return m_object; }
    void attachHook(IPhysicsNode*) override {}
    IPhysicsNode* getParentNode() override { return nullptr; }
    float getBoundingRadius() override { return 1.0f; }
    const Mat4& getAbsoluteMatrix() override { return m_matrix; }
    void setAbsoluteMatrix(const Mat4& matrix) override { m_matrix = matrix; }
    // There is no parent node, so the relative matrix and position are simply the absolute ones.
    const Mat4& getRelativeMatrix() override { return m_matrix; }
    // The matrix is the one source of the position. The cached vector is refreshed from row 3 on
    // each call, so a reference taken earlier changes when the position is asked for again after a
    // move.
    const Vec3& getAbsolutePosition() override { return m_position = m_matrix.getRow(3); }
    void setAbsolutePosition(const Vec3& position) override { m_matrix.setRow(3, position); }
    const Vec3& getRelativePosition() override { return getAbsolutePosition(); }
    const Vec3& getVelocity() override { return m_velocity; }
    const Vec3& getRotationalVelocity() override { return m_zero; }
    void setVelocity(const Vec3& velocity) override { m_velocity = velocity; }
    void setRotationalVelocity(const Vec3&) override {}
    void addVelocity(const Vec3& velocity) override { m_velocity += velocity; }
    void addRotationalVelocity(const Vec3&) override {}
    void setPositionalAcceleration(const Vec3&) override {}
    void setRotationalAcceleration(const Vec3&) override {}
    void setPositionalFriction(const Vec3&) override {}
    void setRotationalFriction(const Vec3&) override {}
    void addVelocityAtPoint(const Vec3&, const Vec3&) override {}
    void addVelocityAtRelativePoint(const Vec3&, const Vec3&) override {}
    void addAccelerationAtPoint(const Vec3&, const Vec3&) override {}
    void addAccelerationAtRelativePoint(const Vec3&, const Vec3&) override {}
    void addFriction(const Vec3&, const Vec3&) override {}
    Vec3& getVelocityAtPoint(Vec3& out, const Vec3&) override { return out = m_velocity; }
    // The four acceleration and friction getters hand out the same scratch vector, so a value
    // written through one of them shows up in the others.
    Vec3& getPositionalAcceleration() override { return m_scratch; }
    Vec3& getRotationalAcceleration() override { return m_scratch; }
    Vec3& getPositionalFriction() override { return m_scratch; }
    Vec3& getRotationalFriction() override { return m_scratch; }
    void setDragOffset(const Vec3&) override {}
    const Vec3& getDragOffset() override { return m_zero; }
    void update(float) override {}
    void setDrag(float) override {}
    float getDrag() override { return 0.0f; }
    void setMass(float) override {}
    float getMass() override { return 1.0f; }
    void setCenterOfMassOffset(const Vec3&) override {}
    const Vec3& getCenterOfMassOffset() override { return m_zero; }
    void setInertiaModifier(const Vec3&) override {}
    const Vec3& getInertiaModifier() override { return m_zero; }
    void setGravityModifier(float) override {}
    void setDisabled(bool) override {}
    bool isDisabled() override { return false; }
    void setDepthInWater(float) override {}
    float getDepthInWater() override { return 0.0f; }
    void resetMotion() override { m_velocity = Vec3(); }
    // Zero and below both count as resting. putToRest stops at 0, so a count below 0 can only come
    // from setRestCounter, which is how the physics test tells a held node from one merely at
    // rest.
    bool isAtRest() override { return m_rest <= 0; }
    void putToRest() override { m_rest = 0; }
    void wakeUp() override { m_rest = c_physicsNodeRestCount; }
    void setRestCounter(int32_t count) override { m_rest = count; }
    int32_t getRestCounter() override { return m_rest; }
    bool isMobile() override { return true; }
    bool isPointNode() override { return false; }

private:
    IObject* m_object = nullptr;
    Mat4 m_matrix = Mat4::identity();
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_zero;
    Vec3 m_scratch;
    // Starts awake, so a negative count seen later was written by the entry under test.
    int32_t m_rest = c_physicsNodeRestCount;
};

class LevelBot final : public Bot {
public:
    LevelBot()
    {
        // Sets the bit of every input channel, so a test can write and read back the throttle
        // without preparing that channel first.
        for (uint32_t index = 0; index < io::PlayerInput::c_channelCount; ++index)
            input.setInputBit(index, true);
    }
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    std::string getPlayerName() const override { return "Walker"; }
    int32_t getTeam() const override { return 1; }
    int32_t getBotNumber() const override { return 7; }
    int32_t getLodLevel() const override { return level; }
    void setLodLevel(int32_t value) override { level = value; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    io::PlayerInput* getPlayerInput() override { return &input; }
    // There is no path behind this bot: it counts as being on its last leg from the start, so
    // arriving can end the whole move.
    bool isOnLastLeg() const override { return true; }
    void setWantedPose(int32_t pose) override { wantedPose = pose; }

    // The tests call their entries directly, so this level does not choose the entry. It matters
    // for the light entry's report and is rewritten by the level of detail manager through
    // setLodLevel.
    int32_t level = AILODManager::Light;
    uint32_t equipment = 0;
    io::PlayerInput input;
    int32_t wantedPose = 0;
};

// The bot alone, far from a player who never comes.
class OneBotWorld final : public ILODWorld {
public:
    // Keeps only a reference, so the bot must outlive this world.
    explicit OneBotWorld(Bot& bot) : m_bot(bot) {}
    void listPlayers(std::vector<int32_t>& ids) override
    {
        ids.clear();
        if (player)
            ids.push_back(1);
    }
    bool readPlayer(int32_t, PlayerState& state) override
    {
        // The position is written even when there is no player; only the return value says whether
        // it counts.
        state.position = Vec3(0.0f, 0.0f, 0.0f);
        return player;
    }
    uint32_t getBotCount() override { return 1; }
    Bot* getBot(uint32_t) override { return &m_bot; }
    bool readBot(Bot&, Vec3& position, float& speed) override
    {
        // A fixed place 10 away from the player's origin. It does not follow the test body, so
        // walking the body about cannot change the level that the manager works out.
        position = Vec3(10.0f, 0.0f, 0.0f);
        speed = 0.0f;
        return true;
    }
    // Switches the one player, id 1, on and off for both listPlayers and readPlayer.
    bool player = false;

private:
    Bot& m_bot;
};

// Stands in for a move statement towards a point or towards an object, depending on the id given.
// It is both the action that the entry executes and the access through which way point, radius,
// status and pose are exchanged.
class StandInMove final : public BAPAction, public BAPMoveToAccess {
public:
    explicit StandInMove(ai::BAPStatementType id) : BAPAction(nullptr), m_id(id) {}
    ai::BAPStatementType getId() const override { return m_id; }
    // No end condition, so a move under test can end only by arriving or by losing its target.
    BAPCondition* getEndCondition() const override { return nullptr; }
    bool update(Bot*) override { return true; }
    Vec2 getNextWaypoint(bool& isValid) override
    {
        isValid = true;
        return waypoint;
    }
    float getArrivalRadius() override { return 1.0f; }
    void setStatus(int32_t value) override { status = value; }
    int32_t getStatus() const override { return status; }
    uint32_t getTargetHandle() const override { return target; }
    // A fixed answer that differs from the bot's initial wanted pose of 0, which proves that the
    // entry passed it on.
    int32_t choosePose(float, float, float, const Vec3&) override { return 2; }

    // The second component is the world's z, so this point lies 100 along +z, far beyond a single
    // step of 5.
    Vec2 waypoint{0.0f, 100.0f};
    // Starts at -1 so that the 0 written by an entry can be told from an untouched status.
    int32_t status = -1;
    uint32_t target = 0;

private:
    ai::BAPStatementType m_id;
};

// The values before execution matter, since success and finished are passed by reference: an entry
// that leaves them alone reads as a success that is still running.
struct Step {
    bool result = false;
    bool success = true;
    bool finished = false;
};

// Builds one walker per test: a box without geometry, carrying an AI object with a physical and a
// mobile plug-in. The bot refers to it by an information handle, and the entries move the box
// itself, which is where the tests read their results. Members are constructed before the
// constructor body, so the clock, ground and game queries are already there when the templates and
// objects are made.
class ReducedDetailEntryTest : public ::testing::Test {
protected:
    ReducedDetailEntryTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setNSides 2");
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        // The order matters: maxSpeed and turnRadius name no plug-in and belong to the one created
        // just before, WalkerLegs. Both plug-ins must exist before the template adds them by name.
        for (const char* line :
            {"AITemplatePlugIn.create Physical WalkerBody", "AITemplatePlugIn.create Mobile WalkerLegs",
                "AITemplatePlugIn.maxSpeed 10", "AITemplatePlugIn.turnRadius 1", "AITemplate.create Walker",
                "AITemplate.addPlugIn WalkerBody", "AITemplate.addPlugIn WalkerLegs"})
            runAI(line);
        body = objectTemplateManager->getTemplateByName("Box")->createObject();
        // Already at the resting height, ground 2 plus lodHeight 0.75, so a run on flat ground
        // changes the height only through the stance.
        body->setAbsolutePosition(Vec3(0.0f, 2.75f, 0.0f));
        ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Walker"), body);
        body->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // Gives up the creator's reference; from here the body's component keeps the object alive.
        // The raw pointer stays usable only until the body is released.
        ai->release();
        ai->setSide(1);
        // The entries reach the body through this handle. It is asked for side 1, the same value
        // as the bot's team.
        bot.equipment = ai->getInformation(1);
        // The limiter is shared between tests, so reports remembered from an earlier one would
        // suppress those counted here.
        AI::reportLimiter().clearAll();
    }
    ~ReducedDetailEntryTest() override
    {
        // The body goes first, and its AI object with it, while the managers set up in the
        // constructor are still there. The fixture's members outlive this whole body.
        body->release();
        AI::reportLimiter().clearAll();
        AI::kill();
    }
    Step run(BAPEntry& entry, BAPStatement& statement)
    {
        Step s;
        s.result = entry.execute(&statement, &bot, s.success, s.finished);
        return s;
    }
    // Matrix rows: 1 is up, 2 is forward and 3 is the position.
    Vec3 position() const { return body->getAbsoluteMatrix().getRow(3); }
    Vec3 up() const { return body->getAbsoluteMatrix().getRow(1); }
    Vec3 forward() const { return body->getAbsoluteMatrix().getRow(2); }

    TemplateTestWorld m_world;
    StepClock clock;
    FlatGround ground;
    StanceGame game;
    LevelBot bot;
    IObject* body = nullptr;
    AIObject* ai = nullptr;
    MessageCapture capture;
};

TEST_F(ReducedDetailEntryTest, MediumEntriesPlaceTheObjectAStepOnAtTheirHeight)
{
    // Facing +z towards (0, 100), dt 0.5, top speed 10, ground at 2 (lodHeight
    // 0.75).
    struct Case {
        const char* name;
        int32_t stance;
        float advance;
        float height;
    };
    // Advance is speed times dt times a share: 10 * 0.5 * 0.6 = 3 for the vehicle, 10 * 0.5 = 5
    // standing and 10 * 0.5 * 0.25 = 1.25 lying. Height is 2 + 0.75 = 2.75, and lying takes off
    // 0.5 to give 2.25.
    const Case cases[] = {
        {"vehicle", 1, 3.0f, 2.75f}, // 0.6 of the speed
        {"soldier standing", 1, 5.0f, 2.75f}, {"soldier lying", 3, 1.25f, 2.25f}, // a quarter of the speed, 0.5 lower
    };
    for (const Case& c : cases) {
        // The cases share one body, so each starts from the same pose. The matrix must be set
        // first, because it also carries the position and would overwrite one set before it.
        body->setAbsoluteMatrix(Mat4::identity());
        body->setAbsolutePosition(Vec3(0.0f, 2.75f, 0.0f));
        game.stance = c.stance;
        std::unique_ptr<BAPEntry> entry;
        if (std::string(c.name) == "vehicle")
            entry = std::make_unique<EntryMoveToMedium>();
        else
            entry = std::make_unique<EntryMoveToMediumSoldier>();
        StandInMove move(ai::BAPSTMoveTo);
        // Pressed beforehand to show that the entry lets go of the throttle: it places the object
        // itself instead of driving it.
        bot.input.setInput(io::PIThrottle, 1.0f);
        const Step s = run(*entry, move);
        EXPECT_TRUE(s.result && s.success && !s.finished) << c.name;
        EXPECT_NEAR(position().z, c.advance, 1e-4f) << c.name;
        EXPECT_NEAR(position().x, 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(position().y, c.height, 1e-4f) << c.name;
        EXPECT_NEAR(forward().z, 1.0f, 1e-4f) << c.name;
        EXPECT_EQ(move.status, 0) << c.name;
        EXPECT_EQ(bot.input.getInput(io::PIThrottle), 0.0f) << c.name;
    }
    EXPECT_EQ(bot.wantedPose, 2);
    for (const char* text :
        {"Object is not physical.", "Object is not mobile.", "Vehicle with medium LOD has physics enabled"})
        EXPECT_FALSE(capture.contains(DTAssert, text)) << text;
}

TEST_F(ReducedDetailEntryTest, AVehicleTakesTheGroundsSlopeASoldierStaysUpright)
{
    const float s = std::sqrt(0.5f);
    // A unit normal, since 0.5 + 0.5 = 1, tilted 45 degrees against the direction of travel.
    ground.normal = Vec3(0.0f, s, -s); // rising towards +z
    EntryMoveToMedium vehicle;
    EntryMoveToMediumSoldier soldier;
    StandInMove move(ai::BAPSTMoveTo);
    run(vehicle, move);
    EXPECT_NEAR(up().y, s, 1e-4f);
    EXPECT_NEAR(up().z, -s, 1e-4f);
    // The forward stays square to the new up.
    EXPECT_NEAR(forward().x * up().x + forward().y * up().y + forward().z * up().z, 0.0f, 1e-4f);
    // Runs on the body that the vehicle has just tilted, so an upright result must have been set
    // by the soldier's entry and cannot be left over from the start.
    run(soldier, move);
    EXPECT_NEAR(up().y, 1.0f, 1e-4f);
}

TEST_F(ReducedDetailEntryTest, ABoatFloatsOnTheWaterOrLiesOnTheBeach)
{
    EntryMoveToMediumBoat boat;
    StandInMove move(ai::BAPSTMoveTo);
    // The depth of 5 - 2 = 3 exceeds the lodHeight of 0.75, so the boat rides at 5 + 0.75 = 5.75.
    // It stays upright although the ground below is tilted.
    ground.water = 5.0f; // 3 over the ground: afloat
    ground.normal = Vec3(0.6f, 0.8f, 0.0f);
    run(boat, move);
    EXPECT_NEAR(position().y, 5.75f, 1e-4f);
    EXPECT_NEAR(up().y, 1.0f, 1e-4f);
    // Now the depth is 2.5 - 2 = 0.5, under 0.75. The boat drops to the ground's own height of 2
    // and takes over its tilt.
    ground.water = 2.5f; // less than lodHeight of water: beached, on the ground's normal
    run(boat, move);
    EXPECT_NEAR(position().y, 2.0f,
        1e-3f); // the box has no height without a geometry
    EXPECT_NEAR(up().x, 0.6f, 1e-4f);
    // Its controls were released from its own (held) motion.
    EXPECT_FALSE(capture.contains(DTAssert, "botInfo"));
    EXPECT_FALSE(capture.contains(DTAssert, "botMobile"));
}

TEST_F(ReducedDetailEntryTest, AMoveToAnObjectThatIsGoneIsOver)
{
    EntryMoveToObjectMediumSoldier entry;
    StandInMove move(ai::BAPSTMoveToObject);
    // No object was registered under this handle. At medium detail a lost target ends the move as
    // a success, and the body must not take a last step towards the way point.
    move.target = 12345;
    const Vec3 before = position();
    const Step s = run(entry, move);
    EXPECT_TRUE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(position().z, before.z);
}

TEST_F(ReducedDetailEntryTest, ReducedDetailHoldsThePhysicsAndFullDetailWakesIt)
{
    // The object keeps the node it is given.
    auto* node = new RestNode;
    body->setComponent(c_iidPhysicsNode, node);
    ASSERT_EQ(physicsNodeOf(body), node);
    // A downward speed, so that the zero checked after the run shows the entry stopped the motion
    // as well as holding the node.
    node->setVelocity(Vec3(0.0f, -3.0f, 0.0f));
    EntryMoveToMediumSoldier medium;
    StandInMove move(ai::BAPSTMoveTo);
    run(medium, move);
    // Below zero means held, not just put to rest, which would leave exactly 0.
    EXPECT_LT(node->getRestCounter(), 0);
    EXPECT_EQ(node->getVelocity().y, 0.0f);
    EntryInfanteryMoveTo full;
    // The same node is used on purpose: the full-detail entry has to undo the hold left by the
    // medium one, or the body would stay frozen after a change of level.
    run(full, move);
    EXPECT_GT(node->getRestCounter(), 0);
}

TEST_F(ReducedDetailEntryTest, LightDetailReportsOncePerBotUntilItsLevelChanges)
{
    EntryMoveToLightSoldier entry;
    StandInMove move(ai::BAPSTMoveTo);
    move.waypoint = Vec2(0.0f, 12.0f);
    // Counts over everything captured since the test began, so later expectations are totals and
    // not differences.
    const auto reports = [&] {
        size_t count = 0;
        for (const auto& message : capture.messages())
            if (message.text.find("NOT IMPLEMENTED CORRECTLY") != std::string::npos)
                ++count;
        return count;
    };
    // No strategic path: the bot walks to the way point (5 a step) and finishes
    // there.
    Step s;
    // From 0 the three runs reach 5, 10 and 12: the last 2 are less than a step, so the bot lands
    // on the point instead of passing it.
    for (int i = 0; i < 3; ++i)
        s = run(entry, move);
    EXPECT_NEAR(position().z, 12.0f, 1e-4f);
    EXPECT_NEAR(position().y, 2.75f, 1e-4f);
    // Landing does not finish the move in the same run; the next run finds the bot already there
    // and ends it.
    EXPECT_FALSE(s.finished);
    s = run(entry, move);
    EXPECT_TRUE(s.finished && s.success);
    EXPECT_EQ(reports(), 1u);

    // A player comes near (Full) and leaves (Light): the bot reports again, once.
    OneBotWorld world(bot);
    AILODManager lod(100.0f, 1.0f, &world);
    world.player = true;
    // Players are refreshed before bots in both rounds, because the bot's level depends on which
    // players the manager knows.
    lod.updatePlayers();
    lod.updateBots();
    EXPECT_EQ(bot.level, AILODManager::Full);
    world.player = false;
    lod.updatePlayers();
    lod.updateBots();
    EXPECT_EQ(bot.level, AILODManager::Light);
    // The old way point has been reached. This one leaves 28 to go, so both of the following runs
    // are still walking, to 17 and 22.
    move.waypoint = Vec2(0.0f, 40.0f);
    run(entry, move);
    run(entry, move);
    // One report from the first four runs and one from these two: the change of level allowed
    // exactly one more.
    EXPECT_EQ(reports(), 2u);
}

} // namespace
} // namespace reducedDetailEntriesTest
