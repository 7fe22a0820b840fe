/*
 * The pathfinding debug tool: two points (picked with the fire button in
 * the rendered client, or given on the console) and a test search between
 * them for one vehicle of the pathfinding facade, local or strategic:
 *
 *     ToolDebugPathfinding& tool = *ToolDebugPathfinding::getInstance();
 *     tool.trigger(Vec3(86, 30, 86), Vec3(130, 30, 86));   // picks both points
 *     tool.localSearch(0, from, to);                       // "Localsearch ok. Length: 12"
 *
 * The tools module makes the one instance; it starts with the values of
 * its activation. The picking, the per-frame update and the overlay come
 * with the rendered client. Main thread only.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIPathFinding/MapGeometry.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class ToolDebugPathfinding {
public:
    enum Mode { Local = 0, Strategic = 1, Full = 2 };

    // A picked point with its checks.
    struct Pick {
        kov2::Vec3 point;
        bool picked = false;
        bool valid = false;
        kov2::Vec3 strategic;
        bool found = false;
    };

    ToolDebugPathfinding();
    ~ToolDebugPathfinding();
    ToolDebugPathfinding(const ToolDebugPathfinding&) = delete;
    ToolDebugPathfinding& operator=(const ToolDebugPathfinding&) = delete;

    static ToolDebugPathfinding* getInstance() { return s_instance; }

    Mode getMode() const { return m_mode; }
    // Another mode clears the last search's success.
    void setMode(Mode mode);
    int32_t getVehicle() const { return m_vehicle; }
    // An id the pathfinding has no vehicle for is refused with a warning.
    void setVehicle(int32_t vehicle);
    float getGoalRadius() const { return m_goalRadius; }
    void setGoalRadius(float radius);

    // Both points picked, checked, and a search requested for the next update.
    void trigger(const kov2::Vec3& from, const kov2::Vec3& to);
    // The local test search at once, from and to for the vehicle; the points
    // picked before must be valid.
    void localSearch(int32_t vehicle, const kov2::Vec3& from, const kov2::Vec3& to);

    const Pick& getFirst() const { return m_first; }
    const Pick& getSecond() const { return m_second; }
    bool isSearchRequested() const { return m_searchRequested; }
    bool lastSearchSucceeded() const { return m_lastSearchSucceeded; }
    const std::vector<ai::MapPos>& getLocalResult() const { return m_localResult; }

private:
    void check(Pick& pick);

    static ToolDebugPathfinding* s_instance;
    Mode m_mode = Local;
    int32_t m_vehicle = 0;
    float m_goalRadius = 0.01f;
    bool m_searchRequested = false;
    bool m_lastSearchSucceeded = false;
    Pick m_first;
    Pick m_second;
    std::vector<ai::MapPos> m_localResult;
};

} // namespace tovi::tw
