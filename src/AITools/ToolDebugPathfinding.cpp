#include "AITools/ToolDebugPathfinding.h"

#include <cmath>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/AStar.h"
#include "AIUtils/AISingleton.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_toolDebugPathfindingSource = "AITools\\ToolDebugPathfinding";
// The test searches run to the end.
constexpr double c_testBudget = 1.0e9;

class ResultList final : public PathVisitor {
public:
    explicit ResultList(std::vector<ai::MapPos>& points) : m_points(points) {}
    void visit(const ai::MapPos& position) override { m_points.push_back(position); }

private:
    std::vector<ai::MapPos>& m_points;
};

ai::MapPos cellOf(const kov2::Vec3& world) { return AI::worldToMapCell(kov2::Vec3(world.x, 0.0f, world.z)); }

void warn(const char* text) { DebugMessage(kov2::DTWarning, c_toolDebugPathfindingSource, __LINE__) << text; }

} // namespace

ToolDebugPathfinding* ToolDebugPathfinding::s_instance = nullptr;

ToolDebugPathfinding::ToolDebugPathfinding()
{
    AI::becomeInstance(s_instance, this, c_toolDebugPathfindingSource, "!instance", "Singleton already created");
}

ToolDebugPathfinding::~ToolDebugPathfinding() { AI::leaveInstance(s_instance, this); }

void ToolDebugPathfinding::setMode(Mode mode)
{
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
    if (vehicle < 0 || vehicle >= pathfinding->getNVehicles()) {
        warn("Invalid vehicleId");
        return;
    }
    m_vehicle = vehicle;
}

void ToolDebugPathfinding::setGoalRadius(float radius) { m_goalRadius = std::fabs(radius); }

void ToolDebugPathfinding::check(Pick& pick)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    pick.picked = true;
    pick.valid = pathfinding->isValidPosition(m_vehicle, kov2::Vec2(pick.point.x, pick.point.z));
    pick.found = false;
    ai::MapPos area;
    if (m_mode == Strategic && pick.valid && pathfinding->getStrategicPosition(m_vehicle, cellOf(pick.point), area)) {
        pick.strategic = kov2::Vec3(float(area.x), float(area.y), float(area.z));
        pick.found = true;
    }
}

void ToolDebugPathfinding::trigger(const kov2::Vec3& from, const kov2::Vec3& to)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr || m_vehicle < 0 || m_vehicle >= pathfinding->getNVehicles())
        return;
    m_first.point = from;
    m_second.point = to;
    check(m_first);
    check(m_second);
    m_searchRequested = true;
}

void ToolDebugPathfinding::localSearch(int32_t vehicle, const kov2::Vec3& from, const kov2::Vec3& to)
{
    m_localResult.clear();
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr || !m_first.valid || !m_second.valid) {
        warn("Localsearch failed. No active AIMain!");
        return;
    }
    int32_t handle = -1;
    if (!pathfinding->acquireResource(handle)) {
        warn("Failed to require astar resource");
        return;
    }
    ResultList receiver(m_localResult);
    bool pending = false;
    m_lastSearchSucceeded = pathfinding->localSearch(handle, vehicle, cellOf(from), cellOf(to), m_goalRadius,
                                                     c_testBudget, receiver, pending, false) &&
                            !pending;
    pathfinding->releaseResource(handle);
    if (!m_lastSearchSucceeded || m_localResult.empty()) {
        m_lastSearchSucceeded = false;
        warn("Localsearch failed.");
        return;
    }
    m_localResult.front().x = int32_t(from.x);
    m_localResult.front().z = int32_t(from.z);
    m_localResult.back().x = int32_t(to.x);
    m_localResult.back().z = int32_t(to.z);
    DebugMessage(kov2::DTInfo, c_toolDebugPathfindingSource, __LINE__) << "Localsearch ok. Length: " << m_localResult.size();
}

} // namespace tovi::tw
