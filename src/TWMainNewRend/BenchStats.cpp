/*
 * Adds up the renderer's counters frame by frame and, once at least a second has passed, logs the
 * averages and starts a new window.
 */
#include "TWMainNewRend/BenchStats.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Platform/Platform.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_benchStatsSource = "TWMainNewRend\\RenderSetup";

} // namespace

void BenchStats::countFrame()
{
    auto* stats = queryInterfaceAs<rend::IRendererStatistics>(rend::renderer);
    if (stats == nullptr)
        return;
    const double now = platform::monotonicSeconds();
    // True for the first window only; later ones start at the time of the last log line.
    if (m_frames == 0 && m_since == 0.0)
        m_since = now;
    ++m_frames;
    m_triangles += stats->getPrimitives();
    m_drawCalls += stats->getDrawCalls();
    if (now - m_since < 1.0)
        return;
    // m_frames is at least 1 here. The divisions drop fractions: 250 triangles over 4 frames log
    // as 62.
    DebugMessage(DTLog, c_benchStatsSource, __LINE__)
        << "Bench stats: frames " << m_frames << " seconds " << (now - m_since) << " triangles per frame "
        << m_triangles / m_frames << " draw calls per frame " << m_drawCalls / m_frames;
    m_since = now;
    m_frames = 0;
    m_triangles = 0;
    m_drawCalls = 0;
}

} // namespace tovi::tw
