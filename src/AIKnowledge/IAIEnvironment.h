/*
 * The AI's one window on the game world. Bots, plans, entries and AI objects
 * never read terrain, world objects, control points or spawn groups, nor
 * deal damage, themselves: they ask the one environment, which the game
 * supplies and the AI start-up makes.
 *
 *     if (IAIEnvironment* environment = IAIEnvironment::getInstance())
 *         environment->findEnemyUnitsNear(handles, botObject, -1.0f);   // 600 around aircraft, else 75
 *
 * Grid queries ask side 0 first and then the side given; for side 0 its
 * handles therefore come twice. Handles are information handles.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIKnowledge/BotMemoryRecords.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class Frustum;
} // namespace tovi::kov2
namespace tovi::kov2::geom {
class IGeometryInstance;
} // namespace tovi::kov2::geom
namespace tovi::kov2::world {
class IObject;
} // namespace tovi::kov2::world

namespace tovi::tw {

struct AIFrustum;
class AIInformationFilter;
class AIInformationGrid;
class AIObject;
class Bot;
class Information;
struct SAIStrategicMap;

// Chooses AI objects for findAIObjectsNear.
class AIObjectFilter {
public:
    virtual ~AIObjectFilter() = default;
    virtual bool accept(AIObject& object) const = 0;
};

// Something that happened at a place, for the AI's event list: the two
// values name the materials of an impact (the weapon's event value and the
// material hit).
struct AIEvent {
    kov2::Vec3 position;
    int32_t valueA = 0;
    int32_t valueB = 0;
};

class IAIEnvironment {
public:
    // Becomes the instance; a second one is reported and replaces the first.
    IAIEnvironment();
    virtual ~IAIEnvironment();
    IAIEnvironment(const IAIEnvironment&) = delete;
    IAIEnvironment& operator=(const IAIEnvironment&) = delete;

    static IAIEnvironment* getInstance() { return s_instance; }

    // Units of the object's side within 40 of the position.
    virtual void findFriendlyUnitsNear(std::vector<uint32_t>& out, const kov2::Vec3& position, AIObject* object) = 0;
    // Units within the radius, less the record given (may be null).
    virtual void findUnitsNear(std::vector<uint32_t>& out, const kov2::Vec3& position, float radius, int32_t side,
                               const Information* excluded) = 0;
    // Units within 50 of the object.
    virtual void findAroundObject(std::vector<uint32_t>& out, AIObject* object) = 0;
    // Enemy units of the object's side; a negative radius is 600 around an
    // aircraft and 75 around anything else.
    virtual void findEnemyUnitsNear(std::vector<uint32_t>& out, AIObject* object, float radius) = 0;
    virtual void updateEnvironment() = 0;
    // Appends the side-0 grid's handles and then the side's.
    virtual void findInRadius(std::vector<uint32_t>& out, const kov2::Vec3& position, float radius, int32_t side,
                              bool unit, const AIInformationFilter* filter) = 0;
    virtual void findInRadiusOfObject(std::vector<uint32_t>& out, float radius, AIObject* object, int32_t side,
                                      bool unit, const AIInformationFilter* filter) = 0;
    // Terrain, then the world's objects between the points; the ignored
    // objects (and their parts) never block. thick sweeps a sphere of the radius.
    virtual bool isLineBlocked(const kov2::Vec3& from, const kov2::Vec3& to,
                               const std::vector<kov2::world::IObject*>& ignored, bool thick, float radius,
                               bool passable) = 0;
    virtual int32_t countControlPointsOfTeam(int32_t team) = 0;
    // A zero position and radius for an index outside the list.
    virtual void getControlPoint(int32_t index, kov2::Vec3& position, float& radius) = 0;
    virtual float getTerrainHeight(float x, float z) = 0;
    virtual float getHeightAboveTerrain(const kov2::Vec3& position) = 0;
    virtual int32_t getTerrainMaterial(float x, float z) = 0;
    virtual void getTerrainNormal(float x, float z, kov2::Vec3& normal) = 0;
    virtual float getTerrainHeightAndNormal(float x, float z, kov2::Vec3& normal) = 0;
    // Radians between the ground's normal and the vertical.
    virtual float getTerrainSlope(float x, float z) = 0;
    virtual float getWaterLevel(float x, float z) = 0;
    // Ascending ids of the team's groups that hold spawn points.
    virtual std::vector<int32_t> getSpawnGroupsOfTeam(int32_t team) = 0;
    virtual kov2::Vec3 getSpawnGroupPosition(int32_t group) = 0;
    // Team 0 for an index outside the list.
    virtual int32_t getControlPointTeam(int32_t index) = 0;
    // The first control point in the box from the lower corner to its mirror
    // about the centre, bounds included; -1 for none.
    virtual int32_t findControlPointInBox(const kov2::Vec2& lower, const kov2::Vec2& centre) = 0;
    // Null, reported, for a side outside 0 .. the number of sides.
    virtual AIInformationGrid* getInformationGrid(int32_t side, bool unit) = 0;
    virtual float getGravity() = 0;
    // Deals the bot's damage on the machine that runs the game server.
    virtual void giveDamage(kov2::world::IObject* target, Bot* attacker, float amount) = 0;
    virtual void findInBox(std::vector<uint32_t>& out, const kov2::Vec2& min, const kov2::Vec2& max, int32_t side,
                           bool unit, const AIInformationFilter* filter) = 0;
    // Searches that find nothing: each only clears its output.
    virtual void findObjectsA(std::vector<uint32_t>& out, int32_t, int32_t) = 0;
    virtual void findObjectsB(std::vector<uint32_t>& out, int32_t, int32_t) = 0;
    virtual void findObjectsC(std::vector<uint32_t>& out, int32_t) = 0;
    virtual void findObjectsD(std::vector<uint32_t>& out, int32_t) = 0;
    // Clears its output and reports that it must not be used.
    virtual void findObjectsE(std::vector<uint32_t>& out, int32_t, int32_t) = 0;
    // The handles of the object's secondaries for the object's side.
    virtual void getSecondaryHandles(std::vector<uint32_t>& out, AIObject* object) = 0;
    virtual void findInFrustum(std::vector<uint32_t>& out, const AIFrustum& frustum, int32_t side, bool unit,
                               float margin) = 0;
    // 0 without a game server.
    virtual int32_t getTeamTickets(int32_t team) = 0;
    // The team's group, open to bots and with a point a bot may spawn at now.
    virtual bool isSpawnGroupUsable(int32_t team, int32_t group) = 0;

    // The questions below answer "none" until the game or the strategic AI
    // gives more.

    // The fire records of the bot's memory.
    virtual const std::vector<FireRecord>& getBotFireRecords(Bot* bot);
    // The strategic maps of the strategic AI of the bot's side; null without one.
    virtual const SAIStrategicMap* getFriendlyStrategicMap(Bot* bot);
    virtual const SAIStrategicMap* getEnemyStrategicMap(Bot* bot);
    // Whether a falling shot of the weapon object flies clear from one point
    // to the other over the top of its arc; false without a solution.
    virtual bool isBallisticPathClear(kov2::world::IObject* weapon, const kov2::Vec3& from, const kov2::Vec3& to,
                                      const std::vector<kov2::world::IObject*>& ignored);
    // A random point on the object's surface, in world space and in its own
    // frame; its position and a zero local point when it has no mesh.
    virtual void getRandomSurfacePoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object);
    // A soldier's body point, a random one (its index written out) or the
    // one of the index; false for anything but a soldier with body points.
    virtual bool getRandomBodyPoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object, int32_t& index);
    virtual bool getBodyPoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object, int32_t index);
    // The strategic area's per-side figure 1 to 5; without such an area 1
    // for the second figure and 0 for the others.
    virtual float getAreaFigure(int32_t figure, int32_t area, int32_t side);
    // The figure of the area the strategic AI of the bot's side assigned it.
    virtual float getAreaFigureOfBot(int32_t figure, Bot* bot);
    float getAreaFigure1(int32_t area, int32_t side) { return getAreaFigure(1, area, side); }
    float getAreaFigure2(int32_t area, int32_t side) { return getAreaFigure(2, area, side); }
    float getAreaFigure3(int32_t area, int32_t side) { return getAreaFigure(3, area, side); }
    float getAreaFigure4(int32_t area, int32_t side) { return getAreaFigure(4, area, side); }
    float getAreaFigure5(int32_t area, int32_t side) { return getAreaFigure(5, area, side); }
    float getAreaFigure1OfBot(Bot* bot) { return getAreaFigureOfBot(1, bot); }
    float getAreaFigure2OfBot(Bot* bot) { return getAreaFigureOfBot(2, bot); }
    float getAreaFigure3OfBot(Bot* bot) { return getAreaFigureOfBot(3, bot); }
    float getAreaFigure4OfBot(Bot* bot) { return getAreaFigureOfBot(4, bot); }
    float getAreaFigure5OfBot(Bot* bot) { return getAreaFigureOfBot(5, bot); }
    // Whether the spawn point a bot would take in the group puts it in a
    // vehicle; false for group 0 or an unknown group.
    virtual bool isSpawnGroupVehicleSpawn(int32_t group);
    // The side's information handle of the vehicle a bot spawning at the
    // group would enter: 0 for group 0 or an unknown group, c_noHandle when
    // there is no such vehicle or it has no AI object.
    virtual uint32_t getSpawnVehicleHandle(int32_t group, int32_t side);
    // Asks the game server to spawn the bot's player.
    virtual void spawnBot(Bot* bot);
    // The spawn group of the bot's player; 0 for none.
    virtual int32_t getBotSpawnGroup(Bot* /*bot*/) { return 0; }
    // The bot's player takes the group and the kit (a kit type; -1 keeps his kit).
    virtual void setBotSpawnGroupAndKit(Bot* /*bot*/, int32_t /*group*/, int32_t /*kitType*/) {}
    // The geometry of the object's first part with one, not entering vehicles below it.
    virtual kov2::geom::IGeometryInstance* getFirstGeometry(kov2::world::IObject* object);
    // Appends the cover objects within the object's cover search radius
    // (its Mobile template's) that its side may use.
    virtual void findCoverInRange(AIObject* object, std::vector<uint32_t>& out);
    // Appends the AI object of each world object in the frustum that the
    // filter (may be null) accepts.
    virtual void findAIObjectsNear(std::vector<AIObject*>& out, const kov2::Frustum& frustum,
                                   const AIObjectFilter* filter);
    // The ground under the bot at (x, z): the first static object near the
    // bot that a vertical probe of twice its box size hits, else the terrain.
    // True when an object gave the height; boxSize is the bot's box size.
    virtual bool getSurfaceHeight(Bot* bot, float x, float z, float& height, kov2::Vec3& normal, float& boxSize);
    // Hands the event to the AI's event list.
    virtual void addAIEvent(const AIEvent& event);

    static constexpr uint32_t c_noHandle = 0xffffffffu;

private:
    static IAIEnvironment* s_instance;
};

namespace AI {

// The game installs how the AI start-up makes the environment; without one
// the AI runs without it.
using EnvironmentFactory = std::unique_ptr<IAIEnvironment> (*)();
void setEnvironmentFactory(EnvironmentFactory factory);
EnvironmentFactory getEnvironmentFactory();

// The negative-radius rule of findEnemyUnitsNear.
inline float enemySearchRadius(float radius, bool air) { return radius >= 0.0f ? radius : (air ? 600.0f : 75.0f); }

} // namespace AI

} // namespace tovi::tw
