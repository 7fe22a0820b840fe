// The AI's debug drawing: what lines, path ribbons and circles reach the
// renderer, on a null renderer that records its draws.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <vector>

#include "AI/AIDebugRenderer.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"

using namespace tovi::kov2;
using tovi::tw::AIDebugRenderer;

namespace {

// Keeps the blocks it makes and each draw as {type, count, vertex format}.
class DrawRecorder : public halvo::test::TestRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // Blocks live in plain memory so that drawPrimitive can read the vertices back; the
        // static_cast there holds only for blocks made here.
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { bound = block; }
    void drawPrimitive(int32_t type, int32_t, int32_t count) override
    {
        draws.push_back({type, count, int32_t(bound != nullptr ? bound->getVertexFormat() : 0)});
        // Copies the vertices at draw time, from the start of the block whatever the start index.
        // Each triangle list overwrites the one before, so the first render's single ribbon of 4
        // triangles leaves 12 vertices.
        if (bound != nullptr && type == rend::PTTriangleList) {
            ribbon.resize(size_t(count) * 3);
            std::memcpy(ribbon.data(), static_cast<rend::MemVertexBlock*>(bound)->getData(),
                        ribbon.size() * sizeof(rend::WorldLineVertex));
        }
    }
    rend::VertexBlock* bound = nullptr;
    std::vector<std::vector<int32_t>> draws;
    std::vector<rend::WorldLineVertex> ribbon;
};

TEST(AIDebugRendererDrawing, LinesRibbonsAndCirclesReachTheRenderer)
{
    halvo::test::FakeAITimer timer;
    auto* recorder = new DrawRecorder();
    halvo::test::ScopedRenderer scope(recorder);
    // Locals are destroyed in reverse order: this object goes first, then the renderer scope, then
    // the timer, so both outlive it.
    AIDebugRenderer debug;
    debug.addLine(Vec3(0, 0, 0), Vec3(1, 0, 0), 0xFFFFFFFF, 5.0f);
    // Along +x with width 0.5: the band's sides lie 0.5 to either side in z.
    debug.addPath({Vec3(0, 1, 0), Vec3(2, 1, 0), Vec3(4, 1, 0)}, 0xFFFFFF00, 0.5f, 5.0f);
    debug.addCircle(Vec3(0, 0, 5), 1.0f, 0xFF00FFFF, 5.0f);
    debug.render();

    const int32_t lines = rend::PTLineStrip, triangles = rend::PTTriangleList, format = 0x41;
    // A strip of n points counts n - 1 primitives, so 2 points give 1 and 16 give 15. A triangle
    // list counts 2 per segment, so 3 path points give 2 segments and 4 triangles.
    const std::vector<std::vector<int32_t>> expected = {{lines, 1, format}, {triangles, 4, format}, {lines, 15, format}};
    EXPECT_EQ(recorder->draws, expected) << "a line, two segments of ribbon, a circle of 16 points";
    // Ends the test when the size is off, since the loop below indexes the vertices directly.
    ASSERT_EQ(recorder->ribbon.size(), 12u);
    // The first segment, x from 0 to 2, as two triangles sharing the diagonal from (0, 1, -0.5) to
    // (2, 1, 0.5). The second segment's six vertices are not compared.
    const float corners[6][3] = {{0, 1, 0.5f}, {0, 1, -0.5f}, {2, 1, 0.5f}, {0, 1, -0.5f}, {2, 1, -0.5f}, {2, 1, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(recorder->ribbon[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(recorder->ribbon[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(recorder->ribbon[i].z, corners[i][2]) << i;
        EXPECT_EQ(recorder->ribbon[i].colour, 0xFFFFFF00u) << i;
    }

    // A path of one point is one segment of no length; at most 170 segments a ribbon.
    recorder->draws.clear();
    // This does not drop the shapes already added: the three-point path still shows up as the
    // leading 4 in the check below.
    debug.reset();
    debug.addPath({Vec3(3, 0, 3)}, 0xFF000000, 0.2f, 0.0f);
    std::list<Vec3> longPath;
    for (int i = 0; i < 300; ++i)
        longPath.push_back(Vec3(float(i), 0, 0));
    // 300 points would make 299 segments; the limit cuts them to 170, which is 340 triangles.
    debug.addPath(longPath, 0xFF000000, 0.2f, 0.0f);
    debug.render();
    std::vector<int32_t> ribbons;
    for (const std::vector<int32_t>& draw : recorder->draws)
        if (draw[0] == triangles)
            ribbons.push_back(draw[1]);
    EXPECT_EQ(ribbons, (std::vector<int32_t>{4, 2, 340})) << "the first path again, then the two new ones";
}

} // namespace

namespace {

// Keeps what it is asked to draw, with the colour it had.
class TextRecorder final : public fx::IFont {
public:
    virtual ~TextRecorder() = default;
    // The font lives on the test's stack, so the reference count is inert and release never
    // deletes it.
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool load(const std::string&) override { return true; }
    // Stores the colour in force at this moment; a later setColor does not change the entry.
    void draw(float x, float y, const std::string& text) override { drawn.push_back({x, y, text, colour}); }
    int32_t getHeight() override { return 12; }
    int32_t getCharWidth(char) override { return 8; }
    int32_t getTextWidth(const std::string& text) override { return int32_t(text.size()) * 8; }
    void setScale(float, float) override {}
    void getScale(float& x, float& y) override { x = y = 1.0f; }
    void setColor(uint32_t value) override { colour = value; }
    uint32_t getColor() override { return colour; }

    struct Drawn {
        float x, y;
        std::string text;
        uint32_t colour;
    };
    std::vector<Drawn> drawn;
    uint32_t colour = 0xFF000000u;
};

TEST(AIDebugRendererDrawing, TextsShowWhereTheViewSeesThem)
{
    halvo::test::FakeAITimer timer;
    halvo::test::ScopedRenderer scope(new halvo::test::TestRenderer(800, 600));
    RefPtr<rend::RenderView> view(new rend::RenderView());
    view->setViewport(0, 0, 800, 600);
    view->setCameraMatrix(Mat4::identity());
    // The current view is a global, so the old one is put back before the ASSERT below: a failed
    // ASSERT returns at once and would leave this test's view installed.
    rend::IRenderView* kept = rend::renderView;
    rend::renderView = view.get();
    AIDebugRenderer debug;
    debug.addText(Vec3(0, 0, 10), "ahead", 0xFF00FF00, 5.0f);
    debug.addText(Vec3(0, 0, -10), "behind", 0xFFFF0000, 5.0f);
    TextRecorder font;
    debug.renderTexts(font);
    rend::renderView = kept;
    ASSERT_EQ(font.drawn.size(), 1u) << "the text behind the camera is not drawn";
    EXPECT_EQ(font.drawn[0].text, "ahead");
    // A point on the camera's axis lands mid-viewport, at 800 / 2 and 600 / 2. The font gives
    // "ahead" a width of 40, yet x is the projected point itself, not moved left by 20 to centre
    // the text.
    EXPECT_NEAR(font.drawn[0].x, 400.0f, 0.5f);
    EXPECT_NEAR(font.drawn[0].y, 300.0f, 0.5f);
    EXPECT_EQ(font.drawn[0].colour, 0xFF00FF00u);
    EXPECT_EQ(font.colour, 0xFF000000u) << "the drawer's colour comes back";
}

} // namespace
