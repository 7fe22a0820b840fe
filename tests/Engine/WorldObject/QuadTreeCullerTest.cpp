// The quad-tree culler: the complete tree of init, links and counts, the
// refusals of addObject, the move threshold, stamps, the three queries (the
// sphere query against a scan), the shared pool, a second init and the
// bounds on init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/QuadTreeCuller.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::placeObject;
using halvo::test::TestWorld;
using halvo::test::viewFrom;
using QuadNode = QuadTreeCuller::Node;

namespace {

struct Shape {
    int nodes = 0;
    int depth = 0;
    float smallestLeaf = std::numeric_limits<float>::max();
    float largestLeaf = 0.0f;
};

Shape shapeOf(const QuadNode* node, int depth = 0)
{
    Shape shape;
    shape.nodes = 1;
    shape.depth = depth;
    if (node->isLeaf()) {
        shape.smallestLeaf = shape.largestLeaf = node->radius;
        return shape;
    }
    for (const QuadNode* child : node->children) {
        EXPECT_EQ(child->parent, node);
        Shape below = shapeOf(child, depth + 1);
        shape.nodes += below.nodes;
        shape.depth = std::max(shape.depth, below.depth);
        shape.smallestLeaf = std::min(shape.smallestLeaf, below.smallestLeaf);
        shape.largestLeaf = std::max(shape.largestLeaf, below.largestLeaf);
    }
    return shape;
}

int linksIn(const QuadNode* node) { return static_cast<int>(node->links.size()); }

// Counts of every node, depth first; each node's marks of its used
// children agree with them.
std::vector<int> counts(const QuadNode* node)
{
    std::vector<int> all{node->count};
    if (!node->isLeaf()) {
        for (int i = 0; i < 4; ++i) {
            const QuadNode* child = node->children[i];
            EXPECT_EQ((node->usedChildren >> i & 1) != 0, child->count != 0);
            std::vector<int> below = counts(child);
            all.insert(all.end(), below.begin(), below.end());
        }
    }
    return all;
}

class QuadTreeCullerTest : public ::testing::Test {
protected:
    QuadTreeCullerTest() { culler->init(Vec3(), 0.0f, 32.0f, 126.0f); }
    ~QuadTreeCullerTest() override { culler->release(); }

    // Root radius 128, four children of 64, sixteen leaves of 32.
    IObject* add(const Vec3& position, float radius, CullerId* id = nullptr)
    {
        IObject* object = placeObject(position, radius, OFVisible).object;
        CullerId added = culler->addObject(position, radius, object);
        EXPECT_NE(added, 0u);
        if (id != nullptr)
            *id = added;
        return object;
    }

    TestWorld world;
    QuadTreeCuller* culler = new QuadTreeCuller();
};

TEST_F(QuadTreeCullerTest, InitBuildsTheCompleteTreeTheGridAsksFor)
{
    // The grid of a 2048 level: centre, a quarter of the width, 32, radius.
    QuadTreeCuller* grid = new QuadTreeCuller();
    grid->init(Vec3(1024, 0, 1024), 512.0f, 32.0f, 2448.155f);
    const QuadNode* root = grid->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->center, Vec3(1024, 0, 1024));
    EXPECT_FLOAT_EQ(root->radius, 2450.155f);
    Shape shape = shapeOf(root);
    EXPECT_EQ(shape.depth, 7);
    EXPECT_EQ(shape.nodes, 21845); // 4^0 + ... + 4^7
    EXPECT_GT(shape.smallestLeaf, 16.0f);
    EXPECT_LE(shape.largestLeaf, 32.0f);
    // Children in the order (-x,-z), (+x,-z), (+x,+z), (-x,+z), offset R / (2 sqrt 2).
    float offset = 2450.155f / (2.0f * std::sqrt(2.0f));
    const Vec3 expected[] = {{1024 - offset, 0, 1024 - offset}, {1024 + offset, 0, 1024 - offset},
                             {1024 + offset, 0, 1024 + offset}, {1024 - offset, 0, 1024 + offset}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(root->children[i]->center.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(root->children[i]->center.z, expected[i].z, 1e-3f) << i;
        EXPECT_FLOAT_EQ(root->children[i]->radius, root->radius / 2) << i;
    }
    grid->release();
}

TEST_F(QuadTreeCullerTest, LinksIntoEveryDeepestOverlappingNodeLargerThanTheObject)
{
    const QuadNode* root = culler->getRoot();
    const QuadNode* corner = root->children[0];
    std::vector<int> before = counts(root);

    // Over two sibling leaves: each leaf +1, their parent and the root +2.
    CullerId id = 0;
    IObject* between = add(Vec3(corner->children[1]->center.x, 10, -45.25f), 1.0f, &id);
    EXPECT_EQ(QuadTreeCuller::entryOf(id)->links.size(), 2u);
    EXPECT_EQ(linksIn(corner->children[1]), 1);
    EXPECT_EQ(linksIn(corner->children[2]), 1);
    EXPECT_EQ(corner->children[1]->count, 1);
    EXPECT_EQ(corner->children[2]->count, 1);
    EXPECT_EQ(corner->count, 2);
    EXPECT_EQ(root->count, 2);
    ObjectList found;
    culler->getObjectsInSphere(Vec3(-22, 10, -45), 40.0f, found, nullptr);
    EXPECT_EQ(found, ObjectList{between});
    culler->removeObject(id);
    EXPECT_EQ(counts(root), before);

    // As large as a node: linked into the node, not below it.
    add(Vec3(0, 10, 0), 64.0f, &id);
    EXPECT_EQ(QuadTreeCuller::entryOf(id)->links.size(), 4u);
    for (const QuadNode* child : root->children) {
        EXPECT_EQ(linksIn(child), 1);
        EXPECT_EQ(child->count, 1);
    }
    culler->removeObject(id);

    // At least as large as the root: the root only.
    add(Vec3(0, 10, 0), 128.0f, &id);
    EXPECT_EQ(linksIn(root), 1);
    EXPECT_EQ(root->count, 1);
    culler->removeObject(id);
    EXPECT_EQ(counts(root), before);
}

TEST_F(QuadTreeCullerTest, AddObjectRefusesUnplacedObjectsAndThoseOutsideTheTree)
{
    IObject* object = placeObject(Vec3(5, 0, 5)).object;
    EXPECT_EQ(culler->addObject(Vec3(5, 0.0f, 5), 1.0f, object), 0u);
    CullerId id = culler->addObject(Vec3(5, 0.01f, 5), 1.0f, object);
    EXPECT_NE(id, 0u);
    culler->removeObject(id);
    EXPECT_EQ(culler->addObject(Vec3(500, 10, 0), 1.0f, object), 0u);
    EXPECT_EQ(culler->getRoot()->count, 0);

    QuadTreeCuller* unbuilt = new QuadTreeCuller();
    EXPECT_EQ(unbuilt->addObject(Vec3(5, 10, 5), 1.0f, object), 0u);
    ObjectList found;
    unbuilt->getObjectsInSphere(Vec3(), 1000.0f, found, nullptr);
    EXPECT_TRUE(found.empty());
    unbuilt->release();
}

TEST_F(QuadTreeCullerTest, UpdateMovesAnEntryOnlyFromOneUnitOn)
{
    CullerId id = 0;
    IObject* object = add(Vec3(0, 10, 0), 1.0f, &id);
    object->setAbsolutePosition(Vec3(0.9f, 10, 0));
    EXPECT_EQ(culler->updateObject(id, object->getAbsolutePosition(), -1.0f), c_cullerIdUnchanged);
    object->setAbsolutePosition(Vec3(1.0f, 10, 0));
    CullerId moved = culler->updateObject(id, object->getAbsolutePosition(), -1.0f);
    ASSERT_NE(moved, c_cullerIdUnchanged);
    ASSERT_NE(moved, 0u);
    EXPECT_EQ(QuadTreeCuller::entryOf(moved)->position, Vec3(1.0f, 10, 0));
    // A negative radius is read from the object.
    EXPECT_FLOAT_EQ(QuadTreeCuller::entryOf(moved)->radius, 1.0f);
    culler->removeObject(moved);
    EXPECT_EQ(culler->getRoot()->count, 0);
}

TEST_F(QuadTreeCullerTest, SphereQueriesKeepingTheStampReportAnObjectOnce)
{
    IObject* object = add(Vec3(-22, 10, -45), 1.0f);
    ObjectList found;
    culler->beginQuery();
    culler->getObjectsInSphereKeepStamp(Vec3(-22, 10, -45), 5.0f, found, nullptr);
    culler->getObjectsInSphereKeepStamp(Vec3(-22, 10, -45), 5.0f, found, nullptr);
    EXPECT_EQ(found, ObjectList{object});
    culler->beginQuery();
    culler->getObjectsInSphereKeepStamp(Vec3(-22, 10, -45), 5.0f, found, nullptr);
    EXPECT_EQ(found, (ObjectList{object, object}));

    // Three-dimensional distance against the sum of the radii; the filter
    // decides first.
    found.clear();
    culler->getObjectsInSphere(Vec3(-22, 13.5f, -45), 2.4f, found, nullptr);
    EXPECT_TRUE(found.empty());
    culler->getObjectsInSphere(Vec3(-22, 13.5f, -45), 2.6f, found, nullptr);
    EXPECT_EQ(found, ObjectList{object});
    ObjectFlagFilter saveable(OFSaveable);
    culler->getObjectsInSphere(Vec3(-22, 10, -45), 5.0f, found, &saveable);
    EXPECT_EQ(found, ObjectList{object});
}

// The sphere query reads each node's links from a record of its own, and
// small queries find their nodes level by level: through adds, moves and
// removals that grow and shrink the nodes' lists, both sphere queries find
// what a scan of every object finds, in the order of a walk down the tree
// (each node's links newest first, then its children in order).
TEST_F(QuadTreeCullerTest, SphereQueriesMatchAScanInTheOrderOfTheWalk)
{
    // Leaves of radius 4, 32 a side: small queries meet few nodes a level,
    // large ones too many.
    culler->init(Vec3(), 0.0f, 4.0f, 126.0f);
    uint32_t seed = 12345;
    auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    struct Live {
        IObject* object;
        CullerId id;
        float radius;
    };
    std::vector<Live> live;
    auto inside = [&next](float radius) {
        float reach = 90.0f - radius;
        return Vec3(next(-reach, reach), next(1, 20), next(-reach, reach));
    };
    auto addSome = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Mostly small objects in leaves, some across nodes, a few at the
            // root; each circle within the square the leaves cover (an object
            // is found only where a node it is linked into reaches).
            float radius = i % 10 == 0 ? next(32.0f, 70.0f) : next(0.5f, 20.0f);
            Live l{};
            l.radius = radius;
            l.object = add(inside(radius), radius, &l.id);
            if (i % 2 == 0)
                culler->keepCopy(l.id);
            live.push_back(l);
        }
    };
    auto hits = [](const Vec3& center, float radius, IObject* object) {
        float reach = object->getBoundingRadius() + radius;
        return distanceSquared(center, object->getAbsolutePosition()) < reach * reach;
    };
    // The walk over the nodes' own circles; an entry counts where first met.
    std::function<void(const QuadNode*, const Vec3&, float, std::vector<IObject*>&, std::vector<const void*>&)> walk =
        [&](const QuadNode* node, const Vec3& center, float radius, std::vector<IObject*>& out,
            std::vector<const void*>& met) {
            float reach = node->radius + radius;
            float dx = node->center.x - center.x;
            float dz = node->center.z - center.z;
            if (node->count == 0 || reach * reach < dx * dx + dz * dz)
                return;
            for (size_t i = node->links.size(); i-- > 0;) {
                const auto& link = node->links[i];
                if (std::find(met.begin(), met.end(), link.entry) != met.end())
                    continue;
                met.push_back(link.entry);
                if (hits(center, radius, link.object))
                    out.push_back(link.object);
            }
            if (!node->isLeaf()) {
                for (const QuadNode* child : node->children)
                    walk(child, center, radius, out, met);
            }
        };
    auto check = [&](int round) {
        ObjectFlagFilter visible(OFVisible);
        for (int q = 0; q < 40; ++q) {
            Vec3 center(next(-130, 130), next(0, 20), next(-130, 130));
            float radius = q % 2 == 0 ? next(0.0f, 8.0f) : next(0.0f, 60.0f);
            std::vector<IObject*> scanned;
            for (const Live& l : live) {
                if (hits(center, radius, l.object))
                    scanned.push_back(l.object);
            }
            std::sort(scanned.begin(), scanned.end());
            std::vector<IObject*> walked;
            std::vector<const void*> met;
            walk(culler->getRoot(), center, radius, walked, met);
            for (ObjectFlagFilter* filter : {static_cast<ObjectFlagFilter*>(nullptr), &visible}) {
                ObjectList found;
                culler->getObjectsInSphere(center, radius, found, filter);
                std::vector<IObject*> got(found.begin(), found.end());
                EXPECT_EQ(got, walked) << "round " << round << " query " << q << " filter " << (filter != nullptr);
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, scanned) << "round " << round << " query " << q << " filter " << (filter != nullptr);
            }
        }
    };
    addSome(120);
    check(0);
    for (int round = 1; round <= 4; ++round) {
        // Entries without a kept copy move; every third goes; new ones come.
        for (Live& l : live) {
            if (QuadTreeCuller::entryOf(l.id)->copy != 0)
                continue;
            l.object->setAbsolutePosition(inside(l.radius));
            CullerId moved = culler->updateObject(l.id, l.object->getAbsolutePosition(), -1.0f);
            if (moved != c_cullerIdUnchanged) {
                ASSERT_NE(moved, 0u);
                l.id = moved;
            }
        }
        for (size_t i = live.size(); i-- > 0;) {
            if (i % 3 == size_t(round % 3)) {
                culler->removeObject(live[i].id);
                live.erase(live.begin() + std::ptrdiff_t(i));
            }
        }
        addSome(60);
        check(round);
    }
    for (const Live& l : live)
        culler->removeObject(l.id);
    EXPECT_EQ(culler->getRoot()->count, 0);
}

TEST_F(QuadTreeCullerTest, SphereQueriesReadAKeptCopyUntilItsObjectReportsAChange)
{
    CullerId id = 0;
    IObject* object = add(Vec3(-22, 10, -45), 1.0f, &id);
    auto sphere = [this](const Vec3& center, float radius) {
        ObjectList found;
        culler->getObjectsInSphere(center, radius, found, nullptr);
        return found;
    };
    const Vec3 probe(-18, 10, -45);

    // Without a kept copy every query reads the object.
    object->setAbsolutePosition(Vec3(-20, 10, -45));
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{object});
    object->setAbsolutePosition(Vec3(-22, 10, -45));
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{});

    // A kept copy answers until a change is reported (this object reports
    // nothing itself: it is in no culler of the manager).
    culler->keepCopy(id);
    object->setAbsolutePosition(Vec3(-20, 10, -45));
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{});
    Vec3 reported(-20, 10, -45);
    culler->objectMoved(id, &reported);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{object});
    object->setAbsolutePosition(Vec3(-22, 10, -45));
    culler->objectMoved(id, nullptr);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{});

    // The radius: the object is 4 units from the probe, which a radius of
    // 3 reaches and one of 1 does not.
    halvo::test::attachGeometry(object, 3.0f);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{});
    culler->objectResized(id);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{object});

    // The copy outlives a rebuilt tree, and a kept copy still reports an
    // object once per stamp.
    culler->init(Vec3(), 0.0f, 32.0f, 126.0f);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{object});
    halvo::test::attachGeometry(object, 1.0f);
    culler->objectResized(id);
    EXPECT_EQ(sphere(probe, 1.5f), ObjectList{});
    ObjectList found;
    culler->beginQuery();
    culler->getObjectsInSphereKeepStamp(probe, 5.0f, found, nullptr);
    culler->getObjectsInSphereKeepStamp(probe, 5.0f, found, nullptr);
    EXPECT_EQ(found, ObjectList{object});
    culler->removeObject(id);
}

// A node lists its links newest first; a removal closes the gap in the
// node's list, and the links that moved keep taking their objects' moves.
TEST_F(QuadTreeCullerTest, ANodeKeepsItsLinksInOrderThroughRemovalsAndMoves)
{
    // One leaf of 32 around (-67.9, -67.9) holds all four.
    const Vec3 spot(-68, 10, -68);
    CullerId ids[4] = {};
    IObject* objects[4] = {};
    for (int i = 0; i < 4; ++i) {
        objects[i] = add(spot + Vec3(float(i), 0, 0), 0.5f, &ids[i]);
        culler->keepCopy(ids[i]);
        EXPECT_EQ(QuadTreeCuller::entryOf(ids[i])->links.size(), 1u) << i;
    }
    auto sphere = [this](const Vec3& center, float radius) {
        ObjectList found;
        culler->getObjectsInSphere(center, radius, found, nullptr);
        return found;
    };
    EXPECT_EQ(sphere(spot, 10.0f), (ObjectList{objects[3], objects[2], objects[1], objects[0]}));
    culler->removeObject(ids[1]);
    EXPECT_EQ(counts(culler->getRoot()).front(), 3);
    EXPECT_EQ(sphere(spot, 10.0f), (ObjectList{objects[3], objects[2], objects[0]}));

    const Vec3 above = spot + Vec3(2, 20, 0);
    objects[2]->setAbsolutePosition(above);
    culler->objectMoved(ids[2], &above);
    EXPECT_EQ(sphere(spot, 10.0f), (ObjectList{objects[3], objects[0]}));
    EXPECT_EQ(sphere(above, 1.0f), ObjectList{objects[2]});
    const Vec3 higher = spot + Vec3(3, 40, 0);
    objects[3]->setAbsolutePosition(higher);
    culler->objectMoved(ids[3], &higher);
    EXPECT_EQ(sphere(spot, 10.0f), ObjectList{objects[0]});
    EXPECT_EQ(sphere(higher, 1.0f), ObjectList{objects[3]});
    EXPECT_EQ(sphere(above, 1.0f), ObjectList{objects[2]});

    for (CullerId id : {ids[0], ids[2], ids[3]})
        culler->removeObject(id);
    EXPECT_EQ(counts(culler->getRoot()), std::vector<int>(21, 0));
    EXPECT_EQ(sphere(spot, 100.0f), ObjectList{});
}

TEST_F(QuadTreeCullerTest, FrustumQueriesTestNodesAgainstAnUprightCopy)
{
    IObject* ahead = add(Vec3(0, 10, 40), 1.0f);
    IObject* hidden = add(Vec3(5, 10, 40), 1.0f);
    hidden->setFlags(OFSaveable, OFVisible);
    add(Vec3(0, 10, -70), 1.0f); // in a node wholly behind the camera

    Frustum frustum = viewFrom(Vec3(0, 10, 30));
    ObjectList inside, partly;
    culler->getObjectsInFrustum(frustum, inside, partly, nullptr);
    ObjectList all = inside;
    all.insert(all.end(), partly.begin(), partly.end());
    EXPECT_EQ(all, ObjectList{ahead});

    // A filter without the visible bit decides alone.
    ObjectFlagFilter saveable(OFSaveable);
    inside.clear();
    partly.clear();
    culler->getObjectsInFrustum(frustum, inside, partly, &saveable);
    all = inside;
    all.insert(all.end(), partly.begin(), partly.end());
    EXPECT_EQ(all, ObjectList{hidden});

    // Looking straight down: the copy's side planes stay vertical.
    Mat4 down;
    down.setIdentity();
    down.setRow(1, Vec3(0, 0, 1));
    down.setRow(2, Vec3(0, -1, 0));
    down.setRow(3, Vec3(0, 60, 40));
    frustum.transform(down);
    inside.clear();
    partly.clear();
    culler->getObjectsInFrustum(frustum, inside, partly, nullptr);
    all = inside;
    all.insert(all.end(), partly.begin(), partly.end());
    EXPECT_NE(std::find(all.begin(), all.end(), ahead), all.end());
}

TEST_F(QuadTreeCullerTest, SegmentQueriesGiveTheDistanceAlongTheSegment)
{
    IObject* middle = add(Vec3(0, 10, 0), 1.0f);
    IObject* later = add(Vec3(50, 10, 0.5f), 1.0f);
    add(Vec3(0, 10, 5), 1.0f);
    std::vector<ObjectDistance> found;
    culler->getObjectsAlongSegment(Vec3(-100, 10, 0), Vec3(200, 0, 0), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].object, middle);
    EXPECT_FLOAT_EQ(found[0].distance, 100.0f);
    EXPECT_EQ(found[1].object, later);
    EXPECT_FLOAT_EQ(found[1].distance, 150.0f);

    // The line beyond the end still counts.
    found.clear();
    culler->getObjectsAlongSegment(Vec3(-100, 10, 0), Vec3(99, 0, 0), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FLOAT_EQ(found[0].distance, 100.0f);

    // Straight down prunes nothing; too short gives nothing.
    found.clear();
    culler->getObjectsAlongSegment(Vec3(0, 100, 0), Vec3(0, -200, 0), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].object, middle);
    EXPECT_FLOAT_EQ(found[0].distance, 90.0f);
    found.clear();
    culler->getObjectsAlongSegment(Vec3(0, 10, 0), Vec3(0.0005f, 0, 0), found);
    EXPECT_TRUE(found.empty());
}

TEST_F(QuadTreeCullerTest, DestroyingOneCullerLeavesTheSharedPoolsToTheOthers)
{
    CullerId id = 0;
    IObject* kept = add(Vec3(10, 10, 10), 1.0f, &id);
    QuadTreeCuller* other = new QuadTreeCuller();
    other->init(Vec3(), 0.0f, 32.0f, 126.0f);
    other->addObject(Vec3(20, 10, 20), 1.0f, kept);
    other->release();

    // This culler's nodes and entries are still its own.
    ObjectList found;
    culler->getObjectsInSphere(Vec3(10, 10, 10), 1.0f, found, nullptr);
    EXPECT_EQ(found, ObjectList{kept});
    IObject* more = add(Vec3(-10, 10, -10), 1.0f);
    culler->getObjectsInSphere(Vec3(-10, 10, -10), 1.0f, found, nullptr);
    EXPECT_EQ(found, (ObjectList{kept, more}));
    culler->removeObject(id);
}

TEST_F(QuadTreeCullerTest, ASecondInitCarriesTheEntriesIntoTheNewTree)
{
    CullerId id = 0;
    IObject* object = add(Vec3(60, 10, 60), 1.0f, &id);
    culler->init(Vec3(100, 0, 100), 0.0f, 32.0f, 200.0f);
    EXPECT_EQ(culler->getRoot()->center, Vec3(100, 0, 100));
    EXPECT_EQ(culler->getRoot()->count, static_cast<int>(QuadTreeCuller::entryOf(id)->links.size()));
    ObjectList found;
    culler->getObjectsInSphere(Vec3(60, 10, 60), 1.0f, found, nullptr);
    EXPECT_EQ(found, ObjectList{object});
    culler->removeObject(id);
    EXPECT_EQ(culler->getRoot()->count, 0);
}

TEST_F(QuadTreeCullerTest, InitRefusesNonFiniteValuesAndBoundsTheDepth)
{
    MessageCapture capture;
    QuadTreeCuller* refused = new QuadTreeCuller();
    refused->init(Vec3(std::nanf(""), 0, 0), 0.0f, 32.0f, 100.0f);
    refused->init(Vec3(), 0.0f, 32.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(refused->getRoot(), nullptr);
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    refused->release();

    capture.clear();
    for (float minNodeRadius : {32.0f, 0.0f}) {
        QuadTreeCuller* huge = new QuadTreeCuller();
        huge->init(Vec3(), 0.0f, minNodeRadius, 1e30f);
        Shape shape = shapeOf(huge->getRoot());
        EXPECT_EQ(shape.depth, QuadTreeCuller::c_maxDepth);
        EXPECT_EQ(shape.nodes, 87381); // 4^0 + ... + 4^8
        huge->release();
    }
    ASSERT_EQ(capture.texts(DTWarning).size(), 2u);
    EXPECT_NE(capture.texts(DTWarning)[0].find("limited to 8 levels"), std::string::npos);
}

} // namespace
