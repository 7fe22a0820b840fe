// The frame: interpolation between game steps, the local players' viewports,
// the order of the passes and the frame's exits, on a null renderer that
// records what the frame asks of it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Profiler.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Engine/Math/Quat.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/OverlayTexture.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "../../TWGame/TestGame.h"
#include "support/DiskFiles.h"
#include "support/SetupFixture.h"
#include "TWMainNewRend/FrameInterpolation.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using halvo::test::runQuiet;
using tovi::tw::FrameInputs;
using tovi::tw::FrameInterpolation;
using tovi::tw::RenderSetup;
using tovi::tw::TWPlayer;
using namespace tovi::platform;

namespace {

// A device that keeps every value each render state and stage state was
// sent (the last one is what the device holds) and the lights it got.
class StateDevice : public halvo::test::RecordingDevice {
public:
    // Each value is appended instead of overwriting the last, so a test can check the whole
    // history of a state as well as what it ends on. The 0 returned is the device's success code.
    int32_t setRenderState(uint32_t state, uint32_t value) override
    {
        renderStates[state].push_back(value);
        return 0;
    }
    int32_t setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        // Stage and type share one key, so stage 1 with type 7 is stored under 107. This keeps the
        // pairs apart as long as the type stays below 100.
        stageStates[stage * 100 + type].push_back(value);
        return 0;
    }
    int32_t setTransform(uint32_t which, const float*) override
    {
        transforms.push_back(which);
        return 0;
    }
    int32_t setLight(uint32_t index, const DeviceLight& light) override
    {
        // A later light with the same index replaces the earlier one. The test that counts lights
        // clears this map before each frame, so an entry found afterwards was sent by that frame.
        lights[index] = light;
        return 0;
    }
    int32_t lightEnable(uint32_t index, bool enable) override
    {
        lightEnabled[index].push_back(enable);
        return 0;
    }
    // 0xDEAD stands for a state that was never sent, so it cannot pass for a real 0. The lookup
    // uses operator[], which adds an empty list for an unknown state, and so the method cannot be
    // const.
    uint32_t last(uint32_t state) { return renderStates[state].empty() ? 0xDEADu : renderStates[state].back(); }
    uint32_t lastStage(uint32_t stage, uint32_t type)
    {
        std::vector<uint32_t>& sent = stageStates[stage * 100 + type];
        return sent.empty() ? 0xDEADu : sent.back();
    }

    std::map<uint32_t, std::vector<uint32_t>> renderStates;
    std::map<uint32_t, std::vector<uint32_t>> stageStates;
    std::vector<uint32_t> transforms;
    std::map<uint32_t, DeviceLight> lights;
    std::map<uint32_t, std::vector<bool>> lightEnabled;
};

// Float settings such as the mip bias travel through the device's uint32_t values as raw bits. For
// 0.5f this gives 0x3f000000. The copy through memcpy avoids reading a float through a pointer of
// another type.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The null renderer with a display, recording viewports, clears and the
// frame's ends; its beginFrame can lose the device.
class FrameRenderer : public halvo::test::TestRenderer {
public:
    FrameRenderer() : TestRenderer(1024, 768) {}
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        // The base class still gets the viewport, and the list beside it keeps the order of the
        // calls.
        TestRenderer::setViewport(x, y, width, height);
        viewports.push_back({x, y, width, height});
    }
    // The colour is stored as a signed number to fit the row of int32_t, so a test must cast it
    // back to uint32_t before comparing it with a value such as 0xffff7f00. Depth and stencil
    // values are dropped.
    void clear(int32_t flags, uint32_t colour, float, uint32_t) override { clears.push_back({flags, int32_t(colour)}); }
    void beginFrame() override
    {
        // The scene counts as open even when the device is lost on the next line. As a lost frame
        // gets no endFrame, inScene then stays true until a later frame ends.
        inScene = true;
        if (loseDevice != nullptr)
            loseDevice->setDeviceLost(true);
    }
    void endFrame() override
    {
        inScene = false;
        ++endFrames;
    }
    bool isInFrame() override { return inScene; }
    IGraphicsDevice* getDevice() override { return &device; }
    IBase* queryInterface(uint32_t iid) override
    {
        // Whether this interface is handed out depends on the hardware flag, which lets one test
        // play both kinds of renderer. Other ids go on to the base class.
        if (iid == rend::IRenderer::c_iidHardware)
            return hardware ? static_cast<rend::IRendererImpl*>(this) : nullptr;
        return TestRenderer::queryInterface(iid);
    }
    bool supportsLinearMipFilter() override { return linearMips; }
    // The states the device holds while the translucent pass draws.
    void drawTranslucent(rend::IRenderView*) override
    {
        // The maps are copied, not referenced, because the passes after this one go on appending
        // to the device's lists. back() of a list in the copy is what the device held at this
        // moment.
        atTranslucent = device.renderStates;
        stagesAtTranslucent = device.stageStates;
        // The fog is a global that is switched off again once the views are drawn, so it has to be
        // taken here to be seen at all.
        fogAtTranslucent = rend::fogInfo;
        depthAtTranslucent = rend::States::getStackDepth();
    }
    void present() override { ++presents; }
    bool getVSyncEnabled() override { return vsync; }
    // Blocks in memory; each draw is written down as its type, count and
    // the vertex format of the block drawn from.
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    // The pointer is only remembered for the draws that follow and is not owned here. The second
    // parameter is ignored.
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { bound = block; }
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        // A row is type, count and format, so tests read the format at index 2. It is 0 when no
        // block is bound. Tests pick out text by the format 0x444.
        draws.push_back({type, count, bound != nullptr ? int32_t(bound->getVertexFormat()) : 0});
        // Where each text starts: the first pre-transformed vertex.
        void* data = nullptr;
        if (bound != nullptr && bound->getVertexFormat() == 0x444 && bound->lock(&data, 0, 0) && data != nullptr) {
            // A vertex of this format is read as seven four-byte values: x and y come first and
            // the colour is at index 4. The first vertex of the draw therefore starts at float 7 *
            // first.
            const float* vertex = static_cast<const float*>(data) + 7 * first;
            textCorners.push_back({int(vertex[0]), int(vertex[1])});
            // Where it ends: the rightmost corner of its glyphs' triangles.
            float right = vertex[0];
            // The count is in triangles, so a draw of 16 triangles has 48 vertices to look at.
            // With a count of 0 the right edge stays at the first vertex.
            for (int32_t k = 0; k < 3 * count; ++k)
                right = std::max(right, vertex[7 * k]);
            textRights.push_back(int(right));
            uint32_t colour;
            // The colour shares the float array but holds integer bits, so it is copied as bytes
            // and not converted.
            std::memcpy(&colour, &vertex[4], sizeof colour);
            textColours.push_back(colour);
            bound->unlock(false);
        }
    }

    std::vector<std::vector<int32_t>> viewports;
    std::vector<std::vector<int32_t>> clears;
    // While this is set, each beginFrame reports the device as lost to that RenderSetup. It is
    // null for ordinary frames, and a test that sets it puts it back to null.
    RenderSetup* loseDevice = nullptr;
    int endFrames = 0;
    int presents = 0;
    bool vsync = false;
    bool inScene = false;
    bool hardware = false;
    bool linearMips = false;
    StateDevice device;
    std::map<uint32_t, std::vector<uint32_t>> atTranslucent;
    std::map<uint32_t, std::vector<uint32_t>> stagesAtTranslucent;
    rend::FogInfo fogAtTranslucent;
    uint32_t depthAtTranslucent = 0;
    rend::VertexBlock* bound = nullptr;
    std::vector<std::vector<int32_t>> draws;
    // This list and the two after it grow together, one entry for each text draw, so the same
    // index means the same text. A test that clears one and compares by index must clear the
    // others too.
    std::vector<std::pair<int, int>> textCorners;
    std::vector<int> textRights;
    std::vector<uint32_t> textColours;
};

class RenderFrameTest : public ::testing::Test {
protected:
    // Members are set up in the order of their declaration: the renderer, then the scope that
    // installs it, then the saved view and the RenderSetup. Teardown runs the other way, so
    // m_render goes while the renderer is still in place. Reordering the members would break this.
    RenderFrameTest() : m_renderer(new FrameRenderer), m_scope(m_renderer), m_mainView(rend::renderView)
    {
        // The clock reads m_now, which stays at 0 unless a test moves it, so a frame's result does
        // not depend on how fast the tests run.
        m_render.m_clock = [this] { return m_now; };
    }
    ~RenderFrameTest() override
    {
        // The view is a global that drawing may leave pointing elsewhere, so the one found at the
        // start is put back for the next test.
        rend::renderView = m_mainView;
        for (TWPlayer* player : m_players) {
            // The manager has to forget the player before the fixture's reference is released,
            // since it needs a live pointer to find it.
            world::playerManager->removePlayer(player);
            player->release();
        }
    }

    // The rectangle is given in fractions of the display: a height of 0.5 is 384 of 768 pixels.
    // The player also joins the frame's local players, so a test that wants a remote player must
    // shorten that list afterwards.
    TWPlayer* addPlayer(const char* name, float x, float y, float w, float h)
    {
        auto* player = TWPlayer::from(world::playerManager->createPlayer(TWPlayer::c_classId, name, -1));
        // An ASSERT cannot be used here because it returns without a value, which a function with
        // a result does not allow.
        EXPECT_NE(player, nullptr);
        player->setViewportRect(x, y, w, h);
        m_players.push_back(player);
        m_render.frameInputs().localPlayerIds.push_back(player->getId());
        return player;
    }

    // An object of a new template of the class, made by the console.
    static world::IObject* makeObject(const std::string& className, const std::string& name)
    {
        // The console works on the template and object made last, which is why the active object
        // asked for at the end is the one just created. Names are shared by the whole test
        // program, so each test uses its own.
        runQuiet("ObjectTemplate.create " + className + " " + name);
        runQuiet("Object.create " + name);
        return world::objectManager->getActiveObject();
    }

    FrameRenderer* m_renderer;
    halvo::test::ScopedRenderer m_scope;
    rend::IRenderView* m_mainView;
    // The false here gives the setup that draws through the renderer. The statistics tests build a
    // second one with true and read its lines from a text screen.
    RenderSetup m_render{false};
    std::vector<TWPlayer*> m_players;
    double m_now = 0.0;
};

// The factor is pi / 360, which turns degrees into half the angle in radians, as a quaternion
// needs. A yaw of 90 gives 0.7854, with a sine and cosine of 0.7071 each. The position goes into
// row 3, where the matrices keep their translation.
Mat4 placed(float yawDegrees, const Vec3& position)
{
    Quat q(0.0f, std::sin(yawDegrees * 0.00872665f), 0.0f, std::cos(yawDegrees * 0.00872665f));
    Mat4 m;
    q.toMatrix(m);
    m.setRow(3, position);
    return m;
}

TEST_F(RenderFrameTest, InterpolationMovesOnlyWhatMovedSmoothly)
{
    world::IObject* ghost = makeObject("FreeCamera", "FrameGhost");
    world::IObject* rock = makeObject("SimpleObject", "FrameRock");
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(rock, nullptr);
    const Mat4 before = placed(0.0f, Vec3(0.0f, 10.0f, 0.0f));

    // The saved step is at (0, 10, 0), so a move to (8, 12, 0) at t = 0.5 shows (4, 11, 0). Its
    // rise of 2 is still smoothed, while the rise of 4 and the fall of 5 must show the new place
    // at once.
    struct Case {
        const char* what;
        world::IObject* object;
        Vec3 to;
        float t;
        bool moved;
        Vec3 shown;
    } cases[] = {
        {"t = 1 shows the current matrix", ghost, Vec3(8.0f, 12.0f, 0.0f), 1.0f, true, Vec3(8.0f, 12.0f, 0.0f)},
        {"half way", ghost, Vec3(8.0f, 12.0f, 0.0f), 0.5f, true, Vec3(4.0f, 11.0f, 0.0f)},
        {"a rise of 4 is not interpolated", ghost, Vec3(0.0f, 14.0f, 0.0f), 0.5f, false, Vec3(0.0f, 14.0f, 0.0f)},
        {"a fall of 5 is not interpolated", ghost, Vec3(0.0f, 5.0f, 0.0f), 0.5f, false, Vec3(0.0f, 5.0f, 0.0f)},
        {"a lone object that is no camera ends the walk", rock, Vec3(8.0f, 12.0f, 0.0f), 0.5f, false,
         Vec3(8.0f, 12.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        c.object->setAbsoluteMatrix(before);
        // The order matters: the old matrix is set and saved first, and the new one is set after
        // it. Saving after the move would leave nothing to interpolate between.
        FrameInterpolation::saveObjectStep(c.object);
        const Mat4 now = placed(90.0f, c.to);
        c.object->setAbsoluteMatrix(now);
        m_render.interpolation().interpolateObject(c.object, c.t);
        const Vec3 shown = c.object->getAbsoluteMatrix().getTranslation();
        // The restore list holds the objects whose matrix was changed for drawing. One that was
        // left alone must not be on it.
        EXPECT_EQ(m_render.interpolation().getRestoreListSize(), c.moved ? 1u : 0u) << c.what;
        EXPECT_NEAR(shown.x, c.shown.x, 1e-4f) << c.what;
        EXPECT_NEAR(shown.y, c.shown.y, 1e-4f) << c.what;
        // At t = 1 the rotation has to arrive at the current one as well, not just the position,
        // so the blend must leave no visible error at its end.
        if (c.moved && c.t == 1.0f) {
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    EXPECT_NEAR(c.object->getAbsoluteMatrix().m[row][col], now.m[row][col], 1e-5f) << c.what;
                }
            }
        }
        m_render.interpolation().restore();
        // This is an exact comparison, because restoring has to bring back the step's own matrix
        // and not one computed again. Any drift would feed back into the simulation from frame to
        // frame.
        EXPECT_EQ(c.object->getAbsoluteMatrix().getTranslation().x, c.to.x) << c.what << ": put back";
        EXPECT_EQ(m_render.interpolation().getRestoreListSize(), 0u);
    }

    // Half way between a yaw of 0 and one of 90 is a yaw of 45.
    ghost->setAbsoluteMatrix(placed(0.0f, Vec3()));
    FrameInterpolation::saveObjectStep(ghost);
    ghost->setAbsoluteMatrix(placed(90.0f, Vec3()));
    m_render.interpolation().interpolateObject(ghost, 0.5f);
    // This is the cosine of 45 degrees. Averaging the matrix elements would give (1 + 0) / 2 = 0.5
    // here, so the check also shows that the rotation is blended as a rotation.
    EXPECT_NEAR(ghost->getAbsoluteMatrix().m[0][0], 0.70710677f, 1e-4f);
    m_render.interpolation().restore();

    // A fresh object has no saved step.
    world::IObject* fresh = makeObject("FreeCamera", "FrameFresh");
    fresh->setAbsoluteMatrix(placed(0.0f, Vec3(1.0f, 2.0f, 3.0f)));
    m_render.interpolation().interpolateObject(fresh, 0.5f);
    EXPECT_EQ(m_render.interpolation().getRestoreListSize(), 0u);
    // Removal takes two steps: each object is taken out of the world, and then the removal list is
    // processed once for the three of them.
    for (world::IObject* object : {ghost, rock, fresh})
        object->removeFromWorld();
    world::objectManager->processRemovalList();
}

TEST_F(RenderFrameTest, LocalPlayersDrawIntoTheirShareOfTheScreen)
{
    TWPlayer* top = addPlayer("FrameTop", 0.0f, 0.0f, 1.0f, 0.5f);
    TWPlayer* bottom = addPlayer("FrameBottom", 0.0f, 0.5f, 1.0f, 0.5f);
    m_render.renderLocalPlayers(m_mainView);
    // The fractions 0.5 and 0.5 of the lower player become a top of 384 and a height of 384, so
    // the two shares meet without a gap or an overlap.
    const std::vector<std::vector<int32_t>> expected = {{0, 0, 1024, 384}, {0, 384, 1024, 384}};
    EXPECT_EQ(m_renderer->viewports, expected);
    for (size_t i = 0; i < 2; ++i) {
        // Drawing gives each player a view of its own that keeps the viewport, so what the
        // renderer was told and what the view remembers must agree.
        rend::IRenderView* view = (i == 0 ? top : bottom)->getRenderView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::vector<int32_t>(view->getViewport(), view->getViewport() + 4), expected[i]);
    }

    // With objects off no player view is drawn.
    m_renderer->viewports.clear();
    m_render.m_drawObjects = false;
    m_render.renderLocalPlayers(m_mainView);
    EXPECT_TRUE(m_renderer->viewports.empty());
}

TEST_F(RenderFrameTest, PassesRunInTheirOrder)
{
    addPlayer("FramePasses", 0.0f, 0.0f, 1.0f, 1.0f);
    // Shadows are in the expected order below, so they have to be switched on for their timer to
    // open at all.
    m_render.frameInputs().shadowsOn = true;
    theProfiler->enable(true);
    theProfiler->startGlobalTimer();
    EXPECT_TRUE(m_render.renderFrame());
    theProfiler->stopGlobalTimer();
    // Both texts are taken before the profiler is switched off, and the profiler is switched off
    // before the first ASSERT. A failing check therefore cannot leave it running for later tests.
    const std::string report = theProfiler->report();
    const std::string timers = theProfiler->listTimers();
    theProfiler->enable(false);

    // Timers are numbered as they first open: the listing gives the order.
    // The sky behind the opaque world, before what is seen through.
    const char* order[] = {"Objects",
                           "StandardMeshOpaque",
                           "Terrain",
                           "Shadows",
                           "Sky",
                           "Terrain_Water",
                           "StandardMeshTransparent",
                           "Trees",
                           "Translucent",
                           "StandardMeshFov",
                           "MenuHud",
                           "d3dStuff",
                           "Menu",
                           "Stats",
                           "d3dStuffEnd",
                           "d3dStuffEnd_EndFrame",
                           "d3dStuffEnd_Update"};
    // Starting at -1 lets the first timer have the number 0. From there each number has to be
    // larger than the one before, though not by one, so other timers may lie between.
    int last = -1;
    for (const char* name : order) {
        std::smatch found;
        // The blank after the name is needed because some names begin with another: without it
        // "Menu" would match "MenuHud" and "d3dStuff" would match "d3dStuffEnd".
        ASSERT_TRUE(std::regex_search(timers, found, std::regex(std::string("(\\d+) +") + name + " ")))
            << name << " in\n" << timers;
        const int id = std::stoi(found[1]);
        EXPECT_GT(id, last) << name << " in\n" << timers;
        last = id;
    }
    // The object passes run inside "Objects".
    for (const char* inner : {"StandardMeshOpaque", "Terrain_Water", "Trees"})
        EXPECT_TRUE(std::regex_search(report, std::regex(std::string("\\| ") + inner + " "))) << inner << "\n" << report;
    EXPECT_EQ(m_renderer->endFrames, 1);
    EXPECT_EQ(m_renderer->presents, 1);
}

TEST_F(RenderFrameTest, ClearColourAndExits)
{
    // A component of 0.5 becomes 0.5 * 255 = 127.5, cut to 127, which is the 7f in the expected
    // 0xffff7f00.
    m_render.setFogColor(Vec3(1.0f, 0.5f, 0.0f));
    struct Case {
        const char* what;
        bool spawnScreen;
        bool dedicated;
        bool menu;
        size_t clears;
        uint32_t colour;
    } cases[] = {
        {"the fog colour", false, false, false, 1, 0xffff7f00u},
        {"black behind the spawn screen", true, false, false, 1, 0xff000000u},
        {"a dedicated server with the menu closed draws nothing", false, true, false, 0, 0},
        {"a dedicated server's menu is drawn", false, true, true, 1, 0xffff7f00u},
    };
    for (const Case& c : cases) {
        m_renderer->clears.clear();
        // The three inputs are set in each case, so nothing is left over from the case before.
        m_render.frameInputs().spawnScreenUp = c.spawnScreen;
        m_render.frameInputs().dedicatedServer = c.dedicated;
        m_render.frameInputs().menuActive = c.menu;
        EXPECT_TRUE(m_render.renderFrame()) << c.what;
        // The count is asserted, not just expected, since the lines below read the first clear and
        // would run past an empty list.
        ASSERT_EQ(m_renderer->clears.size(), c.clears) << c.what;
        if (c.clears > 0) {
            EXPECT_EQ(m_renderer->clears[0][0], rend::CFTarget | rend::CFDepth) << c.what;
            EXPECT_EQ(uint32_t(m_renderer->clears[0][1]), c.colour) << c.what;
        }
    }

    // A device lost at beginFrame ends the frame at once, with no endFrame or present.
    m_render.frameInputs() = {};
    // The inputs were reset just before, because the last case left the dedicated server on. From
    // here each beginFrame loses the device.
    m_renderer->loseDevice = &m_render;
    // The counter runs on from the cases above, so the lost frame is judged against its value now
    // and not against 0.
    const int presents = m_renderer->presents;
    MessageCapture capture;
    EXPECT_FALSE(m_render.renderFrame());
    // The message is compared letter for letter, so its odd spelling is part of what the code has
    // to print.
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"lost at beginFrame, don't do any more renderingen, just return"});
    EXPECT_EQ(m_renderer->presents, presents);
    // Earlier frames ended and presented in pairs, so the two counters were equal. Comparing with
    // the old number of presents shows that the lost frame added to neither.
    EXPECT_EQ(m_renderer->endFrames, presents);
    // While the device stays lost the frame draws nothing and is no failure.
    m_renderer->clears.clear();
    // The loss is remembered by the RenderSetup, so this frame is turned away before beginFrame.
    // Returning true tells the caller that skipping is normal, while the false above marks the
    // moment of the loss.
    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_TRUE(m_renderer->clears.empty());
    m_renderer->loseDevice = nullptr;
    m_render.setDeviceLost(false);
}

TEST_F(RenderFrameTest, VerticalSyncSetsTheFrameRateLimitInFullScreen)
{
    float limit = 100.0f;
    // The frame writes the limit through this pointer, so the variable has to outlive the
    // renderFrame calls that follow.
    m_render.frameInputs().frameRateLimit = &limit;
    m_render.setFullScreen(true);
    m_render.renderFrame();  // reads the state first
    m_renderer->vsync = true;
    m_render.renderFrame();
    EXPECT_EQ(limit, 60.0f);
    m_renderer->vsync = false;
    m_render.renderFrame();
    // Switching the sync off brings back the limit of 100 that was in force before it.
    EXPECT_EQ(limit, 100.0f);
    // In a window the sync has no say: the limit of 75 set here must survive the switch from off
    // to on below.
    m_render.setFullScreen(false);
    limit = 75.0f;
    m_renderer->vsync = true;
    m_render.renderFrame();
    EXPECT_EQ(limit, 75.0f);
}

// The states are bound to the recording device for one test and let go after it.
class BoundStates {
public:
    // Binding sends the default states to the device, which is why the histories checked in the
    // tests begin with the defaults.
    BoundStates() { rend::States::bindDevice(); }
    ~BoundStates() { rend::States::unbindRenderer(static_cast<rend::IRendererImpl*>(rend::renderer)); }
    // A copy would unbind a second time when it is destroyed, so copying is ruled out.
    BoundStates(const BoundStates&) = delete;
    BoundStates& operator=(const BoundStates&) = delete;
};

TEST_F(RenderFrameTest, FogSunWireframeAndMipBiasGoThroughTheStates)
{
    addPlayer("FrameStates", 0.0f, 0.0f, 1.0f, 1.0f);
    BoundStates bound;
    // The depth is measured after binding and compared again at the end of each frame. An
    // unbalanced push or pop would show as a difference.
    const uint32_t depth = rend::States::getStackDepth();
    StateDevice& device = m_renderer->device;
    m_render.setFogColor(Vec3(1.0f, 0.5f, 0.0f));
    m_render.m_mipMapBias = 0.5f;
    // The order of the cases matters, since the histories checked at the end run across both
    // frames: wireframe comes first and solid second.
    struct Case {
        const char* what;
        bool fog;
        bool wireframe;
    } cases[] = {{"fog on, wireframe", true, true}, {"fog off, solid", false, false}};
    for (const Case& c : cases) {
        m_render.m_vertexFogEnable = c.fog;
        m_render.m_wireframe = c.wireframe;
        // Transforms and lights are cleared for each case so that they prove something about this
        // frame. The render states are kept on purpose, for the histories at the end.
        device.transforms.clear();
        device.lights.clear();
        EXPECT_TRUE(m_render.renderFrame()) << c.what;

        // Inside the world's frame and the translucent pass's own.
        EXPECT_EQ(m_renderer->depthAtTranslucent, depth + 2) << c.what;
        EXPECT_EQ(m_renderer->fogAtTranslucent.enabled, c.fog) << c.what;
        EXPECT_EQ(m_renderer->fogAtTranslucent.start, 75.0f) << c.what;
        EXPECT_EQ(m_renderer->fogAtTranslucent.end, 500.0f) << c.what;
        std::map<uint32_t, std::vector<uint32_t>>& held = m_renderer->atTranslucent;
        // The same fog colour as in the clear, but with a zero alpha byte: 0x00ff7f00 here and
        // 0xffff7f00 there.
        EXPECT_EQ(held[RSFogColor].back(), 0x00ff7f00u) << c.what;
        EXPECT_EQ(held[RSFogVertexMode].back(), 0u) << c.what << ": the translucent pass draws unfogged";
        // In Direct3D a fill mode of 2 is wireframe and 3 is solid.
        EXPECT_EQ(held[RSFillMode].back(), c.wireframe ? 2u : 3u) << c.what;
        EXPECT_EQ(held[RSLighting].back(), 0u) << c.what << ": the objects' lighting is restored before it";
        // The bias has to reach each of the four stages, as a float sent by its bits. A stage that
        // was missed would have an empty list or another value.
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(m_renderer->stagesAtTranslucent[stage * 100 + TSSMipmapLodBias].back(), bitsOf(0.5f))
                << c.what << " stage " << stage;

        // The views' matrices; the sun lit the objects as light 0.
        EXPECT_NE(std::count(device.transforms.begin(), device.transforms.end(), uint32_t(DTView)), 0) << c.what;
        EXPECT_NE(std::count(device.transforms.begin(), device.transforms.end(), uint32_t(DTProjection)), 0)
            << c.what;
        ASSERT_EQ(device.lights.count(0), 1u) << c.what;
        EXPECT_EQ(device.lights[0].type, 3u) << c.what << ": directional";
        // The direction is compared exactly, since the light should carry the sun's own vector and
        // not one worked out again.
        EXPECT_EQ(device.lights[0].direction[1], m_render.getSunDirection().y) << c.what;
        EXPECT_EQ(device.lightEnabled[0].back(), true) << c.what;

        // Fog is off once the views are drawn; every frame was popped.
        EXPECT_FALSE(rend::fogInfo.enabled) << c.what;
        EXPECT_EQ(rend::States::getStackDepth(), depth) << c.what;
    }
    // Default; each frame: objects (the second frame's lighting is still on
    // from the first's first-person pass), restored before the translucent
    // pass, first-person pass.
    EXPECT_EQ(device.renderStates[RSLighting], (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
    // A strongly negative bias makes the device choose the most detailed mip level. This value
    // replaces the 0.5 of the world for stage 0.
    EXPECT_EQ(device.stageStates[TSSMipmapLodBias].back(), bitsOf(-10000.0f)) << "the first-person pass's stage 0";

    // The next draw puts back what the frame changed.
    m_renderer->inScene = true;
    // The frame flag is raised by hand around this call, as endFrame has already cleared it and
    // the restore is meant to happen as it would inside a frame.
    rend::States::restoreStates();
    m_renderer->inScene = false;
    EXPECT_EQ(device.last(RSFillMode), 3u);
    EXPECT_EQ(device.last(RSLighting), 0u);
    EXPECT_EQ(device.lightEnabled[0].back(), false);
    // These values show that the 0 was really sent, since a stage that got nothing would read as
    // 0xDEAD.
    for (uint32_t stage = 0; stage < 4; ++stage)
        EXPECT_EQ(device.lastStage(stage, TSSMipmapLodBias), 0u) << stage;
    // The first 3 is the default from binding, the 2 comes with the wireframe frame, and the
    // second 3 with the solid one. The restore then finds 3 in place and sends nothing more.
    EXPECT_EQ(device.renderStates[RSFillMode], (std::vector<uint32_t>{3, 2, 3})) << "wireframe was set once";
}

TEST_F(RenderFrameTest, TrilinearSwitchChoosesTheDefaultMipFilter)
{
    // In Direct3D a mip filter of 0 is none, 1 is point and 2 is linear. Linear needs the
    // hardware, its support and the switch together. Without hardware the answer is 0 whatever the
    // others say, and with it a missing support or switch gives 1.
    struct Case {
        bool hardware;
        bool linear;
        bool trilinear;
        uint32_t filter;
    } cases[] = {{false, true, true, 0}, {true, true, true, 2}, {true, true, false, 1}, {true, false, true, 1}};
    for (const Case& c : cases) {
        m_renderer->hardware = c.hardware;
        m_renderer->linearMips = c.linear;
        m_render.m_useTrilinearFiltering = c.trilinear;
        EXPECT_EQ(m_render.getMipFilter(), c.filter);
        // The states are bound after the switches are set, because it is the binding that sends
        // the default filter to the stages. Bound earlier, they would carry the choice of the case
        // before.
        BoundStates bound;
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(m_renderer->device.lastStage(stage, TSSMipFilter), c.filter) << stage;
    }
}

} // namespace

TEST_F(RenderFrameTest, FrameRateLinesDrawThroughTheTextFont)
{
    MessageCapture capture;
    // No font file here: the fonts exist without glyphs and draw empty quads.
    m_render.fonts().load();
    ASSERT_NE(m_render.fonts().text(), nullptr);
    // A text line is one draw of the text format, so counting those draws counts the lines. Other
    // draws of the frame, such as overlays, have another format.
    auto fontDraws = [this] {
        int count = 0;
        for (const std::vector<int32_t>& draw : m_renderer->draws)
            count += draw[2] == 0x444 ? 1 : 0;
        return count;
    };
    // The statistics: 17 counter lines of the renderer, 3 memory lines, 3
    // collision counts, the interpolation line, the particles twice, 3
    // allocation lines, 2 object-list counts and 3 file counts, then the 6
    // frame-rate lines.
    struct Case {
        bool showFPS, showStats;
        // The 40 is 17 + 3 + 3 + 1 + 2 + 3 + 2 + 3 = 34 statistics lines and the 6 frame-rate
        // lines, which come with the statistics even when showFPS is off. A line added to the
        // statistics changes this number.
        int draws;
    } cases[] = {{false, false, 0}, {true, false, 6}, {false, true, 40}};
    LoadStat stats;
    LoadStat* const kept = loadStat;
    // The global points at a local object for the length of the test and has to be set back before
    // that object goes out of scope.
    loadStat = &stats;
    for (const Case& c : cases) {
        m_renderer->draws.clear();
        m_render.frameInputs().showFPS = c.showFPS;
        m_render.frameInputs().showStats = c.showStats;
        // A frame of 0.02 seconds is 50 frames a second, which is the number in the text looked
        // for below.
        m_render.frameInputs().frameTime = 0.02f;
        EXPECT_TRUE(m_render.renderFrame());
        EXPECT_EQ(fontDraws(), c.draws) << "showFPS " << c.showFPS << ", showStats " << c.showStats;
    }
    // "FPS: 50.0" has 8 characters that are not blanks: 16 triangles.
    ASSERT_FALSE(m_renderer->draws.empty());
    bool found = false;
    // The draws left here are those of the last case. Two triangles make up a glyph and a blank
    // makes none, so 8 characters give 16.
    for (const std::vector<int32_t>& draw : m_renderer->draws)
        found = found || (draw[2] == 0x444 && draw[0] == rend::PTTriangleList && draw[1] == 16);
    EXPECT_TRUE(found);
    loadStat = kept;
    // The fonts were loaded through the fixture's renderer, so they are released here while it is
    // still in place.
    m_render.release();
}

// The statistics lines' places were chosen for a narrower font: with glyphs
// six pixels wide (the demo's font) the frame-rate lines ran into the
// collision counts and the interpolation line into the middle column.
TEST_F(RenderFrameTest, StatisticsTextsOfOneLineDoNotRunIntoEachOther)
{
    m_render.fonts().load();
    // The description is loaded through the concrete font class, as the general font interface is
    // not used for that here. The cast gives null for another kind of font, which the next line
    // catches.
    auto* font = dynamic_cast<fx::NewRendFont*>(m_render.fonts().text());
    ASSERT_NE(font, nullptr);
    std::string description = "Texture = font/none.tga\nTextureWidth = 1024\nTextureHeight = 16\nBetweenWidth = 1\n"
                              "SpaceWidth = 4\nHeight = 9\nAlphaTest = 1\nAlphaBlend = 0\nGlyphs\n";
    // The loop covers the printable characters from '!' to '~'. Each glyph starts at six times its
    // code and its last column is four further, so '!' spans 198 to 202 and '~' ends at 760,
    // inside the width of 1024.
    for (int c = 33; c < 127; ++c)
        description += std::string(1, char(c)) + " " + std::to_string(c * 6) + " 0 " + std::to_string(c * 6 + 4) + "\n";
    font->loadDescription("stats.font", description);
    // Eight glyphs of 5 pixels with 1 between make 48, and the blank adds 4. This confirms that
    // the description was understood before the layout is judged by it.
    ASSERT_EQ(font->getTextWidth("FPS: 50.0"), 52);
    LoadStat stats;
    LoadStat* const kept = loadStat;
    loadStat = &stats;
    m_render.frameInputs().showFPS = true;
    m_render.frameInputs().showStats = true;
    m_render.frameInputs().frameTime = 0.02f;
    m_renderer->textCorners.clear();
    m_renderer->textRights.clear();
    EXPECT_TRUE(m_render.renderFrame());
    const auto& corners = m_renderer->textCorners;
    const auto& rights = m_renderer->textRights;
    // The pair loop below passes without a single check when nothing was drawn, so a minimum of
    // texts is required first.
    ASSERT_GE(corners.size(), 20u);
    ASSERT_EQ(rights.size(), corners.size());
    for (size_t a = 0; a < corners.size(); ++a)
        for (size_t b = 0; b < corners.size(); ++b) {
            // The font is 9 pixels high, so two texts less than 9 apart touch the same pixel rows
            // and count as one line, even when their tops differ.
            const bool sameLine = std::abs(corners[a].second - corners[b].second) < 9;
            // The particle count is drawn twice over itself.
            const bool same = corners[a] == corners[b] && rights[a] == rights[b];
            // A pair is checked with the left text as a, so the mirrored order is skipped. Two
            // different texts that start at the same x are not skipped and fail, since one then
            // covers the other.
            if (a == b || !sameLine || same || corners[a].first > corners[b].first)
                continue;
            // The right edge has to stay strictly below the next start: a text that ends exactly
            // where another begins counts as running into it.
            EXPECT_LT(rights[a], corners[b].first) << "the text at " << corners[a].first << ", " << corners[a].second
                                                   << " runs into the one at " << corners[b].first << ", "
                                                   << corners[b].second;
        }
    loadStat = kept;
    m_render.release();
}

// A column moves right as a whole, past what runs into it on any of its
// lines, and no further; texts on other lines do not push it.
TEST(RenderSetupText, ColumnsMoveAsideForWiderTextsOnTheirLines)
{
    using Placed = RenderSetup::PlacedText;
    // A fixed width of 6 for each character keeps the expected places easy to work out without a
    // font.
    const auto width = [](const std::string& text) { return int(text.size()) * 6; };
    // Texts with the same x form a column. In the second case 14 characters end at 4 + 84 = 88, so
    // the column at 74 moves to 94, leaving 6 pixels free. In the last, 4 + 96 + 6 gives 106, and
    // 106 + 60 + 6 gives 172.
    struct Case {
        const char* what;
        std::vector<Placed> texts;
        std::vector<int> xs;
    } cases[] = {
        {"texts that fit keep their places", {{4, 4, "FPS"}, {74, 4, "50.0"}, {100, 40, "CheckObjects: 1"}}, {4, 74, 100}},
        {"a column moves past the text on its line, its other lines with it",
         {{4, 4, "FPS: 50.0 more"}, {74, 4, "50.0"}, {74, 24, "20.0"}},
         {4, 94, 94}},
        {"a wider text on another line pushes nothing", {{100, 80, "Interpolation Uf:0.0"}, {260, 4, "Particles"}},
         {100, 260}},
        {"pushed columns push the next", {{4, 4, "abcdefghijklmnop"}, {60, 4, "abcdefghij"}, {120, 4, "x"}},
         {4, 106, 172}},
    };
    // The cases are not const because the layout moves the texts in place. It keeps their order,
    // so the results can be compared by index.
    for (Case& c : cases) {
        RenderSetup::layOutColumns(c.texts, width, 9);
        std::vector<int> xs;
        for (const Placed& placed : c.texts)
            xs.push_back(placed.x);
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

namespace {

// Counts the text lines drawn since the list was last cleared, so the caller has to clear draws
// before the frame it wants to measure.
int fontDraws(const FrameRenderer& renderer)
{
    int count = 0;
    for (const std::vector<int32_t>& draw : renderer.draws)
        count += draw[2] == 0x444 ? 1 : 0;
    return count;
}

} // namespace

TEST_F(RenderFrameTest, ConsoleLinesTakeThePlaceOfTheStatisticsOverTheirBand)
{
    MessageCapture capture;
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    // With the folder and the file manager in place, files are looked up in the temporary folder.
    // It starts empty, which is what makes the first attempt to show the band fail.
    halvo::test::DiskFileManager files;
    m_renderer->makeTextures = true;
    m_render.fonts().load();
    // More lines are printed than the band holds, so the count of 20 below shows that the oldest
    // ones are left out.
    for (int i = 0; i < 25; ++i)
        io::mainConsole->print("console line " + std::to_string(i));
    m_render.frameInputs().showFPS = true;
    m_render.frameInputs().consoleShown = true;
    // No band texture: the console is not shown, the statistics are.
    EXPECT_FALSE(m_render.consoleBand().set(true));
    m_renderer->draws.clear();
    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_EQ(fontDraws(*m_renderer), 6);

    // A 1 x 1 white Targa picture.
    dir.writeFile("texture/white.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08\xff\xff\xff\xff", 22));
    // A handler for Targa files is needed before the picture can be loaded. The texture manager is
    // shared by the tests, so this one is taken out again and released at the end.
    auto* targa = static_cast<rend::ITextureHandler*>(
        classManager->createInstance(rend::c_classIdTextureHandlerTarga, rend::ITextureHandler::c_iid, nullptr));
    ASSERT_NE(targa, nullptr);
    rend::textureManager->addHandler(targa);
    // The same call failed before the picture existed. It works now, so a failure must not be
    // remembered.
    ASSERT_TRUE(m_render.consoleBand().set(true));
    ASSERT_NE(m_render.consoleBand().overlay(), nullptr);
    m_renderer->draws.clear();
    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_EQ(fontDraws(*m_renderer), 20) << "the last 20 lines, no frame rate";
    // The band goes first, from the top down to 4 pixels below the 20th line.
    ASSERT_FALSE(m_renderer->draws.empty());
    // The band has to come before the texts, as later draws cover earlier ones and it would
    // otherwise hide the lines.
    EXPECT_EQ(m_renderer->draws.front()[2], int32_t(rend::OverlayTexture::c_vertexFormat));
    const int lineHeight = m_render.fonts().text()->getHeight() + 1;
    const auto size = m_render.consoleBand().overlay()->getSize();
    EXPECT_FLOAT_EQ(size.first, 1.0f);
    // Sizes are fractions of the display. With a font 9 pixels high a line takes 10, so the band
    // would be 20 * 10 + 4 = 204 of 768 pixels, about 0.27.
    EXPECT_FLOAT_EQ(size.second, float(lineHeight * 20 + 4) / 768.0f);
    EXPECT_FLOAT_EQ(m_render.consoleBand().overlay()->getAlpha(), 0.8f);

    m_render.frameInputs().consoleShown = false;
    m_renderer->draws.clear();
    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_EQ(fontDraws(*m_renderer), 6);
    m_render.release();
    EXPECT_EQ(m_render.consoleBand().overlay(), nullptr);

    // Without a font each kind of text says so once, however many frames.
    m_render.consoleBand().set(true);
    // The release above took the fonts away and they are not loaded again, so both kinds of text
    // now have nothing to draw with.
    m_render.frameInputs().consoleShown = true;
    for (int frame = 0; frame < 3; ++frame)
        m_render.renderFrame();
    m_render.frameInputs().consoleShown = false;
    for (int frame = 0; frame < 3; ++frame)
        m_render.renderFrame();
    m_render.release();
    // The textures are unloaded while the handler is still registered, then the handler is
    // removed, and its reference is released last.
    rend::textureManager->unloadAll();
    rend::textureManager->removeHandler(targa);
    targa->release();
    std::vector<std::string> missing;
    for (const std::string& text : capture.texts(DTError))
        if (text.rfind("No text font", 0) == 0)
            missing.push_back(text);
    EXPECT_EQ(missing, (std::vector<std::string>{"No text font: the console is not drawn",
                                                 "No text font: the frame rate is not drawn"}));
}

TEST_F(RenderFrameTest, EditorStatusShowsThePresentTextsAtTheBottomOfTheDisplay)
{
    MessageCapture capture;
    m_render.fonts().load();
    FrameInputs& in = m_render.frameInputs();
    // Each entry is a text and a flag that says whether it is present. The flag decides, so "mode"
    // is not drawn although it has a text.
    in.editorStatus[0] = {"status", true};
    in.editorStatus[1] = {"mode", false};
    in.editorStatus[2] = {"value", true};
    m_renderer->textCorners.clear();
    m_render.renderFrame();
    EXPECT_TRUE(m_renderer->textCorners.empty()) << "the editor is off";
    in.terrainEditorEnabled = true;
    m_render.renderFrame();
    // The first text goes to the left edge and the third to x = 680, both 20 pixels above the
    // bottom: 768 - 20 = 748. The second leaves no trace.
    EXPECT_EQ(m_renderer->textCorners, (std::vector<std::pair<int, int>>{{0, 748}, {680, 748}}));
    in.editorStatus[1].present = true;
    m_renderer->textCorners.clear();
    m_render.renderFrame();
    // The second text takes the line above the third, at 768 - 40 = 728. The other two keep the
    // places they had without it.
    EXPECT_EQ(m_renderer->textCorners, (std::vector<std::pair<int, int>>{{0, 748}, {680, 728}, {680, 748}}));
    m_render.release();
}

TEST_F(RenderFrameTest, FrameRateGraphSpansTheDisplayBelowTheTexts)
{
    float limit = 100.0f;
    m_render.frameInputs().frameRateLimit = &limit;
    m_render.frameInputs().showFPS = true;
    m_render.frameInputs().frameTime = 0.02f;
    m_render.renderFrame();
    // The graph is made when it is first needed, so asking for it before then gives null, even
    // with the frame rate shown.
    EXPECT_EQ(m_render.getFrameRateGraph(), nullptr) << "console.drawFpsGraph is off";
    m_render.m_drawFpsGraph = true;
    m_render.renderFrame();
    m_render.renderFrame();
    rend::SimpleLineGraphD3D* graph = m_render.getFrameRateGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->getDimension().left, 0);
    EXPECT_EQ(graph->getDimension().top, 100);
    EXPECT_EQ(graph->getDimension().right, 1024);
    // The graph leaves 100 pixels free at the top and as many at the bottom: 768 - 100 = 668.
    EXPECT_EQ(graph->getDimension().bottom, 668);
    EXPECT_EQ(graph->getMaximum(), 200.0f) << "twice the frame-rate limit";
    // One value is added for each frame drawn with the graph on, 1 / 0.02 = 50. The first frame of
    // the test came before the switch and is not among them.
    EXPECT_EQ(graph->getValues(), (std::vector<float>{50.0f, 50.0f}));
    m_render.release();
    EXPECT_EQ(m_render.getFrameRateGraph(), nullptr);
}

TEST_F(RenderFrameTest, LoadProgressDrawsWholeFramesAtMost30ASecond)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    LoadStat stats;
    LoadStat* const kept = loadStat;
    loadStat = &stats;
    m_render.fonts().load();
    // Loading starts before the file is opened, so the progress has both its folder and a file
    // counted when the first frame is drawn.
    m_render.loadProgress().setLoading(true, "Levels/frames/");
    loadStat->open("Levels/frames/a.con");
    m_renderer->draws.clear();
    const int presents = m_renderer->presents;
    int drawn = 0;
    // The progress is asked to draw once for each millisecond of a second, far more often than it
    // may. It answers true when it really drew.
    for (int ms = 0; ms < 1000; ++ms)
        drawn += m_render.loadProgress().draw(ms / 1000.0) ? 1 : 0;
    // At 30 a second the gap is 33.3 ms, so in whole milliseconds a frame could come at 0, 34, 68
    // and so on to 986, which makes 30. Without one at 0 it is 29, and both are accepted.
    EXPECT_GE(drawn, 29);
    EXPECT_LE(drawn, 30);
    EXPECT_EQ(m_renderer->presents - presents, drawn);
    // Nothing else was drawn in this test, so the totals must match: a progress frame that was
    // begun is also ended and presented.
    EXPECT_EQ(m_renderer->endFrames, m_renderer->presents);
    EXPECT_EQ(fontDraws(*m_renderer), 3 * drawn);
    ASSERT_FALSE(m_renderer->clears.empty());
    EXPECT_EQ(m_renderer->clears.back(), (std::vector<int32_t>{rend::CFTarget | rend::CFDepth, 0}));
    // Loading is ended while loadStat still points at the local object. After that the global can
    // be set back.
    m_render.loadProgress().setLoading(false, "Levels/frames/");
    loadStat = kept;
    m_render.release();
}

TEST(NameTagAlpha, FollowsDistanceTeamAndWatching)
{
    tovi::tw::NameTagDrawer tags(75.0f, 300.0f);
    struct Case {
        const char* what;
        float spotLevel, tagFactor, d;
        bool teamMate;
        // An alpha of -1 means that there is no tag. An alpha of 0 is a tag drawn fully
        // transparent, as for the enemy exactly at the scope of 300.
        int alpha;
    } cases[] = {
        {"a team mate at 50 of 75", 0.0f, 0.0f, 50.0f, true, 127},
        {"a team mate past the distance", 0.0f, 0.0f, 80.0f, true, -1},
        {"an enemy never looked at", 0.0f, 0.0f, 10.0f, false, -1},
        {"an enemy watched well enough shows", 0.5f, 0.0f, 100.0f, false, 220},
        {"an enemy exactly at the scope still gets a tag", 0.0f, 1.0f, 300.0f, false, 0},
        {"just beyond the scope none", 0.0f, 1.0f, 300.5f, false, -1},
        {"a triggered tag fades with its factor", 0.0f, 0.5f, 100.0f, false, 110},
    };
    for (const Case& c : cases) {
        // The level and the factor are separate ways to be seen. At a distance of 100 a level of
        // 0.5 gives 220 with no factor, while a factor of 0.5 with no level gives half of that,
        // 110.
        tovi::tw::NameTagDrawer::Spotting s{c.spotLevel, c.tagFactor};
        EXPECT_EQ(tags.tagAlpha(s, c.d, c.teamMate), c.alpha) << c.what;
    }
    // The colour is returned without its alpha byte, which comes from the tag's own alpha when the
    // text is drawn.
    EXPECT_EQ(tovi::tw::NameTagDrawer::teamColour(4), 0xff2828u);
    EXPECT_EQ(tovi::tw::NameTagDrawer::teamColour(2), 0x1030ffu);
}

TEST_F(RenderFrameTest, NameTagsDrawThroughTheFontAboveOtherPlayers)
{
    m_render.fonts().load();
    TWPlayer* local = addPlayer("TagLocal", 0.0f, 0.0f, 1.0f, 1.0f);
    TWPlayer* mate = addPlayer("TagMate", 0.0f, 0.0f, 1.0f, 1.0f);
    // addPlayer listed both as local. Cutting the list to one leaves the first as the viewer and
    // makes the second another player, who is still cleaned up by the fixture.
    m_render.frameInputs().localPlayerIds.resize(1);
    local->setTeam(1);
    mate->setTeam(1);
    mate->setAlive(true);
    world::IObject* body = makeObject("FreeCamera", "TagBody");
    ASSERT_NE(body, nullptr);
    body->setAbsolutePosition(Vec3(0.0f, 0.0f, 10.0f));
    // The tag is placed by the object the player is in, so a player needs one before a tag can be
    // drawn for it.
    mate->setVehicle(body, 0);
    ASSERT_EQ(mate->getVehicle(), body);
    // This gives the player's view without drawing a frame, so the camera can be set by hand
    // before the tags are drawn.
    rend::IRenderView* view = m_render.ownRenderView(local);
    ASSERT_NE(view, nullptr);
    view->setCameraMatrix(Mat4::identity());

    // Straight ahead: the middle of the screen.
    Vec3 screen;
    ASSERT_TRUE(tovi::tw::NameTagDrawer::projectToScreen(*view, Vec3(0.0f, 0.0f, 10.0f), screen));
    EXPECT_NEAR(screen.x, 512.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 384.0f, 1e-3f);
    // Dividing by a negative depth would mirror a point behind the camera onto the screen, so such
    // a point has to be refused and not placed.
    EXPECT_FALSE(tovi::tw::NameTagDrawer::projectToScreen(*view, Vec3(0.0f, 0.0f, -10.0f), screen));

    tovi::tw::NameTagDrawer tags(75.0f, 300.0f);
    struct Case {
        const char* what;
        bool alive;
        int draws;
    } cases[] = {{"a living team mate", true, 1}, {"a dead one has none", false, 0}};
    for (const Case& c : cases) {
        mate->setAlive(c.alive);
        m_renderer->draws.clear();
        // The tags are drawn directly, outside a frame, so the texts counted are theirs alone.
        tags.draw(local, m_render.fonts().text(), view);
        EXPECT_EQ(fontDraws(*m_renderer), c.draws) << c.what;
    }
    // The debug mode labels every player-controlled object instead, the
    // living and the dead players' alike.
    tags.m_showAllVehicles = true;
    world::objectManager->addControllableObject(body);
    m_renderer->draws.clear();
    tags.draw(local, m_render.fonts().text(), view);
    // Other tests may have left controllable objects in the shared list, so the number expected is
    // worked out and not fixed. The camera is at the origin looking along +z, so an object is in
    // front when its z is positive.
    int inFront = 0;
    for (const auto& entry : world::objectManager->getControllableObjects())
        inFront += entry.second->getTemplate() != nullptr && entry.second->getAbsolutePosition().z > 0.0f ? 1 : 0;
    EXPECT_GE(inFront, 1);
    EXPECT_EQ(fontDraws(*m_renderer), inFront);
    world::objectManager->removeControllableObject(body);
    // The player lets go of the object before it is removed, so that no player is left pointing at
    // it.
    mate->setVehicle(nullptr, 0);
    body->removeFromWorld();
    world::objectManager->processRemovalList();
    m_render.release();
}

// A tag is centred over the top of its player's box, raised by half of it
// again, at the pixel where the view's own projection (the one the world is
// drawn with, a 60 degree field of view here) puts that point.
TEST_F(RenderFrameTest, ATagStandsWhereTheViewDrawsThePointOverItsPlayer)
{
    m_render.fonts().load();
    TWPlayer* local = addPlayer("PlacedLocal", 0.0f, 0.0f, 1.0f, 1.0f);
    TWPlayer* mate = addPlayer("PlacedMate", 0.0f, 0.0f, 1.0f, 1.0f);
    m_render.frameInputs().localPlayerIds.resize(1);
    local->setTeam(1);
    mate->setTeam(1);
    mate->setAlive(true);
    runQuiet("GeometryTemplate.create SkeletonCollisionMesh PlacedBodyPoints");
    // The geometry command works on the template made last, so the object template is created
    // between the two geometry lines and the object comes after them. An object made earlier would
    // have no box to measure.
    runQuiet("ObjectTemplate.create FreeCamera PlacedBody");
    runQuiet("ObjectTemplate.geometry PlacedBodyPoints");
    runQuiet("Object.create PlacedBody");
    world::IObject* body = world::objectManager->getActiveObject();
    ASSERT_NE(body, nullptr);
    geom::IGeometryInstance* geometry = world::findObjectGeometry(body);
    ASSERT_NE(geometry, nullptr);
    // The height comes from the geometry itself, so the expected place follows if the box changes.
    // A height of 0 would make the offset over the player impossible to check.
    const float top = geometry->getBoundingBox()->max.y;
    ASSERT_GT(top, 0.0f);
    mate->setVehicle(body, 0);
    ASSERT_EQ(mate->getVehicle(), body);
    rend::IRenderView* view = m_render.ownRenderView(local);
    ASSERT_NE(view, nullptr);
    view->setCameraMatrix(Mat4::identity());
    view->setFov(60.0f * 3.14159265f / 180.0f);
    // The projection is read after the field of view is set, since changing the angle changes the
    // matrix.
    const Mat4& p = *view->getProjectionMatrix();
    tovi::tw::NameTagDrawer tags(75.0f, 300.0f);
    const Vec3 places[] = {Vec3(0.0f, -1.0f, 20.0f), Vec3(5.0f, -1.0f, 20.0f), Vec3(-6.0f, 0.5f, 12.0f)};
    for (const Vec3& at : places) {
        body->setAbsolutePosition(at);
        // The offset is the top of the box and half of it again, 1.5 * top, added to the object's
        // own position. With the camera at the origin, world and view coordinates are the same.
        const float x = at.x, y = at.y + 1.5f * top, z = at.z;
        // The point is a row vector multiplied from the left, so each result uses one column:
        // column 0 for x, 1 for y and 3 for the divisor.
        const float clipX = x * p.m[0][0] + y * p.m[1][0] + z * p.m[2][0] + p.m[3][0];
        const float clipY = x * p.m[0][1] + y * p.m[1][1] + z * p.m[2][1] + p.m[3][1];
        const float clipW = x * p.m[0][3] + y * p.m[1][3] + z * p.m[2][3] + p.m[3][3];
        // After the division the screen runs from -1 to 1. Adding 1 and multiplying by half the
        // width puts 0 at pixel 512. The y axis is turned over because pixels count downwards.
        const float screenX = (clipX / clipW + 1.0f) * 512.0f, screenY = (1.0f - clipY / clipW) * 384.0f;
        // The tag is centred, but the recorded corner is its left edge, so half the width of the
        // text is taken off. The brackets belong to the text and count.
        const float halfText = float(m_render.fonts().text()->getTextWidth("[PlacedMate]")) * 0.5f;
        m_renderer->textCorners.clear();
        tags.draw(local, m_render.fonts().text(), view);
        ASSERT_EQ(m_renderer->textCorners.size(), 1u) << at.x;
        EXPECT_NEAR(float(m_renderer->textCorners[0].first), screenX - halfText, 1.5f) << at.x;
        // The tolerance of 1.5 allows for the corner being cut to whole pixels and for rounding in
        // the placing.
        EXPECT_NEAR(float(m_renderer->textCorners[0].second), screenY, 1.5f) << at.x;
    }
    mate->setVehicle(nullptr, 0);
    body->removeFromWorld();
    world::objectManager->processRemovalList();
    m_render.release();
}

TEST_F(RenderFrameTest, TheTaggedPlayersTagShowsAtAnyDistanceAndPulses)
{
    m_render.fonts().load();
    TWPlayer* local = addPlayer("TaggingLocal", 0.0f, 0.0f, 1.0f, 1.0f);
    TWPlayer* enemy = addPlayer("TaggedEnemy", 0.0f, 0.0f, 1.0f, 1.0f);
    m_render.frameInputs().localPlayerIds.resize(1);
    local->setTeam(1);
    enemy->setTeam(2);
    enemy->setAlive(true);
    world::IObject* body = makeObject("FreeCamera", "TaggedBody");
    ASSERT_NE(body, nullptr);
    // Far beyond the scope and never looked at.
    body->setAbsolutePosition(Vec3(0.0f, 0.0f, 1000.0f));
    enemy->setVehicle(body, 0);
    rend::IRenderView* view = m_render.ownRenderView(local);
    ASSERT_NE(view, nullptr);
    view->setCameraMatrix(Mat4::identity());
    tovi::tw::NameTagDrawer tags(75.0f, 300.0f);
    double seconds = 0.75;
    // The clock refers to the local variable, so each case can set the time of the pulse by
    // changing it.
    tags.m_clock = [&seconds] { return seconds; };
    struct Case {
        const char* what;
        bool tagged;
        double seconds;
        // The colours include the alpha byte, so ff at the front shows that the tag is opaque at
        // 1000, far past the scope of 300. An empty list means that no text was drawn at all.
        std::vector<uint32_t> colours;
    } cases[] = {
        {"an enemy out of sight has none", false, 0.75, {}},
        {"tagged, opaque at the pale end of the pulse", true, 0.75, {0xffffff7fu}},
        {"and in the team's colour at its other end", true, 0.25, {0xff000000u | 0x1030ffu}},
    };
    for (const Case& c : cases) {
        enemy->game().tagged = c.tagged;
        seconds = c.seconds;
        m_renderer->textColours.clear();
        tags.draw(local, m_render.fonts().text(), view);
        EXPECT_EQ(m_renderer->textColours, c.colours) << c.what;
    }
    // The spotting record is what makes an enemy's tag appear and fade. It must stay at 0 here, or
    // the tag would linger once the player is no longer tagged.
    EXPECT_EQ(tags.spotting(enemy->getId()).tagFactor, 0.0f) << "a tagged player is not spotted by being drawn";
    enemy->game().tagged = false;
    enemy->setVehicle(nullptr, 0);
    body->removeFromWorld();
    world::objectManager->processRemovalList();
    m_render.release();
}

TEST_F(RenderFrameTest, MedicsSeeHealthAndEngineersConditionOfTeamMates)
{
    using tovi::tw::NameTagDrawer;
    // makeObject cannot be used here, because the armour has to be set on the template before the
    // object is made from it.
    auto withArmor = [](const std::string& className, const std::string& name) {
        runQuiet("ObjectTemplate.create " + className + " " + name);
        runQuiet("ObjectTemplate.hasArmor 1");
        runQuiet("Object.create " + name);
        return world::objectManager->getActiveObject();
    };
    world::IObject* medic = withArmor("TWSoldier", "TagMedic");
    world::IObject* mate = withArmor("TWSoldier", "TagWounded");
    world::IObject* tank = withArmor("PlayerControlObject", "TagTank");
    ASSERT_NE(medic, nullptr);
    ASSERT_NE(mate, nullptr);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(world::armorOf(mate), nullptr);
    // The hit points are set as a share of the object's own maximum, so the expected percentages
    // hold whatever that maximum is.
    world::armorOf(mate)->setHitPoints(0.4f * world::armorOf(mate)->getMaxHitPoints());
    world::armorOf(tank)->setHitPoints(0.25f * world::armorOf(tank)->getMaxHitPoints());
    struct Case {
        const char* what;
        int32_t kit;
        world::IObject* local;
        world::IObject* other;
        bool teamMate;
        const char* text;
    } cases[] = {
        {"a medic sees a mate's health", NameTagDrawer::c_kitMedic, medic, mate, true, "[Mate] (40%)"},
        {"not an enemy's", NameTagDrawer::c_kitMedic, medic, mate, false, "[Mate]"},
        {"nor a vehicle's", NameTagDrawer::c_kitMedic, medic, tank, true, "[Mate]"},
        {"an engineer sees a mate's vehicle", NameTagDrawer::c_kitEngineer, medic, tank, true, "[Mate] (25%)"},
        {"not a mate's soldier", NameTagDrawer::c_kitEngineer, medic, mate, true, "[Mate]"},
        {"only from a soldier", NameTagDrawer::c_kitMedic, tank, mate, true, "[Mate]"},
        {"another kit sees names", 1, medic, mate, true, "[Mate]"},
    };
    // The percentage depends on the kit, on what both players are in and on the team together. The
    // cases change one of these at a time, so a failure points to the condition that broke.
    for (const Case& c : cases)
        EXPECT_EQ(NameTagDrawer::tagText(c.kit, c.local, c.other, c.teamMate, "Mate"), c.text) << c.what;

    // Calls for help pulse between white and the team colour once a second.
    EXPECT_EQ(NameTagDrawer::pulse(0x1030ffu, 0.75, 255), 0xffffffu);
    // A time of 1.25 is the same point of the pulse as 0.25, so this also shows that it repeats
    // each second. With 255 as the last argument the other end is pure white, while the tagged
    // player's tag ends at ffff7f.
    EXPECT_EQ(NameTagDrawer::pulse(0x1030ffu, 1.25, 255), 0x1030ffu);
    for (world::IObject* object : {medic, mate, tank})
        object->removeFromWorld();
    world::objectManager->processRemovalList();
}

TEST_F(RenderFrameTest, TheLocalPlayersObjectLinesFollowItBetweenDrawings)
{
    TWPlayer* local = addPlayer("StatsLocal", 0.0f, 0.0f, 1.0f, 1.0f);
    // The statistics ask the player manager for the local player. This is shared between tests, so
    // the earlier one is kept and put back at the end.
    world::IPlayer* kept = world::playerManager->getLocalPlayer();
    world::playerManager->setLocalPlayer(local);
    world::IObject* body = makeObject("FreeCamera", "StatsBody");
    ASSERT_NE(body, nullptr);
    local->setVehicle(body, 0);
    RenderSetup text(true);
    // Turns the pixel height of a statistics line into a row of the text screen. The offset of 30
    // is added before the division, so rows can be named by the y used for drawing.
    auto row = [&text](int y) { return text.textScreen().row((y + 30) / tovi::tw::TextScreen::c_rowHeight); };
    auto draw = [&text] {
        // Clearing first means that a row holds just what the latest drawing wrote, not a mixture
        // of two.
        text.textScreen().clear();
        text.drawRenderStatistics(0.5f);
    };
    body->setAbsolutePosition(Vec3(0.0f, 0.0f, 0.0f));
    // Speed is worked out from the position at the drawing before, so this first one only leaves a
    // place to measure from.
    draw();
    // One metre in half a second: 2 m/s, 7.2 km/h.
    body->setAbsolutePosition(Vec3(1.0f, 0.0f, 0.0f));
    draw();
    EXPECT_NE(row(350).find("Speed: 7.200000"), std::string::npos) << row(350);
    EXPECT_NE(row(440).find("position: 1.000000 0.000000 0.000000"), std::string::npos) << row(440);
    EXPECT_NE(row(330).find("Sleeping:"), std::string::npos) << row(330);
    world::playerManager->setLocalPlayer(kept);
    local->setVehicle(nullptr, 0);
    body->removeFromWorld();
    world::objectManager->processRemovalList();
}

TEST_F(RenderFrameTest, StatisticsShowTheEngineTheGhostTheObjectListsAndTheGame)
{
    TWPlayer* local = addPlayer("StatsDriver", 0.0f, 0.0f, 1.0f, 1.0f);
    world::IPlayer* kept = world::playerManager->getLocalPlayer();
    world::playerManager->setLocalPlayer(local);
    runQuiet("ObjectTemplate.create Engine StatsMotor");
    runQuiet("NetworkableInfo.createNewInfo StatsRigInfo");
    // The template commands work on the template made last, so the rig is created after the motor
    // and the lines below it apply to the rig. The motor's template has to exist before it can be
    // added.
    runQuiet("ObjectTemplate.create FreeCamera StatsRig");
    runQuiet("ObjectTemplate.networkableInfo StatsRigInfo");
    runQuiet("ObjectTemplate.addTemplate StatsMotor");
    // makeObject sends the create command for StatsRig a second time. The engine found below shows
    // that the settings made before it still hold.
    world::IObject* rig = makeObject("FreeCamera", "StatsRig");
    ASSERT_NE(rig, nullptr);
    local->setVehicle(rig, 0);
    ASSERT_EQ(local->getVehicle(), rig);
    world::IObject* motor = world::findChildByTemplateType(rig, world::c_templateClassEngine, 0xffffffffu);
    ASSERT_NE(motor, nullptr);
    // The engine values are kept on the physics node behind this interface. Setting them directly
    // spares the test a running simulation.
    auto* drive = queryInterfaceAs<world::IEngineDrive>(world::physicsNodeOf(motor));
    ASSERT_NE(drive, nullptr);
    // 1500.5 has an exact binary form, so the printed "1500.500000" is not at the mercy of
    // rounding.
    static_cast<world::EnginePhysicsNode*>(drive)->m_rpm = 1500.5f;
    static_cast<world::EnginePhysicsNode*>(drive)->m_gear = 3;

    TestGame game;
    game.setMaxNrOfPlayers(16);
    RenderSetup text(true);
    text.frameInputs().game = &game;
    // These are globals, so they are set back to 0 at the end of the test.
    tovi::tw::qxvTest1 = 3;
    tovi::tw::qxvTest2 = -1;
    auto row = [&text](int y) { return text.textScreen().row((y + 30) / tovi::tw::TextScreen::c_rowHeight); };
    auto draw = [&text] {
        text.textScreen().clear();
        text.drawRenderStatistics(0.5f);
    };
    draw();
    // Players from elsewhere may still be registered, so the count is asked for and not assumed to
    // be 1.
    const std::string players = "NrOfPlayers: " + std::to_string(world::playerManager->getPlayerCount()) + "/16";
    struct Line {
        int y;
        std::string text;
    } lines[] = {
        {360, "RPM: 1500.500000"},
        {370, "Gear: 3"},
        {360, players},
        {370, "QXVtest1: 3 QXVtest2: -1"},
        {136, "NumObjects: " + std::to_string(world::objectManager->getCollidableObjects().size())},
        {148, "NumNoCollObjects: " + std::to_string(world::objectManager->getNonCollidableObjects().size())},
    };
    // Some lines share a height, as RPM and the players do at 360, because they stand in different
    // columns. The check therefore searches the row for the text instead of comparing all of it.
    for (const Line& line : lines)
        EXPECT_NE(row(line.y).find(line.text), std::string::npos) << row(line.y);
    // The rig's template names a networkable: its ghost is active once a state arrived.
    world::Networkable* ghost = world::networkableOf(rig);
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(row(460).find("ghostActive: 0"), std::string::npos) << row(460);
    BitStream written{256}, reader{256};
    ASSERT_TRUE(ghost->writeState(&written, nullptr, 0xFFFFFFFFu, 3, true));
    // The written state is handed over as bytes, and the stream is put back to its start and into
    // read mode before it is read. Without that the ghost would not get the state from its
    // beginning.
    reader.setData(written.getData(), written.getSizeInBytes());
    reader.seek(0);
    reader.setMode(BitStream::c_modeRead);
    ghost->readState(&reader, 10.0f, true, nullptr, true);
    draw();
    EXPECT_NE(row(460).find("ghostActive: 1"), std::string::npos) << row(460);

    // Without a game the game's lines go; without an engine the engine's.
    text.frameInputs().game = nullptr;
    // Only the motor is taken out, and the rig stays the player's vehicle. The engine lines must
    // vanish because no engine is found, not because there is no vehicle.
    motor->removeFromWorld();
    world::objectManager->processRemovalList();
    draw();
    EXPECT_EQ(row(370).find("QXVtest1"), std::string::npos) << row(370);
    EXPECT_EQ(row(370).find("Gear"), std::string::npos) << row(370);
    tovi::tw::qxvTest1 = tovi::tw::qxvTest2 = 0;
    world::playerManager->setLocalPlayer(kept);
    local->setVehicle(nullptr, 0);
    rig->removeFromWorld();
    world::objectManager->processRemovalList();
}

TEST(GameTimeText, CountsDownOnAServerWhileTimeRemains)
{
    // On a server with time left the difference is shown: 100 - 600 = -500. Once the time reaches
    // the limit, or with a limit of 0, time and limit stand side by side. A client shows its time
    // alone.
    struct Case {
        bool server;
        double time, limit;
        const char* text;
    } cases[] = {
        {true, 100.0, 600.0, "Time: -500.00"},
        {true, 600.0, 600.0, "Time:  600.00 / 600.00"},
        {true, 12.5, 0.0, "Time:  12.50 / 0.00"},
        {false, 12.5, 600.0, "Time:  12.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderSetup::gameTimeText(c.server, c.time, c.limit), c.text);
}

TEST_F(RenderFrameTest, TheContactObjectIsWhatTheLivingLocalSoldierStandsOn)
{
    TWPlayer* local = addPlayer("ContactLocal", 0.0f, 0.0f, 1.0f, 1.0f);
    world::IPlayer* kept = world::playerManager->getLocalPlayer();
    world::playerManager->setLocalPlayer(local);
    world::IObject* soldier = makeObject("TWSoldier", "ContactSoldier");
    runQuiet("ObjectTemplate.create Bundle ContactPlatform");
    // Mobile physics is asked for on the template, before the object is made from it, so that the
    // platform gets the physics node whose velocity is set below.
    runQuiet("ObjectTemplate.hasMobilePhysics 1");
    world::IObject* platform = makeObject("Bundle", "ContactPlatform");
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(world::physicsNodeOf(platform), nullptr);
    local->setVehicle(soldier, 0);
    ASSERT_EQ(local->getVehicle(), soldier);
    // Only a living player's contact counts, so the player is made alive first. Otherwise the null
    // expected next would prove nothing about the contact.
    local->setAlive(true);
    EXPECT_EQ(RenderSetup::contactObject(), nullptr) << "standing on nothing yet";
    // Standing on the platform while it moves.
    world::physicsNodeOf(platform)->setVelocity(Vec3(0.0f, 0.0f, 1.0f));
    const Vec3 up(0.0f, 1.0f, 0.0f), still, below(0.0f, -1.0f, 0.0f);
    // The collision is reported by hand instead of running a physics step, so the contact exists
    // as soon as the call returns.
    soldier->handleCollision(platform, &still, &up, &below, 0, 0);
    EXPECT_EQ(RenderSetup::contactObject(), platform);
    // The soldier and its contact are unchanged, so the null that follows is due to the player's
    // death alone.
    local->setAlive(false);
    EXPECT_EQ(RenderSetup::contactObject(), nullptr) << "a dead player's soldier stands on nothing";
    world::playerManager->setLocalPlayer(kept);
    local->setVehicle(nullptr, 0);
    for (world::IObject* object : {soldier, platform})
        object->removeFromWorld();
    world::objectManager->processRemovalList();
}
