// The bin-tree culler: sphere fitting, the side rule, removal and update,
// balancing by the highest set bit, the queries, a tree too deep for
// recursion, and the file of culler objects.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/BinTreeCuller.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::DiskFileManager;
using halvo::test::MessageCapture;
using halvo::test::placeObject;
using halvo::test::TempDir;
using halvo::test::TestTemplate;
using halvo::test::TestWorld;
using halvo::test::viewFrom;
using Node = BinTreeCuller::Node;

namespace {

// Every inner node holds both children's spheres and is their parent.
void expectFitted(const Node* node)
{
    // The stack replaces recursion, so a very deep tree can be checked as well. The root must not
    // be null, since it is read at once.
    std::vector<const Node*> pending{node};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        if (n->isLeaf())
            continue;
        for (const Node* child : {n->left, n->right}) {
            // A failed ASSERT leaves just this helper; the calling test runs on.
            ASSERT_EQ(child->parent, n);
            // A child lies inside when the centre distance plus its radius fits into the parent's
            // radius: a child at 0 with radius 1 under a parent at 2 with radius 3 gives 2 + 1 <=
            // 3. The slack is relative for rounding at large radii and absolute for small ones.
            // This shows containment, not that the sphere is the smallest.
            EXPECT_LE(n->center.distance(child->center) + child->radius, n->radius * 1.0001f + 1e-4f);
            pending.push_back(child);
        }
    }
}

// The members are built in the order they are declared, so the world stands before an object is
// placed in it. The destructor body runs before the members go, so the culler is released while
// the world still exists.
class BinTreeCullerTest : public ::testing::Test {
protected:
    ~BinTreeCullerTest() override { culler->release(); }

    // Tests that look at the tree's shape pass no object, so many leaves may share someObject; the
    // leaves stay distinct by their ids.
    CullerId add(const Vec3& position, float radius, IObject* object = nullptr)
    {
        return culler->addObject(position, radius, object != nullptr ? object : someObject);
    }

    TestWorld world;
    BinTreeCuller* culler = new BinTreeCuller();
    IObject* someObject = placeObject(Vec3(0, 1, 0), 1.0f, OFVisible).object;
};

TEST_F(BinTreeCullerTest, InnerNodesHoldTheSmallestSphereAroundTheirChildren)
{
    // Unless one sphere holds the other, the radius is half of distance plus both radii, and the
    // centre lies that radius less a's radius along the way from a to b. In the last row (6 + 1 +
    // 3) / 2 = 5, and 5 - 1 = 4 gives the centre (4, 0, 0).
    struct Case {
        Vec3 a;
        float ra;
        Vec3 b;
        float rb;
        Vec3 center;
        float radius;
    } cases[] = {
        {{0, 0, 0}, 1, {4, 0, 0}, 1, {2, 0, 0}, 3},
        {{1, 1, 1}, 2, {1, 1, 1}, 3, {1, 1, 1}, 3},
        {{1, 1, 1}, 3, {1, 1, 1}, 2, {1, 1, 1}, 3},
        {{0, 0, 0}, 5, {1, 0, 0}, 1, {0, 0, 0}, 5}, // inside its sibling
        {{0, 0, 0}, 1, {6, 0, 0}, 3, {4, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        BinTreeCuller* tree = new BinTreeCuller();
        CullerId a = tree->addObject(c.a, c.ra, someObject);
        // The tests read an id as the address of the leaf's node, and a lone leaf is the root
        // itself.
        EXPECT_EQ(reinterpret_cast<const Node*>(a), tree->getRoot());
        tree->addObject(c.b, c.rb, someObject);
        const Node* root = tree->getRoot();
        // The leaf that was there first becomes the left child, the new one the right.
        EXPECT_EQ(root->left, reinterpret_cast<const Node*>(a));
        EXPECT_EQ(root->center, c.center) << c.center;
        EXPECT_FLOAT_EQ(root->radius, c.radius);
        tree->release();
    }
}

TEST_F(BinTreeCullerTest, ANewLeafPairsWithTheNearestLeafAndLeavesTakeTheirPlacesBack)
{
    CullerId a = add(Vec3(0, 0, 0), 1);
    CullerId b = add(Vec3(100, 0, 0), 1);
    CullerId c = add(Vec3(90, 0, 0), 1);
    // b pairs with a under a new root. c is 10 away from b but 90 from a, so a new inner node with
    // b and c takes b's place on the right.
    const Node* root = culler->getRoot();
    EXPECT_EQ(root->left, reinterpret_cast<const Node*>(a));
    EXPECT_EQ(root->right->left, reinterpret_cast<const Node*>(b));
    EXPECT_EQ(root->right->right, reinterpret_cast<const Node*>(c));
    expectFitted(root);

    // The id stays across an update; the leaf goes where it now belongs.
    EXPECT_EQ(culler->updateObject(c, Vec3(-10, 0, 0), 2.0f), c);
    // Taking c out lets b move up into the place of their parent. At -10, c is 10 away from a and
    // 110 from b, so it pairs with a on the left. The root is read again because changes to the
    // tree can replace it.
    root = culler->getRoot();
    EXPECT_EQ(root->right, reinterpret_cast<const Node*>(b));
    EXPECT_EQ(root->left->right, reinterpret_cast<const Node*>(c));
    // Reading through the old id shows that the leaf node itself was kept and given the new
    // radius.
    EXPECT_FLOAT_EQ(reinterpret_cast<const Node*>(c)->radius, 2.0f);
    expectFitted(root);

    // Id 0 means no leaf, so this call must change nothing.
    culler->removeObject(0);
    culler->removeObject(a);
    culler->removeObject(b);
    EXPECT_EQ(culler->getRoot(), reinterpret_cast<const Node*>(c));
    // c moved up from below an inner node that is gone, so its parent link has to be cleared too.
    EXPECT_EQ(culler->getRoot()->parent, nullptr);
    culler->removeObject(c);
    EXPECT_EQ(culler->getRoot(), nullptr);
}

TEST_F(BinTreeCullerTest, BalancingMovesASideOnlyWhenTheHighestBitsOfTheWeightsDiffer)
{
    // 3 is binary 11 and 4 is 100, so their highest bits differ and a side moves. 4 (100) and 7
    // (111) share the highest bit, so that tree stays as it is although the weights are further
    // apart.
    struct Case {
        int left;
        int right;
        bool moved;
    } cases[] = {{3, 4, true}, {4, 7, false}};
    for (const Case& c : cases) {
        // A new capture for each case keeps the messages of the case before out of the count
        // below.
        MessageCapture capture;
        BinTreeCuller* tree = new BinTreeCuller();
        // Two far apart clusters: each new leaf joins its own cluster.
        tree->addObject(Vec3(-1000, 0, 0), 1, someObject);
        // These two leaves fix the root's sides. The later ones go at most 60 units from their own
        // cluster's first leaf, against nearly 2000 to the other, so the weights come out as the
        // case states. The loops start at 1 because each cluster already has one leaf.
        tree->addObject(Vec3(1000, 0, 0), 1, someObject);
        for (int i = 1; i < c.left; ++i)
            tree->addObject(Vec3(-1000.0f + float(i) * 10, 0, 0), 1, someObject);
        for (int i = 1; i < c.right; ++i)
            tree->addObject(Vec3(1000.0f + float(i) * 10, 0, 0), 1, someObject);
        tree->balanceTree();
        std::vector<std::string> lines = capture.texts(DTDebug);
        // One line before balancing and one after; the ASSERT also guards the two indexed reads
        // below.
        ASSERT_EQ(lines.size(), 2u);
        // The text is the total with the weights of the left and right side, such as "7 (3, 4)"
        // for the first case.
        std::string weights = std::to_string(c.left + c.right) + " (" + std::to_string(c.left) + ", " +
                              std::to_string(c.right) + ")";
        EXPECT_EQ(lines[0].rfind("Before balanceTree weight: " + weights + ", maxDepth: ", 0), 0u) << lines[0];
        // The total cannot change, so a different pair of side weights is the sign that something
        // moved.
        bool kept = lines[1].rfind("After  balanceTree weight: " + weights, 0) == 0;
        EXPECT_EQ(kept, !c.moved) << lines[1];
        ObjectList all;
        tree->getAllObjects(all);
        // The list has one entry for each leaf even though they all share one object, so the size
        // shows whether balancing lost or doubled a leaf.
        EXPECT_EQ(all.size(), size_t(c.left + c.right));
        expectFitted(tree->getRoot());
        tree->release();
    }
}

TEST_F(BinTreeCullerTest, CountersHoldMoreLeavesThanSixteenBits)
{
    // This is above 65535: a 16-bit weight would wrap to 70000 - 65536 = 4464.
    constexpr uint32_t c_count = 70000;
    uint32_t state = 12345;
    for (uint32_t i = 0; i < c_count; ++i) {
        // A fixed seed and unsigned wraparound give the same scattered tree in each run. The low
        // 12 bits become x and the next 12 become z, both from 0 to 4095.
        state = state * 1664525u + 1013904223u;
        add(Vec3(float(state % 4096), 0, float((state >> 12) % 4096)), 1.0f);
    }
    MessageCapture capture;
    culler->balanceTree();
    ASSERT_EQ(capture.texts(DTDebug).size(), 2u);
    EXPECT_EQ(capture.texts(DTDebug)[0].rfind("Before balanceTree weight: 70000 (", 0), 0u);
    EXPECT_EQ(culler->getRoot()->weight, c_count);
    expectFitted(culler->getRoot());
}

TEST_F(BinTreeCullerTest, ATreeTooDeepForRecursionIsWalkedAndBalanced)
{
    // Leaves in a row pair along one spine: a tree as deep as it is large.
    // (Building it costs the square of its depth.)
    constexpr int c_count = 5000;
    for (int i = 0; i < c_count; ++i)
        add(Vec3(float(i), 0, 0), 0.4f);
    ObjectList found;
    // The last leaf sits at the bottom of the spine, so the walk has to go all the way down. Its
    // neighbour is 1 away, more than 0.5 + 0.4, so exactly one leaf meets the query.
    culler->getObjectsInSphere(Vec3(c_count - 1, 0, 0), 0.5f, found, nullptr);
    EXPECT_EQ(found.size(), 1u);
    std::vector<ObjectDistance> along;
    // The second vector is a direction, not an end point: from -1 it reaches -1 + 5001 = 5000,
    // past the last sphere's edge at 4999.4.
    culler->getObjectsAlongSegment(Vec3(-1, 0, 0), Vec3(c_count + 1, 0, 0), along);
    EXPECT_EQ(along.size(), size_t(c_count));
    MessageCapture capture;
    culler->balanceTree();
    ASSERT_EQ(capture.texts(DTDebug).size(), 2u);
    // Depth counts nodes with the leaf included. The root has the first leaf on one side, depth 1,
    // and the other 4999 on the other, depth 4999, which makes 5000 in all.
    EXPECT_EQ(capture.texts(DTDebug)[0], "Before balanceTree weight: 5000 (1, 4999), maxDepth: 5000 (1, 4999)");
    // 5000 leaves need at least 14 levels. The limit is loose because comparing highest bits does
    // not give a perfect balance.
    EXPECT_LT(culler->getRoot()->height, 100u);
    ObjectList all;
    culler->getAllObjects(all);
    EXPECT_EQ(all.size(), size_t(c_count));
    culler->clear();
    EXPECT_EQ(culler->getRoot(), nullptr);
}

TEST_F(BinTreeCullerTest, QueriesWalkTheSpheresThatMeetTheQueryShape)
{
    IObject* hidden = placeObject(Vec3(0, 10, 40), 1.0f, OFSaveable).object;
    IObject* visible = placeObject(Vec3(0, 10, 80), 1.0f, OFVisible).object;
    add(Vec3(0, 10, 40), 1, hidden);
    add(Vec3(0, 10, 80), 1, visible);
    // It shares its object with the leaf at 80, so if it got through the frustum test the object
    // would be listed twice.
    add(Vec3(0, 10, -40), 1, visible); // behind

    Frustum frustum = viewFrom(Vec3(0, 10, 0));
    // No flag test without a filter or with the visible bit in its mask.
    ObjectFlagFilter visibleMask(OFVisible);
    // The cast gives both list elements one type. The hidden object turns up in both passes
    // although it lacks OFVisible.
    for (ObjectFlagFilter* filter : {static_cast<ObjectFlagFilter*>(nullptr), &visibleMask}) {
        ObjectList inside, partly;
        culler->getObjectsInFrustum(frustum, inside, partly, filter);
        EXPECT_EQ(inside, (ObjectList{hidden, visible}));
        EXPECT_TRUE(partly.empty());
    }
    // This mask has no visible bit, so flags are tested, and just the hidden object carries
    // OFSaveable.
    ObjectFlagFilter saveable(OFSaveable);
    ObjectList inside, partly;
    culler->getObjectsInFrustum(frustum, inside, partly, &saveable);
    EXPECT_EQ(inside, ObjectList{hidden});

    // Spheres use the stored sphere, not the object's position.
    ObjectList found;
    // The leaf at z 80 has radius 1 and its centre is 3.5 away, so the query needs a radius of
    // about 2.5: 2.6 reaches it, 2.4 does not.
    culler->getObjectsInSphere(Vec3(0, 10, 83.5f), 2.6f, found, nullptr);
    EXPECT_EQ(found, ObjectList{visible});
    found.clear();
    culler->getObjectsInSphere(Vec3(0, 10, 83.5f), 2.4f, found, nullptr);
    EXPECT_TRUE(found.empty());

    // Segments report the leaf centre's distance along them.
    std::vector<ObjectDistance> along;
    // The line runs 0.5 above the centres, inside both spheres, and starts past the leaf at -40.
    // The distance is measured along the line, so it is 40 and not the slightly longer way to the
    // centre itself.
    culler->getObjectsAlongSegment(Vec3(0, 10.5f, 0), Vec3(0, 0, 100), along);
    ASSERT_EQ(along.size(), 2u);
    EXPECT_EQ(along[0].object, hidden);
    EXPECT_FLOAT_EQ(along[0].distance, 40.0f);
    EXPECT_FLOAT_EQ(along[1].distance, 80.0f);
    along.clear();
    // The start is the very centre of a stored sphere, yet a segment this short reports nothing.
    culler->getObjectsAlongSegment(Vec3(0, 10, 40), Vec3(0.0019f, 0, 0), along);
    EXPECT_TRUE(along.empty());
}

// A string in the file is its length in four bytes and then its characters, with no closing zero.
std::string fileString(const std::string& text)
{
    int32_t length = static_cast<int32_t>(text.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + text;
}

// The bytes are taken as they lie in memory, so the type decides the width; the integer calls name
// int32_t to fix it at four bytes.
template <class T>
std::string fileValue(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

TEST_F(BinTreeCullerTest, SavesTheTemplatesAndTheTreeOfItsObjects)
{
    TempDir dir;
    DiskFileManager files;
    auto* crate = new TestTemplate("Crate");
    IObject* object = crate->createObject();
    add(Vec3(1, 2, 3), 4, object);
    MessageCapture capture;
    ASSERT_TRUE(culler->saveToFile(dir.path() + "/sub/culler.dat"));
    // The order is version, number of templates, then for a template its name, its number of
    // objects and their leaf numbers. After the end mark comes the tree, a node being its leaf
    // number, centre and radius. Here the only leaf has number 0.
    std::string expected = fileString("Ver 0.7") + fileValue<int32_t>(1) + fileString("Crate") + fileValue<int32_t>(1) +
                           fileValue<int32_t>(0) + fileString("END OF FILE") + fileValue<int32_t>(0) +
                           fileValue(1.0f) + fileValue(2.0f) + fileValue(3.0f) + fileValue(4.0f);
    EXPECT_EQ(dir.readFile("sub/culler.dat"), expected);
    EXPECT_TRUE(capture.contains(DTInfo, "writing: Crate num: 1"));
    EXPECT_TRUE(capture.contains(DTInfo, "BinTreeCuller: saved 1 culler objects to \"" + dir.path() + "/sub/culler.dat\""));

    // Leaves without a template or that are no roots appear in the tree only.
    BinTreeCuller* tree = new BinTreeCuller();
    tree->addObject(Vec3(0, 0, 0), 1, someObject);
    tree->addObject(Vec3(4, 0, 0), 1, object);
    ASSERT_TRUE(tree->saveToFile(dir.path() + "/two.dat"));
    std::string two = dir.readFile("two.dat");
    // someObject went in first as leaf 0, so the crate's entry lists leaf 1.
    std::string head = fileString("Ver 0.7") + fileValue<int32_t>(1) + fileString("Crate") + fileValue<int32_t>(1) +
                       fileValue<int32_t>(1) + fileString("END OF FILE");
    EXPECT_EQ(two.substr(0, head.size()), head);
    // The tree is written parent, left, right. An inner node has -1 for its leaf number; its
    // sphere around 0 and 4 with radius 1 each is centre 2, radius 3.
    std::string tail = fileValue<int32_t>(-1) + fileValue(2.0f) + fileValue(0.0f) + fileValue(0.0f) + fileValue(3.0f) +
                       fileValue<int32_t>(0) + fileValue(0.0f) + fileValue(0.0f) + fileValue(0.0f) + fileValue(1.0f) +
                       fileValue<int32_t>(1) + fileValue(4.0f) + fileValue(0.0f) + fileValue(0.0f) + fileValue(1.0f);
    EXPECT_EQ(two.substr(head.size()), tail);
    tree->release();

    BinTreeCuller* empty = new BinTreeCuller();
    ASSERT_TRUE(empty->saveToFile(dir.path() + "/empty.dat"));
    // Without leaves no node follows the end mark.
    EXPECT_EQ(dir.readFile("empty.dat"), fileString("Ver 0.7") + fileValue<int32_t>(0) + fileString("END OF FILE"));
    empty->release();

    // A name that cannot be created: its folder is a file.
    dir.writeFile("blocker", "x");
    // The messages of the earlier saves must go, since the whole list of warnings is compared
    // below.
    capture.clear();
    EXPECT_FALSE(culler->saveToFile(dir.path() + "/blocker/culler.dat"));
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"BinTreeCuller: Error creating \"" + dir.path() + "/blocker/culler.dat\""});
    object->destroy();
    crate->release();
}

} // namespace
