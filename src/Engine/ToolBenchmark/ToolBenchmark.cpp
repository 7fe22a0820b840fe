#include "Engine/ToolBenchmark/ToolBenchmark.h"

#include <cstdio>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/GeomBase/BSpline.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

using namespace rend::stage;

namespace {

const char* const c_toolBenchmarkSource = "Engine\\ToolBenchmark\\ToolBenchmark";

// A cubic curve with ten length samples a segment; looped.
constexpr int32_t c_benchmarkSplineDegree = 3;
constexpr uint32_t c_benchmarkSplineSamples = 10;

// The statistics start so that the first sample becomes best and worst.
constexpr float c_unsetBest = -999999.0f;
constexpr float c_unsetWorst = 999999.0f;

// The drawn path: segments, their colour (opaque black) and its vertex format
// (position and diffuse colour).
constexpr uint32_t c_pathSegments = 1000;
constexpr uint32_t c_pathColour = 0xff000000u;
constexpr uint32_t c_pathVertexFormat = 0x41;

} // namespace

ToolBenchmark::~ToolBenchmark() { releaseSpline(); }

void ToolBenchmark::releaseSpline()
{
    m_pathVertices.clear();
    if (m_cursor != nullptr)
        m_cursor->destroy();
    m_cursor = nullptr;
    delete m_spline;
    m_spline = nullptr;
}

float ToolBenchmark::getPathLength() const { return m_spline != nullptr ? m_spline->getLength() : 0.0f; }

void ToolBenchmark::handleInput(float frameTime, io::PlayerInput&, io::GameInput&, world::IObject* camera)
{
    setCamera(camera);
    advance(frameTime);
}

void ToolBenchmark::addSplinePoint(const Vec3& point)
{
    DebugMessage(DTInfo, c_toolBenchmarkSource, __LINE__) << "addSplinePoint:" << point;
    m_points.push_back(point);
    m_pathVertices.clear();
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

std::string ToolBenchmark::getProgressText() const
{
    if (m_spline == nullptr)
        return "Tool Benchmark";
    const float span = m_spline->getLength() - m_spline->getMinLength();
    const float percent = span > 0.0f ? m_position / span * 100.0f : 0.0f;
    char text[160];
    std::snprintf(text, sizeof text, "Tool Benchmark %.2f%% FPS A=%.2f B=%.2f W=%.2f", double(percent),
                  double(m_average), double(m_best), double(m_worst));
    return text;
}

void ToolBenchmark::draw(fx::IFont* font, world::IObject*)
{
    if (!m_active || rend::renderer == nullptr)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    rend::renderer->getViewport(&x, &y, &width, &height);
    if (font != nullptr)
        font->draw(float(x + 50), float(y + height - 32), getProgressText());
    if (m_showSpline && m_spline != nullptr)
        drawPath();
}

void ToolBenchmark::drawPath()
{
    if (m_pathVertices.empty()) {
        // Each segment joins the previous sample to the next; the first
        // starts at the world's origin.
        geom::CurveCursor* cursor = m_spline->createCursor();
        const float start = m_spline->getMinLength();
        const float step = (m_spline->getLength() - start) * 0.001f;
        Vec3 previous(0.0f, 0.0f, 0.0f);
        m_pathVertices.reserve(2 * c_pathSegments);
        for (uint32_t i = 0; i < c_pathSegments; ++i) {
            Vec3 next;
            m_spline->getPointAtLength(next, start + step * float(i), cursor);
            m_pathVertices.push_back({previous.x, previous.y, previous.z, c_pathColour});
            m_pathVertices.push_back({next.x, next.y, next.z, c_pathColour});
            previous = next;
        }
        cursor->destroy();
    }
    // Drawn from memory each frame, so the tool keeps no device object that
    // could outlive the renderer.
    using rend::States;
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        States::setWorldMatrix(Mat4::identity());
        States::setTexture(0, nullptr);
        States::setColorCombine(0, c_opSelectArg1, c_argDiffuse, 0);
        States::setColorCombine(1, c_opDisable, c_argTexture, 0);
        States::setLightingEnable(false);
    }
    rend::renderer->drawPrimitiveUser(rend::PTLineList, int32_t(c_pathSegments), c_pathVertexFormat,
                                      m_pathVertices.data());
    if (framed)
        States::popStates();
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
