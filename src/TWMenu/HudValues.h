/*
 * HUD values the console sets before the HUD reads them. The crosshair
 * element holds the two scales by which the soldier HUD multiplies the held
 * firearm's current deviation into the crosshair's "Radius" and
 * "Deviation"; "game.crossHairRadius" and "game.crossHairSize" read and set
 * the bound menu host's:
 *
 *     CrosshairScales scales;                       // the crosshair element's member
 *     float radius = deviation * scales.m_radiusScale;
 *
 * Main thread only.
 */
#pragma once

namespace tovi::tw {

class CrosshairScales {
public:
    static constexpr float c_initialScale = 5.0f;

    float m_radiusScale = c_initialScale;
    float m_deviationScale = c_initialScale;
};

} // namespace tovi::tw
