/*
 * BenchStats: with HALVO_BENCH_STATS set, a log line a second with the
 * frames drawn and the renderer's triangles and draw calls per frame over
 * that second.
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class BenchStats {
public:
    bool enabled = false;
    // Counts the frame about to be presented; the renderer's counters go
    // back to 0 at present.
    void countFrame();

private:
    double m_since = 0.0;
    int64_t m_frames = 0;
    int64_t m_triangles = 0;
    int64_t m_drawCalls = 0;
};

} // namespace tovi::tw
