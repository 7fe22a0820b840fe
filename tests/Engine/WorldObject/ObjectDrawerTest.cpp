// The object drawer over the real cullers and a render view (far 1000,
// 60 degrees): drawing order by sort mode, subtrees, the visual updates and
// the game-state rule, terrain light on dynamic-shadow roots, the second
// view's pass and what happens without a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "../Geom/FlatTerrain.h"
#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/ObjectDrawer.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::Cullers;
using halvo::test::drawnGeometries;
using halvo::test::MessageCapture;
using halvo::test::Placed;
using halvo::test::placeObject;
using halvo::test::LiveTerrain;
using halvo::test::TestWorld;
using halvo::test::ViewedLevel;
using Strings = std::vector<std::string>;

namespace {

// Without OFDynamic these objects are static; OFCollidable puts them in the collidable group,
// which is drawn before the rest.
constexpr uint32_t c_drawnStatic = OFInGrid | OFCollidable | OFVisible;
const Vec3 c_drawerEye(1024, 10, 1024);

// The source is a plain function without an argument, so its value lives outside the fixture and
// outlasts a test; the constructor sets it back to 0.
int32_t s_gameState = 0;
int32_t testGameState() { return s_gameState; }

// Records its visual updates.
class VisualProbe final : public CountedObject<PlayerObjectBase, 1> {
public:
    // Keeping each call as a pair lets a test tell a missing update from one with the wrong time
    // or distance.
    void updateVisual(float dt, float distance) override { updates.emplace_back(dt, distance); }
    std::vector<std::pair<float, float>> updates;
};

// World and view are members, so they exist before the constructor body creates the drawer and
// until the destructor body has released it.
class ObjectDrawerTest : public ::testing::Test {
protected:
    ObjectDrawerTest()
    {
        drawer = static_cast<IObjectDrawer*>(classManager->createInstance(ObjectDrawer::c_classId, IObjectDrawer::c_iid, nullptr));
        // The list of drawn labels is shared between tests, so what an earlier one drew has to go
        // first.
        drawnGeometries().clear();
        setGameStateSource(&testGameState);
        s_gameState = 0;
    }
    ~ObjectDrawerTest() override
    {
        // The source is global; taking it out keeps the next test from inheriting it.
        setGameStateSource(nullptr);
        if (drawer != nullptr)
            drawer->release();
    }

    // An object straight ahead at the distance (off to the side by x).
    Placed drawable(const std::string& label, float distance, int32_t sortMode, float x = 0.0f,
                    uint32_t flags = c_drawnStatic)
    {
        // The view looks along +z, so the distance is added to z and a negative one lies behind
        // the eye.
        Placed placed = placeObject(c_drawerEye + Vec3(x, 0, distance), 1.0f, flags);
        placed.geometry->label = label;
        placed.geometry->sortMode = sortMode;
        return placed;
    }

    // A composite without geometry at the distance, with a child of each
    // label at its place.
    CompositeObjectBase* family(float distance, std::initializer_list<const char*> labels,
                                std::vector<Placed>& children)
    {
        auto* parent = static_cast<CompositeObjectBase*>(placeObject(c_drawerEye + Vec3(0, 0, distance)).object);
        // With no geometry of its own the parent adds no label to the drawn list and just leads to
        // its children.
        parent->setComponent(c_iidGeometry, nullptr);
        for (const char* label : labels) {
            // The children lack OFInGrid, so the drawer reaches them through their parent and not
            // as roots of their own.
            children.push_back(placeObject(c_drawerEye, 1.0f, OFVisible));
            children.back().geometry->label = label;
            parent->addChild(children.back().object);
        }
        return parent;
    }

    TestWorld world{Cullers::Real};
    ViewedLevel viewed{c_drawerEye};
    rend::RenderView* view = viewed.view;
    IObjectDrawer* drawer = nullptr;
};

TEST_F(ObjectDrawerTest, SortedGeometriesAreDrawnNearestFirstOrFarthestFirst)
{
    // The labels carry the distances, and the objects arrive out of order so that a list left
    // unsorted would show.
    for (auto [label, distance] : {std::pair{"n30", 30.0f}, {"n10", 10.0f}, {"n20", 20.0f}})
        drawable(label, distance, 1);
    for (auto [label, distance] : {std::pair{"f35", 35.0f}, {"f15", 15.0f}, {"f25", 25.0f}})
        drawable(label, distance, 2);
    drawable("now", 50.0f, 0);
    drawable("mode5", 22.0f, 5);
    // New objects reach the cullers at this update; a draw before it would not find them.
    objectManager->updateCullers();
    ASSERT_NE(drawer, nullptr);
    drawer->draw(0.02f);
    // Mode 0 is drawn at once, so "now" leads despite its distance of 50. Mode 5 is sorted like
    // mode 1, so its 22 falls between n20 and n30. The far-first list follows as a whole after the
    // near-first one.
    EXPECT_EQ(drawnGeometries(), (Strings{"now", "n10", "n20", "mode5", "n30", "f35", "f25", "f15"}));
    EXPECT_EQ(drawer->getObjectList(false).size(), 8u);
    EXPECT_TRUE(drawer->getObjectList(true).empty());

    // Equal distances: near-first in arrival order, far-first the later one first.
    std::vector<Placed> twins;
    CompositeObjectBase* pair = family(60.0f, {"a", "b"}, twins);
    drawnGeometries().clear();
    // drawObject is given its root directly, so the new family needs no culler update.
    drawer->drawObject(pair);
    EXPECT_EQ(drawnGeometries(), (Strings{"a", "b"}));
    twins[0].geometry->sortMode = twins[1].geometry->sortMode = 2;
    drawnGeometries().clear();
    drawer->drawObject(pair);
    EXPECT_EQ(drawnGeometries(), (Strings{"b", "a"}));
}

TEST_F(ObjectDrawerTest, SubtreesAreDrawnWithTheirObjects)
{
    std::vector<Placed> children;
    CompositeObjectBase* root = family(10.0f, {"left", "right"}, children);
    // "left" keeps the default mode, which is sorted. "right" is now drawn as soon as it is met
    // and comes first although it is the later child.
    children[1].geometry->sortMode = 0;
    drawer->drawObject(root);
    EXPECT_EQ(drawnGeometries(), (Strings{"right", "left"}));

    // Everything in the grid maps, whatever the view sees, collidable first.
    drawable("behind", -50.0f, 1);
    drawable("plant", -60.0f, 0, 0.0f, OFInGrid | OFVisible);
    objectManager->updateCullers();
    drawnGeometries().clear();
    drawer->drawAllObjects();
    // The mode 0 geometries come out while the groups are walked, "right" from the collidable
    // group before "plant". "left" at 10 and "behind" at 50 wait in the sorted list until both
    // groups are done.
    EXPECT_EQ(drawnGeometries(), (Strings{"right", "plant", "left", "behind"}));
}

TEST_F(ObjectDrawerTest, VisualUpdatesStopAfterTheFirstFrameOfGameState4)
{
    auto* probe = new VisualProbe();
    halvo::test::attachGeometry(probe);
    probe->setFlags(OFCollidable | OFVisible | OFVisualUpdate, 0);
    // The grid files an object by the flags it has on entering, so OFInGrid is set last, in a call
    // of its own.
    probe->setFlags(OFInGrid, 0);
    probe->setAbsolutePosition(c_drawerEye + Vec3(0, 0, 30));
    objectManager->updateCullers();

    // The rows depend on each other: the first frame of state 4 still updates, the next two do
    // not, and going back to 0 starts the updates again.
    struct Frame {
        int32_t state;
        bool updated;
    } frames[] = {{0, true}, {4, true}, {4, false}, {4, false}, {0, true}};
    for (const Frame& frame : frames) {
        s_gameState = frame.state;
        // Clearing before the draw makes the list speak for this frame alone.
        probe->updates.clear();
        drawer->draw(0.5f);
        EXPECT_EQ(!probe->updates.empty(), frame.updated) << frame.state;
    }
    // What is left comes from the last frame: one update with the frame's time and the probe's
    // distance of 30 from the eye.
    ASSERT_EQ(probe->updates.size(), 1u);
    EXPECT_FLOAT_EQ(probe->updates[0].first, 0.5f);
    EXPECT_FLOAT_EQ(probe->updates[0].second, 30.0f);
}

TEST_F(ObjectDrawerTest, DynamicShadowRootsTakeTheTerrainLightForTheirSubtree)
{
    LiveTerrain terrain;
    terrain->light = [](const Vec3&) { return 77.0f; };
    Placed root = drawable("root", 20.0f, 1);
    // The child has the flag as well, so light handed out for each flagged object would reach it
    // twice.
    Placed part = placeObject(c_drawerEye, 1.0f, OFVisible | OFHasDynamicShadow);
    static_cast<CompositeObjectBase*>(root.object)->addChild(part.object);
    root.object->setFlags(OFHasDynamicShadow, 0);
    // This root lacks the flag while its child has it, which shows that the root's flag decides.
    auto* plain = static_cast<CompositeObjectBase*>(drawable("plain", 25.0f, 1).object);
    Placed shadowed = placeObject(c_drawerEye, 1.0f, OFVisible | OFHasDynamicShadow);
    plain->addChild(shadowed.object);
    objectManager->updateCullers();
    drawer->draw(0.25f);
    using Handed = std::vector<std::pair<float, float>>;
    // Each holds exactly one entry, the terrain's light with the frame's time.
    EXPECT_EQ(root.geometry->brightness, (Handed{{77.0f, 0.25f}}));
    EXPECT_EQ(part.geometry->brightness, (Handed{{77.0f, 0.25f}}));
    // A child with the flag gets nothing of its own.
    EXPECT_TRUE(shadowed.geometry->brightness.empty());
}

TEST_F(ObjectDrawerTest, TheSecondViewDrawsMeshesOnlyWithoutUpdates)
{
    Placed mesh = drawable("mesh", 20.0f, 1);
    // The mark singles out this geometry: "other" and the probe's own are visible too but must be
    // left out of the second pass.
    mesh.geometry->standardMesh = true;
    drawable("other", 30.0f, 1);
    auto* probe = new VisualProbe();
    halvo::test::attachGeometry(probe);
    probe->setFlags(OFCollidable | OFVisible | OFVisualUpdate, 0);
    probe->setFlags(OFInGrid, 0);
    probe->setAbsolutePosition(c_drawerEye + Vec3(0, 0, 40));
    objectManager->updateCullers();
    drawer->draw(0.1f);
    // A copy from after the first pass, compared at the end to show that the second pass leaves
    // the drawer's list alone.
    ObjectList kept = drawer->getObjectList(false);
    drawnGeometries().clear();
    // The first draw did update the probe, so its record is emptied before the pass that must not.
    probe->updates.clear();
    drawer->drawWithoutUpdates(0.1f);
    EXPECT_EQ(drawnGeometries(), Strings{"mesh"});
    EXPECT_TRUE(probe->updates.empty());
    EXPECT_EQ(drawer->getObjectList(false), kept);
}

// It does nothing but exist: the test looks at its address and its reference count.
class TestContext final : public RefCounted<geom::IDrawContext> {
public:
    uint32_t getType() override { return 0xEBBB18FA; }
};

TEST_F(ObjectDrawerTest, DrawsIntoItsViewAndContextAndNothingWithoutAView)
{
    ASSERT_NE(drawer, nullptr);
    // Both ids lead to the same pointer, while an interface the drawer does not have gives null.
    EXPECT_EQ(drawer->queryInterface(1), drawer->queryInterface(IObjectDrawer::c_iid));
    EXPECT_EQ(drawer->queryInterface(IObject::c_iid), nullptr);
    // Nothing here handed the drawer a view; it took the current one when it was created.
    EXPECT_EQ(drawer->getRenderView(), view);
    // One of the two references is the drawer's, given back when its view is set to null below.
    EXPECT_EQ(view->getRefCount(), 2);

    Placed box = drawable("box", 20.0f, 0);
    objectManager->updateCullers();
    auto* context = new TestContext();
    drawer->setDrawContext(context);
    drawer->draw(0.1f);
    EXPECT_EQ(box.geometry->drawnWith, view);
    EXPECT_EQ(box.geometry->drawnInto, context);
    EXPECT_EQ(drawer->getDrawContext(), context);

    MessageCapture capture;
    // Each of the four draw calls below reports one failed assertion and returns without drawing;
    // setting the null view itself reports nothing.
    drawer->setRenderView(nullptr);
    EXPECT_EQ(view->getRefCount(), 1);
    drawnGeometries().clear();
    drawer->draw(0.1f);
    drawer->drawWithoutUpdates(0.1f);
    drawer->drawAllObjects();
    drawer->drawObject(box.object);
    EXPECT_TRUE(drawnGeometries().empty());
    ASSERT_EQ(capture.messages().size(), 4u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "mRenderView != 0");

    // The drawer holds its own reference to the context. Once it lets go, the one from creation is
    // left for the test to release.
    drawer->setDrawContext(nullptr);
    EXPECT_EQ(context->getRefCount(), 1);
    context->release();
}

} // namespace
