/*
 * Takes two points, asks the pathfinding whether the current vehicle may stand on them, runs a
 * timed local or strategic search between them and draws the outcome. Points come in two ways: a
 * fire press sampled in handleInput becomes a pick in the next update, or trigger stores both at
 * once and leaves the search to that update. The checks stored with the two points decide whether
 * a search may start, so a point has to pass through check first. The searches leave their path,
 * duration and success in members, and draw reads these each frame without searching again.
 */
#include "AITools/ToolDebugPathfinding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "AI/AIDebugRenderer.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/AStar.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_toolDebugPathfindingSource = "AITools\\ToolDebugPathfinding";
// The test searches run to the end.
constexpr double c_localBudget = 1.0e9;
constexpr double c_strategicBudget = 1.0e13;
// How far a pick looks along the view.
constexpr float c_pickReach = 10000.0f;
constexpr uint32_t c_pickCircleSegments = 10;
// Drawn opaque: the overlay keeps whatever blending the frame left on.
constexpr uint32_t c_localColour = 0xFFFF00FFu;
constexpr uint32_t c_pickColour = 0xFFFFFFFFu;
// The strategic path's points p, q and r each have their colour; a circle
// shows a point valid in green, not valid in red, and a found q in blue.
constexpr uint32_t c_pathColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
constexpr uint32_t c_invalidColour = 0xFFFF0000u;
constexpr uint32_t c_validColour = 0xFF00FF00u;
constexpr uint32_t c_foundColour = 0xFF0000FFu;

// Appends the visited positions in visiting order to a vector the caller owns, which must outlive
// the receiver. It does not empty the vector, so the searches clear it first. For a strategic path
// only p is filled here; q, r and the flags wait until the search has ended.
template <class Point>
class ResultList final : public PathVisitor {
public:
    explicit ResultList(std::vector<Point>& points) : m_points(points) {}
    void visit(const ai::MapPos& position) override
    {
        m_points.emplace_back();
        if constexpr (std::is_same_v<Point, ai::MapPos>)
            m_points.back() = position;
        else
            m_points.back().p = position;
    }

private:
    std::vector<Point>& m_points;
};

// The height is replaced by 0 before the conversion, so a pick on a hill and one in a valley at
// the same x and z give the same cell.
ai::MapPos cellOf(const kov2::Vec3& world) { return AI::worldToMapCell(kov2::Vec3(world.x, 0.0f, world.z)); }
// Truncates toward zero. Applied to what asVector made from a position it gives the same integers
// back (86 to 86.0 to 86), as long as they are small enough for a float to hold exactly.
ai::MapPos asCell(const kov2::Vec3& v) { return ai::MapPos(int32_t(v.x), int32_t(v.y), int32_t(v.z)); }
kov2::Vec3 asVector(const ai::MapPos& p) { return kov2::Vec3(float(p.x), float(p.y), float(p.z)); }

void warn(const char* text) { DebugMessage(kov2::DTWarning, c_toolDebugPathfindingSource, __LINE__) << text; }

// Valid ids run from 0 to the vehicle count less one: with 3 vehicles, 2 passes and 3 does not. A
// missing pathfinding also answers false, so callers need no null test of their own after a true.
bool vehicleInRange(IAIPathfinding* pathfinding, int32_t vehicle)
{
    return pathfinding != nullptr && vehicle >= 0 && vehicle < pathfinding->getNVehicles();
}

// The AI main object's, or one a test made.
AIDebugRenderer* debugRenderer() { return dynamic_cast<AIDebugRenderer*>(IAIDebugRenderer::getInstance()); }

} // namespace

ToolDebugPathfinding::ToolDebugPathfinding() = default;
ToolDebugPathfinding::~ToolDebugPathfinding() = default;

void ToolDebugPathfinding::setActive(bool active)
{
    // Only a change of state resets anything; activating an active tool keeps its points and
    // results.
    if (active == m_active)
        return;
    m_active = active;
    // Dropped on both changes; draw makes a new one when it next needs it.
    m_circles.reset();
    m_localResult.clear();
    m_strategicResult.clear();
    if (!active)
        return;
    // A host set before the activation is replaced by none here, so setPlayer has to follow
    // setActive(true) for its host to count.
    m_host.set(nullptr);
    m_fire.arm();
    m_secondPoint = false;
    m_lastSearchSucceeded = false;
    m_goalRadius = 0.01f;
    m_vehicle = 0;
    m_first = Pick();
    m_second = Pick();
    m_camera = kov2::Vec3(0.0f, 0.0f, 0.0f);
}

void ToolDebugPathfinding::handleInput(float, kov2::io::PlayerInput& input, kov2::io::GameInput&, kov2::world::IObject*)
{
    if (m_active)
        m_fire.sample(input);
}

void ToolDebugPathfinding::setMode(Mode mode)
{
    // The paths and points stay, but points checked in another mode have no strategic position:
    // after a change to Strategic they must be picked or triggered again before a search can
    // start.
    if (mode != m_mode)
        m_lastSearchSucceeded = false;
    m_mode = mode;
}

void ToolDebugPathfinding::setVehicle(int32_t vehicle)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr) {
        warn("No active pathfinding");
        return;
    }
    // The flags stored with the points were computed for the vehicle set at that time; a change
    // here does not check them again.
    if (!vehicleInRange(pathfinding, vehicle)) {
        warn("Invalid vehicleId");
        return;
    }
    m_vehicle = vehicle;
}

void ToolDebugPathfinding::setGoalRadius(float radius) { m_goalRadius = std::fabs(radius); }

// Uses the pathfinding without a null test. Both ways in, trigger and the pick made by update,
// have passed vehicleInRange before.
void ToolDebugPathfinding::check(Pick& pick)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    pick.picked = true;
    pick.valid = pathfinding->isValidPosition(m_vehicle, kov2::Vec2(pick.point.x, pick.point.z));
    pick.found = false;
    ai::MapPos area;
    // The strategic position is asked for only in Strategic mode and for a valid point. Otherwise
    // the old vector stays in place with found false, so readers must test found before they use
    // it.
    if (m_mode == Strategic && pick.valid && pathfinding->getStrategicPosition(m_vehicle, cellOf(pick.point), area)) {
        pick.strategic = asVector(area);
        pick.found = true;
    }
}

void ToolDebugPathfinding::trigger(const kov2::Vec3& from, const kov2::Vec3& to)
{
    if (!vehicleInRange(IAIPathfinding::getInstance(), m_vehicle))
        return;
    m_first.point = from;
    m_second.point = to;
    check(m_first);
    check(m_second);
    // Only a flag, so two triggers before the next update give one search, between the later pair
    // of points. An inactive tool keeps the request waiting, as its update returns early.
    m_searchRequested = true;
}

void ToolDebugPathfinding::runSearch()
{
    // Full has no branch: the call then leaves the results and the success flag as they were.
    if (m_mode == Local)
        localSearch(m_vehicle, m_first.point, m_second.point);
    else if (m_mode == Strategic)
        strategicSearch();
}

void ToolDebugPathfinding::update(float)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (!m_active || !vehicleInRange(pathfinding, m_vehicle))
        return;
    kov2::world::IObject* camera = m_host.cameraObject();
    kov2::Vec3 view(0.0f, 0.0f, 1.0f);
    // Without a camera the last known position stays for the overlay, and a press cannot pick.
    if (camera != nullptr) {
        const kov2::Mat4& matrix = camera->getAbsoluteMatrix();
        m_camera = matrix.getTranslation();
        view = matrix.getRow(2);
    }
    // A requested search goes before the fire press and discards it, together with a half-finished
    // pair of picks, so that the next press starts again with a first point.
    if (m_searchRequested) {
        runSearch();
        m_searchRequested = false;
        m_secondPoint = false;
        m_fire.clear();
    }
    kov2::Vec3 hit;
    // The view direction is scaled because the cast takes its reach from the vector's length. A
    // press that misses the terrain changes neither point, and the next one picks the same point
    // again.
    if (m_fire.pressed() && camera != nullptr && AI::castAtTerrain(m_camera, view * c_pickReach, hit))
        pick(hit);
    // Spends the press, so one press makes at most one pick.
    m_fire.clear();
}

void ToolDebugPathfinding::pick(const kov2::Vec3& hit)
{
    // Presses alternate: the first stores a start, the second stores the goal and searches at
    // once, and a third begins a new pair.
    if (m_secondPoint) {
        warn("Second coord");
        m_second.point = hit;
        check(m_second);
        runSearch();
        m_secondPoint = false;
        return;
    }
    warn("First coord");
    m_first.point = hit;
    // The former goal stays on the overlay until it is replaced, but its area no longer counts, so
    // a strategic search cannot start from the new first point to the old goal.
    m_second.found = false;
    check(m_first);
    m_secondPoint = true;
}

void ToolDebugPathfinding::localSearch(int32_t vehicle, const kov2::Vec3& from, const kov2::Vec3& to)
{
    m_localResult.clear();
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    // The validity comes from the stored picks and not from the two arguments, so a direct caller
    // needs both picks checked beforehand.
    if (pathfinding == nullptr || !m_first.valid || !m_second.valid) {
        warn("Localsearch failed. No active AIMain!");
        return;
    }
    int32_t handle = -1;
    // From here on the handle is held and must go back; there is no return between this and
    // releaseResource.
    if (!pathfinding->acquireResource(handle)) {
        warn("Failed to require astar resource");
        return;
    }
    ResultList<ai::MapPos> receiver(m_localResult);
    bool pending = false;
    m_watch.start();
    // A search that reports success but is still pending counts as failed, since its path may be
    // incomplete.
    m_lastSearchSucceeded = pathfinding->localSearch(handle, vehicle, cellOf(from), cellOf(to), m_goalRadius,
                                                     c_localBudget, receiver, pending, false) &&
                            !pending;
    m_watch.stop();
    pathfinding->releaseResource(handle);
    // An empty path counts as a failure too, which also protects front() and back() below.
    if (!m_lastSearchSucceeded || m_localResult.empty()) {
        m_lastSearchSucceeded = false;
        warn("Localsearch failed.");
        return;
    }
    // The ends take the whole units of the points asked for, so 86.7 becomes 86; their y stays as
    // the search gave it. In a path of one point both writes hit the same element and the goal
    // wins.
    m_localResult.front().x = int32_t(from.x);
    m_localResult.front().z = int32_t(from.z);
    m_localResult.back().x = int32_t(to.x);
    m_localResult.back().z = int32_t(to.z);
    DebugMessage(kov2::DTInfo, c_toolDebugPathfindingSource, __LINE__) << "Localsearch ok. Length: " << m_localResult.size();
}

void ToolDebugPathfinding::strategicSearch()
{
    m_strategicResult.clear();
    m_lastSearchSucceeded = false;
    // Both ends need their area; a search from a point without one would
    // start from wherever the unset position lies.
    if (!m_first.found || !m_second.found)
        return;
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr) {
        warn("Strategicsearch failed. No active pathfinding");
        return;
    }
    DebugMessage(kov2::DTDebug, c_toolDebugPathfindingSource, __LINE__)
        << "Strategic: " << AI::vectorText(m_first.strategic) << " to " << AI::vectorText(m_second.strategic);
    int32_t handle = -1;
    if (!pathfinding->acquireResource(handle)) {
        warn("Failed to require astar resource");
        return;
    }
    ResultList<StrategicPoint> receiver(m_strategicResult);
    bool pending = false;
    m_watch.start();
    m_lastSearchSucceeded = pathfinding->strategicSearch(handle, m_vehicle, asCell(m_first.strategic),
                                                         asCell(m_second.strategic), m_goalRadius, c_strategicBudget,
                                                         receiver, pending, false) &&
                            !pending;
    m_watch.stop();
    if (m_lastSearchSucceeded) {
        DebugMessage(kov2::DTDebug, c_toolDebugPathfindingSource, __LINE__)
            << "Success: " << m_strategicResult.size() << " wp";
        // The search delivered only p. The other two positions and the checks are worked out once
        // here, so that draw need not query each waypoint every frame.
        for (StrategicPoint& point : m_strategicResult) {
            point.validP = pathfinding->isValidPosition(m_vehicle, point.p);
            point.foundQ = pathfinding->getStrategicPosition(m_vehicle, point.p, point.q);
            if (point.foundQ) {
                point.validQ = pathfinding->isValidPosition(m_vehicle, point.q);
            } else {
                // Falling back to p keeps the q path as long as the p path, without a jump to an
                // unset position.
                point.q = point.p;
                point.validQ = point.validP;
            }
            pathfinding->getAreaPositionOfSlot(m_vehicle, point.p, point.r);
            point.validR = pathfinding->isValidPosition(m_vehicle, point.r);
        }
    } else {
        // Waypoints received before the failure are dropped, so the overlay shows no partial path.
        m_strategicResult.clear();
    }
    // Placed after both branches, so a failed search gives its handle back as well.
    pathfinding->releaseResource(handle);
}

void ToolDebugPathfinding::drawCellCircle(float x, float z, uint32_t colour)
{
    if (m_circles == nullptr)
        return;
    // Both a world position and a cell number land on the cell's centre: 86.7 and 86 each give
    // 86.5, and the radius of 0.5 then spans 86 to 87. This holds for coordinates from zero up.
    const float cx = std::trunc(x) + 0.5f, cz = std::trunc(z) + 0.5f;
    m_circles->drawCircle(kov2::Vec3(0.0f, 1.0f, 0.0f), kov2::Vec3(cx, AI::groundHeight(cx, cz) + 1.0f, cz), 0.5f,
                          colour);
}

void ToolDebugPathfinding::drawPick(kov2::fx::IFont& drawer, float y, const Pick& pick)
{
    if (!pick.picked)
        return;
    std::string text = AI::vectorText(pick.point);
    if (!pick.valid)
        text += " : Not valid";
    else if (m_mode == Strategic)
        text += pick.found ? " -> Strategic: " + AI::vectorText(pick.strategic) : std::string(" -> Strategic: Not valid");
    drawer.draw(0.0f, y, text);
    drawCellCircle(pick.point.x, pick.point.z, c_pickColour);
}

void ToolDebugPathfinding::drawStrategicResult(AIDebugRenderer* debug)
{
    // drawGridPath takes a contiguous array of positions, so the three paths are copied out of the
    // combined points.
    std::vector<ai::MapPos> p, q, r;
    for (const StrategicPoint& point : m_strategicResult) {
        p.push_back(point.p);
        q.push_back(point.q);
        r.push_back(point.r);
    }
    if (debug != nullptr) {
        // The count is 16 bits wide. Without the limit 70000 points would wrap to 4464; with it
        // the first 65535 are drawn.
        const uint16_t count = uint16_t(std::min<size_t>(m_strategicResult.size(), UINT16_MAX));
        debug->drawGridPath(p.data(), count, c_pathColours[0]);
        debug->drawGridPath(q.data(), count, c_pathColours[1]);
        debug->drawGridPath(r.data(), count, c_pathColours[2]);
    }
    // The circles do not depend on the debug renderer and appear even when there is none. The blue
    // one comes after q's validity circle on the same cell.
    for (const StrategicPoint& point : m_strategicResult) {
        drawCellCircle(float(point.p.x), float(point.p.z), point.validP ? c_validColour : c_invalidColour);
        drawCellCircle(float(point.q.x), float(point.q.z), point.validQ ? c_validColour : c_invalidColour);
        drawCellCircle(float(point.r.x), float(point.r.z), point.validR ? c_validColour : c_invalidColour);
        if (point.foundQ)
            drawCellCircle(float(point.q.x), float(point.q.z), c_foundColour);
    }
}

void ToolDebugPathfinding::draw(kov2::fx::IFont* font, kov2::world::IObject*)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (!m_active || pathfinding == nullptr || font == nullptr)
        return;
    kov2::fx::IFont& drawer = *font;
    // Made here and not at activation, because the renderer may not exist yet at that time.
    if (m_circles == nullptr && kov2::rend::renderer != nullptr)
        m_circles = std::make_unique<kov2::rend::CircleRenderer>(c_pickCircleSegments, true);
    const ai::MapPos cameraCell = cellOf(m_camera);
    drawer.draw(0.0f, 160.0f,
                "Pos: " + AI::vectorText(m_camera) +
                    (pathfinding->isValidPosition(m_vehicle, kov2::Vec2(m_camera.x, m_camera.z)) ? " Valid"
                                                                                                  : " Invalid"));
    // The area number shown is the y of the strategic position, read only when the query
    // succeeded.
    ai::MapPos area;
    drawer.draw(0.0f, 170.0f,
                pathfinding->getStrategicPosition(m_vehicle, cameraCell, area) ? " Area: " + std::to_string(area.y)
                                                                               : std::string(" Area: N/A"));
    bool cellFlag = false;
    drawer.draw(0.0f, 180.0f,
                " AreaCount: " + std::to_string(pathfinding->getStrategicAreaCount(m_vehicle, cameraCell, cellFlag)));
    AIDebugRenderer* debug = debugRenderer();
    if (m_mode == Local) {
        drawer.draw(0.0f, 200.0f, "Localsearch: Not implemented");
        if (debug != nullptr)
            debug->drawGridPath(m_localResult.data(), uint16_t(std::min<size_t>(m_localResult.size(), UINT16_MAX)),
                                c_localColour);
    } else {
        drawer.draw(0.0f, 200.0f, m_mode == Strategic ? "Strategicsearch" : "Fullsearch: Not implemented");
        drawStrategicResult(debug);
    }
    drawPick(drawer, 210.0f, m_first);
    drawPick(drawer, 220.0f, m_second);
    char time[64];
    // Both searches share one stopwatch, so this is the time of whichever ran last.
    std::snprintf(time, sizeof time, "SearchTime: %.1f ms", m_watch.seconds() * 1000.0);
    drawer.draw(0.0f, 230.0f, time);
    // The flag starts false and setMode clears it, so the text also stands before the first search
    // in a mode.
    if (!m_lastSearchSucceeded)
        drawer.draw(0.0f, 240.0f, "Search failed");
}

} // namespace tovi::tw
