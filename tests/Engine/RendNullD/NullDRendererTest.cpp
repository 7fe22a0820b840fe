/*
 * Runs the null renderer through its interfaces, lifetime, settings and statistics, and checks
 * that requests for device objects answer null, zero or false. NullRenderer creates the renderer
 * for a test and drops its reference at the end; block, shader and texture requests are tried
 * before init, after it and after shutdown. The global cluster tests take a longer path: the
 * console runs a script file, its command calls the renderer held in g_scriptRenderer, and the
 * renderer reads two buffer sizes from the folder of that script.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace tovi::kov2 {
// The declaration has to sit in this namespace, since the linker looks for the function under its
// full name.
IModule* createModule_Engine_RendNullD();
}

namespace {

// A renderer made as the registry makes the singleton, released at the end.
struct NullRenderer {
    // The id asked for and the cast must name the same interface. The renderer has several
    // interface bases, and they need not share one address.
    NullRenderer()
        : renderer(static_cast<IRendererImpl*>(
              createClassInstance<NullDRenderer>(IRendererImpl::c_iid, nullptr)))
    {
    }
    // Gives back the reference the constructor obtained. A test that calls addRef must release as
    // often itself, or the renderer outlives this object.
    ~NullRenderer() { renderer->release(); }
    IRendererImpl* operator->() const { return renderer; }
    IRendererImpl* renderer;
};

// The renderer of the script command below.
IRenderer* g_scriptRenderer = nullptr;

// The list is a local static, so it is built on first use. That makes it ready for the command
// below, which is added while the program's statics are still being set up, and SetUp later gets
// the same list.
ConsoleMethodList& nullDTestMethods()
{
    static ConsoleMethodList list;
    return list;
}
// Scripts join this name with that of the command, as in NullDTest.beginGlobalCluster. Statics
// within a file are constructed from top to bottom, so the scope exists before the command is
// made.
ConsoleObjectScope s_nullDTestScope("NullDTest", c_endUserAccess);
// The lambda reads g_scriptRenderer when the script runs, not when the command is made, so one
// command serves the renderer of whichever test is active.
auto s_beginGlobalCluster = consoleCommand(nullDTestMethods(), "beginGlobalCluster",
                                           [](const std::string& name) { g_scriptRenderer->beginGlobalCluster(name); });

} // namespace

TEST(NullDRenderer, AnswersItsInterfacesWithOneCount)
{
    NullRenderer r;
    IBase* self = r->queryInterface(1);
    for (uint32_t iid : {1u, 500000u, 1100000u, 1100121u})
        EXPECT_EQ(r->queryInterface(iid), self) << iid;
    EXPECT_EQ(r->queryInterface(1100120), nullptr);
    auto* statistics = static_cast<IRendererStatistics*>(r->queryInterface(IRendererStatistics::c_iid));
    ASSERT_NE(statistics, nullptr);
    // The statistics interface is a different base of the same object, so its address differs. It
    // still shares the reference count and leads back to self.
    EXPECT_NE(static_cast<void*>(statistics), static_cast<void*>(self));
    // The count goes from 1 to 2 here, which shows that the queryInterface calls above took no
    // references. Their results need no release.
    EXPECT_EQ(statistics->addRef(), 2);
    EXPECT_EQ(r->release(), 1);
    EXPECT_EQ(statistics->queryInterface(500000), self);
}

TEST(NullDRenderer, ForwardedCallsBeforeInitAndAfterShutdownAnswerNothing)
{
    NullRenderer r;
    // The same calls run twice, before init and after shutdown, because the managers that would
    // answer them are not available at either time. The text in when tells the two rounds apart in
    // a failure.
    auto expectNothing = [&](const char* when) {
        r->beginBlockCluster("", 0, 0, "");
        EXPECT_EQ(r->createVertexBlock(BLStatic, 0x41, 3), nullptr) << when;
        EXPECT_EQ(r->CreateIndexBlock(BLStatic, false, 3), nullptr) << when;
        EXPECT_EQ(r->endBlockCluster(), 0) << when;
        EXPECT_EQ(r->loadVertexShader("", {0x41}), nullptr) << when;
        EXPECT_EQ(r->loadPixelShader("shaders/x"), nullptr) << when;
        EXPECT_EQ(r->createTexture(64, 64, 1, TF_RGB_888, 0, "t", nullptr), nullptr) << when;
        EXPECT_EQ(r->getBackBufferTextureFormat(), 0) << when;
        EXPECT_EQ(static_cast<IRendererStatistics*>(r->queryInterface(500029))->getStaticVertexBlocks(), 0) << when;
    };
    MessageCapture capture;
    expectNothing("before init");
    ASSERT_TRUE(r->init(nullptr, nullptr));
    EXPECT_TRUE(r->shutdown());
    expectNothing("after shutdown");
    // Just errors and warnings are ruled out; messages of other kinds may appear during init and
    // shutdown.
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

TEST(NullDRenderer, InitSetsTheViewportAndDepthRangeWithoutAWindow)
{
    NullRenderer r;
    ASSERT_TRUE(r->init(nullptr, nullptr));
    // Starting from -1, values the call does not fill in would show up in the comparison.
    int32_t x = -1, y = -1, w = -1, h = -1;
    r->getViewport(&x, &y, &w, &h);
    EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{0, 0, 800, 600}));
    float first = -1, second = -1;
    r->getDepthRange(&first, &second);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 0.0f);
    // The setter takes 0.2 and then 0.9, the getter hands back 0.9 and then 0.2. The same order
    // explains why the range after init reads 1 and 0.
    r->setDepthRange(0.2f, 0.9f);
    r->getDepthRange(&first, &second);
    EXPECT_EQ(first, 0.9f); // max z first
    EXPECT_EQ(second, 0.2f);
    // The managers are reached through the concrete class. They exist after init even though the
    // block manager has no device.
    auto* nullD = static_cast<NullDRenderer*>(r.renderer);
    EXPECT_NE(nullD->getBlockManager(), nullptr);
    EXPECT_NE(nullD->getShaderManager(), nullptr);
    EXPECT_NE(nullD->getTextureManager(), nullptr);
    EXPECT_EQ(nullD->getBlockManager()->getDevice(), nullptr);
    MessageCapture capture;
    EXPECT_TRUE(r->shutdown());
    // Shutdown may report other things, but a text about a reference count would mean that some
    // object was still held.
    for (const auto& m : capture.messages())
        EXPECT_EQ(m.text.find("reference count"), std::string::npos) << m.text;
}

TEST(NullDRenderer, BlocksInAClusterAreNullQuietly)
{
    NullRenderer r;
    r->init(nullptr, nullptr);
    MessageCapture capture;
    // With a cluster open, the nulls below cannot come from the rule that blocks need one. This
    // renderer makes no blocks at all, and here a message of any kind would fail the test.
    r->beginBlockCluster("Level", 4096, 1024, "");
    EXPECT_EQ(r->createVertexBlock(BLStatic, 0x41, 300), nullptr);
    EXPECT_EQ(r->createVertexBlock(BLDynamic, 0x2541, 0), nullptr);
    EXPECT_EQ(r->CreateIndexBlock(BLStatic, true, 30), nullptr);
    EXPECT_EQ(r->endBlockCluster(), 0);
    EXPECT_TRUE(capture.messages().empty());
    r->shutdown();
}

TEST(NullDRenderer, CapabilitiesAreFixed)
{
    NullRenderer r;
    IRenderer* p = r.renderer;
    // Pointers to virtual members still call the override of the object they are used on, so the
    // table can name the interface's functions and test the null renderer.
    const std::pair<bool (IRenderer::*)(), bool> flags[] = {
        {&IRenderer::supportsHardwareTransformAndLight, true}, {&IRenderer::supportsNPatches, false},
        {&IRenderer::supportsPureDevice, true},                {&IRenderer::supportsQuinticRTPatches, true},
        {&IRenderer::supportsRTPatches, true},                 {&IRenderer::supportsNonLocalVideoMemoryTextures, true},
        {&IRenderer::supportsCubeTextures, true},              {&IRenderer::supportsMipmappedCubeTextures, true},
        {&IRenderer::supportsVolumeTextures, true},            {&IRenderer::supportsLinearMipFilter, false},
        {&IRenderer::supportsDotProduct3, false},              {&IRenderer::supportsTempRegisterArgument, false},
        {&IRenderer::supportsFullscreenGamma, false},          {&IRenderer::supportsDirectionalLights, true},
        {&IRenderer::supportsLocalViewer, true},               {&IRenderer::supportsMaterialSource, true},
        {&IRenderer::supportsPositionalLights, true},          {&IRenderer::supportsTextureCoordinateGeneration, true},
        {&IRenderer::supportsTweening, true},
    };
    // A member pointer has no readable form, so a failure prints its index, counted from 0 along
    // the rows: capability 9 is supportsLinearMipFilter.
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ((p->*flags[i].first)(), flags[i].second) << "capability " << i;
    EXPECT_EQ(p->getMaxTextureBlendStages(), 4);
    EXPECT_EQ(p->getMaxSimultaneousTextures(), 2);
    EXPECT_EQ(p->getMaxPointSize(), 10000.0f);
    EXPECT_EQ(p->getVertexShaderVersion(), 0u);
    EXPECT_EQ(p->getSupportedMaxVertexShaderConstants(), 512);
    EXPECT_EQ(p->getPixelShaderVersion(), 0u);
    EXPECT_TRUE(p->isTextureFormatSupported(TF_S3TC1));
}

TEST(NullDRenderer, TexturesAndFrameCopiesAreNullWithoutAMessage)
{
    NullRenderer r;
    r->init(nullptr, nullptr);
    MessageCapture capture;
    EXPECT_EQ(r->createTexture(64, 64, 1, TF_ARGB_8888, 0, "a", nullptr), nullptr);
    // A width of 100 is not a power of two, yet it gets the same quiet null as 64.
    EXPECT_EQ(r->createTexture(100, 64, 1, TF_ARGB_8888, 0, "b", nullptr), nullptr);
    EXPECT_EQ(r->createVolumeTexture(8, 8, 8, 1, TF_ARGB_8888, 0, "c"), nullptr);
    EXPECT_EQ(r->createCubeTexture(64, 1, TF_ARGB_8888, 0, "d"), nullptr);
    EXPECT_EQ(r->createDepthTexture(64, 64, TF_D16, MSMNone, 0, nullptr), nullptr);
    EXPECT_EQ(r->copyFrame(64, 64, 0, 0), nullptr);
    EXPECT_EQ(r->loadTexture(nullptr, "e"), nullptr);
    EXPECT_FALSE(r->copyTexture(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(r->getDepthTexture(), nullptr);
    EXPECT_EQ(r->getTextureList(), nullptr);
    EXPECT_EQ(r->getDevice(), nullptr);
    EXPECT_TRUE(capture.messages().empty());
    // These made-up addresses are never followed. They are there to show that getRenderTarget
    // writes null into both outputs and does not leave them as they were. Null output pointers are
    // accepted as well.
    ITexture* colour = reinterpret_cast<ITexture*>(1);
    ITexture* depth = reinterpret_cast<ITexture*>(1);
    r->getRenderTarget(&colour, &depth);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(depth, nullptr);
    r->getRenderTarget(nullptr, nullptr);
    uint32_t passes = 0;
    EXPECT_TRUE(r->validateDevice(&passes));
    const DisplayMode* mode = r->getDisplayMode();
    EXPECT_EQ(mode->width + mode->height + mode->bitsPerPixel + mode->refreshRate + mode->flags, 0);
    EXPECT_EQ(r->getDisplayModes(), nullptr);
    EXPECT_EQ(r->getNumDisplayModes(), 0);
    // The call reports success but stores nothing: the width stays 0, not 1024.
    EXPECT_TRUE(r->setDisplayMode(DisplayMode{1024, 768, 32, 60, 0}));
    EXPECT_EQ(r->getDisplayMode()->width, 0);
    r->shutdown();
}

TEST(NullDRenderer, FramesDrawNothingAndPresentZeroesTheFrameCounters)
{
    NullRenderer r;
    r->init(nullptr, nullptr);
    auto* statistics = static_cast<IRendererStatistics*>(r->queryInterface(IRendererStatistics::c_iid));
    // No frame state is kept, so a second begin or end has no effect and isInFrame stays false in
    // between.
    r->beginFrame();
    r->beginFrame();
    EXPECT_FALSE(r->isInFrame());
    r->clear(0x107, 0xFF000000, 1.0f, 0);
    r->drawPrimitive(PTTriangleList, 0, 0);
    r->drawIndexedPrimitive(PTTriangleStrip, 0, 10);
    // The vertex pointer may be null because the data is not read. The draw also leaves the draw
    // call and primitive counters at 0.
    r->drawPrimitiveUser(PTLineList, 2, 0x41, nullptr);
    r->endFrame();
    r->endFrame();
    EXPECT_EQ(r->getFrameNumber(), 0);
    EXPECT_EQ(statistics->getDrawCalls(), 0);
    EXPECT_EQ(statistics->getPrimitives(), 0);
    // The return value is the running total: 100 now, and 128 after the next 28.
    EXPECT_EQ(r->addTextureBytes(100), 100);
    r->addTextureBytes(28);
    // Calls are counted, not changes of texture: null twice in a row makes 2.
    r->countTextureSwitch(nullptr);
    r->countTextureSwitch(nullptr);
    EXPECT_EQ(statistics->getTextureBytes(), 128);
    EXPECT_EQ(statistics->getTextureSwitches(), 2);
    // Presenting ends the count for a frame, so the totals have to be read before it.
    r->present();
    EXPECT_EQ(statistics->getTextureBytes(), 0);
    EXPECT_EQ(statistics->getTextureSwitches(), 0);
    EXPECT_EQ(statistics->getSpareFrameCounter(), 0);
    EXPECT_TRUE(statistics->getEnabled());
    statistics->setEnabled(false);
    EXPECT_FALSE(statistics->getEnabled());
    EXPECT_EQ(statistics->getFrameBufferMemory(), 0);
    EXPECT_EQ(statistics->getAvailableTextureMemory(), 0);
    EXPECT_EQ(statistics->getTexturesLoaded(), 0);
    EXPECT_EQ(statistics->getReserved1(), -1);
    EXPECT_EQ(statistics->getReserved2(), -1);
    r->shutdown();
}

TEST(NullDRenderer, SettingsAndTheirMessages)
{
    NullRenderer r;
    MessageCapture capture;
    EXPECT_EQ(r->getGlobalLodPercent(), 1.0f);
    r->setGlobalLodPercent(0.4f);
    // Both values lie outside 0..1. Each is refused with an error of its own, and the earlier 0.4
    // stays.
    for (float refused : {1.5f, -0.1f}) {
        r->setGlobalLodPercent(refused);
        EXPECT_EQ(r->getGlobalLodPercent(), 0.4f) << refused;
    }
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>(2, "Cannot set lod percent above 1 or below 0")));
    EXPECT_EQ(r->getTextureLodFactor(), -1.0f);
    EXPECT_EQ(r->getGlobalLodRadius(), 5.0f);
    EXPECT_EQ(r->getGlobalLodRadiusScaleFactor(), 5.0f);
    EXPECT_EQ(r->getDeviceBehaviour(), DBMMixedVertexProcessing);
    r->setDeviceBehaviour(DBMSoftwareVertexProcessing);
    EXPECT_EQ(r->getDeviceBehaviour(), DBMSoftwareVertexProcessing);
    EXPECT_TRUE(r->getHWProgramableTransformEnabled());
    EXPECT_TRUE(r->getUseCompressedTextures());
    EXPECT_FALSE(r->getPrefer16BitTextures());
    EXPECT_TRUE(r->getDrawEnable());
    r->setDrawEnable(false);
    EXPECT_FALSE(r->getDrawEnable());
    // Vertical sync and the back buffer count take a value and ignore it, unlike the device
    // behaviour and draw flag above, which are kept.
    r->setVSyncEnabled(true, false);
    EXPECT_FALSE(r->getVSyncEnabled());
    r->setNumBackbuffers(2);
    EXPECT_EQ(r->getNumBackbuffers(), 0u);
    EXPECT_FALSE(r->setGammaFactor(1.2f));
    EXPECT_TRUE(r->release3DDevice());
    EXPECT_TRUE(r->reInit3DDevice(true));
    r->enableCenteredMultiSampling(true);
    EXPECT_TRUE(r->isMultiSamplingCentered());

    // Drops what the calls above reported, so that the lists below hold just the messages of the
    // multisampling and palette calls.
    capture.clear();
    r->setMultiSampleMode(MSM4SamplesMultiSampleLinear);
    EXPECT_EQ(r->getMultiSampleMode(), MSMNone);
    r->setMultiSamplePrefilter(4096);
    EXPECT_EQ(r->getMultiSamplePrefilter(), MSMPrefilterDefault);
    // Three warnings for four calls: reading the multisample mode is silent, while reading the
    // prefilter warns just as setting it does.
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Setting multisample mode is not supported!!!!",
                                        "Setting multisample prefilter is not supported!!!!",
                                        "Getting Multisampling prefilters not supported!!!!"}));
    EXPECT_EQ(r->createPalette(0), nullptr);
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Palettes not implemented on PC DX8!!!!"});

    struct Case {
        int32_t type;
        int32_t device;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 1}, {8, 1}, {-1, 1}};
    // Types 1 to 6 keep their number; the others tried here, 0, 7, 8 and -1, fall back to 1.
    for (const Case& c : cases)
        EXPECT_EQ(r->toDevicePrimitiveType(c.type), c.device) << c.type;
}

// A script in a level folder opens the level's global cluster.
class GlobalClusterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so the static makes the registration happen
        // once, in whichever test of this fixture comes first.
        static bool registered = ConsoleMethodRegistry::instance().registerMethods(nullDTestMethods());
        (void)registered;
        g_scriptRenderer = m_renderer.renderer;
    }
    // Runs before the members are destroyed, so the pointer is cleared while the renderer it names
    // is still alive.
    void TearDown() override { g_scriptRenderer = nullptr; }

    // Writes the script under its name with .con added, then runs it by the bare name. The path is
    // relative and works because the temporary folder is the working folder. A failing ASSERT
    // leaves just this helper; the calling test goes on.
    void runScript(const std::string& name)
    {
        m_dir.writeFile(name + ".con", "NullDTest.beginGlobalCluster ridgeway\n");
        std::string result;
        ASSERT_TRUE(io::mainConsole->run(name, {}, result)) << result;
    }

    // The order of these members matters. The working folder needs the path of m_dir, and since
    // destruction runs backwards it is gone before the directory is.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    NullRenderer m_renderer;
};

TEST_F(GlobalClusterTest, SizesComeFromTheRunningScriptsFolder)
{
    // The length of 8 must be given, since a string built from the bare literal would end at its
    // first zero byte. The file holds two 4-byte numbers, low byte first: 0x1000 = 4096 for
    // vertices and 0x200 = 512 for indexes.
    m_dir.writeFile("levels/ridgeway/allocationdata.dat", std::string("\x00\x10\x00\x00\x00\x02\x00\x00", 8));
    MessageCapture capture;
    runScript("levels/ridgeway/init");
    // The cluster size reported here is the vertex number alone, without the 512 index bytes.
    EXPECT_EQ(m_renderer->getGlobalClusterSize(), 4096);
    EXPECT_EQ(m_renderer->getGlobalClusterName(), "ridgeway");
    EXPECT_TRUE(capture.contains(DTDebug, "ridgeway levels/ridgeway/"));
    EXPECT_TRUE(capture.contains(DTDebug, "m_globalStaticVertexBufferNumBytes 4096"));
    EXPECT_TRUE(capture.contains(DTDebug, "m_globalStaticIndexBufferNumBytes 512"));
    m_renderer->endGlobalCluster();
    EXPECT_EQ(m_renderer->getGlobalClusterSize(), 0);
    EXPECT_EQ(m_renderer->getGlobalClusterName(), "");
}

TEST_F(GlobalClusterTest, MissingOrShortFileGivesZeroSizes)
{
    // The folder comes from the path of the script and the name from the argument of its command.
    // So the name is still ridgeway, although levels/empty holds no sizes.
    runScript("levels/empty/init");
    EXPECT_EQ(m_renderer->getGlobalClusterSize(), 0);
    EXPECT_EQ(m_renderer->getGlobalClusterName(), "ridgeway");

    m_dir.writeFile("levels/short/allocationdata.dat", std::string("\x00\x10\x00\x00\x00\x02\x00", 7));
    m_dir.writeFile("levels/ridgeway/allocationdata.dat", std::string("\x00\x10\x00\x00\x00\x02\x00\x00", 8));
    // Loading a good file first gives the size a value of 4096 to lose. The short file must then
    // reset it to 0, neither keeping the old size nor using the four vertex bytes that are
    // complete.
    runScript("levels/ridgeway/init");
    ASSERT_EQ(m_renderer->getGlobalClusterSize(), 4096);
    MessageCapture capture;
    runScript("levels/short/init");
    EXPECT_EQ(m_renderer->getGlobalClusterSize(), 0);
    EXPECT_TRUE(capture.contains(
        DTDebug, "levels/short/allocationdata.dat holds 7 bytes, not the 8 of both sizes; both are 0"));
}

TEST_F(GlobalClusterTest, WithoutAScriptTheWorkingFolderIsRead)
{
    m_dir.writeFile("allocationdata.dat", std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
    // Called directly, with no script running, so there is no script folder to go by. The bytes 00
    // 01 00 00 make 256.
    m_renderer->beginGlobalCluster("top");
    EXPECT_EQ(m_renderer->getGlobalClusterSize(), 256);
}

TEST(RendNullDModule, RegistersTheNullRenderer)
{
    std::vector<ClassInfo> classes = halvo::test::moduleClasses(
        createModule_Engine_RendNullD(), {{47519321u, "tovi.kov2.rend.Renderer.NullDevice"}});
    ASSERT_EQ(classes.size(), 1u);
    IBase* made = classes[0].factory(IRenderer::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    // The second argument offers an existing object to build on. This class does not support that
    // and answers null, so made keeps its single reference for the release below.
    EXPECT_EQ(classes[0].factory(IRenderer::c_iid, made), nullptr);
    made->release();
}
