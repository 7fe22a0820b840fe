// Tyre tracks drawn on the OpenGL device with the demo's track programs and
// textures: a strip seen from above darkens the grey it lies on, with the
// plain and the bump-mapped program pair, whichever way it was driven.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/SkidMark.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace tovi::kov2::rend;

// The engine's modules are started by this program's other test file.
namespace skid_mark_gl {

constexpr int c_width = 800;
constexpr int c_height = 600;
constexpr uint32_t c_grey = 0xff808080u;

const std::vector<std::pair<std::string, std::string>>& trackFiles()
{
    static std::vector<std::pair<std::string, std::string>> files;
    if (!files.empty())
        return files;
    const char* names[] = {"Shaders/skidMarkNoBump.vert", "Shaders/skidMarkNoBump.frag", "Shaders/skidMarkBump.vert",
                           "Shaders/skidMarkBump.frag", "texture/tracks.tga", "texture/tracksBump.tga"};
    std::string joined = halvo::test::generatorBytes(
        "files = make_demo.track_program_files()\nfiles.update(make_demo.track_texture_files())\n"
        "names = ['Shaders/skidMarkNoBump.vert', 'Shaders/skidMarkNoBump.frag', 'Shaders/skidMarkBump.vert',"
        " 'Shaders/skidMarkBump.frag', 'texture/tracks.tga', 'texture/tracksBump.tga']\n"
        "data = b''.join(b'%08d' % len(files[n]) + files[n] for n in names)");
    size_t at = 0;
    for (const char* name : names) {
        size_t length = at + 8 <= joined.size() ? std::stoul(joined.substr(at, 8)) : 0;
        files.emplace_back(name, at + 8 + length <= joined.size() ? joined.substr(at + 8, length) : std::string());
        at += 8 + length;
    }
    return files;
}

// The track files in a working folder, a window with the GL renderer and a
// view 5 units above the origin looking straight down (+z up the window).
class SkidMarkGLTest : public halvo::test::GLWindowFixture {
protected:
    SkidMarkGLTest()
    {
        for (const auto& [name, data] : trackFiles()) {
            EXPECT_FALSE(data.empty()) << name;
            m_dir.writeFile(name, data);
        }
        openWindow(true);
        // The program adds the Targa reader at start-up; here the test does.
        m_targa = static_cast<ITextureHandler*>(
            classManager->createInstance(c_classIdTextureHandlerTarga, ITextureHandler::c_iid, nullptr));
        if (m_targa != nullptr && textureManager != nullptr)
            textureManager->addHandler(m_targa);
        m_view = new RenderView();
        m_view->setViewport(0, 0, c_width, c_height);
        m_view->setAspect(0.75f);
        m_view->setNear(0.5f);
        m_view->setFar(100.0f);
        Mat4 camera;
        camera.setIdentity();
        camera.setRow(0, Vec3(1, 0, 0));
        camera.setRow(1, Vec3(0, 0, 1));
        camera.setRow(2, Vec3(0, -1, 0));
        camera.setRow(3, Vec3(0, 5, 0));
        m_view->setCameraMatrix(camera);
    }
    ~SkidMarkGLTest() override
    {
        if (m_targa != nullptr) {
            if (textureManager != nullptr) {
                textureManager->unloadAll();
                textureManager->removeHandler(m_targa);
            }
            m_targa->release();
        }
        m_view->release();
        closeWindow();
    }

    // The window's middle pixel after drawing a strip driven along z in
    // the given direction, from -1 to 1 and back, on grey.
    uint32_t middleAfterTrack(bool bump, float direction)
    {
        halvo::test::MessageCapture messages;
        RefPtr<SkidMark> marks(new SkidMark());
        marks->setNumSkidMarks(2);
        marks->setTexture("tracks");
        marks->setBumpTexture("tracksBump");
        marks->setBumpEnabled(bump);
        RefPtr<SkidMarkInstance> track(marks->createInstance());
        const Vec3 origin;
        track->addFirstPoint(origin, Vec3(-0.5f, 0, -direction), Vec3(0.5f, 0, -direction), 0, 1.0f);
        for (float z : {0.0f, 1.0f})
            EXPECT_TRUE(track->addPoint(origin, Vec3(-0.5f, 0, z * direction), Vec3(0.5f, 0, z * direction), 0, 1.0f));
        EXPECT_EQ(track->getTriangleCount(), 4);
        m_renderer->clear(CFTarget | CFDepth, c_grey, 1.0f, 0);
        States::applyViewMatrix(*m_view->getViewMatrix());
        States::applyProjectionMatrix(*m_view->getProjectionMatrix());
        track->render(m_view, nullptr);
        EXPECT_EQ(messages.texts(DTError), std::vector<std::string>());
        EXPECT_EQ(messages.texts(DTWarning), std::vector<std::string>());
        EXPECT_EQ(messages.texts(DTAssert), std::vector<std::string>());
        uint32_t argb = 0;
        EXPECT_TRUE(m_renderer->getDevice()->readPixel(c_width / 2, c_height / 2, argb));
        return argb & 0x00ffffffu;
    }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RenderView* m_view = nullptr;
    ITextureHandler* m_targa = nullptr;
};

} // namespace skid_mark_gl

using skid_mark_gl::SkidMarkGLTest;

TEST_F(SkidMarkGLTest, ATrackDarkensTheGroundItLiesOn)
{
    ASSERT_TRUE(m_ready);
    for (bool bump : {false, true})
        for (float direction : {1.0f, -1.0f}) {
            const uint32_t middle = middleAfterTrack(bump, direction);
            SCOPED_TRACE(std::string(bump ? "bump" : "plain") + (direction > 0 ? " forward" : " backward"));
            // Dark rubber over 0x80 grey: every channel well below the grey.
            for (int shift : {0, 8, 16})
                EXPECT_LT(int((middle >> shift) & 0xff), 0x60) << std::hex << middle;
        }
    // Beside the strip the grey stays.
    uint32_t beside = 0;
    EXPECT_TRUE(m_renderer->getDevice()->readPixel(20, 20, beside));
    EXPECT_EQ(beside & 0x00ffffffu, skid_mark_gl::c_grey & 0x00ffffffu);
}

