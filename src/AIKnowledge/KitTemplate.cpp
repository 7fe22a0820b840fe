/*
 * Reads and writes a kit's two strength tables, with the index checked before a table is touched.
 * A bad index makes a getter return 0 and a setter return false with the table unchanged.
 */
#include "AIKnowledge/KitTemplate.h"

#include "AIUtils/IndexCheck.h"

namespace tovi::tw {

namespace {

const char* const c_kitTemplateSource = "AIKnowledge\\KitTemplate";

bool validIndex(int32_t index, int32_t count, const char* what)
{
    return AI::isTableIndex(index, size_t(count), c_kitTemplateSource, what);
}

} // namespace

int32_t KitTemplate::getStrategicStrength(int32_t index) const
{
    // A stored 0 looks the same as a refused index, so the result alone cannot tell them apart.
    return validIndex(index, ai::c_strategicStrengthCount, "Strategic strength index")
               ? m_strategicStrength[size_t(index)]
               : 0;
}

bool KitTemplate::setStrategicStrength(int32_t index, int32_t value)
{
    if (!validIndex(index, ai::c_strategicStrengthCount, "Strategic strength index"))
        return false;
    m_strategicStrength[size_t(index)] = value;
    return true;
}

int32_t KitTemplate::getBattleStrength(ai::CombatStrengthType type) const
{
    return validIndex(type, ai::c_battleStrengthCount, "Combat strength type") ? m_battleStrength[size_t(type)] : 0;
}

bool KitTemplate::setBattleStrength(ai::CombatStrengthType type, int32_t value)
{
    // The enum value serves as the table index, so it is range-checked like a plain number.
    if (!validIndex(type, ai::c_battleStrengthCount, "Combat strength type"))
        return false;
    m_battleStrength[size_t(type)] = value;
    return true;
}

} // namespace tovi::tw
