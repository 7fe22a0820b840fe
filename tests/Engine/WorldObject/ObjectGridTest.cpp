// The object manager's spatial half over the real cullers: which culler
// holds an object, the culler update of a tick, visibility with size
// culling, the segment queries, the beam pick, terrain light sampling and
// the priorities handed out from the render view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../Geom/FlatTerrain.h"
#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectPriorityCalculator.h"
#include "Engine/WorldObject/PlayerObject.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::attachGeometry;
using halvo::test::Cullers;
using halvo::test::cullerCalls;
using halvo::test::MessageCapture;
using halvo::test::Placed;
using halvo::test::placeObject;
using halvo::test::RecordingCuller;
using halvo::test::TestTemplate;
using halvo::test::LiveTerrain;
using halvo::test::TestWorld;
using halvo::test::ViewedLevel;

namespace {

constexpr uint32_t c_static = OFInGrid | OFCollidable | OFVisible;
constexpr uint32_t c_dynamic = c_static | OFDynamic;
const Vec3 c_eye(1024, 10, 1024);

int balancings(const MessageCapture& capture)
{
    int n = 0;
    for (const std::string& text : capture.texts(DTDebug))
        n += text.rfind("Before balanceTree", 0) == 0 ? 1 : 0;
    return n;
}

bool contains(const ObjectList& list, IObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

class ObjectGridTest : public ::testing::Test {
protected:
    ObjectList sphere(const Vec3& center, float radius, ObjectFlagFilter* filter = nullptr)
    {
        ObjectList found;
        manager->getObjectsInSphere(center, radius, found, filter);
        return found;
    }

    TestWorld world{Cullers::Real};
    ViewedLevel viewed{c_eye};
    rend::RenderView* view = viewed.view;
    IObjectManager* manager = objectManager;
};

TEST_F(ObjectGridTest, StaticObjectsGoToTheSphereTreesUntilTheFirstUpdateBalancesThem)
{
    MessageCapture capture;
    IObject* rock = placeObject(Vec3(100, 10, 100)).object;
    IObject* bush = placeObject(Vec3(105, 10, 100), 1.0f, OFInGrid | OFVisible).object;
    IObject* car = placeObject(Vec3(110, 10, 100), 1.0f, c_dynamic).object;
    manager->updateCullers();
    for (IObject* object : {rock, bush, car})
        EXPECT_NE(object->getCullerId(), 0u);
    EXPECT_FALSE(rock->hasFlags(OFInDynamicCuller));
    EXPECT_FALSE(bush->hasFlags(OFInDynamicCuller));
    EXPECT_TRUE(car->hasFlags(OFInDynamicCuller));
    EXPECT_FALSE(rock->hasFlags(OFMoved));
    EXPECT_EQ(balancings(capture), 1); // the static culler's, once

    // Once balanced, new static objects go to the quad trees.
    IObject* late = placeObject(Vec3(115, 10, 100)).object;
    manager->updateCullers();
    EXPECT_TRUE(late->hasFlags(OFInDynamicCuller));
    EXPECT_EQ(balancings(capture), 1);

    // Sphere queries ask the collidable cullers only.
    ObjectList found = sphere(Vec3(105, 10, 100), 20.0f);
    std::sort(found.begin(), found.end());
    ObjectList expected{rock, car, late};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(ObjectGridTest, MovesAndRemovalsReachTheCullersAtTheNextUpdate)
{
    IObject* rock = placeObject(Vec3(100, 10, 100)).object;
    IObject* car = placeObject(Vec3(300, 10, 300), 1.0f, c_dynamic).object;
    IObject* unplaced = placeObject(Vec3(400, 0, 400), 1.0f, c_dynamic).object;
    manager->updateCullers();
    EXPECT_EQ(unplaced->getCullerId(), 0u); // height 0: tried again later

    rock->setAbsolutePosition(Vec3(200, 10, 200));
    car->setAbsolutePosition(Vec3(320, 10, 300));
    unplaced->setAbsolutePosition(Vec3(400, 5, 400));
    EXPECT_EQ(sphere(Vec3(200, 10, 200), 2.0f), ObjectList{}); // not before the update
    manager->updateCullers();
    EXPECT_EQ(sphere(Vec3(200, 10, 200), 2.0f), ObjectList{rock});
    EXPECT_EQ(sphere(Vec3(100, 10, 100), 2.0f), ObjectList{});
    EXPECT_EQ(sphere(Vec3(320, 10, 300), 2.0f), ObjectList{car});
    EXPECT_EQ(sphere(Vec3(400, 5, 400), 2.0f), ObjectList{unplaced});

    rock->removeFromWorld();
    car->removeFromWorld();
    manager->updateCullers();
    EXPECT_EQ(rock->getCullerId(), 0u);
    EXPECT_EQ(car->getCullerId(), 0u);
    EXPECT_FALSE(car->hasFlags(OFInDynamicCuller));
    unplaced->setFlags(0, OFInGrid);
    EXPECT_EQ(unplaced->getCullerId(), 0u);
    EXPECT_EQ(sphere(Vec3(300, 10, 300), 200.0f), ObjectList{});
}

// The grid files a root by the flags it had when it entered; flags changed
// since must not leave an entry behind when it leaves, or the culler update
// reads the freed object.
TEST_F(ObjectGridTest, LeavingTheGridErasesTheRootWhateverItsFlagsBecame)
{
    struct Case {
        const char* name;
        uint32_t placed;
        uint32_t set;
        uint32_t clear;
    };
    const Case cases[] = {
        {"dynamic cleared", c_dynamic, 0, OFDynamic},
        {"dynamic cleared, not collidable", c_dynamic & ~OFCollidable, 0, OFDynamic},
        {"dynamic set", c_static, OFDynamic, 0},
        {"collidable cleared", c_dynamic, 0, OFCollidable},
    };
    for (const Case& c : cases) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroyed ? ", destroyed" : ", out of the grid"));
            IObject* car = placeObject(Vec3(300, 10, 300), 1.0f, c.placed).object;
            manager->updateCullers();
            car->setFlags(c.set, c.clear);
            uint32_t id = car->getId();
            if (destroyed) {
                car->removeFromWorld();
                manager->processRemovalList();
            } else {
                car->setFlags(0, OFInGrid);
                car->setAbsolutePosition(Vec3(310, 10, 300));
            }
            manager->updateCullers();
            EXPECT_EQ(manager->getObjectById(id), nullptr);
            EXPECT_EQ(manager->getNonCollidableObjectById(id), nullptr);
            if (!destroyed) {
                EXPECT_EQ(car->getCullerId(), 0u);
                car->destroy();
            }
        }
    }
}

// The quad tree's sphere query answers from copies of position and radius
// in its entries: every change must reach them, before the culler update
// moves the entry and after it.
TEST_F(ObjectGridTest, SphereQueriesFollowEveryMoveAndRadiusChangeAtOnce)
{
    // A plain object and a composite: each class has its own setters.
    for (uint32_t classId : {Object::c_classId, PlayerObject::c_classId}) {
        SCOPED_TRACE(classId);
        auto* car = static_cast<IObject*>(classManager->createInstance(classId, IObject::c_iid, nullptr));
        attachGeometry(car, 1.0f);
        car->setFlags(c_dynamic & ~OFInGrid, 0);
        car->setFlags(OFInGrid, 0);
        car->setAbsolutePosition(Vec3(300, 10, 300));
        manager->updateCullers();
        ASSERT_TRUE(car->hasFlags(OFInDynamicCuller));
        const Vec3 east(303, 10, 300);
        const Vec3 west(297.5f, 10, 300);
        EXPECT_EQ(sphere(east, 1.5f), ObjectList{});

        // Less than the unit that moves the entry.
        car->setAbsolutePosition(Vec3(300.9f, 10, 300));
        EXPECT_EQ(sphere(east, 1.5f), ObjectList{car});
        EXPECT_EQ(sphere(west, 1.5f), ObjectList{});
        Mat4 matrix;
        matrix.setIdentity();
        matrix.setRow(3, Vec3(299.5f, 10, 300));
        car->setAbsoluteMatrix(matrix);
        EXPECT_EQ(sphere(west, 1.5f), ObjectList{car});
        EXPECT_EQ(sphere(east, 1.5f), ObjectList{});

        // A larger geometry: 3.5 units from the east probe.
        attachGeometry(car, 3.0f);
        EXPECT_EQ(sphere(east, 1.5f), ObjectList{car});

        // The update enters it again where it is now; the copy follows on.
        car->setAbsolutePosition(Vec3(302, 10, 300));
        manager->updateCullers();
        car->setAbsolutePosition(Vec3(302.8f, 10, 300));
        EXPECT_EQ(sphere(Vec3(307, 10, 300), 1.5f), ObjectList{car});
        attachGeometry(car, 1.0f);
        EXPECT_EQ(sphere(Vec3(307, 10, 300), 1.5f), ObjectList{});

        // A removed object has no radius until the update takes its entry out.
        car->removeFromWorld();
        EXPECT_EQ(sphere(Vec3(304.5f, 10, 300), 1.5f), ObjectList{});
        EXPECT_EQ(sphere(Vec3(303.5f, 10, 300), 1.5f), ObjectList{car});
        manager->updateCullers();
        EXPECT_EQ(car->getCullerId(), 0u);
        EXPECT_EQ(sphere(Vec3(302.8f, 10, 300), 1.5f), ObjectList{});
    }
}

TEST(ObjectGrid, InitGridSetsUpTheQuadTreesOverA2048Level)
{
    TestWorld world;
    MessageCapture capture;
    objectManager->initGrid(Vec2(0, 0), Vec2(2048, 2048), 0, Vec3());
    RecordingCuller* culler = RecordingCuller::named("dynamic");
    EXPECT_EQ(culler->initCenter, Vec3(1024, 0, 1024));
    EXPECT_FLOAT_EQ(culler->initSizes.x, 512.0f);
    EXPECT_FLOAT_EQ(culler->initSizes.y, 32.0f);
    EXPECT_NEAR(culler->initSizes.z, 2448.155f, 1e-3f);
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"initQuadTreeCuller(). mid:1024/0/1024 radius:2448.15"});

    // Level scripts give the extent: what is no number builds nothing.
    cullerCalls().clear();
    objectManager->initGrid(Vec2(0, std::nanf("")), Vec2(2048, 2048), 0, Vec3());
    objectManager->initGrid(Vec2(0, 0), Vec2(INFINITY, 2048), 0, Vec3());
    EXPECT_TRUE(cullerCalls().empty());
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
}

TEST_F(ObjectGridTest, SizeCullingKeepsWhatIsLargeEnoughForItsDistance)
{
    // With 60 degrees an object passes up to 38.83 times its radius away,
    // or within 100; never beyond the far distance plus its radius.
    struct Case {
        float radius;
        float distance;
        bool visible;
    } cases[] = {
        {0.1f, 99.0f, true}, {0.1f, 101.0f, false}, {5.0f, 190.0f, true},   {5.0f, 200.0f, false},
        {30.0f, 1000.0f, true}, {100.0f, 1099.0f, true}, {100.0f, 1101.0f, false},
    };
    std::vector<IObject*> objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        float side = float(i) * 3.0f - 9.0f;
        objects.push_back(placeObject(c_eye + Vec3(side, 0, cases[i].distance), cases[i].radius, c_dynamic).object);
    }
    // An effect bundle passes within its template's distance, however near.
    auto* effect = new TestTemplate("Smoke", c_classIdEffectBundleTemplate);
    effect->cullDistance = 50.0f;
    IObject* nearSmoke = effect->createObject();
    IObject* farSmoke = effect->createObject();
    for (auto [smoke, distance] : {std::pair{nearSmoke, 40.0f}, std::pair{farSmoke, 60.0f}}) {
        halvo::test::attachGeometry(smoke, 0.1f);
        smoke->setFlags(c_dynamic & ~OFInGrid, 0);
        smoke->setFlags(OFInGrid, 0);
        smoke->setAbsolutePosition(c_eye + Vec3(0, 0, distance));
    }
    // A template's cull radius scale counts.
    auto* scaled = new TestTemplate("Tower");
    scaled->cullRadiusScale = 2.0f;
    IObject* tower = scaled->createObject();
    halvo::test::attachGeometry(tower, 5.0f);
    tower->setFlags(c_dynamic & ~OFInGrid, 0);
    tower->setFlags(OFInGrid, 0);
    tower->setAbsolutePosition(c_eye + Vec3(20, 0, 300));
    manager->updateCullers();

    // A frustum deeper than the view, so that only size culling decides.
    Frustum deep = halvo::test::viewFrom(c_eye, 5000.0f);
    ObjectFlagFilter visible(OFVisible);
    ObjectList out;
    manager->getVisibleObjects(deep, out, &visible, false, 0.0f);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(contains(out, objects[i]), cases[i].visible) << cases[i].radius << " at " << cases[i].distance;
    EXPECT_TRUE(contains(out, nearSmoke));
    EXPECT_FALSE(contains(out, farSmoke));
    EXPECT_TRUE(contains(out, tower));

    // Root objects only: no size culling, and the list is replaced.
    ObjectFlagFilter roots(OFIsRoot);
    out.assign(1, nearSmoke);
    manager->getVisibleObjects(deep, out, &roots, false, 0.0f);
    EXPECT_EQ(out.size(), std::size(cases) + 3);

    nearSmoke->destroy();
    farSmoke->destroy();
    tower->destroy();
    effect->release();
    scaled->release();
}

TEST_F(ObjectGridTest, PartlyInsideCandidatesAreTestedAgainstTheFrustumWhenAsked)
{
    IObject* ahead = placeObject(c_eye + Vec3(0, 0, 100), 1.0f, c_dynamic).object;
    // The left plane runs 83.9 units out at a depth of 100.
    IObject* straddling = placeObject(c_eye + Vec3(-84, 0, 100), 5.0f, c_dynamic).object;
    // Straight above the eye: its node holds the eye and is partly inside.
    IObject* above = placeObject(c_eye + Vec3(0, 290, 0), 10.0f, c_dynamic).object;
    auto* parent = static_cast<CompositeObjectBase*>(placeObject(c_eye + Vec3(5, 0, 50), 1.0f, c_dynamic).object);
    IObject* child = placeObject(c_eye, 1.0f, OFVisible).object;
    parent->addChild(child);
    manager->updateCullers();

    const Frustum& frustum = *view->getFrustum();
    ObjectFlagFilter visible(OFVisible);
    ObjectList tested;
    manager->getVisibleObjects(frustum, tested, &visible, true, 0.0f);
    EXPECT_TRUE(contains(tested, ahead));
    EXPECT_TRUE(contains(tested, straddling));
    EXPECT_FALSE(contains(tested, above));
    // A passing parent brings its visible subtree right after it.
    auto at = std::find(tested.begin(), tested.end(), parent);
    ASSERT_NE(at, tested.end());
    ASSERT_NE(at + 1, tested.end());
    EXPECT_EQ(*(at + 1), child);

    ObjectList untested;
    manager->getVisibleObjects(frustum, untested, &visible, false, 0.0f);
    EXPECT_TRUE(contains(untested, above));
    const auto& statistics = static_cast<ObjectManager*>(manager)->getVisibilityStatistics();
    EXPECT_EQ(statistics.visible, tested.size() + untested.size());
    EXPECT_GE(statistics.candidates, statistics.visible - 2); // the child came with its parent

    // Non-collidable objects have their own pair of cullers.
    IObject* bush = placeObject(c_eye + Vec3(0, 0, 30), 1.0f, OFInGrid | OFVisible | OFDynamic).object;
    manager->updateCullers();
    ObjectList plants;
    manager->getVisibleNoCollisionObjects(frustum, plants, &visible, true, 0.0f);
    EXPECT_EQ(plants, ObjectList{bush});
}

// Two spheres on one segment along +x from (500, 10, 500), the first in the
// list hit farther out than the second and the other way round. The second's
// sphere begins nearer than the first hit, but its squared tangent length
// lies beyond it.
TEST_F(ObjectGridTest, IntersectSegmentReportsTheNearestHitWhateverTheOrder)
{
    struct Case {
        float firstSolid;
        float secondSolid;
        bool secondNearer;
    } cases[] = {{8.0f, 28.0f, true}, {25.0f, 5.0f, false}};
    ObjectFlagFilter collidable(OFCollidable);
    for (const Case& c : cases) {
        Placed first = placeObject(Vec3(530, 10, 500), 29.0f);
        Placed second = placeObject(Vec3(540, 10, 500), 30.0f);
        first.geometry->solidRadius = c.firstSolid;
        second.geometry->solidRadius = c.secondSolid;
        manager->updateCullers();
        IObject* hit = nullptr;
        Vec3 position, normal;
        ASSERT_TRUE(manager->intersectSegment(hit, position, normal, Vec3(500, 10, 500), Vec3(100, 0, 0), &collidable));
        Placed nearer = c.secondNearer ? second : first;
        float solid = c.secondNearer ? c.secondSolid : c.firstSolid;
        EXPECT_EQ(hit, nearer.object);
        EXPECT_NEAR(position.x, nearer.object->getAbsolutePosition().x - solid, 1e-3f);
        EXPECT_NEAR(normal.x, -1.0f, 1e-5f);
        first.object->destroy();
        second.object->destroy();
    }

    IObject* hit = nullptr;
    Vec3 position, normal;
    EXPECT_FALSE(manager->intersectSegment(hit, position, normal, Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr));
    EXPECT_FALSE(manager->intersectSegment(hit, position, normal, Vec3(500, 10, 500), Vec3(), &collidable));
}

TEST_F(ObjectGridTest, IntersectSegmentWalksTheClippedPartInStepsOfAboutTwoUnits)
{
    Placed wall = placeObject(Vec3(550, 10, 500), 5.0f);
    wall.geometry->solidRadius = 0.0f;
    wall.geometry->hits = false;
    manager->updateCullers();
    ObjectFlagFilter collidable(OFCollidable);
    IObject* hit = nullptr;
    Vec3 position, normal;
    EXPECT_FALSE(manager->intersectSegment(hit, position, normal, Vec3(500, 10, 500), Vec3(100, 0, 0), &collidable));
    ASSERT_EQ(wall.geometry->tests.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(wall.geometry->tests[i].start.x, 545.0f + 10.0f * float(i) / 6.0f, 1e-3f);
        EXPECT_NEAR(wall.geometry->tests[i].direction.x, 10.0f / 6.0f, 1e-4f);
    }

    // A child below a root without a collider is tested when the filter
    // does not ask for roots only.
    auto* root = static_cast<CompositeObjectBase*>(placeObject(Vec3(600, 10, 500), 3.0f).object);
    Placed turret = placeObject(Vec3(600, 10, 500), 2.0f, OFCollidable | OFVisible);
    turret.geometry->solidRadius = 2.0f;
    root->addChild(turret.object);
    manager->updateCullers();
    ASSERT_TRUE(manager->intersectSegment(hit, position, normal, Vec3(590, 10, 500), Vec3(20, 0, 0), &collidable));
    EXPECT_EQ(hit, turret.object);
    ObjectFlagFilter roots(OFCollidable | OFIsRoot);
    EXPECT_FALSE(manager->intersectSegment(hit, position, normal, Vec3(590, 10, 500), Vec3(20, 0, 0), &roots));
}

class ExcludeObject : public ObjectExclusionFilter {
public:
    explicit ExcludeObject(IObject* object) : m_object(object) {}
    bool exclude(IObject* object) override { return object == m_object; }

private:
    IObject* m_object;
};

TEST_F(ObjectGridTest, IsSegmentBlockedTestsTheLevelAskedForAndRestoresTheOldOne)
{
    Placed wall = placeObject(Vec3(550, 10, 500), 5.0f);
    wall.geometry->solidRadius = 4.0f;
    wall.geometry->levels = 3;
    wall.geometry->level = 1;
    manager->updateCullers();
    int32_t level = 5;
    EXPECT_TRUE(manager->isSegmentBlocked(Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr, nullptr, &level));
    ASSERT_EQ(wall.geometry->tests.size(), 1u);
    EXPECT_EQ(wall.geometry->tests[0].level, 2);
    EXPECT_EQ(wall.geometry->level, 1);
    // One test over the whole clipped part.
    EXPECT_NEAR(wall.geometry->tests[0].start.x, 545.0f, 1e-3f);
    EXPECT_NEAR(wall.geometry->tests[0].direction.x, 10.0f, 1e-3f);

    EXPECT_TRUE(manager->isSegmentBlocked(Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr, nullptr, nullptr));
    EXPECT_EQ(wall.geometry->tests.back().level, 1);
    ExcludeObject without(wall.object);
    EXPECT_FALSE(manager->isSegmentBlocked(Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr, &without, &level));
    ObjectFlagFilter dynamicRoots(OFIsRoot | OFDynamic);
    EXPECT_FALSE(manager->isSegmentBlocked(Vec3(500, 10, 500), Vec3(100, 0, 0), &dynamicRoots, nullptr, &level));
    EXPECT_FALSE(manager->isSegmentBlocked(Vec3(500, 10, 500), Vec3(), nullptr, nullptr, &level));
    EXPECT_FALSE(manager->isSegmentBlocked(Vec3(500, 10, 520), Vec3(100, 0, 0), nullptr, nullptr, &level));
}

TEST_F(ObjectGridTest, SegmentQueriesListObjectsWithGeometryOrTheFirstOneHit)
{
    Placed nearBox = placeObject(Vec3(520, 10, 500), 2.0f);
    Placed farBox = placeObject(Vec3(560, 10, 500), 2.0f);
    Placed bare = placeObject(Vec3(540, 10, 500), 2.0f);
    bare.object->setComponent(c_iidGeometry, nullptr);
    farBox.geometry->solidRadius = 2.0f;
    manager->updateCullers();
    ObjectList found{bare.object};
    manager->getObjectsAlongSegment(Vec3(500, 10, 500), Vec3(100, 0, 0), found, nullptr, false);
    EXPECT_EQ(found, (ObjectList{nearBox.object, farBox.object}));
    manager->getObjectsAlongSegment(Vec3(500, 10, 500), Vec3(100, 0, 0), found, nullptr, true);
    EXPECT_EQ(found, ObjectList{farBox.object});
    ObjectFlagFilter saveable(OFSaveable);
    manager->getObjectsAlongSegment(Vec3(500, 10, 500), Vec3(100, 0, 0), found, &saveable, false);
    EXPECT_TRUE(found.empty());
}

TEST_F(ObjectGridTest, PickObjectInBeamPicksWhenTheDrawExceedsTheAcceptance)
{
    Placed target = placeObject(Vec3(550, 10, 500.5f), 1.0f);
    target.geometry->solidRadius = 1.0f;
    Placed aside = placeObject(Vec3(560, 10, 502), 1.0f);
    aside.geometry->solidRadius = 1.0f;
    manager->updateCullers();
    IObject* picked = nullptr;
    Vec3 position, direction;
    // Acceptance 2.5 or more: no draw exceeds it.
    EXPECT_FALSE(manager->pickObjectInBeam(picked, position, direction, Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr,
                                           nullptr, 10.0f));
    ASSERT_TRUE(manager->pickObjectInBeam(picked, position, direction, Vec3(500, 10, 500), Vec3(100, 0, 0), nullptr,
                                          nullptr, 0.0f));
    EXPECT_EQ(picked, target.object);
    EXPECT_EQ(position, Vec3(550, 10, 500.5f));
    // From the object towards the beam, (0, 0, -1), turned to (1, 0, 0).
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
    EXPECT_FALSE(manager->pickObjectInBeam(picked, position, direction, Vec3(500, 10, 600), Vec3(100, 0, 0), nullptr,
                                           nullptr, 0.0f));
}

TEST_F(ObjectGridTest, TerrainSamplingLightsStaticRootsAndTheirChildren)
{
    // Lit west of x = 1000, dark (40.7) east of it; boxes up to 50 are sampled.
    Placed lit = placeObject(Vec3(500, 10, 500));
    // Without a terrain there is nothing to sample.
    manager->refreshTerrainSampling();
    EXPECT_TRUE(lit.geometry->brightness.empty());
    LiveTerrain terrain;
    terrain->light = [](const Vec3& p) { return p.x < 1000.0f ? 150.0f : 40.7f; };
    terrain->cullBox = Vec3(50, 50, 50);
    Placed dark = placeObject(Vec3(1500, 10, 500));
    Placed part = placeObject(Vec3(1500, 10, 500), 1.0f, OFVisible);
    static_cast<CompositeObjectBase*>(dark.object)->addChild(part.object);
    Placed huge = placeObject(Vec3(1500, 10, 600));
    huge.geometry->box.max = Vec3(60, 1, 1);
    Placed moving = placeObject(Vec3(1500, 10, 700), 1.0f, c_dynamic);
    manager->refreshTerrainSampling();
    using Handed = std::vector<std::pair<float, float>>;
    EXPECT_EQ(lit.geometry->brightness, (Handed{{255.0f, -1.0f}}));
    EXPECT_EQ(dark.geometry->brightness, (Handed{{40.0f, -1.0f}}));
    EXPECT_EQ(part.geometry->brightness, (Handed{{40.0f, -1.0f}}));
    EXPECT_EQ(huge.geometry->brightness, (Handed{{255.0f, -1.0f}}));
    EXPECT_TRUE(moving.geometry->brightness.empty());
}

TEST_F(ObjectGridTest, PrioritiesComeFromTheRenderViewsCamera)
{
    // Twice the far distance: R = 2000.
    Placed quarter = placeObject(c_eye + Vec3(0, 0, 500));
    Placed rim = placeObject(c_eye + Vec3(2000, 0, 0));
    manager->updateCullers();
    IBase* calculator = classManager->createInstance(ObjectPriorityCalculator::c_classId, 50046, nullptr);
    ASSERT_NE(calculator, nullptr);
    static_cast<IObjectPriorityCalculator*>(calculator)->calculatePriorities();
    EXPECT_EQ(quarter.geometry->priorities, std::vector<float>{4.0f});
    EXPECT_TRUE(rim.geometry->priorities.empty());
    rend::renderView = nullptr;
    static_cast<IObjectPriorityCalculator*>(calculator)->calculatePriorities();
    EXPECT_EQ(quarter.geometry->priorities.size(), 1u);
    calculator->release();
}

} // namespace
