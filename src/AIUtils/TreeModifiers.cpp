/*
 * Stores the node weights and the per-type rows in one flat array of floats. Setters and getters
 * pass their indexes through the same two checks, which also write the report, before an offset is
 * computed. The default record is created on first request and shared by everyone who asks for it.
 */
#include "AIUtils/TreeModifiers.h"

#include <memory>
#include <new>

#include "AIUtils/CheckPointer.h"
#include "AIUtils/IndexCheck.h"

namespace tovi::tw {

namespace {

constexpr const char* c_treeModifiersSource = "AIUtils\\TreeModifiers";

bool isNode(int32_t node) { return AI::isTableIndex(node, TreeModifiers::c_nodes, c_treeModifiersSource, "Temperature tree node"); }

bool isType(int32_t type) { return AI::isTableIndex(type, TreeModifiers::c_types, c_treeModifiersSource, "Combat strength type"); }

// The rows start behind the 41 node weights: node 2, type 3 lands at 41 + 2 * 6 + 3 = 56, and the
// last pair, node 40 and type 5, at 286. Both arguments must be checked beforehand.
int strengthIndex(int32_t node, int32_t type) { return TreeModifiers::c_nodes + node * TreeModifiers::c_types + type; }

} // namespace

TreeModifiers::TreeModifiers()
{
    // Covers the entries behind the last row too, so getValues exposes no uninitialised float.
    for (float& value : m_values)
        value = 1.0f;
}

void TreeModifiers::set(int32_t node, float value)
{
    if (isNode(node))
        m_values[node] = value;
}

float TreeModifiers::get(int32_t node) const { return isNode(node) ? m_values[node] : 1.0f; }

void TreeModifiers::setCombatStrength(int32_t node, int32_t type, float value)
{
    // A bad node ends the test, so a call with both indexes wrong is reported once, for the node.
    if (isNode(node) && isType(type))
        m_values[strengthIndex(node, type)] = value;
}

float TreeModifiers::getCombatStrength(int32_t node, int32_t type) const
{
    return isNode(node) && isType(type) ? m_values[strengthIndex(node, type)] : 1.0f;
}

namespace AI {

TreeModifiers* getDefaultTreeModifiers()
{
    static const std::unique_ptr<TreeModifiers> defaults(checkPointer(new (std::nothrow) TreeModifiers));
    return defaults.get();
}

namespace {

// Made at start-up, before the strategic AI builds its maps.
TreeModifiers* const s_madeAtStartUp = getDefaultTreeModifiers();

} // namespace

} // namespace AI

} // namespace tovi::tw
