// Animated meshes drawn on the OpenGL device: the demo soldier posed by its
// skeleton draws the same picture through software skinning (positions
// blended on the CPU) and hardware skinning (the demo's skinning program),
// and an instance without skeleton draws the file's vertices.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Math/Quat.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/Rend/IShader.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace tovi::kov2::rend;

namespace {

// The engine's modules, for the class registry and the geometry pools.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { registerEngineModules(); }
    void TearDown() override { shutdownEngineModules(); }
};
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

constexpr int c_width = 800;
constexpr int c_height = 600;
// Render state values: no culling, stage 0 passes the vertex colour on.
constexpr uint32_t c_cullNone = 1;
constexpr uint32_t c_opSelectFirst = 2;
constexpr uint32_t c_argDiffuse = 0;

// The demo files the tests read, made once per run.
const std::vector<std::pair<std::string, std::string>>& demoFiles()
{
    static std::vector<std::pair<std::string, std::string>> files;
    if (!files.empty())
        return files;
    const char* names[] = {"StandardMesh/demosoldier.sm", "objects/demo/demosoldier.skn",
                           "objects/demo/demosoldier.ske", "Shaders/SkinningShader2Bones.vert",
                           "Shaders/SkinningShadowGen.vert", "StandardMesh/box.sm"};
    // One file joined from all, split at their recorded lengths.
    std::string joined = halvo::test::generatorBytes(
        "files = make_demo.soldier_files()\nfiles.update(make_demo.animation_files())\n"
        "files['StandardMesh/box.sm'] = make_demo.standard_mesh(((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)), [None],"
        " [[make_demo.box_render_block('box')]])\n"
        "names = ['StandardMesh/demosoldier.sm', 'objects/demo/demosoldier.skn', 'objects/demo/demosoldier.ske',"
        " 'Shaders/SkinningShader2Bones.vert', 'Shaders/SkinningShadowGen.vert', 'StandardMesh/box.sm']\n"
        "data = b''.join(b'%08d' % len(files[n]) + files[n] for n in names)");
    size_t at = 0;
    for (const char* name : names) {
        size_t length = at + 8 <= joined.size() ? std::stoul(joined.substr(at, 8)) : 0;
        files.emplace_back(name, at + 8 + length <= joined.size() ? joined.substr(at + 8, length) : std::string());
        at += 8 + length;
    }
    return files;
}

// The demo's soldier files and skinning programs in a working folder, an
// 800 x 600 window with the GL renderer, and a view 3 units in front of the
// soldier looking back at it.
class AnimatedMeshGLTest : public halvo::test::GLWindowFixture {
protected:
    AnimatedMeshGLTest()
    {
        for (const auto& [name, data] : demoFiles()) {
            EXPECT_FALSE(data.empty()) << name;
            m_dir.writeFile(name, data);
        }
        openWindow(true);
        m_view = new RenderView();
        m_view->setViewport(0, 0, c_width, c_height);
        m_view->setAspect(0.75f);
        m_view->setNear(0.5f);
        m_view->setFar(100.0f);
        m_previousSky = animatedMeshSkyColor;
        // White from the program's ambient term, as the fixed-function path
        // draws an unlit vertex without colour.
        animatedMeshSkyColor = Vec3(1.0f, 1.0f, 1.0f);
    }
    ~AnimatedMeshGLTest() override
    {
        animatedMeshSkyColor = m_previousSky;
        forceSwSkinning = false;
        m_view->release();
        closeWindow();
    }

    // The camera at eye, looking along +z.
    void lookFrom(const Vec3& eye)
    {
        Mat4 camera;
        camera.setIdentity();
        camera.setRow(3, eye);
        m_view->setCameraMatrix(camera);
    }

    RefPtr<AnimatedMeshTemplate> meshTemplate(const std::string& name, const std::string& file)
    {
        RefPtr<AnimatedMeshTemplate> mesh(new AnimatedMeshTemplate());
        mesh->setName(name);
        mesh->setFile(file);
        mesh->setSkin("objects/demo/demosoldier.skn");
        halvo::test::MessageCapture quiet;
        // Without materials: the blocks draw with the states the test sets.
        IShaderManager* shaders = shaderManager;
        shaderManager = nullptr;
        bool built = mesh->build(false);
        shaderManager = shaders;
        EXPECT_TRUE(built);
        if (!built)
            for (const auto& m : quiet.messages())
                ADD_FAILURE() << m.text;
        return mesh;
    }

    // The demo skeleton, its thighs and right arm turned well off the bind pose.
    void poseSkeleton(Skeleton& skeleton)
    {
        bool ok = false;
        skeleton.load("objects/demo/demosoldier.ske", ok);
        ASSERT_TRUE(ok);
        for (auto [bone, angle] : {std::pair{12, 0.6f}, std::pair{13, -0.5f}, std::pair{9, 1.1f}}) {
            const Vec3 position = skeleton.getLocalMatrix(bone).getTranslation();
            skeleton.setBonePose(bone, Quat(std::sin(angle / 2.0f), 0.0f, 0.0f, std::cos(angle / 2.0f)), position);
        }
        skeleton.updateBones(&Mat4::identity(), -1);
    }

    // The frame's picture after drawing the instance unlit and white on black.
    std::vector<uint32_t> drawn(AnimatedMeshInstance* instance)
    {
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        States::applyViewMatrix(*m_view->getViewMatrix());
        States::applyProjectionMatrix(*m_view->getProjectionMatrix());
        States::applyLightingEnable(false);
        States::applyCullMode(c_cullNone);
        States::applyColorCombine(0, c_opSelectFirst, c_argDiffuse, c_argDiffuse);
        States::applyAlphaCombine(0, c_opSelectFirst, c_argDiffuse, c_argDiffuse);
        halvo::test::MessageCapture messages;
        instance->draw(m_view, nullptr);
        EXPECT_EQ(messages.texts(DTError), std::vector<std::string>());
        EXPECT_EQ(messages.texts(DTWarning), std::vector<std::string>());
        std::vector<uint32_t> pixels(size_t(c_width) * c_height);
        EXPECT_TRUE(device()->readBackBuffer(0, 0, c_width, c_height, pixels.data(), c_width * 4));
        for (uint32_t& p : pixels)
            p &= 0x00ffffffu;
        return pixels;
    }

    static size_t lit(const std::vector<uint32_t>& pixels)
    {
        size_t count = 0;
        for (uint32_t p : pixels)
            count += p != 0;
        return count;
    }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RenderView* m_view = nullptr;
    Vec3 m_previousSky;
};

TEST_F(AnimatedMeshGLTest, SoftwareAndHardwareSkinningDrawTheSamePicture)
{
    ASSERT_TRUE(m_ready);
    ASSERT_NE(m_renderer->getVertexShaderVersion(), 0u);
    Skeleton skeleton;
    poseSkeleton(skeleton);
    lookFrom(Vec3(0.0f, 0.0f, -3.0f));
    std::vector<uint32_t> pictures[2];
    for (bool software : {true, false}) {
        forceSwSkinning = software;
        RefPtr<AnimatedMeshTemplate> mesh = meshTemplate(software ? "soldierSw" : "soldierHw", "demosoldier");
        RefPtr<AnimatedMeshInstance> instance(static_cast<AnimatedMeshInstance*>(mesh->createGeometry()));
        ASSERT_NE(instance.get(), nullptr);
        instance->setSkeleton(&skeleton);
        ASSERT_TRUE(mesh->isPrepared());
        EXPECT_EQ(mesh->usesHardwareSkinning(), !software);
        pictures[software ? 0 : 1] = drawn(instance.get());
        EXPECT_EQ(instance->getLastLod(), 0);
    }
    // Something of the soldier shows, and not the whole window.
    const size_t shown = lit(pictures[0]);
    EXPECT_GT(shown, 2000u);
    EXPECT_LT(shown, pictures[0].size() / 2);
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        for (int shift : {0, 8, 16}) {
            int d = std::abs(int((pictures[0][i] >> shift) & 0xff) - int((pictures[1][i] >> shift) & 0xff));
            largest = std::max(largest, d);
            if (d > 2) {
                ++differing;
                break;
            }
        }
    }
    // Rasterising the same triangles from positions blended in another
    // order may move a rare edge pixel; nothing else differs.
    EXPECT_LE(differing, shown / 500) << "largest channel difference " << largest;
}

TEST_F(AnimatedMeshGLTest, AnInstanceWithoutSkeletonDrawsTheFilesVertices)
{
    ASSERT_TRUE(m_ready);
    // A unit box, read as an animated mesh, placed 1.5 units along
    // x and seen from 4 units in front.
    RefPtr<AnimatedMeshTemplate> mesh = meshTemplate("box", "box");
    RefPtr<AnimatedMeshInstance> instance(static_cast<AnimatedMeshInstance*>(mesh->createGeometry()));
    ASSERT_NE(instance.get(), nullptr);
    Mat4 place;
    place.setIdentity();
    place.setRow(3, Vec3(1.5f, 0.0f, 0.0f));
    instance->setTransform(&place);
    lookFrom(Vec3(1.5f, 0.0f, -4.0f));
    std::vector<uint32_t> picture = drawn(instance.get());
    EXPECT_FALSE(mesh->isPrepared());
    auto at = [&picture](int x, int y) { return picture[size_t(y) * c_width + size_t(x)]; };
    EXPECT_EQ(at(400, 300), 0xffffffu);
    // The box's face 4 units away, half a unit each side, spans about a
    // quarter of the window's height (the projection's field of view).
    EXPECT_EQ(at(400, 300 - 40), 0xffffffu);
    EXPECT_EQ(at(400, 20), 0u);
    EXPECT_EQ(at(20, 300), 0u);
    EXPECT_EQ(at(780, 300), 0u);
}

} // namespace
