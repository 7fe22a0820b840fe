#include "Engine/WorldObjTemplFx/SkidMarkStore.h"

namespace tovi::kov2::world {

SkidMarkStore& SkidMarkStore::instance()
{
    static SkidMarkStore store;
    return store;
}

SkidMarkStore::SkidMarkStore() { m_trigLevels.fill(Vec4(0.75f, 0.25f, 0.75f, 0.5f)); }

void SkidMarkStore::setEnable(bool on)
{
    m_enableRequest = on;
    // Marks need a mark template and a mark geometry, which nothing provides yet.
    m_enabled = false;
}

void SkidMarkStore::setMaterialTrigLevels(uint32_t material, const Vec4& levels)
{
    if (material < c_materialCount)
        m_trigLevels[material] = levels;
}

} // namespace tovi::kov2::world
