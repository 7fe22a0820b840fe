/*
 * What the statistics overlays keep from one drawing to the next: the ring
 * of the last frame times behind the frame-rate texts, and the counters of
 * the render statistics' windows.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class FrameTimeRing {
public:
    static constexpr int c_size = 200;

    void append(float frameTime)
    {
        m_times[m_next] = frameTime;
        m_next = (m_next + 1) % c_size;
    }
    // Unfilled places count as 0.
    const float* begin() const { return m_times; }
    const float* end() const { return m_times + c_size; }

private:
    float m_times[c_size] = {};
    int m_next = 0;
};

struct OverlayCounters {
    // The allocation calls seen at the last drawing, and the extremes per
    // frame since the window last started.
    uint32_t allocCallsBefore = 0;
    int allocMax = -1;
    int allocMin = 999999;
    int allocCountdown = 100;
    // Where the local player's object stood at the last drawing: its speed.
    kov2::Vec3 speedProbe;
    // Drawings since the physics averages' sums last started again.
    int physicsFrames = 0;
};

} // namespace tovi::tw
