/*
 * HUD values the console sets before the HUD reads them. The crosshair
 * element holds the two scales by which the soldier HUD multiplies the held
 * firearm's current deviation into the crosshair's "Radius" and
 * "Deviation"; "game.crossHairRadius" and "game.crossHairSize" read and set
 * them while an instance lives:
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

    // Becomes the instance the console reaches.
    CrosshairScales();
    // The console's instance is cleared when it is this.
    ~CrosshairScales();
    CrosshairScales(const CrosshairScales&) = delete;
    CrosshairScales& operator=(const CrosshairScales&) = delete;

    // The living instance; null before the HUD exists.
    static CrosshairScales* instance();

    float m_radiusScale = c_initialScale;
    float m_deviationScale = c_initialScale;
};

} // namespace tovi::tw
