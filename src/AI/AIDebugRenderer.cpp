/*
 * Keeps lists of timed debug lines, circles, paths and texts and draws them through shared
 * renderer objects. The add methods stamp each entry with the AI clock, render draws what is
 * listed, and update removes entries older than their lifetime. render and the Now methods call
 * makeDrawers first, since the line and circle renderers and the ribbon blocks are made on demand.
 * Paths become triangle ribbons written into a ring of vertex blocks, one block a ribbon. Texts
 * take a separate route, through the font handed to renderTexts.
 */
#include "AI/AIDebugRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIUtils/AISingleton.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

// Six vertices a segment, written until 1018 are: 170 segments (1020
// vertices) at most, so a ribbon fits one block.
constexpr int32_t c_maxRibbonSegments = 170;
constexpr uint32_t c_maxRibbonVertices = 1018;
constexpr uint32_t c_debugLineVertices = 64;
constexpr uint32_t c_debugCircleSegments = 16;
// Direct3D values of the ribbons' states.
constexpr uint32_t c_ribbonOpSelectArg1 = 2;
constexpr uint32_t c_ribbonArgDiffuse = 0;
constexpr uint32_t c_ribbonCullNone = 1;

// Where the active player's camera is; false when there is none.
bool cameraPosition(kov2::Vec3& position)
{
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getActivePlayer() : nullptr;
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    auto* object = camera != nullptr ? static_cast<kov2::world::IObject*>(camera->queryInterface(kov2::world::c_iidObject))
                                     : nullptr;
    // Any missing link in the chain (player manager, active player, camera, its object interface)
    // ends here, and position is left untouched. Callers must therefore use the position only when
    // the result is true.
    if (object == nullptr)
        return false;
    position = object->getAbsoluteMatrix().getTranslation();
    return true;
}

kov2::Vec3 normalisedOrZero(const kov2::Vec3& v)
{
    // A zero vector comes back as zero instead of being divided by its length. circleNormal and
    // drawPathRibbon both rely on that for coinciding points.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? kov2::Vec3(v.x / length, v.y / length, v.z / length) : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

// Circles face the camera; without one (or seen from their centre) they lie flat.
kov2::Vec3 circleNormal(const kov2::Vec3& centre, const kov2::Vec3* eye)
{
    if (eye == nullptr)
        return kov2::Vec3(0.0f, 1.0f, 0.0f);
    const kov2::Vec3 normal =
        normalisedOrZero(kov2::Vec3(eye->x - centre.x, eye->y - centre.y, eye->z - centre.z));
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
        return kov2::Vec3(0.0f, 1.0f, 0.0f);
    return normal;
}

float now()
{
    // Without a timer each birth and each later reading is 0, so an entry's age stays 0 and a
    // lifetime of 0 or more never runs out.
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

template <class Entry>
void dropExpired(std::vector<Entry>& entries, float time, bool keepZero)
{
    // An entry goes once its age is strictly greater than its lifetime: born at 10 with lifetime
    // 2, it stays at 12 and goes at 12.1. With keepZero an entry of lifetime exactly 0 is held
    // whatever its age, until render has changed that lifetime.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) {
                                     return !(keepZero && e.lifetime == 0.0f) && time - e.birth > e.lifetime;
                                 }),
                  entries.end());
}

} // namespace

kov2::Vec3 AI::aboveGroundOrWater(float x, float z)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // The higher surface wins before the unit is added: ground at 10 and water at 12 give a height
    // of 13.
    const float h =
        environment != nullptr ? std::max(environment->getTerrainHeight(x, z), environment->getWaterLevel(x, z)) : 0.0f;
    return kov2::Vec3(x, h + 1.0f, z);
}

// Null until a renderer is constructed, so callers test getInstance before posting.
IAIDebugRenderer* IAIDebugRenderer::s_instance = nullptr;

IAIDebugRenderer::IAIDebugRenderer()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIDebugRenderer", "!instance", "Singleton already created");
}

IAIDebugRenderer::~IAIDebugRenderer() { AI::leaveInstance(s_instance, this); }

AIDebugRenderer::AIDebugRenderer() = default;

// Defined here, where the line and circle renderers are complete types, as their unique_ptr
// members need. The ribbon blocks are raw pointers and would not be released without this call.
AIDebugRenderer::~AIDebugRenderer() { releaseDrawers(); }

bool AIDebugRenderer::makeDrawers()
{
    // Without a renderer nothing can be drawn, and nothing is made.
    if (kov2::rend::renderer == nullptr)
        return false;
    // Each drawer is tested on its own because reset drops the line and circle renderers but
    // leaves the ribbon ring. The next drawing then remakes just those two.
    if (!m_lineRenderer)
        m_lineRenderer = std::make_unique<kov2::rend::LineRenderer>(c_debugLineVertices, true);
    if (!m_circleRenderer)
        m_circleRenderer = std::make_unique<kov2::rend::CircleRenderer>(c_debugCircleSegments, true);
    if (!m_ringMade) {
        // Set before the blocks are requested, so the ring is asked for once even if some blocks
        // come back null. drawPathRibbon checks its block for that reason.
        m_ringMade = true;
        kov2::rend::renderer->beginBlockCluster("", 0, 0, "");
        for (kov2::rend::VertexBlock*& block : m_ribbonRing)
            block = kov2::rend::renderer->createVertexBlock(kov2::rend::BLDynamic, kov2::rend::LineRenderer::c_vertexFormat,
                                                            c_ribbonBlockVertices);
        kov2::rend::renderer->endBlockCluster();
    }
    return true;
}

void AIDebugRenderer::releaseDrawers()
{
    m_lineRenderer.reset();
    m_circleRenderer.reset();
    // Blocks are given back through release, not delete. Clearing the pointers and m_ringMade lets
    // makeDrawers build a new ring afterwards.
    for (kov2::rend::VertexBlock*& block : m_ribbonRing) {
        if (block != nullptr)
            block->release();
        block = nullptr;
    }
    m_ringMade = false;
}

void AIDebugRenderer::addLine(const kov2::Vec3& from, const kov2::Vec3& to, uint32_t colour, float lifetime)
{
    // The birth time is taken at posting, so the lifetime counts from here and not from the first
    // drawing.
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
    m_lineRenderer.reset();
    m_circleRenderer.reset();
    m_lines.clear();
    m_circles.clear();
    m_texts.clear();
    return true;
}

int32_t AIDebugRenderer::ribbonSegments(size_t points)
{
    if (points == 0)
        return 0;
    // Mirrors the loop in drawPathRibbon: 5 points give 4 segments, 171 or more give 170. The two
    // must change together.
    return int32_t(std::min<size_t>(points == 1 ? 1 : points - 1, size_t(c_maxRibbonSegments)));
}

void AIDebugRenderer::drawPathRibbon(const std::list<kov2::Vec3>& points, uint32_t colour, float width)
{
    using kov2::Vec3;
    using kov2::rend::States;
    // The index moves on only after a ribbon has been drawn, so an early return leaves the same
    // block for the next call.
    kov2::rend::VertexBlock* block = m_ribbonRing[m_ribbonIndex];
    void* data = nullptr;
    if (points.empty() || block == nullptr || kov2::rend::renderer == nullptr ||
        !block->lock(&data, 0, c_ribbonBlockVertices * uint32_t(sizeof(kov2::rend::WorldLineVertex))) || data == nullptr)
        return;
    auto* vertex = static_cast<kov2::rend::WorldLineVertex*>(data);
    uint32_t written = 0;
    Vec3 previous = points.front();
    // A single point is a segment of zero length onto itself.
    const auto first = points.size() == 1 ? points.begin() : std::next(points.begin());
    // Stops at the vertex limit, so the tail of a longer path is left out while its start is still
    // drawn.
    for (auto it = first; it != points.end() && written < c_maxRibbonVertices; ++it) {
        const Vec3& p = *it;
        // The segment's direction turned a quarter in the ground plane, with height ignored. From
        // (0,0,0) to (0,0,4) this gives (1,0,0). A vertical or zero-length segment gives zero, and
        // its triangles collapse to no area.
        const Vec3 d = normalisedOrZero(Vec3(p.z - previous.z, 0.0f, -(p.x - previous.x)));
        // The offset is applied to both sides, so a width of 0.2 makes a band 0.4 across.
        const Vec3 o(width * d.x, width * d.y, width * d.z);
        // Two triangles that share the edge from the previous point's plus side to this point's
        // minus side.
        const Vec3 corners[6] = {Vec3(previous.x - o.x, previous.y - o.y, previous.z - o.z),
                                 Vec3(previous.x + o.x, previous.y + o.y, previous.z + o.z),
                                 Vec3(p.x - o.x, p.y - o.y, p.z - o.z),
                                 Vec3(previous.x + o.x, previous.y + o.y, previous.z + o.z),
                                 Vec3(p.x + o.x, p.y + o.y, p.z + o.z),
                                 Vec3(p.x - o.x, p.y - o.y, p.z - o.z)};
        for (const Vec3& c : corners)
            *vertex++ = {c.x, c.y, c.z, colour};
        written += 6;
        previous = p;
    }
    block->unlock(false);
    // The states are saved and changed only when the state stack is already in use. Otherwise the
    // ribbon is drawn with the states as they stand, and the pop below is skipped to match.
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        // The corners are already in world coordinates, so no object's matrix may move them.
        States::setWorldMatrix(kov2::Mat4::identity());
        States::setColorCombine(0, c_ribbonOpSelectArg1, c_ribbonArgDiffuse, c_ribbonArgDiffuse);
        States::setLightingEnable(false);
        States::setDepthBufferMode(1);
        States::setAlphaBlendEnable(false);
        States::setFogEnable(false);
        States::setCullMode(c_ribbonCullNone);
    }
    kov2::rend::renderer->setVertexBlock(block, 0);
    // Three vertices a triangle: 4 segments write 24 vertices and draw 8 triangles.
    kov2::rend::renderer->drawPrimitive(kov2::rend::PTTriangleList, 0, int32_t(written / 3));
    if (framed)
        States::popStates();
    m_ribbonIndex = (m_ribbonIndex + 1) % c_ribbonBlocks;
}

void AIDebugRenderer::renderTexts(kov2::fx::IFont& drawer)
{
    if (!m_enabled || kov2::rend::renderView == nullptr)
        return;
    // The drawer belongs to the caller, so its colour is put back after the last text.
    const uint32_t kept = drawer.getColor();
    for (const Text& text : m_texts) {
        kov2::Vec3 screen;
        // A position that cannot be projected onto the screen skips its own text only.
        if (!kov2::worldToScreen(text.position, screen, *kov2::rend::renderView))
            continue;
        drawer.setColor(text.colour);
        drawer.draw(screen.x, screen.y, text.text);
    }
    drawer.setColor(kept);
}

void AIDebugRenderer::render()
{
    if (!m_enabled)
        return;
    // The result is kept instead of returning at once, because the path loop must run even when
    // nothing can be drawn.
    const bool drawing = makeDrawers();
    kov2::Vec3 eye;
    const bool hasCamera = cameraPosition(eye);
    if (drawing)
        for (const Line& line : m_lines)
            m_lineRenderer->drawLine(line.from, line.to, line.colour);
    for (Path& path : m_paths) {
        if (drawing)
            drawPathRibbon(path.points, path.colour, path.width);
        // A path posted for one frame has had it.
        if (path.lifetime == 0.0f)
            path.lifetime = -std::numeric_limits<float>::max();
    }
    if (!drawing)
        return;
    // The eye is passed on only when a camera was found, as it holds no usable position otherwise.
    for (const Circle& circle : m_circles)
        m_circleRenderer->drawCircle(circleNormal(circle.centre, hasCamera ? &eye : nullptr), circle.centre,
                                     circle.radius, circle.colour);
}

void AIDebugRenderer::drawPathNow(const std::list<kov2::Vec3>& points, uint32_t colour, float width)
{
    if (m_enabled && makeDrawers())
        drawPathRibbon(points, colour, width);
}

void AIDebugRenderer::drawGridPath(const ai::MapPos* cells, uint16_t count, uint32_t colour)
{
    if (cells == nullptr)
        return;
    std::list<kov2::Vec3> points;
    // Cell coordinates serve directly as world x and z. A count of 0 leaves the list empty, and
    // drawPathRibbon returns on that.
    for (uint16_t i = 0; i < count; ++i)
        points.push_back(AI::aboveGroundOrWater(float(cells[i].x), float(cells[i].z)));
    drawPathNow(points, colour, 0.2f);
}

void AIDebugRenderer::drawCircleNow(const kov2::Vec3& centre, float radius, uint32_t colour,
                                    const kov2::Vec3* normal)
{
    if (!m_enabled || !makeDrawers())
        return;
    kov2::Vec3 eye;
    // The camera is looked up only when the caller gave no normal, since a given one takes
    // precedence.
    const bool hasCamera = normal == nullptr && cameraPosition(eye);
    m_circleRenderer->drawCircle(normal != nullptr ? *normal : circleNormal(centre, hasCamera ? &eye : nullptr),
                                 centre, radius, colour);
}

void AIDebugRenderer::update()
{
    if (!m_enabled)
        return;
    const float time = now();
    dropExpired(m_lines, time, false);
    dropExpired(m_circles, time, false);
    dropExpired(m_texts, time, false);
    // Only paths keep their zero lifetimes. A line, circle or text posted with 0 goes at the first
    // update after the clock has moved on.
    dropExpired(m_paths, time, true);
}

void AIDebugRenderer::setEnabled(bool enabled)
{
    // Only the change from on to off empties the lists; repeating either setting leaves them
    // alone.
    if (m_enabled && !enabled)
        reset();
    m_enabled = enabled;
}

} // namespace tovi::tw
