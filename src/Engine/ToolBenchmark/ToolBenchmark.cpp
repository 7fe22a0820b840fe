#include "Engine/ToolBenchmark/ToolBenchmark.h"

#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/BSpline.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

namespace {

const char* const c_toolBenchmarkSource = "Engine\\ToolBenchmark\\ToolBenchmark";

// A cubic curve with ten length samples a segment; looped.
constexpr int32_t c_benchmarkSplineDegree = 3;
constexpr uint32_t c_benchmarkSplineSamples = 10;

// The statistics start so that the first sample becomes best and worst.
constexpr float c_unsetBest = -999999.0f;
constexpr float c_unsetWorst = 999999.0f;

} // namespace

ToolBenchmark::~ToolBenchmark() { releaseSpline(); }

void ToolBenchmark::releaseSpline()
{
    if (m_cursor != nullptr)
        m_cursor->destroy();
    m_cursor = nullptr;
    delete m_spline;
    m_spline = nullptr;
}

float ToolBenchmark::getPathLength() const { return m_spline != nullptr ? m_spline->getLength() : 0.0f; }

void ToolBenchmark::handleInput(float frameTime, const io::PlayerInput&, const io::GameInput&, world::IObject* camera)
{
    setCamera(camera);
    advance(frameTime);
}

void ToolBenchmark::addSplinePoint(const Vec3& point)
{
    DebugMessage(DTInfo, c_toolBenchmarkSource, __LINE__) << "addSplinePoint:" << point;
    m_points.push_back(point);
    buildSpline();
}

void ToolBenchmark::buildSpline()
{
    if (m_points.size() < 4)
        return;
    releaseSpline();
    m_spline = new geom::BSpline();
    m_cursor = m_spline->createCursor();
    const std::vector<Vec3> points = m_points;
    if (!m_spline->build(c_benchmarkSplineDegree, points, c_benchmarkSplineSamples, true))
        DebugMessage(DTError, c_toolBenchmarkSource, __LINE__) << "buildSpline fails";
}

void ToolBenchmark::start(bool loop)
{
    m_loop = loop;
    if (m_spline == nullptr)
        return;
    if (m_running) {
        stop();
        ++m_loopCount;
    }
    m_running = true;
    m_spline->resetCursor(m_cursor, true);
    m_position = m_spline->getMinLength();
    m_best = c_unsetBest;
    m_average = 0.0f;
    m_worst = c_unsetWorst;
}

void ToolBenchmark::stop()
{
    m_running = false;
    DebugMessage(DTWarning, c_toolBenchmarkSource, __LINE__) << "Average FPS: " << m_average;
    DebugMessage(DTWarning, c_toolBenchmarkSource, __LINE__) << "Best FPS: " << m_best;
    DebugMessage(DTWarning, c_toolBenchmarkSource, __LINE__) << "Worst FPS: " << m_worst;
    DebugMessage(DTWarning, c_toolBenchmarkSource, __LINE__) << "Loop Count: " << m_loopCount;
}

void ToolBenchmark::advance(float frameTime)
{
    world::IObject* camera = m_camera.get();
    if (camera == nullptr || !m_running || m_spline == nullptr)
        return;
    Vec3 point;
    Vec3 tangent;
    m_spline->getPointAtLength(point, m_position, m_cursor);
    m_spline->getTangentAtLength(tangent, m_position, m_cursor);
    m_position += m_fixedStep ? m_speed : frameTime * m_speed * 100.0f;
    if (m_spline->getLength() < m_position) {
        if (m_loop)
            start(true);
        else
            m_running = false;
    } else {
        // Looking along the path, level: x across, y up, z ahead.
        Mat4 matrix = camera->getAbsoluteMatrix();
        Vec3 ahead = tangent;
        ahead.normalize();
        Vec3 across = cross(Vec3(0.0f, 1.0f, 0.0f), ahead);
        across.normalize();
        Vec3 up = cross(ahead, across);
        up.normalize();
        matrix.setRow(0, across);
        matrix.setRow(1, up);
        matrix.setRow(2, ahead);
        matrix.setRow(3, point);
        camera->setAbsoluteMatrix(matrix);
    }
    // A frame of no measurable length has no rate.
    if (!(frameTime > 0.0f))
        return;
    const float rate = 1.0f / frameTime;
    if (rate < m_worst)
        m_worst = rate;
    if (rate > m_best)
        m_best = rate;
    m_average = m_average == 0.0f ? rate : (rate + m_average) * 0.5f;
}

bool ToolBenchmark::save(const std::string& fileName)
{
    if (m_points.empty())
        return false;
    File file;
    if (!file.open(fileName, 0, 2))
        return false;
    std::ostringstream text;
    text << "toolBenchmark.setActive 1\n";
    for (const Vec3& p : m_points)
        text << "toolBenchmark.addSplinePoint " << p.x << '/' << p.y << '/' << p.z << '\n';
    return file.writeStringStream(text);
}

} // namespace tovi::kov2
