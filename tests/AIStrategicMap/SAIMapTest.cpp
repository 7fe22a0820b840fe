#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "AIStrategicMap/SAIMap.h"
#include "AIStrategicMap/SAIMapRenderUtil.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/TreeModifiers.h"
#include "support/FakeClock.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;
using C = ai::Conditional;

// Objects by handle, each with its secondaries.
class Objects final : public ISAIMapSource {
public:
    int add(const SAIMapObject& object)
    {
        objects[next].push_back(object);
        return next++;
    }
    void collectHandles(int32_t, std::vector<int32_t>& handles) override
    {
        for (const auto& entry : objects)
            handles.push_back(entry.first);
    }
    void describe(int32_t handle, int32_t, std::vector<SAIMapObject>& out) override
    {
        const auto found = objects.find(handle);
        if (found != objects.end())
            out = found->second;
    }
    void setTemperatureShare(const SAIMapObject& object, float share) override { shares[object.handle] = share; }
    std::map<int32_t, std::vector<SAIMapObject>> objects;
    std::map<int32_t, float> shares;
    int next = 1;
};

// Side 1's strategic AI: side 2 is the enemy; the areas' entries are marked.
class Side1 final : public ISAIMapOwner {
public:
    bool isOwnSide(int32_t side) const override { return side == 1; }
    bool isEnemySide(int32_t side) const override { return side == 2; }
    void computeStrategicValues(SituationTable& friendly, SituationTable&) override
    {
        friendly[size_t(C::Ticket)] = 77.0f;
        ++calls;
    }
    int calls = 0;
};

uint32_t bits(std::initializer_list<ai::InformationType> types)
{
    uint32_t mask = 0;
    for (auto type : types)
        mask |= 1u << type;
    return mask;
}

SAIMapObject unit(int32_t side, float x, float z, std::initializer_list<ai::InformationType> types, float strength)
{
    SAIMapObject object;
    object.side = side;
    object.x = x;
    object.z = z;
    object.types = bits(types);
    object.hasUnit = true;
    object.unitCheck = true;
    object.battle = {strength, 0, 0, 0, 0, 0};
    return object;
}

// Runs passes until the buffers swap; the number of calls it took.
int finishPass(SAIMap& map, ISAIMapSource& source, ISAIMapOwner& owner, float budget)
{
    int calls = 1;
    while (!map.update(source, owner, budget))
        if (++calls > 10000)
            break;
    return calls;
}

TEST(SAIMap, CellsTruncateTowardZero)
{
    SAIMap map(1, 4, 2, 0, 0, 400, 200);
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_TRUE(map.getCell(150, 199, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_TRUE(map.getCell(-50, 0, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(map.getCell(400, 0, x, y));
    EXPECT_FALSE(map.getCell(-100, 0, x, y));
    EXPECT_FALSE(map.getCell(1e30f, 0, x, y));
}

TEST(SAIMap, UnitsFillMixForcesAndTables)
{
    SAIMap map(1, 1, 1, 0, 0, 512, 512);
    Objects objects;
    Side1 owner;
    SAIMapObject ground = unit(1, 10, 10, {ai::ITUnit, ai::ITGround, ai::ITSoldier}, 3.0f);
    ground.value = 0.5f;
    ground.strategic = {2.0f, 4.0f};
    objects.add(ground);
    SAIMapObject naval = unit(2, 20, 20, {ai::ITUnit, ai::ITNaval}, 5.0f);
    naval.value = 0.8f;
    objects.add(naval);
    SAIMapObject ownSecond = unit(1, 30, 30, {ai::ITUnit}, 0.0f);
    ownSecond.value = 0.8f;
    objects.add(ownSecond);
    SAIMapObject gone = unit(1, 30, 30, {ai::ITGround}, 9.0f);
    gone.exists = false;
    objects.add(gone);
    SAIMapObject cold = unit(1, 30, 30, {ai::ITGround, ai::ITNoTemperature}, 9.0f);
    objects.add(cold);
    objects.objects[1][0].handle = 10;
    objects.objects[2][0].handle = 20;
    EXPECT_TRUE(map.update(objects, owner, 10.0f));
    // +2 for the own ground unit, -4 for the hostile naval one.
    EXPECT_FLOAT_EQ(map.getUnitMixMap()(0, 0), -2.0f);
    EXPECT_FLOAT_EQ(map.getFriendlyForcesMap()(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(map.getHostileForcesMap()(0, 0), 5.0f);
    EXPECT_FLOAT_EQ(map.getFriendlyTable()[size_t(C::Security)], 0.4f);
    EXPECT_FLOAT_EQ(map.getEnemyTable()[size_t(C::Security)], 0.8f);
    EXPECT_FLOAT_EQ(map.getFriendlyTable()[size_t(C::Infantery)], 3.0f);
    EXPECT_FLOAT_EQ(map.getFriendlyTable()[size_t(C::AverageStrategicStrength)], 3.0f);
    EXPECT_FLOAT_EQ(map.getFriendlyTable()[size_t(C::DefenceStrategicStrength)], 4.0f);
    EXPECT_FLOAT_EQ(map.getEnemyTable()[size_t(C::Naval)], 5.0f);
    EXPECT_EQ(map.getFriendlyTable()[size_t(C::Ticket)], 77.0f);
    EXPECT_EQ(map.getFriendlyTable()[size_t(C::UnitConstant)], 1.0f);
    // Own ground 3 and hostile naval 5 reach the tree through their branches.
    EXPECT_FLOAT_EQ(map.getTreeCell(0, 0).sum[ai::TTNFriendly], 3.0f);
    EXPECT_FLOAT_EQ(map.getTreeCell(0, 0).sum[ai::TTNHostile], 5.0f);
    EXPECT_FLOAT_EQ(map.getTemperatureMap()(0, 0), 8.0f);
    EXPECT_FLOAT_EQ(objects.shares[10], 3.0f);
    EXPECT_FLOAT_EQ(objects.shares[20], 5.0f);
    EXPECT_EQ(objects.shares.count(-1), 1u) << "the unit without strength";
    EXPECT_EQ(objects.shares.size(), 3u) << "neither the gone nor the cold object";
    EXPECT_FLOAT_EQ(map.getValueProductMap()(0, 0), 0.5f * 0.8f);
    // Both sides have units in the neutral cell, the mix is negative.
    EXPECT_EQ(map.getOwnershipMap()(0, 0), 2);
}

TEST(SAIMap, AnObjectAddedOutsideAPassCountsItsForces)
{
    // The presence marks exist only during a pass; the front buffer still
    // takes the forces (the debug pictures' tests fill maps this way).
    SAIMap map(1, 2, 2, 0, 0, 200, 200);
    Side1 owner;
    map.addObject(unit(1, 150, 50, {ai::ITUnit, ai::ITGround}, 3.0f), owner, 0);
    EXPECT_FLOAT_EQ(map.getFriendlyForcesMap()(1, 0), 3.0f);
}

TEST(SAIMap, OwnershipFollowsMixAndPresence)
{
    // Three cells in a row far apart, so smoothing does not mix them much.
    SAIMap map(1, 3, 1, 0, 0, 300, 100);
    Objects objects;
    Side1 owner;
    const int own = objects.add(unit(1, 50, 50, {ai::ITUnit, ai::ITGround}, 1));
    objects.add(unit(2, 250, 50, {ai::ITUnit, ai::ITAir}, 1));
    finishPass(map, objects, owner, 10.0f);
    EXPECT_EQ(map.getOwnershipMap()(0, 0), 0);
    EXPECT_EQ(map.getOwnershipMap()(2, 0), 1);

    // A friendly cell that loses its units and whose mix falls turns neutral.
    objects.objects.erase(own);
    finishPass(map, objects, owner, 10.0f);
    EXPECT_EQ(map.getOwnershipMap()(0, 0), 2);
    EXPECT_EQ(map.getOwnershipMap()(2, 0), 1);
}

TEST(SAIMap, NeutralObjectsWeighTheTreeOnlyByTheirCellsOwner)
{
    SAIMap map(1, 1, 1, 0, 0, 100, 100);
    Objects objects;
    Side1 owner;
    SAIMapObject neutral = unit(0, 50, 50, {ai::ITUnit, ai::ITGround}, 4.0f);
    objects.add(neutral);
    finishPass(map, objects, owner, 10.0f);
    // The cell is neutral, so the object counts as hostile, at 0.75.
    EXPECT_FLOAT_EQ(map.getTreeCell(0, 0).sum[ai::TTNHostile], 3.0f);
    EXPECT_EQ(map.getUnitMixMap()(0, 0), 0.0f);
    EXPECT_EQ(map.getHostileForcesMap()(0, 0), 0.0f);
    EXPECT_EQ(map.getEnemyTable()[size_t(C::Security)], 1.0f);
}

// The table belongs to a strategy the console can delete: the map keeps a copy.
TEST(SAIMap, ModifierTablesWeighTheTreeAndOutliveTheirStrategy)
{
    SAIMap map(1, 1, 1, 0, 0, 100, 100);
    Objects objects;
    Side1 owner;
    SAIMapObject ground = unit(1, 50, 50, {ai::ITUnit, ai::ITGround}, 4.0f);
    ground.mobile = true;
    objects.add(ground);
    auto table = std::make_unique<TreeModifiers>();
    table->set(ai::TTNFriendGroundMobile, 0.5f);
    table->setCombatStrength(ai::TTNFriendGroundMobile, ai::CSTInfantry, 3.0f);
    map.setModifierTable(table.get());
    table.reset();
    finishPass(map, objects, owner, 10.0f);
    EXPECT_FLOAT_EQ(map.getTreeCell(0, 0).sum[ai::TTNFriendly], 4.0f * 3.0f * 0.5f);
    map.setModifierTable(nullptr);
    finishPass(map, objects, owner, 10.0f);
    EXPECT_FLOAT_EQ(map.getTreeCell(0, 0).sum[ai::TTNFriendly], 4.0f);
}

// A side whose share is always spent still finishes: every call moves on.
TEST(SAIMap, AStarvedSideStillFinishesItsPass)
{
    FakeClock clock;
    SAIMap map(1, 8, 8, 0, 0, 800, 800);
    Objects objects;
    Side1 owner;
    for (int i = 0; i < 5; ++i)
        objects.add(unit(1 + i % 2, 100.0f * float(i) + 50, 370, {ai::ITUnit, ai::ITGround}, 1));
    int calls = 0;
    bool done = false;
    while (!done && calls < 500) {
        done = map.update(objects, owner, 0.0f);
        ++calls;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_GT(calls, 24);
    EXPECT_LT(calls, 200);
    EXPECT_EQ(map.getStage(), 0);
}

TEST(SAIMap, DimensionsOutsideTheStrategicMapAreRefused)
{
    MessageCapture capture;
    EXPECT_TRUE(AI::isValidSAIMapDimension(32, 64, "saiMapXDimension"));
    EXPECT_FALSE(AI::isValidSAIMapDimension(0, 64, "saiMapXDimension"));
    EXPECT_FALSE(AI::isValidSAIMapDimension(65, 64, "saiMapYDimension"));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: saiMapXDimension 0 is outside 1 to 64"));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: saiMapYDimension 65 is outside 1 to 64"));
}

TEST(SAIMapRenderUtil, ColourScales)
{
    using Rgb = std::array<uint8_t, 3>;
    EXPECT_EQ(AI::heatColour(1.0f), (Rgb{127, 0, 0}));
    EXPECT_EQ(AI::heatColour(3.0f), (Rgb{255, 127, 0}));
    EXPECT_EQ(AI::heatColour(10.0f), (Rgb{255, 255, 255}));
    EXPECT_EQ(AI::signColour(-0.25f), (Rgb{63, 0, 0}));
    EXPECT_EQ(AI::signColour(3.0f), (Rgb{0, 255, 0}));
    EXPECT_EQ(AI::signColour(0.0f), (Rgb{0, 0, 0}));
    EXPECT_EQ(AI::ownershipColour(0), (Rgb{0, 255, 0}));
    EXPECT_EQ(AI::ownershipColour(2), (Rgb{0, 0, 255}));
    EXPECT_EQ(AI::ownershipColour(5), (Rgb{0, 0, 0}));
    EXPECT_EQ(AI::greyColour(0.5f), (Rgb{127, 127, 127}));
    EXPECT_EQ(AI::heatColour(-4.0f), (Rgb{0, 0, 0}));
}

TEST(SAIMapRenderUtil, TexelsAreBlueGreenRedInPackedRows)
{
    SAIMap map(1, 2, 1, 0, 0, 200, 100);
    std::vector<uint8_t> texels(6, 9);
    AI::fillSAIMapTexels(map, SAIMapRenderUtil::KindOwnership, texels.data());
    EXPECT_EQ(texels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0}));
    AI::fillSAIMapTexels(map, SAIMapRenderUtil::KindValueProduct, texels.data());
    EXPECT_EQ(texels, (std::vector<uint8_t>(6, 255)));
    std::vector<uint8_t> untouched(6, 9);
    AI::fillSAIMapTexels(map, 8, untouched.data());
    EXPECT_EQ(untouched, (std::vector<uint8_t>(6, 9)));
}

} // namespace
} // namespace halvo::test
