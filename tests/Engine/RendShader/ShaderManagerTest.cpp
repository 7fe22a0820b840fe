/*
 * Checks the shader manager with fakes for the handlers, builders, renderer and device around it.
 * Names go through a table to a handler chosen by prefix, and a name that cannot be loaded gets
 * the manager's default shader with its one-colour texture. The fixture installs a fake renderer
 * before it makes the manager, since that texture comes from the renderer. Reference counts and
 * captured messages are compared directly, so one extra reference or log line can fail a test. The
 * last part follows the default shader's pass down to the states sent to a device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/States.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendShader/DefaultShader.h"
#include "Engine/RendShader/ShaderManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::FakeTexture2D;
using halvo::test::MessageCapture;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace tovi::kov2 {
IModule* createModule_Engine_RendShader();
}

namespace {

// Differs from the default shader on both counts, two passes and transparent, so a test can tell a
// loaded shader from the fallback without a cast.
class FakeShader : public RefCounted<IShader> {
public:
    int getNumPasses() override { return 2; }
    void beginPass(int) override {}
    void endPass(int) override {}
    bool isTransparent() override { return true; }
};

// Loads the names it knows and records every name it is offered.
class FakeHandler : public RefCounted<IShaderHandler> {
public:
    FakeHandler(std::string prefix, std::set<std::string> known)
        : m_prefix(std::move(prefix)), m_known(std::move(known))
    {
    }
    IShader* load(const std::string& name) override
    {
        // Recorded before the lookup and in the spelling received, so names that fail show up too.
        offered.push_back(name);
        // The known names must be given in lower case, because only the offered name is lowered.
        return m_known.count(toLowerCopy(name)) ? new FakeShader() : nullptr;
    }
    void reload(const std::string& name) override { reloads.push_back(name); }
    void clear() override {}
    std::string getPrefix() override { return m_prefix; }

    std::vector<std::string> offered;
    std::vector<std::string> reloads;

private:
    std::string m_prefix;
    std::set<std::string> m_known;
};

// Only its name and reference count matter here; the rest satisfies the interface, and no shader
// is built.
class FakeBuilder : public RefCounted<ISubShaderBuilder> {
public:
    explicit FakeBuilder(std::string name) : m_name(std::move(name)) {}
    std::string getName() override { return m_name; }
    bool beginSubShader(const std::string&, const std::string&) override { return true; }
    IShader* endSubShader() override { return nullptr; }
    void setString(const std::string&, const std::string&) override {}
    void setFloat(const std::string&, float) override {}
    void setInteger(const std::string&, int) override {}
    void setBool(const std::string&, bool) override {}
    void setVector(const std::string&, const Vec4&) override {}

private:
    std::string m_name;
};

class ShaderManagerTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the renderer is in place by the time the
    // manager exists.
    ShaderManagerTest()
    {
        m_renderer->makeTextures = true;
        m_manager = static_cast<IShaderManager*>(
            createClassInstance<ShaderManager>(IShaderManager::c_iid, nullptr));
    }
    // Runs before m_scope is destroyed, so the manager lets go of its default shader and texture
    // while the renderer is still in place.
    ~ShaderManagerTest() override { m_manager->release(); }

    TestRenderer* m_renderer = new TestRenderer();
    ScopedRenderer m_scope{m_renderer};
    IShaderManager* m_manager;
};

} // namespace

TEST_F(ShaderManagerTest, NamesLoadOnceWhateverTheirCase)
{
    auto* handler = new FakeHandler("", {"shaders/tank"});
    m_manager->addHandler(handler);
    IShader* a = m_manager->load("shaders/tank");
    IShader* b = m_manager->load("Shaders/TANK");
    EXPECT_EQ(a, b);
    // A single entry shows that the second spelling was answered from the table and did not reach
    // the handler.
    EXPECT_EQ(handler->offered, std::vector<std::string>{"shaders/tank"});
    EXPECT_EQ(a->getNumPasses(), 2);
    EXPECT_EQ(a->release(), 2); // the table's reference and b's
    b->release();
    handler->release();
}

TEST_F(ShaderManagerTest, AFailedNameGetsTheDefaultShaderAndIsTriedAgain)
{
    auto* handler = new FakeHandler("", {});
    m_manager->addHandler(handler);
    // Two rounds, because a failed name is not stored: the second load asks the handler again, and
    // offered grows to 2.
    for (int i = 0; i < 2; ++i) {
        MessageCapture capture;
        IShader* shader = m_manager->load("shaders/missing");
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getNumPasses(), 1);
        EXPECT_FALSE(shader->isTransparent());
        EXPECT_TRUE(
            capture.contains(DTDebug, "Couldn't load shader \"shaders/missing\", loading default shader instead"));
        shader->release();
    }
    EXPECT_EQ(handler->offered.size(), 2u);
    handler->release();
}

TEST_F(ShaderManagerTest, PrefixesChooseTheHandler)
{
    auto* prefixed = new FakeHandler("x", {"foo"});
    auto* plain = new FakeHandler("", {"foo", "bar"});
    m_manager->addHandler(prefixed);
    m_manager->addHandler(plain);
    // The part before the colon picks the handler and is cut off before the name is passed on.
    // "y:foo" matches no prefix, so nobody is asked; ":bar" has an empty prefix and goes to the
    // plain handler. "xfoo" has no colon, so its x picks nothing. Order counts: "X:Foo" is found
    // in the table because "x:foo" was loaded just before it.
    struct Case {
        const char* name;
        std::vector<std::string> toPrefixed;
        std::vector<std::string> toPlain;
        bool loaded;
    } cases[] = {
        {"x:foo", {"foo"}, {}, true},   {"X:Foo", {}, {}, true}, // same name ignoring case: from the table
        {"foo", {}, {"foo"}, true},     {"y:foo", {}, {}, false},
        {":bar", {}, {"bar"}, true},    {"x:", {""}, {}, false},
        {"xfoo", {}, {"xfoo"}, false},
    };
    for (const Case& c : cases) {
        prefixed->offered.clear();
        plain->offered.clear();
        IShader* shader = m_manager->load(c.name);
        EXPECT_EQ(prefixed->offered, c.toPrefixed) << c.name;
        EXPECT_EQ(plain->offered, c.toPlain) << c.name;
        EXPECT_EQ(shader->isTransparent(), c.loaded) << c.name;
        shader->release();
    }
    // Unlike load, reload goes to both handlers and passes the whole name, prefix included.
    m_manager->reload("x:foo");
    EXPECT_EQ(prefixed->reloads, std::vector<std::string>{"x:foo"});
    EXPECT_EQ(plain->reloads, std::vector<std::string>{"x:foo"});
    EXPECT_TRUE(m_manager->removeHandler(prefixed));
    // The first call took the handler out, so the second finds nothing. The pointer is still valid
    // through the test's own reference.
    EXPECT_FALSE(m_manager->removeHandler(prefixed));
    prefixed->release();
    plain->release();
}

TEST_F(ShaderManagerTest, ParameterRecordsByName)
{
    // The first request for a name makes its record. Later spellings find the same one, and the
    // record keeps the first spelling as its name.
    int handle = m_manager->getHandle("envmap");
    EXPECT_EQ(m_manager->getHandle("EnvMap"), handle);
    int other = m_manager->getHandle("sunDirection");
    EXPECT_NE(other, handle);
    const Vec4& v = m_manager->getVectorParam(other);
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{0, 0, 0, 0}));
    m_manager->setVectorParam(other, Vec4(1, 2, 3, 4));
    EXPECT_EQ(m_manager->getVectorParam(other).w, 4.0f);
    m_manager->setFloatParam(handle, 0.5f);
    // Each kind of value has its own place in the record, so setting the integer leaves the float
    // at 0.5.
    m_manager->setIntegerParam(handle, 7);
    EXPECT_EQ(m_manager->getFloatParam(handle), 0.5f);
    EXPECT_EQ(m_manager->getIntegerParam(handle), 7);
    EXPECT_EQ(m_manager->getParams(handle).name, "envmap");

    auto* first = new FakeTexture2D(4, 4, TF_ARGB_8888, 32);
    auto* second = new FakeTexture2D(4, 4, TF_ARGB_8888, 32);
    m_manager->setTextureParam(handle, first);
    EXPECT_EQ(m_manager->getTextureParam(handle), first);
    // The test's reference plus the record's. Setting second gives the record's back, which brings
    // first down to 1.
    EXPECT_EQ(first->getRefCount(), 2);
    m_manager->setTextureParam(handle, second);
    EXPECT_EQ(first->getRefCount(), 1);
    m_manager->setObjectParam(other, first);
    EXPECT_EQ(m_manager->getObjectParam(other), static_cast<IBase*>(first));

    MessageCapture capture;
    // Two handles exist, so 2 is the first one past the end. A bad handle reads as null or 0 and
    // stores nothing.
    for (int bad : {-1, 2, 1000}) {
        m_manager->setTextureParam(bad, first);
        EXPECT_EQ(m_manager->getTextureParam(bad), nullptr);
        EXPECT_EQ(m_manager->getFloatParam(bad), 0.0f);
    }
    EXPECT_EQ(capture.messages().back().expression, "handle >= 0 && handle < m_shaderParams.size()");
    // The test's reference and the object parameter's; the refused calls above took none.
    EXPECT_EQ(first->getRefCount(), 2);
    first->release();
    second->release();
}

TEST_F(ShaderManagerTest, OptionsAreStoredOnly)
{
    // 2 is the value before anything is set, and a 0 must be kept as given rather than read as
    // unset.
    EXPECT_EQ(m_manager->getIntegerOption(), 2);
    m_manager->setIntegerOption(0);
    EXPECT_EQ(m_manager->getIntegerOption(), 0);
    EXPECT_FALSE(m_manager->getDisableStandardMeshShader());
    m_manager->setDisableStandardMeshShader(true);
    EXPECT_TRUE(m_manager->getDisableStandardMeshShader());
}

TEST_F(ShaderManagerTest, DefaultShaderColourFillsItsTexture)
{
    m_renderer->texturePitchPadding = 4; // rows are written at the texture's pitch
    // Each channel is scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F. The packed
    // colour has a full alpha on top, then red, green and blue.
    EXPECT_TRUE(m_manager->setDefaultShaderSolidColor(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(static_cast<ShaderManager*>(m_manager)->getDefaultShaderColour(), 0xFFFF7F00u);
    IShader* shader = m_manager->load("anything");
    // No handler is registered, so load can only return the default shader, which is what makes
    // the inner cast valid.
    auto* texture = static_cast<FakeTexture2D*>(static_cast<DefaultShader*>(shader)->getTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_renderer->createdTextures, std::vector<int32_t>{TF_RGB_888});
    EXPECT_EQ(texture->getWidth(), 128u);
    const std::vector<uint8_t>& bytes = texture->bytes();
    // RGB 888 lies in memory as blue, green, red.
    for (size_t row : {size_t(0), size_t(127)})
        for (size_t x : {size_t(0), size_t(127)}) {
            // The pitch is 128 * 3 + 4 = 388, so row 127 starts at byte 49276. A fill that ran on
            // without the padding would stop at 49152 and miss that row.
            size_t at = row * size_t(texture->pitch()) + 3 * x;
            EXPECT_EQ((std::vector<uint8_t>{bytes[at], bytes[at + 1], bytes[at + 2]}),
                      (std::vector<uint8_t>{0x00, 0x7F, 0xFF}));
        }
    // Row 0 uses bytes 0 to 383, so this is its first padding byte.
    EXPECT_EQ(bytes[384], 0xCD); // padding untouched
    EXPECT_EQ(texture->unlocks, texture->locks);
    shader->release();

    // Values outside 0 to 1 are not clamped; the low byte is kept. 2.0 becomes 510, or 0x1FE, and
    // leaves FE, while -1.0 becomes -255 and leaves 01. 0.999 gives 254.7, which is cut to FE.
    struct Case {
        float r, g, b;
        uint32_t colour;
    } cases[] = {{0, 0, 0, 0xFF000000}, {1, 1, 1, 0xFFFFFFFF}, {0.999f, 0.2f, 0.5f, 0xFFFE337F},
                 {2.0f, -1.0f, 1e30f, 0xFFFE0100}};
    for (const Case& c : cases) {
        m_manager->setDefaultShaderSolidColor(c.r, c.g, c.b);
        EXPECT_EQ(static_cast<ShaderManager*>(m_manager)->getDefaultShaderColour(), c.colour) << c.r;
    }
}

TEST_F(ShaderManagerTest, ColourWithoutATextureIsRecordedForLater)
{
    m_renderer->makeTextures = false;
    // False because no texture can be made, but the colour is remembered all the same.
    EXPECT_FALSE(m_manager->setDefaultShaderSolidColor(0.0f, 0.0f, 1.0f));
    // Drops the default shader made without a texture, so the next step starts from a new one.
    m_manager->unloadAll();
    m_renderer->makeTextures = true;
    m_renderer->failTextureLocks = true;
    // Here the texture can be made but not locked, and the caller sees the same result.
    EXPECT_FALSE(m_manager->setDefaultShaderSolidColor(0.0f, 0.0f, 1.0f));
    m_renderer->failTextureLocks = false;
    m_manager->unloadAll();
    IShader* shader = m_manager->load("anything");
    auto* texture = static_cast<FakeTexture2D*>(static_cast<DefaultShader*>(shader)->getTexture());
    ASSERT_NE(texture, nullptr);
    // The colour set during the two failures has outlived both unloadAll calls and fills the new
    // texture.
    EXPECT_EQ(texture->bytes()[0], 0xFF); // blue
    shader->release();
}

TEST_F(ShaderManagerTest, BuildersByNameReplaceAndRemove)
{
    MessageCapture capture;
    auto* first = new FakeBuilder("PatchTerrain");
    auto* second = new FakeBuilder("patchterrain");
    m_manager->addBuilder(first);
    EXPECT_EQ(m_manager->getBuilder("PATCHTERRAIN"), first);
    EXPECT_EQ(first->getRefCount(), 2);
    // The names differ only in case, so second takes over the entry and the manager gives back its
    // reference to first.
    m_manager->addBuilder(second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(m_manager->getBuilder("PatchTerrain"), second);
    auto* other = new FakeBuilder("Other");
    EXPECT_FALSE(m_manager->removeBuilder(other));
    other->release();
    EXPECT_TRUE(m_manager->removeBuilder(first)); // the entry of its name goes
    // It is second that lost the manager's reference although first was the argument, since
    // removal compares names and not pointers.
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(m_manager->getBuilder("PatchTerrain"), nullptr);
    EXPECT_FALSE(m_manager->removeBuilder(first));
    m_manager->addBuilder(nullptr);
    EXPECT_FALSE(m_manager->removeBuilder(nullptr));
    m_manager->addHandler(nullptr);
    EXPECT_FALSE(m_manager->removeHandler(nullptr));
    // One for each of the four calls with null. An unknown builder only returns false, without an
    // assert.
    EXPECT_EQ(capture.texts(DTAssert).size(), 4u);
    first->release();
    second->release();
}

// The render set-up keeps "PatchTerrain" and geometry keeps default shaders:
// unloadAll gives up only the manager's references.
TEST_F(ShaderManagerTest, UnloadAllKeepsWhatOthersHold)
{
    auto* handler = new FakeHandler("", {"a", "b"});
    m_manager->addHandler(handler);
    auto* kept = new FakeBuilder("PatchTerrain");
    m_manager->addBuilder(kept);
    auto* onlyManagers = new FakeBuilder("StandardMesh");
    m_manager->addBuilder(onlyManagers);
    // Leaves the manager as the sole owner, so unloadAll ends this builder and the pointer must
    // not be used after it.
    onlyManagers->release();
    m_manager->load("a")->release();
    IShader* held = m_manager->load("b");
    IShader* defaultShader = m_manager->load("missing");
    // Set after the default shader was handed out and before the unload, so the colour has to
    // outlive that shader for the new one below to come out green.
    m_manager->setDefaultShaderSolidColor(0.0f, 1.0f, 0.0f);

    MessageCapture capture;
    m_manager->unloadAll();
    std::vector<std::string> texts = capture.texts(DTDebug);
    ASSERT_EQ(texts.size(), 5u);
    // Two, for "a" and "b"; the failed name did not enter the table.
    EXPECT_EQ(texts[0], "Unloading all shader sz:2");
    EXPECT_EQ(texts[1], "Unloading all shaderBuilders sz:2");
    // rfind from position 0 matches only at the start of the text, so the rest of the line is left
    // open.
    EXPECT_EQ(texts[2].rfind("releaseBuilder:", 0), 0u);
    EXPECT_EQ(texts[3].rfind("releaseBuilder:", 0), 0u);
    // The remaining 1 is the test's own defaultShader, which is why the old shader can still be
    // called below.
    EXPECT_EQ(texts[4], "m_defaultShader.release() refCnt:1");
    EXPECT_EQ(kept->getRefCount(), 1);
    EXPECT_EQ(held->getNumPasses(), 2);
    EXPECT_EQ(defaultShader->getNumPasses(), 1);
    EXPECT_EQ(m_manager->getBuilder("PatchTerrain"), nullptr);
    EXPECT_EQ(m_manager->getBuilder("StandardMesh"), nullptr);

    // A new default shader, with the last colour.
    capture.clear();
    IShader* fresh = m_manager->load("missing");
    EXPECT_NE(fresh, defaultShader);
    EXPECT_TRUE(capture.contains(DTDebug, "DefaultShader constructor"));
    auto* texture = static_cast<FakeTexture2D*>(static_cast<DefaultShader*>(fresh)->getTexture());
    EXPECT_EQ(texture->bytes()[1], 0xFF); // green
    fresh->release();
    capture.clear();
    // Gives up the last reference. The old texture had no other owner, so its count reaches 0 in
    // the destructor.
    defaultShader->release();
    EXPECT_TRUE(capture.contains(DTDebug, "DefaultShader destructor. m_texture refCnt:0"));
    held->release();
    kept->release();
    handler->release();
}

TEST(RendShaderModule, RegistersTheShaderManagerAndTheFileHandler)
{
    std::vector<ClassInfo> classes = halvo::test::moduleClasses(
        createModule_Engine_RendShader(), {{1182517246u, "tovi.kov2.rend.ShaderManager.Standard"},
                                           {1182517247u, "tovi.kov2.rend.ShaderHandler.Standard"}});
    // The indexes below rely on the order of registration: the manager at 0, the file handler at
    // 1.
    ASSERT_EQ(classes.size(), 2u);
    IBase* handler = classes[1].factory(IShaderHandler::c_iid, nullptr);
    ASSERT_NE(handler, nullptr);
    // With an empty prefix this handler is the one that serves names without a colon.
    EXPECT_EQ(static_cast<IShaderHandler*>(handler)->getPrefix(), "");
    handler->release();
    IBase* manager = classes[0].factory(IShaderManager::c_iid, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->queryInterface(1), manager);
    // A factory asked for an interface its class does not have returns null instead of a wrongly
    // typed object.
    EXPECT_EQ(classes[0].factory(IShader::c_iid, nullptr), nullptr);
    manager->release();
}

namespace {

// States bound to a renderer whose device records the stage and render
// states a pass sends, inside an open frame.
class PassDevice : public halvo::test::RecordingDevice {
public:
    int32_t setRenderState(uint32_t state, uint32_t value) override
    {
        // Only this state and three types of stage 0 are logged. Others are accepted in silence,
        // so the expected lists stay short.
        if (state == 22)
            sent.push_back("cull=" + std::to_string(value));
        return 0;
    }
    int32_t setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        if (stage == 0 && type >= 1 && type <= 3)
            sent.push_back("tss " + std::to_string(type) + "=" + std::to_string(value));
        return 0;
    }
    int32_t setTexture(uint32_t stage, uint32_t) override
    {
        // Logged for each stage, so an expected list without a texture line proves that none was
        // set.
        sent.push_back("texture " + std::to_string(stage));
        return 0;
    }
    std::vector<std::string> sent;
};

// Holds the device as a member, so the pointer from getDevice lasts as long as the renderer. It
// reports an open frame throughout, as the test begins none itself.
class PassRenderer : public TestRenderer {
public:
    tovi::platform::IGraphicsDevice* getDevice() override { return &device; }
    bool isInFrame() override { return true; }
    PassDevice device;
};

} // namespace

TEST(DefaultShaderPass, DrawsTheTextureAloneOnBothSidesAndRestoresAfter)
{
    auto* passRenderer = new PassRenderer();
    passRenderer->makeTextures = true;
    ScopedRenderer scope{passRenderer};
    States::bindDevice();
    auto* manager =
        static_cast<IShaderManager*>(createClassInstance<ShaderManager>(IShaderManager::c_iid, nullptr));
    EXPECT_TRUE(manager->setDefaultShaderSolidColor(0.0f, 1.0f, 0.0f));
    IShader* shader = manager->load("no/such/shader");
    ASSERT_NE(static_cast<DefaultShader*>(shader)->getTexture(), nullptr);
    // Forgets what binding and set-up sent, so the list holds the pass alone.
    passRenderer->device.sent.clear();
    shader->beginPass(0);
    // Called before the list is read, so that the states the pass asked for have reached the
    // device.
    States::restoreStates();
    std::vector<std::string> calls = passRenderer->device.sent;
    // Sorted because the order in which the states are sent is not part of the check.
    std::sort(calls.begin(), calls.end());
    // The fake texture is no device texture: stage 0 keeps handle 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"cull=1", "tss 1=2", "tss 2=2", "tss 3=2"}));
    passRenderer->device.sent.clear();
    shader->endPass(0);
    States::restoreStates();
    calls = passRenderer->device.sent;
    // The frame's culling and stage operation come back at the next draw.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cull=3"), calls.end());
    // Looked up one by one rather than as a full list, since other logged states may be sent with
    // them.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "tss 1=4"), calls.end());
    shader->release();
    manager->release();
    // Undoes the binding after the manager is gone and before scope closes, so States no longer
    // refers to this renderer by then.
    States::unbindRenderer(passRenderer);
}
