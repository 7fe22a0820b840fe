/*
 * The pathfinding debug tool: two points, picked on the terrain with the
 * host's fire button or given on the console, and a test search between
 * them for one vehicle of the pathfinding facade, local or strategic; its
 * overlay shows the camera's cell, the points and the search's result:
 *
 *     tool.trigger(Vec3(86, 30, 86), Vec3(130, 30, 86));   // both points, a search at the next update
 *     tool.localSearch(0, from, to);                       // "Localsearch ok. Length: 12"
 *
 * The tools module makes the one instance the console and the game use
 * (IAIDebugTool.h); it starts with the values of its activation. Main
 * thread only.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIPathFinding/MapGeometry.h"
#include "AITools/DebugToolParts.h"
#include "AITools/IAIDebugTool.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class CircleRenderer;
}

namespace tovi::tw {

class AIDebugRenderer;

class ToolDebugPathfinding final : public kov2::RefCounted<IAIDebugTool> {
public:
    static constexpr uint32_t c_classId = 0xBC8179FC;
    static constexpr const char* c_classIdentifier = "tovi.tw.ai.ToolDebugPathfinding";

    enum Mode { Local = 0, Strategic = 1, Full = 2 };

    // A picked point with its checks.
    struct Pick {
        kov2::Vec3 point;
        bool picked = false;
        bool valid = false;
        kov2::Vec3 strategic;
        bool found = false;
    };
    // One point of a strategic path: p, its strategic position q (p where
    // there is none) and r, the area position of the slot p carries.
    struct StrategicPoint {
        ai::MapPos p, q, r;
        bool validP = false, foundQ = false, validQ = false, validR = false;
    };

    ToolDebugPathfinding();
    ~ToolDebugPathfinding() override;
    ToolDebugPathfinding(const ToolDebugPathfinding&) = delete;
    ToolDebugPathfinding& operator=(const ToolDebugPathfinding&) = delete;

    uint32_t getClassId() override { return c_classId; }
    void setPlayer(kov2::world::IPlayer* host) override { m_host.set(host); }
    void setActive(bool active) override;
    void handleInput(float frameTime, kov2::io::PlayerInput& input, kov2::io::GameInput& gameInput,
                     kov2::world::IObject* camera) override;
    // The camera, a requested search and a fire press's pick.
    void update(float frameTime) override;
    // The overlay: texts through the font and shapes in world space.
    void draw(kov2::fx::IFont* font, kov2::world::IObject* camera) override;
    bool isActive() const { return m_active; }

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
    // The strategic test search between the two picked points' strategic positions.
    void strategicSearch();

    const Pick& getFirst() const { return m_first; }
    const Pick& getSecond() const { return m_second; }
    bool isSearchRequested() const { return m_searchRequested; }
    bool lastSearchSucceeded() const { return m_lastSearchSucceeded; }
    const std::vector<ai::MapPos>& getLocalResult() const { return m_localResult; }
    const std::vector<StrategicPoint>& getStrategicResult() const { return m_strategicResult; }
    const kov2::Vec3& getCameraPosition() const { return m_camera; }

private:
    void check(Pick& pick);
    void runSearch();
    void pick(const kov2::Vec3& hit);
    void drawPick(kov2::fx::IFont& drawer, float y, const Pick& pick);
    void drawStrategicResult(AIDebugRenderer* debug);
    // A horizontal circle of radius 0.5 over the cell's centre.
    void drawCellCircle(float x, float z, uint32_t colour);

    bool m_active = false;
    Mode m_mode = Local;
    int32_t m_vehicle = 0;
    float m_goalRadius = 0.01f;
    AI::DebugToolHost m_host;
    AI::FireEdge m_fire;
    bool m_searchRequested = false;
    bool m_secondPoint = false;
    Pick m_first;
    Pick m_second;
    kov2::Vec3 m_camera{0.0f, 0.0f, 0.0f};
    AI::Stopwatch m_watch;
    bool m_lastSearchSucceeded = false;
    std::unique_ptr<kov2::rend::CircleRenderer> m_circles;
    std::vector<ai::MapPos> m_localResult;
    std::vector<StrategicPoint> m_strategicResult;
};

} // namespace tovi::tw
