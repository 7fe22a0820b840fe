/*
 * The tree-modifier record of the strategic AI: a weight per node of its
 * temperature tree (41 nodes), then a row of six weights per node, one per
 * combat strength type, in a block of 336 floats whose first 246 the rows
 * fill. Every weight starts at 1. Each strategy owns one; the force maps of
 * a side that are built without one take the default record made at start-up:
 *
 *     TreeModifiers* weights = AI::getDefaultTreeModifiers();   // null after a failed allocation
 *     weights->setCombatStrength(TTNHostileAir, CSTAir, 2.0f);
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class TreeModifiers {
public:
    static constexpr int c_nodes = 41;
    static constexpr int c_types = 6;
    static constexpr int c_strengthEntries = 336;
    static constexpr int c_entries = c_nodes + c_strengthEntries;

    TreeModifiers();

    // A node or type outside the table is reported: the setter changes
    // nothing and the getter answers 1.
    void set(int32_t node, float value);
    float get(int32_t node) const;
    void setCombatStrength(int32_t node, int32_t type, float value);
    float getCombatStrength(int32_t node, int32_t type) const;

    const float* getValues() const { return m_values; }

private:
    float m_values[c_entries];
};

namespace AI {

TreeModifiers* getDefaultTreeModifiers();

} // namespace AI

} // namespace tovi::tw
