// The skid-mark store's tracks: which wheel motions lay a track (braking,
// sliding) and which do not (cruising, in the air, below the ground's start
// level), tracks ending and starting again, the ring's limit and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/SkidMark.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace {

// Gives the store memory-backed vertex blocks, so its geometry can be built without a graphics
// device, and notes the count of each draw call. The length of the list is therefore the number of
// draws, and each entry the size of one.
class DrawCountingRenderer final : public TestRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    void drawPrimitive(int32_t, int32_t, int32_t count) override { triangles.push_back(count); }
    std::vector<int32_t> triangles;
};

constexpr float c_dt = 0.1f;

class SkidMarkStoreTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the renderer exists before m_scoped takes
    // it, and it is in place before ensureGeometry asks for vertex blocks.
    SkidMarkStoreTest() : m_recording(new DrawCountingRenderer()), m_scoped(m_recording), m_store(SkidMarkStore::instance())
    {
        MessageCapture quiet; // the null renderer loads no programs
        EXPECT_TRUE(m_store.ensureGeometry());
        EXPECT_TRUE(m_store.isEnabled());
    }
    // The store is one shared instance that outlives the fixture, so the ring size and the levels
    // of material 3, which tests change, are put back here. The body runs before m_scoped is
    // destroyed, so the geometry is released while the test renderer is still there.
    ~SkidMarkStoreTest() override
    {
        m_store.releaseGeometry();
        m_store.setNumSkidMarks(20);
        m_store.setMaterialTrigLevels(3, Vec4(0.75f, 0.25f, 0.75f, 0.5f));
    }

    // A wheel driven along +z at these speeds, one sample every 0.1 s
    // (the first only places it).
    void drive(uint32_t wheel, const std::vector<float>& speeds, bool sideways = false, bool onGround = true,
               int32_t material = 0)
    {
        // The position is kept between calls and shared by all wheels: a later call goes on where
        // the last one stopped. At speed 8 a sample lies 0.8 further on.
        for (float speed : speeds) {
            WheelSample sample;
            (sideways ? m_position.x : m_position.z) += speed * c_dt;
            sample.position = m_position;
            sample.onGround = onGround;
            sample.material = material;
            m_store.feedWheel(wheel, sample, c_dt);
        }
    }

    DrawCountingRenderer* m_recording;
    ScopedRenderer m_scoped;
    SkidMarkStore& m_store;
    Vec3 m_position{10.0f, 0.5f, 10.0f};
};

// From 8 units a second to a stop at 15 units a second squared.
const std::vector<float> c_braking{8, 8, 6.5f, 5, 3.5f, 2, 0.5f, 0};

TEST_F(SkidMarkStoreTest, WhichMotionsLayATrack)
{
    // Raises the levels of material 3 alone. The last case then brakes exactly like the second
    // one, and the ground is the one difference that keeps it from laying a track.
    m_store.setMaterialTrigLevels(3, Vec4(5.0f, 1.0f, 0.75f, 0.5f));
    struct Case {
        const char* name;
        std::vector<float> speeds;
        bool sideways;
        bool onGround;
        int32_t material;
        bool track;
    };
    const Case cases[] = {
        {"cruising", {8, 8, 8, 8, 8, 8}, false, true, 0, false},
        {"braking", c_braking, false, true, 0, true},
        {"sliding sideways", {5, 5, 5, 5}, true, true, 0, true},
        {"braking in the air", c_braking, false, false, 0, false},
        {"braking where the ground starts tracks late", c_braking, false, true, 3, false},
    };
    uint32_t wheel = 1;
    for (const Case& c : cases) {
        // Emptying the store and taking a new wheel number for each case keeps one case's motion
        // out of the next one's count.
        m_store.clearTracks();
        drive(wheel++, c.speeds, c.sideways, c.onGround, c.material);
        ASSERT_EQ(m_store.getTrackCount(), c.track ? 1u : 0u) << c.name;
        if (c.track) {
            EXPECT_GE(m_store.getTracks().front()->getVertices().size(), 4u) << c.name;
        }
    }
}

TEST_F(SkidMarkStoreTest, ATrackEndsWithTheSlipAndANewOneStartsWithTheNext)
{
    // The step from 8 to 6.5 within 0.1 s is a braking of 15 units a second squared, enough to be
    // marking at the third sample.
    drive(7, {8, 8, 6.5f});
    EXPECT_TRUE(m_store.isMarking(7));
    drive(7, {5, 3.5f, 2, 0.5f, 0});
    EXPECT_FALSE(m_store.isMarking(7)) << "stopped: below the least speed";
    // Starting off gently marks nothing.
    drive(7, {0.5f, 1, 1.5f, 2, 2.5f});
    // These speeds rise by 0.5 a sample, 5 units a second squared, a third of the braking rate
    // above.
    EXPECT_FALSE(m_store.isMarking(7));
    EXPECT_EQ(m_store.getTrackCount(), 1u);
    // From 2.5 down to 1 is again a loss of 1.5 in one sample, so the wheel marks anew. The
    // finished track stays in the store beside the new one, hence a count of 2.
    drive(7, {1});
    EXPECT_TRUE(m_store.isMarking(7));
    EXPECT_EQ(m_store.getTrackCount(), 2u);
}

TEST_F(SkidMarkStoreTest, TheRingKeepsTheNewestTracksAndDrawsThem)
{
    // Three wheels each lay one track into a ring of two, so one track has to give way.
    m_store.setNumSkidMarks(2);
    for (uint32_t wheel = 1; wheel <= 3; ++wheel)
        drive(wheel, c_braking);
    ASSERT_EQ(m_store.getTrackCount(), 2u);
    RefPtr<rend::IRenderView> view(new rend::RenderView());
    m_store.draw(view.get(), Vec3(0, 1, 0));
    ASSERT_EQ(m_recording->triangles.size(), 2u);
    for (int32_t count : m_recording->triangles)
        EXPECT_GE(count, 2);
    // Cleared so that a draw made while the store is disabled would show up as a new entry.
    m_recording->triangles.clear();
    m_store.setEnable(false);
    m_store.draw(view.get(), Vec3(0, 1, 0));
    EXPECT_TRUE(m_recording->triangles.empty());
    EXPECT_EQ(m_store.getTrackCount(), 0u);
    // Disabling has dropped the tracks as well. The shared store must be enabled again, since the
    // fixture's constructor expects that for the next test.
    m_store.setEnable(true);
}

TEST_F(SkidMarkStoreTest, TriggerLevelsPastTheLastMaterialAreRefused)
{
    MessageCapture capture;
    // Reading material 0 back shows that the refused index neither wrapped round nor overwrote the
    // first entry.
    EXPECT_FALSE(m_store.setMaterialTrigLevels(32, Vec4(9, 9, 9, 9)));
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(m_store.getMaterialTrigLevels(0), Vec4(0.75f, 0.25f, 0.75f, 0.5f));
}

} // namespace
