/*
 * The camera fly-through benchmark (class 850008, "tovi.kov2.tool.Benchmark";
 * interface in Engine/Tool/IToolBenchmark.h). The path is a looped cubic
 * B-spline through the points, rebuilt whenever a point is added once
 * there are four; the position along it is an arc length, so the camera
 * moves at a constant speed whatever the spacing of the points.
 *
 * With fixed steps (the default) a frame moves the position by the speed;
 * without, by frame time x speed x 100. At the path's end a looping run
 * logs the lap's statistics and starts again; a single run just stops.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Tool/IToolBenchmark.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

namespace geom {
class BSpline;
class CurveCursor;
} // namespace geom

class ToolBenchmark : public RefCounted<IToolBenchmark> {
public:
    static constexpr uint32_t c_classId = c_classIdBenchmark;
    static constexpr const char* c_classIdentifier = "tovi.kov2.tool.Benchmark";

    ToolBenchmark() = default;
    ToolBenchmark(const ToolBenchmark&) = delete;
    ToolBenchmark& operator=(const ToolBenchmark&) = delete;

    // ---- ITool ----
    uint32_t getClassId() override { return c_classId; }
    void setPlayer(world::IPlayer*) override {}
    void setActive(bool active) override { m_active = active; }
    // The tool manager's frame: the camera, then advance.
    void handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                     world::IObject* camera) override;
    // While active: the progress line through the font at the viewport's
    // lower left, and the path as black lines when showSpline asked for it.
    void draw(fx::IFont* font, world::IObject* camera) override;

    // ---- IToolBenchmark ----
    void setCamera(world::IObject* camera) override { m_camera = camera; }
    void advance(float frameTime) override;
    bool isRunning() const override { return m_running; }
    void addSplinePoint(const Vec3& point) override;
    void clearAllSplinePoints() override { m_points.clear(); }
    bool save(const std::string& fileName) override;
    void buildSpline() override;
    void start(bool loop) override;
    void stop() override;
    void setSpeed(float speed) override { m_speed = speed; }
    void showSpline(bool on) override { m_showSpline = on; }
    void setFixedStep(bool on) override { m_fixedStep = on; }

    // For tests and the progress line.
    bool isActive() const { return m_active; }
    bool hasSpline() const { return m_spline != nullptr; }
    float getPosition() const { return m_position; }
    float getAverage() const { return m_average; }
    float getBest() const { return m_best; }
    float getWorst() const { return m_worst; }
    int32_t getLoopCount() const { return m_loopCount; }
    // The path's length; 0 without a spline.
    float getPathLength() const;
    // "Tool Benchmark", with the progress and the rates once there is a path.
    std::string getProgressText() const;

protected:
    ~ToolBenchmark() override;

private:
    void releaseSpline();
    // The path as 1000 line segments, sampled once per spline.
    void drawPath();

    struct PathVertex {
        float x, y, z;
        uint32_t colour;
    };
    std::vector<PathVertex> m_pathVertices;

    bool m_active = false;
    bool m_running = false;
    bool m_loop = false;
    bool m_showSpline = false;
    bool m_fixedStep = true;
    float m_speed = 1.0f;
    float m_position = 0.0f;
    std::vector<Vec3> m_points;
    geom::BSpline* m_spline = nullptr;
    geom::CurveCursor* m_cursor = nullptr;
    world::ObjectRef m_camera;
    float m_best = 0.0f;
    float m_worst = 0.0f;
    float m_average = 0.0f;
    int32_t m_loopCount = 0;
};

} // namespace tovi::kov2
