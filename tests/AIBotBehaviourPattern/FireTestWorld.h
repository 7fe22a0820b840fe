// A game environment for the fire tests: flat ground at height 0 under
// water at a level the test sets, nothing blocks a line, and every search
// for enemies around a bot reports the test's list.
#pragma once

#include <cstdint>
#include <vector>

#include "AIKnowledge/IAIEnvironment.h"

namespace fireTestWorld {

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;

// Answers the AI's questions about its surroundings with fixed values, so that a test's result
// depends on two public fields alone. A test writes water and enemies directly, and the next
// getWaterLevel or findEnemyUnitsNear call returns what they then hold. The other searches leave
// the caller's list as it was passed in, and the getters of heights, teams and counts return 0.
class QuietWorld : public IAIEnvironment {
public:
    // Below the ground height of 0, so the ground is dry until a test raises the level above 0.
    float water = -10.0f;
    // The enemies every search around a bot reports.
    std::vector<uint32_t> enemies;
    float getWaterLevel(float, float) override { return water; }
    float getTerrainHeight(float, float) override { return 0.0f; }
    // Both end points are ignored, so a check of sight or fire that asks here is decided by ranges
    // and memory and not by cover.
    bool isLineBlocked(const Vec3&, const Vec3&, const std::vector<IObject*>&, bool, float, bool) override
    {
        return false;
    }
    float getGravity() override { return -9.81f; }
    void giveDamage(IObject*, Bot*, float) override {}
    void findFriendlyUnitsNear(std::vector<uint32_t>&, const Vec3&, AIObject*) override {}
    void findUnitsNear(std::vector<uint32_t>&, const Vec3&, float, int32_t, const Information*) override {}
    void findAroundObject(std::vector<uint32_t>&, AIObject*) override {}
    // Replaces the caller's list instead of adding to it, and keeps the test's order. The object
    // and the radius are ignored, so an enemy far off or behind the bot is reported too.
    void findEnemyUnitsNear(std::vector<uint32_t>& out, AIObject*, float) override { out = enemies; }
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>&, const Vec3&, float, int32_t, bool, const AIInformationFilter*) override {}
    void findInRadiusOfObject(std::vector<uint32_t>&, float, AIObject*, int32_t, bool,
                              const AIInformationFilter*) override
    {
    }
    int32_t countControlPointsOfTeam(int32_t) override { return 0; }
    void getControlPoint(int32_t, Vec3&, float&) override {}
    float getHeightAboveTerrain(const Vec3&) override { return 0.0f; }
    int32_t getTerrainMaterial(float, float) override { return 0; }
    // The vector stays as the caller passed it; code that reads it afterwards must have set it
    // first.
    void getTerrainNormal(float, float, Vec3&) override {}
    float getTerrainHeightAndNormal(float, float, Vec3&) override { return 0.0f; }
    float getTerrainSlope(float, float) override { return 0.0f; }
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t) override { return {}; }
    Vec3 getSpawnGroupPosition(int32_t) override { return Vec3(); }
    int32_t getControlPointTeam(int32_t) override { return 0; }
    int32_t findControlPointInBox(const Vec2&, const Vec2&) override { return -1; }
    // Code run against this world has to accept a null grid.
    AIInformationGrid* getInformationGrid(int32_t, bool) override { return nullptr; }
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

} // namespace fireTestWorld
