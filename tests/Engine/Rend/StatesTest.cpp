/*
 * Drives the static States functions against a recording device and compares the calls that reach
 * it, as strings and in order. A setter writes to the top frame of a state stack and calls the
 * device at once; popping a frame only queues its states, and restoreStates sends the queued
 * values at the next draw. The fixture installs a renderer that owns the recording device, binds
 * States to it and clears the log, so the calls seen belong to the test body. Because States is
 * static, tests that need the defaults back in the middle of their body bind again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/States.h"
#include "Platform/GraphicsDevice.h"
#include "RendTestSupport.h"
#include "support/RecordingDevice.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::FakeTexture2D;
using halvo::test::MessageCapture;
using halvo::test::RecordingDevice;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace {

// The null renderer with the recording device, an in-scene switch and a
// chosen vertex shader capability.
class StatesRenderer : public TestRenderer {
public:
    // Hands out the renderer's own member, so the device pointer that States keeps is valid only
    // as long as this renderer lives.
    tovi::platform::IGraphicsDevice* getDevice() override { return &device; }
    bool isInFrame() override { return inScene; }
    uint32_t getVertexShaderVersion() override { return shaderVersion; }
    int32_t getSupportedMaxVertexShaderConstants() override { return shaderConstants; }
    // Logs each request in order instead of acting on it, so a test sees repeated or missing
    // switches and not just the final mode.
    void setSoftwareVertexProcessing(bool enable) override { softwareSwitches.push_back(enable); }

    RecordingDevice device;
    bool inScene = true;
    // Together with the 96 constants below, this default lets a vertex program run without
    // software processing. A test sets it to 0 to force the software path.
    uint32_t shaderVersion = 0x01010000;
    int32_t shaderConstants = 96;
    std::vector<bool> softwareSwitches;
};

// A texture with a device handle, and one that shows another.
class DeviceTexture : public FakeTexture2D, public IDeviceTexture {
public:
    // The texture is square, and size and bits feed the renderer's byte statistics: size 4 at 32
    // bits is 4 * 4 * 4 = 64 bytes.
    DeviceTexture(uint32_t deviceHandle, uint32_t size, uint32_t bits)
        : FakeTexture2D(size, size, TF_ARGB_8888, bits), handle(deviceHandle)
    {
    }
    // Both bases bring the reference counting functions, so they are overridden here and forwarded
    // to FakeTexture2D, which keeps a single count for the object.
    int addRef() override { return FakeTexture2D::addRef(); }
    int release() override { return FakeTexture2D::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        // Converts through IDeviceTexture first, so the IBase returned is the one belonging to
        // that interface. No reference is added for the caller.
        if (iid == IDeviceTexture::c_iid)
            return static_cast<IDeviceTexture*>(this);
        return FakeTexture2D::queryInterface(iid);
    }
    // Gives the address of the member, not a copy, so it must not be used after the texture is
    // gone.
    uint32_t* getDeviceTextureAddress() override { return &handle; }
    uint32_t handle;
};

// Has no device handle of its own: a handle can only be found by following getTexture. The kind
// reported is that of a 2D texture although only ITexture is implemented.
class ProxyTexture : public RefCounted<ITexture, ITextureProxy> {
public:
    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override { return TF_ARGB_8888; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    ITexture* getTexture() override { return shown; }
    // Not counted: the test keeps the shown texture alive. For the same reason a proxy may point
    // at itself without adding a reference to itself.
    ITexture* shown = nullptr;
};

// Stands for a program when built with code and for a plain declaration when the code is empty;
// the software processing test relies on that difference. getDeclaration returns the same vector
// as getCode.
class FakeVertexShader : public RefCounted<IVertexShader> {
public:
    FakeVertexShader(uint32_t deviceHandle, std::vector<uint32_t> program) : handle(deviceHandle), code(std::move(program)) {}
    IBase* queryInterface(uint32_t iid) override
    {
        // Answers the device id here and leaves the other ids to the base class. The pointer is
        // returned without adding a reference.
        if (iid == c_iidDevice)
            return static_cast<IVertexShader*>(this);
        return RefCounted<IVertexShader>::queryInterface(iid);
    }
    uint32_t getHandle() override { return handle; }
    const std::vector<uint32_t>& getCode() override { return code; }
    const std::vector<uint32_t>& getDeclaration() override { return code; }
    uint32_t* getHandleAddress() override { return &handle; }
    uint32_t handle;
    std::vector<uint32_t> code;
};

// Identified by its handle alone; the code stays empty, as the tests only look at which handle
// reaches the device.
class FakePixelShader : public RefCounted<IPixelShader> {
public:
    explicit FakePixelShader(uint32_t deviceHandle) : handle(deviceHandle) {}
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == c_iidDevice)
            return static_cast<IPixelShader*>(this);
        return RefCounted<IPixelShader>::queryInterface(iid);
    }
    uint32_t getHandle() override { return handle; }
    const std::vector<uint32_t>& getCode() override { return code; }
    uint32_t* getHandleAddress() override { return &handle; }
    uint32_t handle;
    std::vector<uint32_t> code;
};

using Calls = std::vector<std::string>;

// States bound to a fresh recording renderer, the binding's calls cleared.
class StatesTest : public ::testing::Test {
protected:
    // The scope adopts the reference from new, so the fixture has no release of its own.
    // bindDevice must come after the scope has installed the renderer, and the clear after it
    // drops the calls that binding sends.
    StatesTest() : m_renderer(new StatesRenderer()), m_scope(m_renderer)
    {
        States::bindDevice();
        device().calls.clear();
    }
    RecordingDevice& device() { return m_renderer->device; }
    // Plays the part of a draw and returns just what the restore sent. Calls logged earlier are
    // thrown away, so check them before calling this.
    Calls drawCalls()
    {
        device().calls.clear();
        States::restoreStates();
        return device().calls;
    }

    // Must stay declared before m_scope, whose initializer reads it.
    StatesRenderer* m_renderer;
    ScopedRenderer m_scope;
};

TEST_F(StatesTest, BindingWritesEveryDefaultInOrderAndAgainOnRebind)
{
    // The constructor has already bound once with these same values. Binding again has to send
    // them all, so it cannot be filtered by the cache.
    device().calls.clear();
    States::bindDevice();
    const Calls calls = device().calls;
    ASSERT_GE(calls.size(), 10u);
    // World, view, alpha blend, alpha test, its function and reference, blend mode.
    const Calls first = {"transform 256", "transform 2", "rs 27=0", "rs 15=0", "rs 25=8", "rs 24=0", "rs 19=2", "rs 20=1"};
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 8), first);
    // Matches whole strings, so a count of 1 proves both that the value was sent and that it was
    // sent only once.
    auto count = [&](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
    // Table fog, then vertex fog: the device ends with table fog off and linear vertex fog.
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("rs 35=3"), at("rs 35=0"));
    EXPECT_LT(at("rs 35=0"), at("rs 140=3"));
    EXPECT_EQ(count("rs 48=0"), 1);
    EXPECT_EQ(count("rs 22=3"), 1); // cull counter-clockwise
    EXPECT_EQ(count("rs 139=4281545523"), 1); // ambient 0xFF333333
    EXPECT_EQ(count("material"), 1);
    // A stage call reads stage.state=value, so this one is stage 0, state 1, value 4.
    EXPECT_EQ(count("tss 0.1=4"), 1);
    EXPECT_EQ(count("tss 3.1=1"), 1);
    EXPECT_EQ(count("tss 2.11=2"), 1); // stage 2 reads coordinate set 2
    EXPECT_EQ(count("tss 1.18=0"), 1); // no mip filtering without a hardware renderer
    EXPECT_EQ(count("rs 168=15"), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(count("light " + std::to_string(i)), 1);
        EXPECT_EQ(count("lightEnable " + std::to_string(i) + "=0"), 1);
    }
    // Null textures and shaders compare with their handle caches: nothing sent.
    EXPECT_EQ(count("texture 0=0"), 0);
    EXPECT_EQ(count("vs 0"), 0);
    EXPECT_EQ(States::getStackDepth(), 1u);
    EXPECT_FALSE(fogInfo.enabled);
    EXPECT_EQ(fogInfo.start, 0.0f);
    EXPECT_EQ(fogInfo.end, 0.0f);
    // The default frame marks every state with a restore rule, the cache of
    // the last channel is (3, 0), and restoring it sends nothing.
    EXPECT_EQ(States::getTopFrame()->m_materialChannel, 3u);
    States::queueRestore(SBlendColor);
    States::queueRestore(SMaterialSource);
    EXPECT_EQ(drawCalls(), Calls{});
}

TEST_F(StatesTest, PoppedStatesComeBackAtTheNextDrawOnly)
{
    // Each case starts from the defaults, runs its steps and names the calls of the first draw.
    // The steps capture nothing, which lets them be stored as plain function pointers.
    struct Case {
        const char* name;
        void (*steps)(StatesRenderer&);
        Calls firstDraw;
    };
    const Case cases[] = {
        {"push, set, pop", [](StatesRenderer&) { States::pushStates(); States::setCullMode(1); States::popStates(); },
         {"rs 22=3"}},
        {"set again after the pop",
         [](StatesRenderer&) {
             States::pushStates();
             States::setCullMode(1);
             States::popStates();
             // The new value goes to the device at once and replaces the queued restore. Default
             // frame and device both hold 2, so the draw has nothing to send.
             States::setCullMode(2);
         },
         {}},
        {"two frames, queued once",
         [](StatesRenderer&) {
             States::pushStates();
             States::setCullMode(1);
             States::pushStates();
             States::setCullMode(2);
             States::popStates();
             // Both pops queue the cull mode, but it is sent once, with the value of the frame now
             // on top: 3, not the 1 of the middle frame.
             States::popStates();
         },
         {"rs 22=3"}},
        {"the default frame changed",
         [](StatesRenderer&) {
             // At depth 1 a setter changes the default frame itself, so the later pop goes back to
             // 2 and not to the initial 3.
             States::setCullMode(2);
             States::pushStates();
             States::setCullMode(1);
             States::popStates();
         },
         {"rs 22=2"}},
        {"immediate-mode apply, then queued twice",
         [](StatesRenderer&) {
             States::beginImmediateMode();
             // Reaches the device without being recorded in a frame, so the frame still holds 3.
             // The caller has to queue the restore itself; queuing it twice still sends it once.
             States::applyCullMode(1);
             States::endImmediateMode();
             States::queueRestore(SCullMode);
             States::queueRestore(SCullMode);
         },
         {"rs 22=3"}},
        {"blend mode and a stage triple",
         [](StatesRenderer&) {
             States::pushStates();
             States::setBlendMode(5, 6);
             // The three values form one state and come back together: the middle one is 2 before
             // and after, yet it is sent with the other two.
             States::setColorCombine(1, 4, 2, 1);
             States::popStates();
         },
         {"rs 19=2", "rs 20=1", "tss 1.1=1", "tss 1.2=2", "tss 1.3=0"}},
    };
    for (const Case& c : cases) {
        // Puts the stack and the device back to the defaults, since an earlier case may have
        // changed the default frame.
        States::bindDevice();
        c.steps(*m_renderer);
        EXPECT_EQ(drawCalls(), c.firstDraw) << c.name;
        // The first draw must have emptied the queue.
        EXPECT_EQ(drawCalls(), Calls{}) << c.name << ": second draw";
        EXPECT_EQ(States::getStackDepth(), 1u) << c.name;
    }
}

TEST_F(StatesTest, RestoreWaitsForTheSceneAndTheEndOfImmediateMode)
{
    States::pushStates();
    States::setCullMode(1);
    States::popStates();
    // Outside a scene the restore sends nothing and keeps the queue, so the cull mode is still
    // pending when the scene is back.
    m_renderer->inScene = false;
    EXPECT_EQ(drawCalls(), Calls{});
    m_renderer->inScene = true;
    States::beginImmediateMode(); // restores what is queued first
    EXPECT_EQ(device().calls, Calls{"rs 22=3"});

    States::pushStates();
    States::setCullMode(2);
    States::popStates();
    // The first beginImmediateMode is still open, so the restore is held back.
    EXPECT_EQ(drawCalls(), Calls{});
    MessageCapture capture;
    // Beginning twice raises an assertion and does not nest: the single end below closes the mode,
    // and the next draw sends the waiting value.
    States::beginImmediateMode();
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{""});
    States::endImmediateMode();
    EXPECT_EQ(drawCalls(), Calls{"rs 22=3"});
}

TEST_F(StatesTest, SettersCallTheDeviceOnlyForChanges)
{
    States::setCullMode(1);
    States::setCullMode(1);
    EXPECT_EQ(device().calls, Calls{"rs 22=1"});

    device().calls.clear();
    // A group of values is compared as a whole, so one difference sends all three.
    States::setTextureAddressMode(2, 1, 1, 3); // only w differs
    EXPECT_EQ(device().calls, (Calls{"tss 2.13=1", "tss 2.14=1", "tss 2.25=3"}));

    device().calls.clear();
    States::setBlendMode(2, 6); // only the destination differs
    EXPECT_EQ(device().calls, (Calls{"rs 19=2", "rs 20=6"}));

    device().calls.clear();
    Mat4 world;
    world.setIdentity();
    // Matrices are not compared with the cached one: setting the same matrix twice gives two
    // calls.
    States::setWorldMatrix(world);
    States::setWorldMatrix(world);
    EXPECT_EQ(device().calls, (Calls{"transform 256", "transform 256"}));

    device().calls.clear();
    States::setFogMode(1, true); // vertex fog turns table fog off; its cached value stays
    // Binding left 3 in the cache for table fog. Turning it off through setFogMode did not touch
    // that cache, so asking for 3 again counts as no change and sends nothing.
    States::setFogTableMode(3);
    EXPECT_EQ(device().calls, (Calls{"rs 35=0", "rs 140=1", "rs 48=1"}));

    device().calls.clear();
    States::setShadeMode(7);
    States::setMaterialSource(1, 2);
    States::setFogStart(2.5f);
    // Float states travel as their bit pattern: 2.5f is 0x40200000, which is 1075838976. The shade
    // mode 7 arrives as 2.
    EXPECT_EQ(device().calls, (Calls{"rs 9=2", "rs 146=2", "rs 36=1075838976"}));
    EXPECT_EQ(fogInfo.start, 2.5f);

    // A failing call is reported; the value stays cached.
    MessageCapture capture;
    device().calls.clear();
    // From here on the device refuses calls. The second setStencilFunc finds 3 in the cache and is
    // not sent, so there is one report and not two.
    device().failing = true;
    States::setStencilFunc(3);
    States::setStencilFunc(3);
    States::setDepthFunc(2); // the depth function has no report
    EXPECT_EQ(device().calls, (Calls{"rs 56=3", "rs 23=2"}));
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"D3DERR_INVALIDCALL"});
}

TEST_F(StatesTest, BadStackUseAndBadIdsAreReportedAndIgnored)
{
    MessageCapture capture;
    for (int i = 0; i < 16; ++i)
        States::pushStates();
    // Starting at depth 1, fourteen of the sixteen pushes succeed and bring the depth to 15. The
    // last two are refused, with one assertion each.
    EXPECT_EQ(States::getStackDepth(), 15u);
    ASSERT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "15 > m_stackDepth");
    EXPECT_EQ(capture.messages()[0].text, "State stack overflow");
    States::setCullMode(1);
    // A refused push is remembered, so callers may keep their pushes and pops paired. Two pushes
    // were refused: this pop takes back one, the first pop of the loop the other, and the
    // remaining fourteen go from depth 15 to 1.
    States::popStates(); // pairs with the refused push
    EXPECT_EQ(States::getStackDepth(), 15u);
    for (int i = 0; i < 15; ++i)
        States::popStates();
    EXPECT_EQ(States::getStackDepth(), 1u);
    EXPECT_EQ(drawCalls(), Calls{"rs 22=3"});

    capture.clear();
    // One pop too many is reported and changes nothing, so there is always a frame to read
    // defaults from.
    States::popStates(); // the default frame stays
    EXPECT_EQ(States::getStackDepth(), 1u);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"State stack underflow"});

    capture.clear();
    device().calls.clear();
    States::setTextureCoord(4, 1);         // id 93 belongs to another group
    States::setColorCombine(9, 4, 2, 0);   // id 82
    // A setter adds its index to the first id of its group and checks the result: light enables
    // start at 60, and 60 + 70 = 130 is outside them. The bad value is neither sent nor queued.
    States::setLightEnable(70, true);      // id 130
    States::setTextureMatrix(40, Mat4::identity());
    States::queueRestore(200);
    EXPECT_EQ(device().calls, Calls{});
    EXPECT_EQ(capture.texts(DTAssert),
              (std::vector<std::string>{"Setting invalid state STextureTransform0", "Setting invalid state STexturePalette1",
                                        "Setting invalid state Unknown State 130",
                                        "Setting invalid state Unknown State 141",
                                        "Setting invalid state Unknown State 200"}));
    EXPECT_EQ(drawCalls(), Calls{});

    // A state no frame holds, and one without a restore rule.
    capture.clear();
    // Queuing alone puts the state in no frame, so the search through the stack finds no value to
    // restore.
    States::queueRestore(SBackAmbient);
    EXPECT_EQ(drawCalls(), Calls{});
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Couldn't find state SBackAmbient (34) on stack"});
    capture.clear();
    // Marking records the state in the top frame. The search now succeeds, and the restore stops
    // at the next step, where no rule exists for this state.
    States::markStateChanged(SBackAmbient);
    States::queueRestore(SBackAmbient);
    EXPECT_EQ(drawCalls(), Calls{});
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Missing default state SBackAmbient (34)"});
}

TEST_F(StatesTest, StateNamesPrint)
{
    // The lights take ids 52 to 59, but only the first of them has a name, so 53 prints as
    // unknown; 61 behaves the same way after SLightEnable. Other groups carry the index in the
    // name, as 100 does.
    const std::pair<uint32_t, const char*> names[] = {
        {37, "SFogEnable"}, {53, "Unknown State 53"}, {200, "Unknown State 200"}, {36, "Unknown State 36"},
        {38, "Unknown State 38"}, {52, "SLight"}, {60, "SLightEnable"}, {61, "Unknown State 61"},
        {39, "SFogTableMode"}, {127, "SLineAntialiasingEnable"}, {100, "STextureAddressMode3"}};
    for (const auto& [id, text] : names) {
        std::ostringstream out;
        States::printStateName(out, id);
        EXPECT_EQ(out.str(), text) << id;
    }
}

TEST_F(StatesTest, TexturesResolveThroughProxiesAndFeedTheStatistics)
{
    auto* first = new DeviceTexture(11, 4, 32);
    auto* second = new DeviceTexture(12, 8, 4); // under 8 bits a pixel: no bytes
    auto* proxy = new ProxyTexture();
    proxy->shown = first;
    States::setTexture(0, first);
    // The handle is the same as the cached one, so there is no call, no second switch and no
    // further bytes.
    States::setTexture(0, first);
    EXPECT_EQ(device().calls, Calls{"texture 0=11"});
    EXPECT_EQ(m_renderer->getTextureSwitches(), 1);
    EXPECT_EQ(m_renderer->getTextureBytes(), 4 * 4 * 4);

    device().calls.clear();
    States::setTexture(1, proxy);
    // The proxy pointer is unchanged but now resolves to handle 12 instead of 11. The comparison
    // is made on the resolved handle, so the new texture is sent.
    proxy->shown = second;
    States::setTexture(1, proxy);
    States::setTexture(0, nullptr);
    EXPECT_EQ(device().calls, (Calls{"texture 1=11", "texture 1=12", "texture 0=0"}));
    // One switch from before plus three here, clearing stage 0 included. The bytes stay at 64,
    // since none of these three adds any.
    EXPECT_EQ(m_renderer->getTextureSwitches(), 4);
    EXPECT_EQ(m_renderer->getTextureBytes(), 4 * 4 * 4);
    EXPECT_EQ(States::getCurrentTexture(1), 12u);

    // A proxy that shows itself resolves to none instead of looping.
    proxy->shown = proxy;
    EXPECT_EQ(States::resolveTextureHandle(proxy), 0u);
    EXPECT_EQ(States::resolveTextureHandle(nullptr), 0u);

    // Popping a frame's texture puts the one below back.
    States::pushStates();
    // Stage 0 was last set to null in the default frame, so the pop brings back handle 0.
    States::setTexture(0, second);
    States::popStates();
    EXPECT_EQ(drawCalls(), Calls{"texture 0=0"});
    first->release();
    second->release();
    proxy->release();
}

TEST_F(StatesTest, ShadersSwitchVertexProcessingAndSendThePixelShaderAtTheDraw)
{
    auto* program = new FakeVertexShader(21, {0xFFFE0101u, 0x0000FFFFu});
    auto* declaration = new FakeVertexShader(22, {});
    m_renderer->shaderVersion = 0; // no hardware vertex shaders
    // A shader with code needs software processing when the hardware has no vertex shaders.
    // Setting it again changes nothing, and the declaration without code switches the mode back
    // off.
    States::setVertexShader(program);
    States::setVertexShader(program);
    States::setVertexShader(declaration);
    EXPECT_EQ(device().calls, (Calls{"vs 21", "vs 22"}));
    EXPECT_EQ(m_renderer->softwareSwitches, (std::vector<bool>{true, false}));
    States::setVertexShader(program);
    device().calls.clear();
    States::setVertexShader(nullptr); // switches back; the device returns to its fixed-function path
    EXPECT_EQ(device().calls, Calls{"vs 0"});
    States::setVertexShader(nullptr);
    EXPECT_EQ(device().calls, Calls{"vs 0"});
    // One entry for each real change: on for the program, off for the declaration, on again, off
    // for null. The repeated null adds none.
    EXPECT_EQ(m_renderer->softwareSwitches, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(States::getCurrentVertexShader(), 0u);
    m_renderer->shaderVersion = 0x01010000; // hardware with enough constants: no switch
    m_renderer->softwareSwitches.clear();
    States::setVertexShader(program);
    EXPECT_TRUE(m_renderer->softwareSwitches.empty());

    auto* a = new FakePixelShader(31);
    auto* b = new FakePixelShader(32);
    States::setPixelShader(a);
    EXPECT_EQ(drawCalls(), Calls{"ps 31"});
    // The pixel shader is only noted when set, so b never reaches the device. Setting marks it as
    // pending without comparing: 31 is sent again although the previous draw had sent it, while a
    // draw with no setter before it sends nothing.
    States::setPixelShader(b);
    States::setPixelShader(a);
    EXPECT_EQ(drawCalls(), Calls{"ps 31"});
    EXPECT_EQ(drawCalls(), Calls{});

    // Constants: vertex ones always go; pixel ones only with a pixel shader.
    const float values[8] = {};
    device().calls.clear();
    States::setVertexShaderConstant(4, values, 2);
    States::setPixelShaderConstant(0, values, 1);
    // The test for a pixel shader looks at what was set last, not at what the device has. No draw
    // has sent the null shader yet, but the constants that follow are already dropped.
    States::setPixelShader(nullptr);
    States::setPixelShaderConstant(0, values, 1);
    // Constants are logged as first register + count, so 4+2 is two registers from 4 on, taken
    // from eight floats.
    EXPECT_EQ(device().calls, (Calls{"vsc 4+2", "psc 0+1"}));
    MessageCapture capture;
    States::setPixelShaderConstantU32(0, nullptr, 1);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"setPixelShaderConstantU32 is not supported on PC"});
    // Takes the program out of the current state before the test gives up its reference to it.
    States::setVertexShader(nullptr);
    program->release();
    declaration->release();
    a->release();
    b->release();
}

TEST_F(StatesTest, LightsConvertAndTheProjectionIsBuilt)
{
    LightDesc spot;
    spot.type = 2;
    spot.position = Vec3(1, 2, 3);
    spot.direction = Vec3(0, 0, 1);
    spot.range = 50.0f;
    spot.theta = 0.5f;
    spot.phi = 1.0f;
    spot.attenuation1 = 0.25f;
    States::setLight(3, spot);
    // A reference to the device's record, not a copy, so a later setLight call would show through
    // it. The checks on the spot light therefore come before the next light is set.
    const tovi::platform::DeviceLight& light = device().lastLight;
    EXPECT_EQ(light.type, 2u);
    EXPECT_EQ(light.position[2], 3.0f);
    EXPECT_EQ(light.direction[2], 1.0f);
    EXPECT_EQ(light.range, 50.0f);
    EXPECT_EQ(light.phi, 1.0f);
    EXPECT_EQ(light.attenuation1, 0.25f);
    EXPECT_EQ(light.diffuse[0], 1.0f);
    LightDesc odd;
    odd.type = 7;
    States::setLight(3, odd);
    // An unknown light type is replaced by 0 only on its way to the device; the frame keeps the 7
    // it was given.
    EXPECT_EQ(device().lastLight.type, 0u);
    EXPECT_EQ(States::getTopFrame()->m_lights[3].type, 7);

    Mat4 m;
    m.setIdentity();
    // Equal near and far distances would divide by zero in far / (far - near), so the call returns
    // an error code and leaves the matrix alone.
    EXPECT_EQ(States::buildProjectionMatrix(m, 1.0f, 0.75f, 5.0f, 5.0f), -20000);
    EXPECT_EQ(m.m[2][3], 0.0f); // unchanged
    // A 90 degree angle gives a scale of 1 / tan(45 degrees) = 1, times 0.75 for the width. With
    // near 1 and far 101 the depth scale is 101 / 100 = 1.01 and the offset -1 * 1.01.
    ASSERT_EQ(States::buildProjectionMatrix(m, 3.14159265f / 2.0f, 0.75f, 1.0f, 101.0f), 0);
    EXPECT_NEAR(m.m[0][0], 0.75f, 1e-5f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][2], 1.01f, 1e-5f);
    EXPECT_EQ(m.m[2][3], 1.0f);
    EXPECT_NEAR(m.m[3][2], -1.01f, 1e-5f);
}

TEST_F(StatesTest, ARendererGoingAwayUnbindsTheStates)
{
    EXPECT_EQ(States::getDevice(), &device());
    auto* other = new StatesRenderer();
    // Letting go of a renderer that States is not bound to must leave the binding in place.
    other->release();
    EXPECT_EQ(States::getDevice(), &device());
    // Called directly, because the fixture still owns the renderer and its device is needed for
    // the last check.
    States::unbindRenderer(m_renderer);
    EXPECT_EQ(States::getDevice(), nullptr);
    States::setCullMode(1); // records, reaches no device
    EXPECT_TRUE(device().calls.empty());
}

} // namespace
