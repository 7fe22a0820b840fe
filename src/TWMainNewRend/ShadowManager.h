/*
 * The shadow manager as the render set-up holds it: the number of shadow
 * slots fixed at init, the shadow colour the set-up carries over when it
 * re-creates the manager, and the two console settings. It projects no
 * shadows yet; its counters stay 0.
 *
 *     auto shadows = std::make_unique<ShadowManager>();
 *     shadows->init(10);
 *     shadows->setShadowColor(saved);
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class ShadowManager {
public:
    void init(int count) { m_count = count < 0 ? 0 : count; }
    int getNumberOfShadows() const { return m_count; }
    void setShadowColor(const kov2::Vec4& colour) { m_shadowColor = colour; }
    const kov2::Vec4& getShadowColor() const { return m_shadowColor; }
    uint32_t getShadowsGenerated() const { return m_shadowsGenerated; }
    // The applied count since the last call.
    uint32_t takeShadowsApplied()
    {
        uint32_t applied = m_shadowsApplied;
        m_shadowsApplied = 0;
        return applied;
    }

    // Stored and reported only.
    float m_cullEpsilon = 0.0f;
    bool m_showBoundingVolumes = true;

private:
    int m_count = 0;
    kov2::Vec4 m_shadowColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_shadowsGenerated = 0;
    uint32_t m_shadowsApplied = 0;
};

} // namespace tovi::tw
