/*
 * The skid-mark settings (console object skidMark). Nothing makes skid
 * marks yet: the store has no mark template and no mark geometry, so the
 * settings that belong to the geometry change nothing, and the effective
 * switch stays off whatever the enable request says.
 *
 *     skidMark.setMaterialTrigLevels 3 0.8 0.2 0.7 0.4
 *     skidMark.enable 0
 */
#pragma once

#include <array>
#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class SkidMarkStore {
public:
    static constexpr uint32_t c_materialCount = 32;

    static SkidMarkStore& instance();

    SkidMarkStore();

    // Stores the request; the marks stay off without template and geometry.
    void setEnable(bool on);
    bool getEnable() const { return m_enableRequest; }
    bool isEnabled() const { return m_enabled; }
    // A material above 31 changes nothing.
    void setMaterialTrigLevels(uint32_t material, const Vec4& levels);
    const Vec4& getMaterialTrigLevels(uint32_t material) const { return m_trigLevels[material % c_materialCount]; }

    uint32_t m_numSkidMarks = 20;

private:
    bool m_enabled = false;
    bool m_enableRequest = true;
    std::array<Vec4, c_materialCount> m_trigLevels;
};

} // namespace tovi::kov2::world
