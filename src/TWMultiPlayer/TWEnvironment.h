/*
 * The game's answer to the AI's questions about the world (IAIEnvironment):
 * the per-side information grids the AI start-up made, the terrain, the
 * world's objects along a line, control points, spawn groups and the game
 * server's damage. Linking the game installs it; the AI start-up makes the
 * one instance and drops it at AI shutdown.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIKnowledge/Aimer.h"
#include "AIKnowledge/IAIEnvironment.h"

namespace tovi::kov2::geom {
// Declares the implementation of the AI's world-query interface, with only a few empty bodies
// written inline. Most searches fill a vector supplied by the caller, while single answers come
// back as return values or through reference parameters. The grids, control points and terrain are
// not members: the object's one data member is the aimer of the ballistic test, so the other
// queries share no state through the instance. Private helpers pick the grids for a side, look up
// a control point by index and reach a soldier's body points.
struct BspVertex;
} // namespace tovi::kov2::geom

namespace tovi::tw {

class TWEnvironment final : public IAIEnvironment {
public:
    TWEnvironment();
    // Ownership passes to the caller, typed as the interface, so the code that holds the instance
    // does not depend on this class.
    static std::unique_ptr<IAIEnvironment> create();

    void findFriendlyUnitsNear(std::vector<uint32_t>& out, const kov2::Vec3& position, AIObject* object) override;
    void findUnitsNear(std::vector<uint32_t>& out, const kov2::Vec3& position, float radius, int32_t side,
                       const Information* excluded) override;
    void findAroundObject(std::vector<uint32_t>& out, AIObject* object) override;
    void findEnemyUnitsNear(std::vector<uint32_t>& out, AIObject* object, float radius) override;
    // Empty because there is no cached world state here to refresh; calling it has no effect on
    // later answers.
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>& out, const kov2::Vec3& position, float radius, int32_t side, bool unit,
                      const AIInformationFilter* filter) override;
    void findInRadiusOfObject(std::vector<uint32_t>& out, float radius, AIObject* object, int32_t side, bool unit,
                              const AIInformationFilter* filter) override;
    // True means the line is obstructed, the opposite sense to isBallisticPathClear, so swapping
    // one call for the other also needs the result negated.
    bool isLineBlocked(const kov2::Vec3& from, const kov2::Vec3& to, const std::vector<kov2::world::IObject*>& ignored,
                       bool thick, float radius, bool passable) override;
    int32_t countControlPointsOfTeam(int32_t team) override;
    void getControlPoint(int32_t index, kov2::Vec3& position, float& radius) override;
    float getTerrainHeight(float x, float z) override;
    float getHeightAboveTerrain(const kov2::Vec3& position) override;
    int32_t getTerrainMaterial(float x, float z) override;
    void getTerrainNormal(float x, float z, kov2::Vec3& normal) override;
    // Returns the height and writes the normal through the reference, giving both for one x, z
    // pair in a single call.
    float getTerrainHeightAndNormal(float x, float z, kov2::Vec3& normal) override;
    float getTerrainSlope(float x, float z) override;
    float getWaterLevel(float x, float z) override;
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t team) override;
    kov2::Vec3 getSpawnGroupPosition(int32_t group) override;
    int32_t getControlPointTeam(int32_t index) override;
    // The second corner is given as the centre, unlike findInBox, which takes min and max. A box
    // from (0, 0) to (10, 10) is passed here as (0, 0) and (5, 5).
    int32_t findControlPointInBox(const kov2::Vec2& lower, const kov2::Vec2& centre) override;
    // The pointer is non-owning and mutable: changes made through it reach the grid itself.
    AIInformationGrid* getInformationGrid(int32_t side, bool unit) override;
    float getGravity() override;
    void giveDamage(kov2::world::IObject* target, Bot* attacker, float amount) override;
    void findInBox(std::vector<uint32_t>& out, const kov2::Vec2& min, const kov2::Vec2& max, int32_t side, bool unit,
                   const AIInformationFilter* filter) override;
    // This query and the next three ignore their numeric arguments and always give an empty
    // result. The clear still matters, because a caller reusing a vector would otherwise read
    // entries left from an earlier search.
    void findObjectsA(std::vector<uint32_t>& out, int32_t, int32_t) override { out.clear(); }
    void findObjectsB(std::vector<uint32_t>& out, int32_t, int32_t) override { out.clear(); }
    void findObjectsC(std::vector<uint32_t>& out, int32_t) override { out.clear(); }
    void findObjectsD(std::vector<uint32_t>& out, int32_t) override { out.clear(); }
    void findObjectsE(std::vector<uint32_t>& out, int32_t, int32_t) override;
    void getSecondaryHandles(std::vector<uint32_t>& out, AIObject* object) override;
    void findInFrustum(std::vector<uint32_t>& out, const AIFrustum& frustum, int32_t side, bool unit,
                       float margin) override;
    int32_t getTeamTickets(int32_t team) override;
    bool isSpawnGroupUsable(int32_t team, int32_t group) override;

    // Returns a reference, not a copy, so a caller that needs the records to stay fixed must copy
    // them.
    const std::vector<FireRecord>& getBotFireRecords(Bot* bot) override;
    const SAIStrategicMap* getFriendlyStrategicMap(Bot* bot) override;
    const SAIStrategicMap* getEnemyStrategicMap(Bot* bot) override;
    // Not const, like the rest of the interface; the test's aimer is a member, so calls on one
    // instance share it.
    bool isBallisticPathClear(kov2::world::IObject* weapon, const kov2::Vec3& from, const kov2::Vec3& to,
                              const std::vector<kov2::world::IObject*>& ignored) override;
    void getRandomSurfacePoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object) override;
    // The index is an output here and an input to getBodyPoint, so a caller can keep the chosen
    // index and ask for that same point again later. Check the returned bool before using the
    // outputs.
    bool getRandomBodyPoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object, int32_t& index) override;
    bool getBodyPoint(kov2::Vec3& world, kov2::Vec3& local, AIObject* object, int32_t index) override;
    float getAreaFigure(int32_t figure, int32_t area, int32_t side) override;
    float getAreaFigureOfBot(int32_t figure, Bot* bot) override;
    bool isSpawnGroupVehicleSpawn(int32_t group) override;
    uint32_t getSpawnVehicleHandle(int32_t group, int32_t side) override;
    void spawnBot(Bot* bot) override;
    int32_t getBotSpawnGroup(Bot* bot) override;
    void setBotSpawnGroupAndKit(Bot* bot, int32_t group, int32_t kitType) override;
    kov2::geom::IGeometryInstance* getFirstGeometry(kov2::world::IObject* object) override;
    void findCoverInRange(AIObject* object, std::vector<uint32_t>& out) override;
    // Yields object pointers where the other searches yield 32-bit values, and takes a
    // kov2::Frustum where findInFrustum takes an AIFrustum.
    void findAIObjectsNear(std::vector<AIObject*>& out, const kov2::Frustum& frustum,
                           const AIObjectFilter* filter) override;
    bool getSurfaceHeight(Bot* bot, float x, float z, float& height, kov2::Vec3& normal, float& boxSize) override;
    void addAIEvent(const AIEvent& event) override;

private:
    // The grids of side 0 and of the side (each reported when missing), in that order.
    std::vector<AIInformationGrid*> gridsFor(int32_t side, bool unit);
    // The control point at the index; null, reported, outside the list.
    kov2::world::IObject* controlPoint(int32_t index);
    // The body points of a soldier's skeleton collision mesh, in its frame; false for anything else.
    bool bodyPoints(AIObject* object, kov2::world::IObject*& soldier, const kov2::geom::BspVertex*& points,
                    uint32_t& count);

    // The ballistic test's aimer.
    Aimer m_aimer;
};

} // namespace tovi::tw
