// Tyre tracks: how points become a strip (committed pairs, the live end,
// moves too short to matter, material changes, full strips), the ring of
// strips the tracks share, and the draw of a strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/SkidMark.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace {

// Records each draw as "<type> <first> <count>".
class StripRecordingRenderer final : public TestRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        draws.push_back(std::to_string(type) + " " + std::to_string(first) + " " + std::to_string(count));
    }
    std::vector<std::string> draws;
};

// Points along +z with the wheel 0.4 wide, across x.
struct Track {
    Vec3 left(float z) const { return Vec3(-0.2f, 0.0f, z); }
    Vec3 right(float z) const { return Vec3(0.2f, 0.0f, z); }
};

class SkidMarkTest : public ::testing::Test {
protected:
    SkidMarkTest() : m_recording(new StripRecordingRenderer()), m_scoped(m_recording)
    {
        MessageCapture quiet; // the null renderer loads no programs
        m_marks.reset(new SkidMark());
        m_marks->setNumSkidMarks(4);
        m_view.reset(new rend::RenderView());
    }

    RefPtr<SkidMarkInstance> start(int32_t material = 0)
    {
        RefPtr<SkidMarkInstance> mark(m_marks->createInstance());
        mark->addFirstPoint(Vec3(), m_track.left(0), m_track.right(0), material, 1.0f);
        return mark;
    }

    StripRecordingRenderer* m_recording;
    ScopedRenderer m_scoped;
    RefPtr<SkidMark> m_marks;
    RefPtr<rend::IRenderView> m_view;
    Track m_track;
};

TEST_F(SkidMarkTest, OnePointDrawsNothingTwoDrawTwoTriangles)
{
    RefPtr<SkidMarkInstance> mark = start();
    EXPECT_EQ(mark->getVertices().size(), 2u);
    mark->render(m_view.get(), nullptr);
    EXPECT_TRUE(m_recording->draws.empty());
    // 0.3 along: shorter than a segment, so the live end follows the wheel.
    ASSERT_TRUE(mark->addPoint(Vec3(), m_track.left(0.3f), m_track.right(0.3f), 0, 1.0f));
    EXPECT_EQ(mark->getVertices().size(), 4u);
    EXPECT_EQ(mark->getCommittedCount(), 2);
    mark->render(m_view.get(), nullptr);
    // A triangle strip of vertices - 2 triangles, never type 8 with count 0.
    EXPECT_EQ(m_recording->draws, std::vector<std::string>{"5 0 2"});
    // Lifted off the ground, in the track's space.
    EXPECT_FLOAT_EQ(mark->getVertices()[2].position.y, 0.03f);
    EXPECT_FLOAT_EQ(mark->getVertices()[2].position.z, 0.3f);
}

TEST_F(SkidMarkTest, WhichPointsCommitAPair)
{
    struct Case {
        const char* name;
        float z;
        float alpha;
        size_t vertices;
        int32_t committed;
    };
    // After the first point at z 0; the segment length is 0.5.
    const Case cases[] = {
        {"closer than 0.1 changes nothing", 0.05f, 1.0f, 2, 2},
        {"a short move moves the live end", 0.3f, 1.0f, 4, 2},
        {"a segment's length commits", 0.6f, 1.0f, 4, 4},
        {"alpha 0 always commits", 0.05f, 0.0f, 4, 4},
    };
    for (const Case& c : cases) {
        RefPtr<SkidMarkInstance> mark = start();
        EXPECT_TRUE(mark->addPoint(Vec3(), m_track.left(c.z), m_track.right(c.z), 0, c.alpha)) << c.name;
        EXPECT_EQ(mark->getVertices().size(), c.vertices) << c.name;
        EXPECT_EQ(mark->getCommittedCount(), c.committed) << c.name;
    }
    // Once a live end exists a close move leaves it where it was.
    RefPtr<SkidMarkInstance> mark = start();
    mark->addPoint(Vec3(), m_track.left(0.3f), m_track.right(0.3f), 0, 1.0f);
    mark->addPoint(Vec3(), m_track.left(0.05f), m_track.right(0.05f), 0, 1.0f);
    EXPECT_FLOAT_EQ(mark->getVertices()[2].position.z, 0.3f);
}

TEST_F(SkidMarkTest, MaterialChangeLeavesTwoPairsAtOnePlace)
{
    RefPtr<SkidMarkInstance> mark = start(2);
    ASSERT_TRUE(mark->addPoint(Vec3(), m_track.left(0.3f), m_track.right(0.3f), 5, 1.0f));
    const std::vector<SkidMarkVertex>& v = mark->getVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(mark->getCommittedCount(), 6);
    const float column = 1.0f / 32.0f;
    EXPECT_FLOAT_EQ(v[2].u, 2 * column);
    EXPECT_FLOAT_EQ(v[3].u, 3 * column);
    EXPECT_FLOAT_EQ(v[4].u, 5 * column);
    EXPECT_FLOAT_EQ(v[5].u, 6 * column);
    EXPECT_FLOAT_EQ(v[2].position.z, v[4].position.z);
}

TEST_F(SkidMarkTest, ColourComesFromTheMaterialAndItsAlphaLimit)
{
    m_marks->setMaterialColor(1, Vec3(1.0f, 0.5f, 0.0f));
    m_marks->setMaterialMaxAlpha(1, 0.5f);
    RefPtr<SkidMarkInstance> mark = start(1);
    EXPECT_EQ(mark->getVertices()[0].colour, 0x7fff7f00u);
}

TEST_F(SkidMarkTest, ExtraWidthWidensEachPairOnce)
{
    m_marks->setMaterialWidth(0, 0.5f);
    RefPtr<SkidMarkInstance> mark = start();
    // The live end moves several times past the committed pair.
    for (float z : {0.2f, 0.3f, 0.4f, 0.45f})
        mark->addPoint(Vec3(), m_track.left(z), m_track.right(z), 0, 1.0f);
    for (size_t pair = 0; pair < 2; ++pair) {
        const std::vector<SkidMarkVertex>& v = mark->getVertices();
        EXPECT_FLOAT_EQ(v[2 * pair + 1].position.x - v[2 * pair].position.x, 1.4f) << "pair " << pair;
    }
}

TEST_F(SkidMarkTest, FullStripRefusesPoints)
{
    m_marks->setMaxPoints(2);
    m_marks->setNumSkidMarks(1);
    RefPtr<SkidMarkInstance> mark = start();
    EXPECT_TRUE(mark->addPoint(Vec3(), m_track.left(1), m_track.right(1), 0, 1.0f));
    EXPECT_TRUE(mark->addPoint(Vec3(), m_track.left(2), m_track.right(2), 0, 1.0f));
    EXPECT_EQ(mark->getVertices().size(), 6u);
    EXPECT_FALSE(mark->addPoint(Vec3(), m_track.left(3), m_track.right(3), 0, 1.0f));
}

TEST_F(SkidMarkTest, TheRingGivesTheOldestStripToANewTrack)
{
    m_marks->setNumSkidMarks(2);
    RefPtr<SkidMarkInstance> first = start();
    first->addPoint(Vec3(), m_track.left(1), m_track.right(1), 0, 1.0f);
    RefPtr<SkidMarkInstance> second = start();
    RefPtr<SkidMarkInstance> third = start();
    EXPECT_EQ(second->getVertices().size(), 2u);
    EXPECT_EQ(third->getVertices().size(), 2u);
    // The first track lost its strip: it neither draws nor writes into the third's.
    EXPECT_TRUE(first->getVertices().empty());
    EXPECT_FALSE(first->addPoint(Vec3(), m_track.left(2), m_track.right(2), 0, 1.0f));
    first->render(m_view.get(), nullptr);
    EXPECT_TRUE(m_recording->draws.empty());
    EXPECT_EQ(third->getVertices().size(), 2u);
}

TEST_F(SkidMarkTest, NoTrackWithoutAStripCount)
{
    for (int32_t count : {0, -3}) {
        m_marks->setNumSkidMarks(count);
        MessageCapture capture;
        EXPECT_EQ(m_marks->createInstance(), nullptr) << count;
        EXPECT_TRUE(capture.contains(DTWarning, "No skid mark strips: set the number of skid marks first.")) << count;
    }
    MessageCapture quiet;
    RefPtr<SkidMark> fresh(new SkidMark());
    EXPECT_EQ(fresh->createGeometry(), nullptr);
}

} // namespace
