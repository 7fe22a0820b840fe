// The fly-through benchmark in the started engine: the console's singleton,
// the path the camera follows (position and look direction), the ends of a
// run and lap, the frame-rate statistics and the saved path script.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/GeomBase/BSpline.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Tool/IToolBenchmark.h"
#include "Engine/ToolBenchmark/ToolBenchmark.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "support/DiskFiles.h"
#include "support/RecordingDraws.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using halvo::test::DrawRecordingRenderer;
using halvo::test::MessageCapture;
using halvo::test::RecordingFont;

namespace {

[[maybe_unused]] const bool g_toolBenchmarkEngine =
    halvo::test::addFolderEnvironment<halvo::test::StartedEngine>(__FILE__);

const std::vector<Vec3> c_path = {{10, 20, 30}, {20, 20, 30}, {30, 25, 40}, {40, 25, 60}};

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

Vec3 unit(Vec3 v)
{
    v.normalize();
    return v;
}

// The camera frame the benchmark must give at a length along c_path.
void expectCameraAt(world::IObject* camera, float length)
{
    geom::BSpline reference;
    ASSERT_TRUE(reference.build(3, c_path, 10, true));
    Vec3 point;
    Vec3 tangent;
    reference.getPointAtLength(point, length, nullptr);
    reference.getTangentAtLength(tangent, length, nullptr);
    const Vec3 ahead = unit(tangent);
    const Vec3 across = unit(cross(Vec3(0, 1, 0), ahead));
    const Mat4& m = camera->getAbsoluteMatrix();
    expectNear(m.getRow(3), point, "position");
    expectNear(m.getRow(2), ahead, "look direction");
    expectNear(m.getRow(0), across, "right");
    expectNear(m.getRow(1), unit(cross(ahead, across)), "up");
}

class ToolBenchmarkTest : public ::testing::Test {
protected:
    ToolBenchmarkTest()
    {
        m_camera = world::objectManager != nullptr ? world::objectManager->getCamera() : nullptr;
        if (m_camera != nullptr)
            m_camera->setAbsoluteMatrix(Mat4::identity());
        m_tool->setCamera(m_camera);
    }

    void addPath()
    {
        for (const Vec3& p : c_path)
            m_tool->addSplinePoint(p);
    }

    RefPtr<ToolBenchmark> m_tool{new ToolBenchmark()};
    world::IObject* m_camera = nullptr;
};

} // namespace

TEST_F(ToolBenchmarkTest, TheProgressLineAndThePathDrawWhileActive)
{
    RefPtr<DrawRecordingRenderer> recording(new DrawRecordingRenderer());
    recording->setViewport(10, 20, 800, 600);
    rend::IRenderer* previous = rend::renderer;
    rend::renderer = recording.get();
    RefPtr<RecordingFont> font(new RecordingFont());

    m_tool->draw(font.get(), nullptr);
    EXPECT_TRUE(font->lines.empty()) << "nothing while inactive";
    m_tool->setActive(true);
    m_tool->draw(font.get(), nullptr);
    ASSERT_EQ(font->lines.size(), 1u);
    EXPECT_EQ(font->lines[0].text, "Tool Benchmark");
    EXPECT_EQ(font->lines[0].x, 60.0f);
    EXPECT_EQ(font->lines[0].y, 20.0f + 600.0f - 32.0f);

    addPath();
    m_tool->start(false);
    m_tool->setSpeed(m_tool->getPathLength() / 4.0f);
    m_tool->advance(0.02f);
    m_tool->advance(0.04f);
    font->lines.clear();
    m_tool->draw(font.get(), nullptr);
    ASSERT_EQ(font->lines.size(), 1u);
    EXPECT_EQ(font->lines[0].text, "Tool Benchmark 50.00% FPS A=37.50 B=50.00 W=25.00");
    EXPECT_TRUE(recording->draws.empty()) << "the path only when asked for";

    // The path: 1000 opaque black segments of position and colour, the
    // first from the world's origin to the path's start.
    m_tool->showSpline(true);
    m_tool->draw(font.get(), nullptr);
    ASSERT_EQ(recording->draws.size(), 1u);
    const DrawRecordingRenderer::Draw& path = recording->draws[0];
    EXPECT_EQ(path.type, rend::PTLineList);
    EXPECT_EQ(path.count, 1000);
    EXPECT_EQ(path.format, 0x41u);
    EXPECT_EQ(path.colour, 0xff000000u);
    expectNear(path.origin, Vec3(0, 0, 0), "the first segment's start");
    geom::BSpline reference;
    ASSERT_TRUE(reference.build(3, c_path, 10, true));
    Vec3 start;
    reference.getPointAtLength(start, 0.0f, nullptr);
    expectNear(path.firstSample, start, "the first sample");
    rend::renderer = previous;
}

// The lines later checks place the camera with: the console singleton
// holds the camera on the first point, looking along the path.
TEST_F(ToolBenchmarkTest, ConsoleLinesHoldTheCameraAtTheFirstPoint)
{
    ASSERT_NE(toolBenchmark, nullptr);
    ASSERT_NE(m_camera, nullptr);
    EXPECT_EQ(toolBenchmark->getClassId(), ToolBenchmark::c_classId);
    MessageCapture log;
    halvo::test::runConsole("toolBenchmark.addSplinePoint 10/20/30\n"
                            "toolBenchmark.addSplinePoint 20/20/30\n"
                            "toolBenchmark.addSplinePoint 30/25/40\n"
                            "toolBenchmark.addSplinePoint 40/25/60\n"
                            "toolBenchmark.setSpeed 0\n"
                            "toolBenchmark.start 0");
    EXPECT_TRUE(log.contains(DTInfo, "addSplinePoint:10/20/30"));
    ASSERT_TRUE(toolBenchmark->isRunning());
    toolBenchmark->setCamera(m_camera);
    for (int frame = 0; frame < 5; ++frame) {
        toolBenchmark->advance(0.02f);
        expectCameraAt(m_camera, 0.0f);
    }
    // The first point, looking along the first leg (+x): right is -z, up is +y.
    expectNear(m_camera->getAbsoluteMatrix().getRow(2), Vec3(1, 0, 0), "look direction");
    expectNear(m_camera->getAbsoluteMatrix().getRow(0), Vec3(0, 0, -1), "right");
    EXPECT_EQ(m_camera->getAbsoluteMatrix().m[3][3], 1.0f);

    halvo::test::runConsole("toolBenchmark.stop");
    EXPECT_FALSE(toolBenchmark->isRunning());
    EXPECT_EQ(log.texts(DTWarning),
              (std::vector<std::string>{"Average FPS: 50", "Best FPS: 50", "Worst FPS: 50", "Loop Count: 0"}));
    halvo::test::runConsole("toolBenchmark.clearAllSplinePoints");
}

TEST_F(ToolBenchmarkTest, ClassAnswersTheToolInterfaces)
{
    RefPtr<IBase> made(classManager->createInstanceByName("tovi.kov2.tool.Benchmark", ITool::c_iid, nullptr));
    ASSERT_NE(made.get(), nullptr);
    for (uint32_t iid : {IBase::c_iid, ITool::c_iid, IToolBenchmark::c_iid})
        EXPECT_NE(made->queryInterface(iid), nullptr) << iid;
    EXPECT_EQ(made->queryInterface(ToolBenchmark::c_classId), nullptr);
}

// Each frame places the camera where the position was, then moves on by
// the speed (fixed steps) or by frame time x speed x 100.
TEST_F(ToolBenchmarkTest, CameraFollowsThePathAtItsSpeed)
{
    struct Case {
        bool fixedStep;
        float speed;
        float frameTime;
        float step;
    };
    for (const Case& c : {Case{true, 2.0f, 0.05f, 2.0f}, Case{false, 0.5f, 0.04f, 2.0f}, Case{false, 1.0f, 0.01f, 1.0f}}) {
        SCOPED_TRACE(c.fixedStep ? "fixed step" : "timed step");
        RefPtr<ToolBenchmark> tool(new ToolBenchmark());
        tool->setCamera(m_camera);
        for (const Vec3& p : c_path)
            tool->addSplinePoint(p);
        tool->setFixedStep(c.fixedStep);
        tool->setSpeed(c.speed);
        tool->start(false);
        for (int frame = 0; frame < 4; ++frame)
            tool->advance(c.frameTime);
        expectCameraAt(m_camera, 3.0f * c.step);
        EXPECT_NEAR(tool->getPosition(), 4.0f * c.step, 1e-4f);
    }
}

// A run without loop stops at the end without logging; with fixed steps its
// frame count depends on the length and speed alone. A looping run logs
// each lap's statistics, counts it and starts the path again.
TEST_F(ToolBenchmarkTest, EndOfThePathStopsOrStartsTheNextLap)
{
    addPath();
    const float length = m_tool->getPathLength();
    ASSERT_GT(length, 30.0f);
    const int frames = int(std::floor(length / 4.0f)) + 1;
    for (float frameTime : {0.01f, 0.1f}) {
        MessageCapture log;
        m_tool->setSpeed(4.0f);
        m_tool->start(false);
        int ran = 0;
        while (m_tool->isRunning() && ran < 1000) {
            m_tool->advance(frameTime);
            ++ran;
        }
        EXPECT_EQ(ran, frames) << frameTime;
        EXPECT_TRUE(log.texts(DTWarning).empty());
    }

    MessageCapture log;
    m_tool->start(true);
    for (int frame = 0; frame < frames; ++frame)
        m_tool->advance(0.1f);
    EXPECT_TRUE(m_tool->isRunning());
    EXPECT_EQ(m_tool->getLoopCount(), 1);
    EXPECT_EQ(m_tool->getPosition(), 0.0f);
    EXPECT_EQ(log.texts(DTWarning),
              (std::vector<std::string>{"Average FPS: 10", "Best FPS: 10", "Worst FPS: 10", "Loop Count: 0"}));
    m_tool->advance(0.1f);
    expectCameraAt(m_camera, 0.0f);
}

// The first sample sets the average; each later one halves the distance to
// it. A frame of no length is not sampled.
TEST_F(ToolBenchmarkTest, StatisticsOfTheFrameRates)
{
    addPath();
    m_tool->setSpeed(0.0f);
    m_tool->start(false);
    for (float frameTime : {0.1f, 0.05f, 0.0f, 0.025f})
        m_tool->advance(frameTime);
    EXPECT_FLOAT_EQ(m_tool->getAverage(), 27.5f);
    EXPECT_FLOAT_EQ(m_tool->getBest(), 40.0f);
    EXPECT_FLOAT_EQ(m_tool->getWorst(), 10.0f);
    MessageCapture log;
    m_tool->stop();
    EXPECT_EQ(log.texts(DTWarning),
              (std::vector<std::string>{"Average FPS: 27.5", "Best FPS: 40", "Worst FPS: 10", "Loop Count: 0"}));
}

// Three points make no path: start only keeps the loop flag, and nothing
// moves. The fourth builds it; clearing the points keeps the built path.
TEST_F(ToolBenchmarkTest, PathNeedsFourPoints)
{
    for (size_t i = 0; i < 3; ++i)
        m_tool->addSplinePoint(c_path[i]);
    EXPECT_FALSE(m_tool->hasSpline());
    m_tool->start(true);
    m_tool->advance(0.1f);
    EXPECT_FALSE(m_tool->isRunning());
    expectNear(m_camera->getAbsoluteMatrix().getRow(3), Vec3(0, 0, 0), "unmoved");

    m_tool->addSplinePoint(c_path[3]);
    ASSERT_TRUE(m_tool->hasSpline());
    m_tool->clearAllSplinePoints();
    m_tool->buildSpline();
    EXPECT_TRUE(m_tool->hasSpline());
    m_tool->start(false);
    EXPECT_TRUE(m_tool->isRunning());
}

// The path as a console script; no points, no file. Names from a console
// line stay below the working folder.
TEST_F(ToolBenchmarkTest, SaveWritesTheScriptThatRecreatesThePath)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    EXPECT_FALSE(m_tool->save("Paths/empty.con"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Paths/empty.con"));

    m_tool->addSplinePoint(Vec3(1.5f, 2, -3));
    m_tool->addSplinePoint(Vec3(4, 5, 6));
    EXPECT_TRUE(m_tool->save("Paths/fly.con"));
    EXPECT_EQ(dir.readFile("Paths/fly.con"), "toolBenchmark.setActive 1\n"
                                              "toolBenchmark.addSplinePoint 1.5/2/-3\n"
                                              "toolBenchmark.addSplinePoint 4/5/6\n");

    ASSERT_NE(toolBenchmark, nullptr);
    toolBenchmark->addSplinePoint(Vec3(1, 1, 1));
    MessageCapture log;
    halvo::test::runConsole("toolBenchmark.save ../outside.con");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "outside.con"));
    EXPECT_FALSE(log.texts(DTWarning).empty());
    toolBenchmark->clearAllSplinePoints();
}
