#include "AI/AIDebugRenderer.h"

#include <algorithm>
#include <limits>

#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AISingleton.h"

namespace tovi::tw {

namespace {

// Six vertices a segment, 1018 written at most: a ribbon fits one block.
constexpr int32_t c_maxRibbonSegments = 170;

float now()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

template <class Entry>
void dropExpired(std::vector<Entry>& entries, float time, bool keepZero)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) {
                                     return !(keepZero && e.lifetime == 0.0f) && time - e.birth > e.lifetime;
                                 }),
                  entries.end());
}

} // namespace

IAIDebugRenderer* IAIDebugRenderer::s_instance = nullptr;

IAIDebugRenderer::IAIDebugRenderer()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIDebugRenderer", "!instance", "Singleton already created");
}

IAIDebugRenderer::~IAIDebugRenderer() { AI::leaveInstance(s_instance, this); }

void AIDebugRenderer::addLine(const kov2::Vec3& from, const kov2::Vec3& to, uint32_t colour, float lifetime)
{
    if (m_enabled)
        m_lines.push_back({from, to, colour, lifetime, now()});
}

void AIDebugRenderer::addCircle(const kov2::Vec3& centre, float radius, uint32_t colour, float lifetime)
{
    if (m_enabled)
        m_circles.push_back({centre, radius, colour, lifetime, now()});
}

void AIDebugRenderer::addPath(const std::list<kov2::Vec3>& points, uint32_t colour, float width, float lifetime)
{
    if (m_enabled)
        m_paths.push_back({points, colour, lifetime, width, now()});
}

void AIDebugRenderer::addText(const kov2::Vec3& position, const std::string& text, uint32_t colour, float lifetime)
{
    if (m_enabled)
        m_texts.push_back({position, text, colour, lifetime, now()});
}

bool AIDebugRenderer::reset()
{
    m_lines.clear();
    m_circles.clear();
    m_texts.clear();
    return true;
}

int32_t AIDebugRenderer::ribbonSegments(size_t points)
{
    if (points == 0)
        return 0;
    return int32_t(std::min<size_t>(points == 1 ? 1 : points - 1, size_t(c_maxRibbonSegments)));
}

void AIDebugRenderer::render()
{
    if (!m_enabled)
        return;
    // The renderer's line, ribbon and circle blocks come with the rendered
    // client; here a path posted for one frame is marked as drawn.
    for (Path& path : m_paths)
        if (path.lifetime == 0.0f)
            path.lifetime = -std::numeric_limits<float>::max();
}

void AIDebugRenderer::update()
{
    if (!m_enabled)
        return;
    const float time = now();
    dropExpired(m_lines, time, false);
    dropExpired(m_circles, time, false);
    dropExpired(m_texts, time, false);
    dropExpired(m_paths, time, true);
}

void AIDebugRenderer::setEnabled(bool enabled)
{
    if (m_enabled && !enabled)
        reset();
    m_enabled = enabled;
}

} // namespace tovi::tw
