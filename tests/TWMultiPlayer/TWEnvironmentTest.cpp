// The game's environment for the AI: the grids per side, the enemy search
// radius, spawn groups, control point indexes, the terrain's absence and
// damage away from a game server.
#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <vector>

#include "../AI/AITestSupport.h"
#include "../Engine/Geom/FlatTerrain.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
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

} // namespace
