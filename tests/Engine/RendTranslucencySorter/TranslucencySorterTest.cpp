// The translucency sorter against a renderer whose device keeps its buffers
// in memory and writes down every state call, and whose draws are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "support/RecordingDevice.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::platform;

namespace {

using SorterDevice = halvo::test::RecordingDevice;

// Stands in for a loaded sprite program. Code and declaration share one single-word vector, as the
// tests look only at whether a shader exists.
class FakeSpriteShader : public RefCounted<IVertexShader> {
public:
    explicit FakeSpriteShader(uint32_t deviceHandle) : handle(deviceHandle), code{1} {}
    IBase* queryInterface(uint32_t iid) override
    {
        // Answers the device interface id with itself and leaves other ids to the base class.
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

// One recorded draw call. The count is in primitives, so a quad counts as two triangles and a
// point sprite as one point; the vertex block is the one set at the time and is not owned.
struct Draw {
    int32_t type;
    bool indexed;
    int32_t primitives;
    VertexBlock* vertices;
};

// The real block renderer over a recording device, with program loading and drawing replaced, so
// buffer contents come from the sorter's own locks while draws end up in a list.
class SorterRenderer : public DX8BlockRenderer<SorterDevice> {
public:
    bool isInFrame() override { return true; }
    uint32_t getVertexShaderVersion() override { return 0x01010000; }
    IVertexShader* loadVertexShader(const std::string& name, const std::vector<uint32_t>&) override
    {
        // Recorded before the lookup, so refused names show up too. It also makes handles start at
        // 101 and differ for each request.
        requested.push_back(name);
        return programs.count(name) != 0 ? new FakeSpriteShader(uint32_t(100 + requested.size())) : nullptr;
    }
    // Only remembered here; each draw below stores the block that was last set.
    void setVertexBlock(VertexBlock* block, int32_t) override { m_vertices = block; }
    void drawIndexedPrimitive(int32_t type, int32_t, int32_t count) override
    {
        draws.push_back({type, true, count, m_vertices});
    }
    void drawPrimitive(int32_t type, int32_t, int32_t count) override
    {
        draws.push_back({type, false, count, m_vertices});
    }

    // Must be filled before the sorter is built, because the sprite programs are requested during
    // start.
    std::set<std::string> programs;
    std::vector<std::string> requested;
    std::vector<Draw> draws;

private:
    VertexBlock* m_vertices = nullptr;
};

// An item that draws itself by writing down its name.
struct NamedItem final : TranslucentItem {
    NamedItem(std::vector<std::string>& log, std::string itemName) : drawn(log), name(std::move(itemName))
    {
        // This kind makes the sorter call draw on the item itself instead of batching it as a
        // sprite.
        kind = TKSelfDrawing;
    }
    void flush(TranslucencySorter&) override {}
    void draw(TranslucencySorter&) override { drawn.push_back(name); }
    std::vector<std::string>& drawn;
    std::string name;
};

const std::set<std::string> c_allSpritePrograms = {"Shaders/Sprite", "Shaders/SpriteFog", "Shaders/SpriteLighting",
                                                   "Shaders/SpriteUVRot", "Shaders/SpriteUVRotLighting",
                                                   "Shaders/SpritePointSprite"};

// Tests call start themselves instead of using SetUp, because each chooses which programs exist
// and one starts twice.
class TranslucencySorterTest : public ::testing::Test {
protected:
    void start(const std::set<std::string>& programs)
    {
        m_renderer = new SorterRenderer();
        m_renderer->programs = programs;
        // Kept so that TearDown can put the global renderer back. The new one has to be in place
        // before the states are bound and the sorter is built.
        m_previous = renderer;
        renderer = m_renderer;
        m_renderer->init(nullptr, nullptr);
        States::bindDevice();
        m_sorter = std::make_unique<TranslucencySorter>(m_renderer);
        m_view = new RenderView();
        Mat4 camera;
        camera.setIdentity();
        m_view->setCameraMatrix(camera);
        // Comes last, so the list holds only the calls made by the test and none from setting up.
        device().calls.clear();
    }
    void TearDown() override
    {
        // The sorter was built on the renderer, so it goes before the renderer is shut down and
        // released. The null checks allow for a test that has already cleaned up by hand.
        m_sorter.reset();
        if (m_view != nullptr)
            m_view->release();
        if (m_renderer != nullptr) {
            m_renderer->shutdown();
            m_renderer->release();
        }
        renderer = m_previous;
    }
    SorterDevice& device() { return m_renderer->device; }
    // The depth serves both as the z position and as the sorting depth. The sorter keeps a pointer
    // and reads the item when drawing, so a caller may still change the returned sprite after it
    // was added.
    SpriteItem& sprite(const SpriteMaterial* material, float depth)
    {
        m_sprites.emplace_back();
        SpriteItem& s = m_sprites.back();
        s.material = material;
        s.halfWidth = s.halfHeight = 1.0f;
        s.position = Vec3(0.0f, 0.0f, depth);
        s.colour = 0xFFFFFFFF;
        m_sorter->add(&s, depth);
        return s;
    }

    SorterRenderer* m_renderer = nullptr;
    IRenderer* m_previous = nullptr;
    std::unique_ptr<TranslucencySorter> m_sorter;
    RenderView* m_view = nullptr;
    // A deque, because adding at its end leaves earlier elements where they are; a vector could
    // move them and break the sorter's pointers.
    std::deque<SpriteItem> m_sprites;
};

TEST_F(TranslucencySorterTest, ItemsAreDrawnFarToNearNewestFirstAmongEqualDepths)
{
    start(c_allSpritePrograms);
    std::vector<std::string> drawn;
    // 5.7 and 5.2 share a whole unit but must still come out by depth, and of the two at 5.7 the
    // one added later is drawn first.
    NamedItem a(drawn, "5.7"), b(drawn, "5.2"), c(drawn, "900"), d(drawn, "5.7 newer"), e(drawn, "beyond");
    m_sorter->add(&a, 5.7f);
    m_sorter->add(&b, 5.2f);
    m_sorter->add(&c, 900.0f);
    m_sorter->add(&d, 5.7f);
    m_sorter->add(&e, 5000.0f);
    EXPECT_EQ(m_sorter->getItemCount(), 5u);
    m_sorter->draw(m_view);
    EXPECT_EQ(drawn, (std::vector<std::string>{"beyond", "900", "5.7 newer", "5.7", "5.2"}));
    // The buckets are empty afterwards: the next frame starts anew.
    EXPECT_EQ(m_sorter->getItemCount(), 0u);
    drawn.clear();
    // An item can be added again after a draw, and none of the other four may reappear with it.
    m_sorter->add(&b, 5.2f);
    m_sorter->draw(m_view);
    EXPECT_EQ(drawn, std::vector<std::string>{"5.2"});
}

TEST_F(TranslucencySorterTest, RunsOfOneMaterialAreOneDrawEach)
{
    // With the sprite programs, and through the fixed-function path without them.
    for (const auto& programs : {c_allSpritePrograms, std::set<std::string>{}}) {
        SCOPED_TRACE(programs.empty() ? "without programs" : "with programs");
        start(programs);
        SpriteMaterial a, b;
        a.kind = b.kind = 2;
        // Three runs: the last two sprites use the first material again but cannot join its batch,
        // since the sprite between them must be drawn in depth order.
        const SpriteMaterial* order[] = {&a, &a, &a, &b, &a, &a};
        float depth = 500.0f;
        // Depths go 490, 480 and so on down to 440, so the far-to-near order is the order of
        // adding.
        for (const SpriteMaterial* material : order)
            sprite(material, depth -= 10.0f);
        m_sorter->draw(m_view);
        ASSERT_EQ(m_renderer->draws.size(), 3u);
        // Two triangles a quad: the draws hold 6, 2 and 4 primitives.
        const int quads[] = {3, 1, 2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_renderer->draws[size_t(i)].type, PTTriangleList);
            EXPECT_TRUE(m_renderer->draws[size_t(i)].indexed);
            EXPECT_EQ(m_renderer->draws[size_t(i)].primitives, quads[i] * 2);
        }
        // The last batch's two quads: 0 1 2 0 2 3, then 4 5 6 4 6 7.
        const uint8_t* indexes = device().lastLocked(2 * 6 * 2);
        ASSERT_NE(indexes, nullptr);
        uint16_t values[12];
        std::memcpy(values, indexes, sizeof values);
        EXPECT_EQ(std::vector<uint16_t>(values, values + 12),
                  (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
        // The second pass needs a fresh renderer. Clearing the pointers keeps the framework's own
        // TearDown from releasing them a second time, and the sprites go only once the sorter that
        // pointed at them is gone.
        TearDown();
        m_renderer = nullptr;
        m_view = nullptr;
        m_sprites.clear();
    }
}

TEST_F(TranslucencySorterTest, AnEmptyFrameChangesNoState)
{
    start(c_allSpritePrograms);
    m_sorter->draw(m_view);
    // Restoring must be silent as well, since a frame without items has changed nothing that would
    // need putting back.
    States::restoreStates();
    EXPECT_EQ(device().calls, std::vector<std::string>{});
    EXPECT_TRUE(m_renderer->draws.empty());
}

TEST_F(TranslucencySorterTest, AFrameGridShowsTheFrameOfThePhase)
{
    start(c_allSpritePrograms);
    SpriteMaterial material;
    material.kind = 1;
    SpriteItem& s = sprite(&material, 50.0f);
    // Four frames a side make each a quarter of the texture wide, so frameSize is 1/4 to match.
    s.framesPerSide = 4;
    s.frameSize = 0.25f;
    s.phase = 0.3f;
    s.rotation = 0.5f;
    m_sorter->draw(m_view);
    ASSERT_EQ(m_renderer->draws.size(), 1u);
    const uint8_t* bytes = device().lastLocked(4 * sizeof(SpriteVertex));
    ASSERT_NE(bytes, nullptr);
    SpriteVertex v[4];
    std::memcpy(v, bytes, sizeof v);
    // Frame 1: column 1, row 0, a quarter of the texture each way.
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    // Corner 2 lies opposite corner 0, so the two together give the whole frame: u from 0.25 to
    // 0.5 and v from 0 to 0.25.
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].v, 0.25f);
    EXPECT_FLOAT_EQ(v[0].cornerX, -1.0f);
    EXPECT_FLOAT_EQ(v[0].cornerY, 1.0f);
    // The rotation travels in the vertices as sine and cosine; checking corner 1 shows that it is
    // not written to the first one alone.
    EXPECT_FLOAT_EQ(v[1].sine, std::sin(0.5f));
    EXPECT_FLOAT_EQ(v[1].cosine, std::cos(0.5f));
}

TEST_F(TranslucencySorterTest, PointSpritesAreDrawnAsPointsNotOverAnOldIndexBlock)
{
    start(c_allSpritePrograms);
    SpriteMaterial quads, points;
    quads.kind = 1;
    points.kind = 8;
    // A frame of quads leaves its index data behind.
    for (int i = 0; i < 5; ++i)
        sprite(&quads, 100.0f - float(i));
    m_sorter->draw(m_view);
    // Drops the record of the quads, so the single draw checked below can only come from the
    // points.
    m_renderer->draws.clear();
    for (int i = 0; i < 3; ++i)
        sprite(&points, 100.0f - float(i));
    m_sorter->draw(m_view);
    ASSERT_EQ(m_renderer->draws.size(), 1u);
    EXPECT_EQ(m_renderer->draws[0].type, PTPointList);
    EXPECT_FALSE(m_renderer->draws[0].indexed);
    // One primitive a sprite, where quads would give 6. A draw through the index data left from
    // the first frame would show as indexed.
    EXPECT_EQ(m_renderer->draws[0].primitives, 3);
}

TEST_F(TranslucencySorterTest, AMissingSpriteProgramLoadsNoOtherAndIsAnError)
{
    // Has to exist before start, because the error is reported while the sorter is being set up.
    halvo::test::MessageCapture capture;
    start({"Shaders/SpriteFog"});
    // The plain program is asked for first, and its absence ends the loading: the fog program
    // could be loaded but is never requested.
    EXPECT_EQ(m_renderer->requested, std::vector<std::string>{"Shaders/Sprite"});
    EXPECT_TRUE(capture.contains(DTError, "warning  :Shaders/Sprite vertex shader not created"));
    // No kind may have a shader, the fog one included, so a partly loaded set cannot arise.
    for (uint32_t kind = 0; kind < TranslucencySorter::c_shaderKinds; ++kind)
        EXPECT_EQ(m_sorter->getSpriteShader(kind), nullptr);
}

} // namespace
