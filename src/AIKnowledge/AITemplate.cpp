/*
 * Keeps an AI template's plug-in slots and kind mask in step and folds information types into a
 * 32-bit mask.
 */
#include "AIKnowledge/AITemplate.h"

namespace tovi::tw {

void AITemplate::addPlugIn(AITemplatePlugIn* plugIn)
{
    if (plugIn == nullptr)
        return;
    int32_t kind = plugIn->getKind();
    if (kind < 0 || kind >= c_plugInKindCount)
        return;
    m_plugIns[size_t(kind)] = plugIn;
    m_kindMask |= 1u << kind;
}

AITemplatePlugIn* AITemplate::getPlugIn(int32_t kind) const
{
    return kind >= 0 && kind < c_plugInKindCount ? m_plugIns[size_t(kind)] : nullptr;
}

void AITemplate::addType(int32_t type)
{
    if (type < 0)
        return;
    // Type 33 shares bit 1 with type 1.
    m_types = int32_t(uint32_t(m_types) | 1u << (type % 32));
}

} // namespace tovi::tw
