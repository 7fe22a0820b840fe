/*
 * A side's picture of the world for its strategic AI: a grid over the
 * level's rectangle with per cell the friendly and hostile battle strength,
 * a signed mix of air, ground and naval units, the temperature tree and an
 * ownership, beside the side's friendly and enemy situation tables. All of
 * it is double-buffered: update builds the back buffer in resumable stages
 * under a deadline over as many frames as it needs, then swaps, so readers
 * always see a complete front buffer.
 *
 *     SAIMap map(side, 32, 32, 0, 0, worldX, worldZ);
 *     if (map.update(source, owner, budgetSeconds)) ... map.getFriendlyTable() is new ...
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AIStrategic/StrategyCondition.h"
#include "AIStrategicMap/ScalarMap.h"
#include "AIUtils/TreeModifiers.h"

namespace tovi::tw {

// What the map needs of one known object (or one of its secondaries).
struct SAIMapObject {
    float x = 0.0f;
    float z = 0.0f;
    int32_t side = 0;
    uint32_t types = 0; // bit n for ai::InformationType n
    float value = 1.0f;
    float basicTemperature = 0.0f;
    bool hasUnit = false;
    bool unitCheck = false;   // the unit counts as a unit (factor 1)
    bool mobile = false;
    float speed = 0.0f;
    int32_t strengthType = -1; // the physical strength type
    std::array<float, 6> battle{}; // 0 beyond the settings' number of strength types
    std::array<float, 2> strategic{};
    std::string name;
    bool exists = true;
    int32_t handle = -1; // the source's own id, handed back with the share
};

// Where the objects of a pass come from.
class ISAIMapSource {
public:
    virtual ~ISAIMapSource() = default;
    // Handles of every object the side knows of: the neutral grids, then the
    // side's own, from which records of a value below 0.1 are dropped instead.
    virtual void collectHandles(int32_t side, std::vector<int32_t>& handles) = 0;
    // The handle's object first, then its secondaries for the side; empty
    // when it is gone.
    virtual void describe(int32_t handle, int32_t side, std::vector<SAIMapObject>& objects) = 0;
    // What an accounted object added to its cell's temperature.
    virtual void setTemperatureShare(const SAIMapObject& /*object*/, float /*share*/) {}
};

// What the map asks of its side's strategic AI.
class ISAIMapOwner {
public:
    virtual ~ISAIMapOwner() = default;
    virtual bool isOwnSide(int32_t side) const = 0;
    virtual bool isEnemySide(int32_t side) const = 0;
    // Entries 17 to 46 of the back tables.
    virtual void computeStrategicValues(SituationTable& friendly, SituationTable& enemy) = 0;
};

class SAIMap {
public:
    static constexpr int32_t c_lastStage = 24;

    SAIMap(int32_t side, int32_t xDim, int32_t yDim, float x0, float z0, float x1, float z1);

    // Advances the pass within budget seconds; true when it finished and the
    // buffers were swapped.
    bool update(ISAIMapSource& source, ISAIMapOwner& owner, float budget);
    // Accounts one object into the buffer; what it added to its cell's
    // temperature (0 outside the map).
    float addObject(const SAIMapObject& object, ISAIMapOwner& owner, int32_t buffer);
    bool getCell(float x, float z, int32_t& mapX, int32_t& mapY) const;
    // The table is copied (null: the default table); a pass in progress
    // weighs what it adds from then on with it.
    void setModifierTable(const TreeModifiers* table);
    void setThresholdSpeed(float speed) { m_thresholdSpeed = speed; }
    float getThresholdSpeed() const { return m_thresholdSpeed; }

    int32_t getXDim() const { return m_xDim; }
    int32_t getYDim() const { return m_yDim; }
    int32_t getStage() const { return m_stage; }
    const SituationTable& getFriendlyTable() const { return m_friendlyTable[m_front]; }
    const SituationTable& getEnemyTable() const { return m_enemyTable[m_front]; }
    const ScalarMap& getUnitMixMap() const { return m_unitMix[m_front]; }
    const ScalarMap& getTemperatureMap() const { return m_temperature[m_front]; }
    const ScalarMap& getStaticTemperatureMap() const { return m_staticTemperature[m_front]; }
    const ScalarMap& getFriendlyForcesMap() const { return m_friendlyForces[m_front]; }
    const ScalarMap& getHostileForcesMap() const { return m_hostileForces[m_front]; }
    const ScalarMap& getValueProductMap() const { return m_valueProduct[m_front]; }
    const IntMap& getOwnershipMap() const { return m_ownership[m_front]; }
    const TemperatureTreeCell& getTreeCell(int32_t x, int32_t y) const
    {
        return m_treeCells[m_front][size_t(x + y * m_xDim)];
    }

private:
    // One stage step; false when the deadline stopped it.
    bool runStage(ISAIMapSource& source, ISAIMapOwner& owner, uint64_t deadline);
    bool late(uint64_t deadline) const;
    // Smooths from into to (through the scratch map when twice); false while unfinished.
    bool smoothStep(ScalarMap& from, ScalarMap& to, uint64_t deadline);
    int32_t ownership(int32_t old, bool friendlyUnit, bool hostileUnit, float mix) const;
    void addTypes(const SAIMapObject& object, bool own, bool marked, float factor, const float* s, float total,
                  int32_t mapX, int32_t mapY, int32_t buffer);
    size_t cellIndex(int32_t x, int32_t y) const { return size_t(x + y * m_xDim); }

    int32_t m_side;
    int32_t m_xDim;
    int32_t m_yDim;
    float m_x0, m_z0, m_x1, m_z1;
    float m_cellWidth;
    float m_cellDepth;
    float m_halfDiagonal;
    SituationTable m_friendlyTable[2];
    SituationTable m_enemyTable[2];
    float m_thresholdSpeed = 0.0f;
    int32_t m_front = 0;
    std::vector<ScalarMap> m_unitMix;
    std::vector<ScalarMap> m_temperature;
    std::vector<ScalarMap> m_staticTemperature;
    std::vector<ScalarMap> m_friendlyForces;
    std::vector<ScalarMap> m_hostileForces;
    ScalarMap m_scratch;
    std::vector<IntMap> m_ownership;
    std::vector<TemperatureTreeCell> m_treeCells[2];
    std::vector<ScalarMap> m_valueProduct;
    // The pass in progress.
    int32_t m_stage = 0;
    int32_t m_index = 0;
    std::vector<int32_t> m_handles;
    std::vector<uint8_t> m_friendlyPresence;
    std::vector<uint8_t> m_hostilePresence;
    std::vector<SAIMapObject> m_described;
    TreeModifiers m_modifiers;
};

namespace AI {

// A strategic map dimension must be 1 to limit (the strategic map's cells
// on that axis); others are refused with a Warning.
bool isValidSAIMapDimension(int32_t value, int32_t limit, const char* what);

} // namespace AI

} // namespace tovi::tw
