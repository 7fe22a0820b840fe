// The game's environment for the AI: the grids per side, the enemy search
// radius, spawn groups, control point indexes, the terrain's absence,
// damage away from a game server, and on a small level of AI objects the
// cover in range, the AI objects in a view frustum and the surface under a
// bot.
#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <vector>

#include "../AI/AITestSupport.h"
#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/World/TestWorld.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/TWEnvironment.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

TEST(TWEnvironment, TwoSidesHaveThreeGridsOfEachKind)
{
    AI::createInformationGrids(2, 4, 0.0f, 0.0f, 100.0f, 100.0f);
    TWEnvironment environment;
    EXPECT_EQ(IAIEnvironment::getInstance(), &environment);
    std::set<AIInformationGrid*> grids;
    for (int32_t side = 0; side <= 2; ++side)
        for (bool unit : {false, true})
            grids.insert(environment.getInformationGrid(side, unit));
    EXPECT_EQ(grids.size(), 6u);
    EXPECT_EQ(grids.count(nullptr), 0u);
    MessageCapture capture;
    EXPECT_EQ(environment.getInformationGrid(3, true), nullptr);
    EXPECT_EQ(environment.getInformationGrid(-1, false), nullptr);
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Invalid side ID 3", "Invalid side ID -1"}));
    {
        TWEnvironment second;
        EXPECT_TRUE(capture.contains(DTAssert, "Only one instance allowed"));
        EXPECT_EQ(IAIEnvironment::getInstance(), &second);
    }
    EXPECT_EQ(IAIEnvironment::getInstance(), nullptr);
    AI::destroyInformationGrids();
}

TEST(TWEnvironment, EnemySearchesWithoutARadiusReachFartherAroundAircraft)
{
    struct Case {
        float radius;
        bool air;
        float searched;
    };
    for (const Case& c : {Case{-1.0f, true, 600.0f}, Case{-1.0f, false, 75.0f}, Case{20.0f, true, 20.0f},
                          Case{0.0f, false, 0.0f}})
        EXPECT_EQ(AI::enemySearchRadius(c.radius, c.air), c.searched) << c.radius << " " << c.air;
}

// A spawn point a group can hold; nothing spawns at it.
class IdlePoint final : public RefCounted<world::ISpawnPoint> {
public:
    uint32_t getSpawnId() override { return 1; }
    bool spawn(world::IObject*, float) override { return false; }
    bool isSpawnBlocked(float) override { return false; }
};

// The game's spawn point manager as the world's for a scope.
struct SpawnGroups {
    SpawnGroups() : saved(world::spawnPointManager) { world::spawnPointManager = &manager; }
    ~SpawnGroups() { world::spawnPointManager = saved; }
    void filled(int32_t group, int32_t team)
    {
        world::SpawnGroup* made = manager.getOrCreateGroup(group);
        made->team = team;
        made->points.push_back(&point);
    }

    world::ISpawnPointManager* saved;
    world::TWSpawnPointManager manager;
    IdlePoint point;
};

TEST(TWEnvironment, SpawnGroupsOfATeamLeaveOutGroupsWithoutPoints)
{
    SpawnGroups groups;
    world::TWSpawnPointManager& manager = groups.manager;
    groups.filled(7, 2);
    groups.filled(2, 1);
    groups.filled(9, 1);
    manager.getOrCreateGroup(4)->team = 1;
    TWEnvironment environment;
    EXPECT_EQ(environment.getSpawnGroupsOfTeam(1), (std::vector<int32_t>{2, 9}));
    EXPECT_FALSE(environment.isSpawnGroupUsable(1, 0));
    EXPECT_FALSE(environment.isSpawnGroupUsable(1, 7)); // team 2's
    EXPECT_FALSE(environment.isSpawnGroupUsable(1, 50)); // unknown
    manager.getGroup(2)->onlyForHuman = true;
    EXPECT_FALSE(environment.isSpawnGroupUsable(1, 2));
    EXPECT_TRUE(environment.isSpawnGroupUsable(1, 9));
    const Vec3 none = environment.getSpawnGroupPosition(0);
    EXPECT_EQ(none.x, 0.0f);

    // No control points in this world: every index is reported.
    MessageCapture capture;
    Vec3 position(5.0f, 5.0f, 5.0f);
    float radius = 3.0f;
    environment.getControlPoint(-1, position, radius);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(environment.getControlPointTeam(0), 0);
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Illegal control point: -1", "Illegal control point: 0"}));
    EXPECT_EQ(environment.countControlPointsOfTeam(1), 0);
    EXPECT_EQ(environment.findControlPointInBox(Vec2(0.0f, 0.0f), Vec2(50.0f, 50.0f)), -1);
}

TEST(TWEnvironment, TerrainQueriesWithoutTerrainAreReported)
{
    geom::ITerrain* saved = geom::terrainBase;
    geom::terrainBase = nullptr;
    TWEnvironment environment;
    MessageCapture capture;
    Vec3 normal;
    EXPECT_EQ(environment.getTerrainSlope(1.0f, 1.0f), 0.0f);
    EXPECT_EQ(environment.getHeightAboveTerrain(Vec3(0.0f, 4.0f, 0.0f)), 4.0f);
    environment.getTerrainNormal(0.0f, 0.0f, normal);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(capture.texts(DTAssert).size(), 3u);
    EXPECT_TRUE(capture.contains(DTAssert, "No terrain present!"));
    // A line test without a terrain collider still asks the objects.
    capture.clear();
    EXPECT_FALSE(environment.isLineBlocked(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), {}, false, 0.0f, false));
    EXPECT_TRUE(capture.contains(DTAssert, "Terrain doesn't implement IVectorCollider"));
    geom::terrainBase = saved;
}

TEST(TWEnvironment, FlatGroundHasNoSlopeAndBlocksLinesThroughIt)
{
    LiveTerrain ground(10.0f);
    TWEnvironment environment;
    MessageCapture capture;
    EXPECT_EQ(environment.getTerrainSlope(5.0f, 5.0f), 0.0f);
    EXPECT_EQ(environment.getHeightAboveTerrain(Vec3(5.0f, 10.0f, 5.0f)), 0.0f);
    EXPECT_EQ(environment.getTerrainHeight(100.0f, 3.0f), 10.0f);
    const std::vector<world::IObject*> none;
    EXPECT_TRUE(environment.isLineBlocked(Vec3(0.0f, 12.0f, 0.0f), Vec3(50.0f, 5.0f, 0.0f), none, false, 0.0f, false));
    EXPECT_FALSE(environment.isLineBlocked(Vec3(0.0f, 12.0f, 0.0f), Vec3(50.0f, 11.0f, 0.0f), none, false, 0.0f, false));
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST(TWEnvironment, DamageNeedsAGameServer)
{
    TWEnvironment environment;
    MessageCapture capture;
    EXPECT_EQ(environment.getTeamTickets(1), 0);
    std::vector<uint32_t> out{1, 2};
    environment.findObjectsA(out, 0, 0);
    EXPECT_TRUE(out.empty());
    out = {3};
    environment.findObjectsE(out, 0, 0);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Don't use this, doesn't work."}));
    capture.clear();
    environment.giveDamage(nullptr, nullptr, 10.0f); // no game at all: silent
    EXPECT_TRUE(capture.messages().empty());
    AIGame game; // a game that is no server
    environment.giveDamage(nullptr, nullptr, 10.0f);
    EXPECT_TRUE(capture.contains(DTWarning, "avoided null pointer crash in TWEnvironment::giveDamage().."));
}

// A bot with one fire record in its memory.
class RememberingBot final : public Bot {
public:
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    const std::vector<FireRecord>& getFireRecords() const override { return records; }
    std::vector<FireRecord> records{FireRecord{}};
};

// One strategic area with figures that differ from the neutral ones.
class FiguredArea final : public IAIStrategicArea {
public:
    const std::string& getName() const override { return name; }
    bool getFirstState() const override { return false; }
    float score(const Vec3&, float) const override { return 0.0f; }
    bool hasObjectTypeFlag(int32_t) const override { return true; }
    bool isExcludedForSide(int32_t) const override { return false; }
    bool isAllowedVehicleGroup(int32_t) const override { return true; }
    float getFigure(int32_t figure, int32_t side) const override { return float(10 * figure + side); }
    std::string name = "Hill";
};

TEST(TWEnvironment, StrategicQueriesAnswerNoneWithoutAreasAndStrategicAIs)
{
    TWEnvironment environment;
    RememberingBot bot;
    // Figures 1 to 5 of an area that does not exist: 0, 1, 0, 0, 0.
    for (int32_t figure = 1; figure <= 5; ++figure) {
        const float neutral = figure == 2 ? 1.0f : 0.0f;
        EXPECT_EQ(environment.getAreaFigure(figure, 0, 1), neutral) << figure;
        EXPECT_EQ(environment.getAreaFigureOfBot(figure, &bot), neutral) << figure;
    }
    EXPECT_EQ(environment.getAreaFigure2(-1, 1), 1.0f);
    EXPECT_EQ(environment.getFriendlyStrategicMap(&bot), nullptr);
    EXPECT_EQ(environment.getEnemyStrategicMap(&bot), nullptr);
    EXPECT_EQ(environment.getBotFireRecords(&bot).size(), 1u);
    EXPECT_TRUE(environment.getBotFireRecords(nullptr).empty());

    // An area the manager holds answers its own figures; an index past the list none.
    // The program's start-up may have made the manager already.
    std::unique_ptr<AIStrategicObjectManager> ownAreas;
    if (AIStrategicObjectManager::getInstance() == nullptr)
        ownAreas = std::make_unique<AIStrategicObjectManager>();
    AIStrategicObjectManager& manager = *AIStrategicObjectManager::getInstance();
    manager.addArea(std::make_unique<FiguredArea>());
    EXPECT_EQ(environment.getAreaFigure3(0, 2), 32.0f);
    EXPECT_EQ(environment.getAreaFigure2(1, 2), 1.0f);
    manager.clear();
}

TEST(TWEnvironment, PointsAndSpawnQueriesOfWhatIsNotThere)
{
    SpawnGroups groups;
    groups.filled(3, 1); // a point that is no game spawn point
    TWEnvironment environment;
    Vec3 world(1.0f, 1.0f, 1.0f);
    Vec3 local(1.0f, 1.0f, 1.0f);
    int32_t index = 7;
    environment.getRandomSurfacePoint(world, local, nullptr);
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_FALSE(environment.getRandomBodyPoint(world, local, nullptr, index));
    EXPECT_FALSE(environment.getBodyPoint(world, local, nullptr, 0));
    EXPECT_FALSE(environment.isBallisticPathClear(nullptr, world, local, {}));

    EXPECT_FALSE(environment.isSpawnGroupVehicleSpawn(0));
    EXPECT_FALSE(environment.isSpawnGroupVehicleSpawn(3));
    EXPECT_EQ(environment.getSpawnVehicleHandle(0, 1), 0u);
    EXPECT_EQ(environment.getSpawnVehicleHandle(44, 1), 0u);
    EXPECT_EQ(environment.getSpawnVehicleHandle(3, 1), IAIEnvironment::c_noHandle);
}

// A bot whose equipment and eye the test places.
class EyeBot final : public Bot {
public:
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    uint32_t getCurrentEquipment() const override { return currentEquipment; }
    bool getViewTransform(Mat4& transform) override
    {
        transform.setIdentity();
        transform.setRow(3, eye);
        return true;
    }
    uint32_t currentEquipment = 0;
    Vec3 eye;
};

TEST(TWEnvironment, ALineOfFireFromTheBotsEyeEndsAtTheGround)
{
    LiveTerrain ground(10.0f);
    TWEnvironment environment;
    std::unique_ptr<InformationManager> ownManager;
    if (informationManager == nullptr) {
        ownManager = std::make_unique<InformationManager>();
        informationManager = ownManager.get();
    }
    DummyInformation body(Vec3(0.0f, 10.0f, 0.0f), 1, 0);
    EyeBot bot;
    bot.currentEquipment = informationManager->addInformation(&body);
    bot.eye = Vec3(0.0f, 12.0f, 0.0f);
    BAPConLineOfFire over(Vec3(50.0f, 11.0f, 0.0f));
    BAPConLineOfFire under(Vec3(50.0f, 5.0f, 0.0f));
    EXPECT_TRUE(over.test(&bot));
    EXPECT_FALSE(under.test(&bot));
    // From the muzzle of a weapon the bot does not hold: no line at all.
    BAPConLineOfFire unarmed(Vec3(50.0f, 11.0f, 0.0f), 0);
    EXPECT_FALSE(unarmed.test(&bot));
    informationManager->removeInformation(bot.currentEquipment);
    if (ownManager != nullptr)
        informationManager = nullptr;
}

// A level of 2048 x 2048 in the program's object manager, the AI's managers
// for two sides and the environment; AI objects on test objects whose
// geometry, when solid, is a sphere about the object.
class EnvironmentLevelTest : public ::testing::Test {
protected:
    EnvironmentLevelTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setNSides 2");
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 1024.0f, 1024.0f);
        world::objectManager->initGrid(Vec2(0.0f, 0.0f), Vec2(2048.0f, 2048.0f), 0, Vec3());
        m_cover.addPlugIn(&m_coverPlugIn);
        m_cover.addType(ai::ITCover);
        m_neutralCover = m_cover;
        m_neutralCover.m_commonKnowledge = true;
        m_mobile.m_coverSearchRadius = 30.0f;
        m_physical.m_radius = 5.0f;
        m_physical.m_initialised = true;
    }
    ~EnvironmentLevelTest() override
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->destroy();
        // Freed while the AI that their AI objects leave still exists.
        world::objectManager->processRemovalList();
        world::objectManager->updateCullers();
        AI::destroyInformationGrids();
        AI::kill();
    }

    // A test object at the position, in the cullers; a solid radius makes it hittable.
    Placed object(const Vec3& at, float solid = -1.0f)
    {
        Placed placed = placeObject(at);
        placed.geometry->solidRadius = solid;
        world::objectManager->updateCullers();
        m_objects.push_back(placed.object);
        return placed;
    }

    // An AI object of the template on a new object, on the side; measured
    // first when asked. Objects of no side share one record (their
    // template's common knowledge), filed in side 0's grids.
    AIObject* aiObject(const Vec3& at, AITemplate& t, int32_t side, float solid = -1.0f, bool measure = false)
    {
        IObject* body = object(at, solid).object;
        AIObject* ai = AI::createAIObject(t, body);
        body->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        if (measure || t.m_commonKnowledge)
            ai->init();
        ai->setSide(side);
        return ai;
    }

    TWEnvironment m_environment;
    std::vector<IObject*> m_objects;
    AITemplateCover m_coverPlugIn;
    AITemplateMobile m_mobile;
    AITemplatePhysical m_physical;
    AITemplate m_cover{"Wall"};
    AITemplate m_neutralCover{"Rocks"};
};

TEST_F(EnvironmentLevelTest, CoverInRangeIsCoverOfTheSideOrOfNoneWithinTheSearchRadius)
{
    AITemplate seekerTemplate("Seeker");
    seekerTemplate.addPlugIn(&m_mobile);
    AIObject* seeker = aiObject(Vec3(300.0f, 0.0f, 300.0f), seekerTemplate, 1);
    AITemplate plain("Crate"); // cover plug-in, no cover type
    plain.addPlugIn(&m_coverPlugIn);
    AITemplate typed("Sign"); // cover type, no cover plug-in
    typed.addType(ai::ITCover);

    AIObject* neutral = aiObject(Vec3(310.0f, 0.0f, 300.0f), m_neutralCover, 0);
    AIObject* own = aiObject(Vec3(300.0f, 0.0f, 310.0f), m_cover, 1, -1.0f, true);
    aiObject(Vec3(290.0f, 0.0f, 300.0f), m_cover, 2, -1.0f, true);  // the enemy's
    aiObject(Vec3(340.0f, 0.0f, 300.0f), m_neutralCover, 0);  // beyond 30
    aiObject(Vec3(300.0f, 0.0f, 290.0f), plain, 1, -1.0f, true);
    aiObject(Vec3(305.0f, 0.0f, 305.0f), typed, 1);

    MessageCapture capture;
    std::vector<uint32_t> found{77};
    m_environment.findCoverInRange(seeker, found);
    // Appended: side 0's grid, then the side's.
    EXPECT_EQ(found, (std::vector<uint32_t>{77, neutral->getInformation(1), own->getInformation(1)}));
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Object has no cover plugin but is of type ITCover"}));

    // A searcher without a Mobile plug-in has no search radius.
    found.clear();
    m_environment.findCoverInRange(own, found);
    EXPECT_TRUE(found.empty());
}

// Accepts AI objects of other sides than its own.
class OtherSides final : public AIObjectFilter {
public:
    explicit OtherSides(int32_t own) : m_own(own) {}
    bool accept(AIObject& object) const override { return object.getSide() != m_own; }

private:
    int32_t m_own;
};

TEST_F(EnvironmentLevelTest, AIObjectsNearAreTheAIObjectsInTheFrustumTheFilterAccepts)
{
    AITemplate body("Body");
    const Vec3 eye(500.0f, 10.0f, 500.0f);
    AIObject* enemy = aiObject(eye + Vec3(0.0f, 0.0f, 50.0f), body, 2);
    AIObject* friendly = aiObject(eye + Vec3(3.0f, 0.0f, 60.0f), body, 1);
    aiObject(eye + Vec3(0.0f, 0.0f, -50.0f), body, 2); // behind the eye
    aiObject(eye + Vec3(0.0f, 0.0f, 150.0f), body, 2); // beyond the far plane
    object(eye + Vec3(-3.0f, 0.0f, 40.0f));              // no AI object
    const Frustum view = viewFrom(eye, 100.0f);

    const OtherSides filter(1);
    std::vector<AIObject*> found{nullptr};
    m_environment.findAIObjectsNear(found, view, &filter);
    EXPECT_EQ(found, (std::vector<AIObject*>{nullptr, enemy}));
    found.clear();
    m_environment.findAIObjectsNear(found, view, nullptr);
    std::sort(found.begin(), found.end());
    std::vector<AIObject*> both{enemy, friendly};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(found, both);
}

TEST_F(EnvironmentLevelTest, ASurfacePointOfAnEmptyObjectOfNoSideIsItsPosition)
{
    // As sensing meets an empty vehicle: a per-side object without a side has no record.
    AITemplate body("Car");
    AIObject* car = aiObject(Vec3(20.0f, 3.0f, 40.0f), body, 0);
    MessageCapture capture;
    Vec3 world;
    Vec3 local(1.0f, 1.0f, 1.0f);
    m_environment.getRandomSurfacePoint(world, local, car);
    EXPECT_EQ(world, Vec3(20.0f, 3.0f, 40.0f));
    EXPECT_EQ(local, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

// A bot on the AI object's record whose nearby static objects are the bot's own collection.
class StandingBot final : public Bot {
public:
    StandingBot(AIObject* vehicle, int32_t side) : m_vehicle(vehicle), m_side(side) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    uint32_t getCurrentEquipment() const override { return m_vehicle->getInformation(m_side); }
    const std::vector<uint32_t>& collectNearbyStaticObjects() override
    {
        nearby.clear();
        BotMain::collectStaticObjectsNear(*informationManager->getInformation(getCurrentEquipment()), m_side, nearby);
        return nearby;
    }
    std::vector<uint32_t> nearby;

private:
    AIObject* m_vehicle;
    int32_t m_side;
};

TEST_F(EnvironmentLevelTest, TheSurfaceIsTheFirstStaticObjectAboveTheGroundUnderTheProbe)
{
    LiveTerrain ground(10.0f);
    AITemplate soldier("Soldier"); // physical radius 5, mobile
    soldier.addPlugIn(&m_physical);
    soldier.addPlugIn(&m_mobile);
    AITemplate rockTemplate("Rock");
    AITemplate boulderTemplate("Boulder");
    boulderTemplate.m_commonKnowledge = true;
    AITemplate cartTemplate("Cart");
    cartTemplate.addPlugIn(&m_mobile);
    // A geometry box 2 x 1 x 2: the probe reaches 1.5 above and below the bot.
    Placed self = object(Vec3(100.0f, 10.0f, 100.0f));
    self.geometry->box.min = Vec3(0.0f, 0.0f, 0.0f);
    self.geometry->box.max = Vec3(2.0f, 1.0f, 2.0f);
    AIObject* botObject = AI::createAIObject(soldier, self.object);
    self.object->setComponent(c_iidAIObject, static_cast<IAIObject*>(botObject));
    botObject->release();
    botObject->setSide(1);

    AIObject* rock = aiObject(Vec3(101.0f, 9.0f, 100.0f), boulderTemplate, 0, 2.0f); // top at 11
    AIObject* sunk = aiObject(Vec3(100.0f, 7.0f, 104.0f), rockTemplate, 1, 2.0f);   // top at 9, below the ground
    aiObject(Vec3(97.0f, 9.0f, 100.0f), cartTemplate, 1, 2.0f);                      // moves: no surface
    aiObject(Vec3(96.0f, 9.0f, 100.0f), rockTemplate, 2, 2.0f);                      // the enemy's
    aiObject(Vec3(100.0f, 9.0f, 120.0f), boulderTemplate, 0, 2.0f);                  // beyond the bot's radius

    StandingBot bot(botObject, 1);
    std::vector<uint32_t> nearby = bot.collectNearbyStaticObjects();
    std::sort(nearby.begin(), nearby.end());
    std::vector<uint32_t> expected{rock->getInformation(1), sunk->getInformation(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(nearby, expected);

    struct Case {
        float x;
        float z;
        bool onObject;
        float height;
    };
    for (const Case& c : {Case{101.0f, 100.0f, true, 11.0f}, Case{110.0f, 100.0f, false, 10.0f},
                          Case{100.0f, 104.0f, false, 10.0f}, Case{97.0f, 100.0f, false, 10.0f},
                          Case{96.0f, 100.0f, false, 10.0f}}) {
        float height = 0.0f;
        float box = 0.0f;
        Vec3 normal;
        EXPECT_EQ(m_environment.getSurfaceHeight(&bot, c.x, c.z, height, normal, box), c.onObject) << c.x << " " << c.z;
        EXPECT_NEAR(height, c.height, 1e-4f) << c.x << " " << c.z;
        EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(box, 1.5f);
    }
}

TEST_F(EnvironmentLevelTest, EventsBecomeImpactEffectsOfTheAIMain)
{
    m_environment.addAIEvent(AIEvent{Vec3(1.0f, 2.0f, 3.0f), 4, 5}); // no AI main: dropped
    AIMain main;
    m_environment.addAIEvent(AIEvent{Vec3(1.0f, 2.0f, 3.0f), 4, 5});
    EXPECT_EQ(main.getQueuedEffectCount(), 1u);
}

} // namespace
