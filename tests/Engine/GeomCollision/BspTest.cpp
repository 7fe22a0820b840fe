// The tree of collision triangles: when leaves split, what a segment query
// hands out, and the tree's stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "CollisionTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/Bsp.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// The floors are laid out along x, so planes with this normal can pass between them.
const Vec3 c_axisX(1, 0, 0);

// Floor triangles (facing up) along x, each at [x, x + width] in x.
struct Floors {
    std::vector<BspVertex> vertices;
    std::vector<BspFace> faces;

    // The corner order decides which way the face looks. These corners make downward segments
    // collect the face and upward ones skip it, so swapping two of them would empty the query
    // results below.
    void add(float x, float width)
    {
        // Taken before the three corners are pushed, so the indices are right for any number of
        // earlier floors. Floors share no vertices.
        auto first = static_cast<int32_t>(vertices.size());
        for (Vec3 p : {Vec3(x, 0, 0), Vec3(x + width, 0, 0), Vec3(x + width * 0.5f, 0, 1)}) {
            BspVertex v;
            v.position = p;
            vertices.push_back(v);
        }
        BspFace face;
        face.vertices[0] = first;
        face.vertices[1] = first + 1;
        face.vertices[2] = first + 2;
        // The material is the face's own index, which lets a test tell which face a query handed
        // out.
        face.material = static_cast<int32_t>(faces.size());
        faces.push_back(face);
    }
    // The far corner of the box given to splitLeaves. Ten floors of width 0.5 end at 9 + 0.5 = 9.5
    // in x, not at 10.
    Vec3 max() const
    {
        Vec3 m;
        for (const BspVertex& v : vertices)
            m = Vec3(std::max(m.x, v.position.x), std::max(m.y, v.position.y), std::max(m.z, v.position.z));
        return m;
    }
};

// Width 0.5 leaves a gap after each floor: floor 4 ends at 4.5 and floor 5 starts at 5, so a plane
// at x = 5 cuts neither.
Floors floors(int count)
{
    Floors f;
    for (int i = 0; i < count; ++i)
        f.add(static_cast<float>(i), 0.5f);
    return f;
}

// Since materials are unique within a test's mesh, this is how often one face was handed out: 0
// means missed, 2 means a duplicate.
int countMaterial(const std::vector<BspFace*>& faces, int32_t material)
{
    return static_cast<int>(std::count_if(faces.begin(), faces.end(), [&](BspFace* f) { return f->material == material; }));
}

} // namespace

TEST(Bsp, LeavesOfNineStayAndTenSplit)
{
    Floors nine = floors(9);
    Bsp small;
    small.createFaces(nine.vertices.data(), nine.faces);
    small.splitLeaves(nine.vertices.data(), Vec3(), nine.max(), c_axisX);
    EXPECT_EQ(small.getRoot().faceCount, 9u);
    // The root is not counted as a node, so an unsplit tree has zero and a single split gives two.
    EXPECT_EQ(small.getNodeCount(), 0u);

    Floors ten = floors(10);
    Bsp split;
    split.createFaces(ten.vertices.data(), ten.faces);
    EXPECT_EQ(split.getFaceListEntryCount(), 10u);
    split.splitLeaves(ten.vertices.data(), Vec3(), ten.max(), c_axisX);
    const BspNode& root = split.getRoot();
    EXPECT_EQ(root.faceCount, 0u);
    ASSERT_NE(root.front, nullptr);
    ASSERT_NE(root.back, nullptr);
    // The sweep found the even split at x = 5.
    EXPECT_EQ(root.point.x, 5.0f);
    EXPECT_EQ(root.front->faceCount + root.back->faceCount, 10u);
    EXPECT_EQ(split.getNodeCount(), 2u);
    // The root's ten entries still count after the split, and the two leaves add ten more between
    // them.
    EXPECT_EQ(split.getFaceListEntryCount(), 20u);
    // A second createFaces changes nothing.
    split.createFaces(ten.vertices.data(), ten.faces);
    // Still zero, so the root was not turned back into a leaf holding all ten faces.
    EXPECT_EQ(split.getRoot().faceCount, 0u);
}

TEST(Bsp, StraddlingFaceIsListedTwiceAndCollectedOnce)
{
    Floors f;
    // Floor 4 is moved to span 4.6 to 5.4, across the plane at x = 5. The back leaf then lists
    // floors 0 to 4 and the front leaf lists 4 to 9, which is 5 + 6 = 11 entries for ten faces.
    for (int i = 0; i < 10; ++i)
        f.add(i == 4 ? 4.6f : static_cast<float>(i), i == 4 ? 0.8f : 0.5f);
    Bsp tree;
    tree.createFaces(f.vertices.data(), f.faces);
    tree.splitLeaves(f.vertices.data(), Vec3(), f.max(), c_axisX);
    ASSERT_EQ(tree.getRoot().point.x, 5.0f);
    ASSERT_EQ(tree.getRoot().back->faceCount, 5u);
    ASSERT_EQ(tree.getRoot().front->faceCount, 6u);

    // Down through the plane: both leaves, the straddler once.
    std::vector<BspFace*> found;
    // The segment passes x = 5 halfway down, so it has a part on each side. Whole leaves are
    // handed out, not just faces that are hit, hence ten results.
    tree.collectFaces(found, Vec3(4.9f, 1, 0.2f), Vec3(5.1f, -1, 0.2f));
    EXPECT_EQ(found.size(), 10u);
    EXPECT_EQ(countMaterial(found, 4), 1);
    // Down on the front side only: its leaf alone.
    found.clear();
    tree.collectFaces(found, Vec3(7, 1, 0), Vec3(7, -1, 0));
    EXPECT_EQ(found.size(), 6u);
    // Up: no face faces the segment.
    found.clear();
    tree.collectFaces(found, Vec3(4.9f, -1, 0), Vec3(5.1f, 1, 0));
    EXPECT_TRUE(found.empty());
}

namespace {

// A bumpy grid of one-unit cells facing up, two triangles a cell.
struct BumpyGrid {
    std::vector<BspVertex> vertices;
    std::vector<BspFace> faces;

    explicit BumpyGrid(int cells)
    {
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x) {
                BspVertex v;
                // The remainder runs from 0 to 4, so heights stay within 0 to 1. At x = 1, z = 0
                // it is 7 % 5 = 2, giving 0.5.
                v.position = Vec3(float(x), 0.25f * float((x * 7 + z * 3) % 5), float(z));
                vertices.push_back(v);
            }
        // Vertices are stored row by row with cells + 1 in each row. With 40 cells, (1, 2) is at 2
        // * 41 + 1 = 83.
        auto at = [cells](int x, int z) { return int32_t(z * (cells + 1) + x); };
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                // Both triangles share the diagonal from (x + 1, z) to (x, z + 1) and wind the
                // same way as the floors, so the whole grid faces up.
                for (auto [a, b, c] : {std::array{at(x, z), at(x + 1, z), at(x, z + 1)},
                                       std::array{at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)}}) {
                    BspFace face;
                    face.vertices[0] = a;
                    face.vertices[1] = b;
                    face.vertices[2] = c;
                    face.material = int32_t(faces.size());
                    faces.push_back(face);
                }
            }
    }
};

// Whether the segment crosses the triangle's inside, clear of its edges and ends.
bool crossesClearly(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 d = p1 - p0, e1 = b - a, e2 = c - a;
    const Vec3 h = cross(d, e2);
    const float det = dot(e1, h);
    // A segment nearly parallel to the triangle would make the divisions below blow up.
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vec3 s = p0 - a;
    const float u = dot(s, h) / det;
    const Vec3 q = cross(s, e1);
    const float v = dot(d, q) / det;
    const float t = dot(e2, q) / det;
    // Hits this close to an edge or an end could go either way through rounding, so they are not
    // demanded of the tree.
    constexpr float m = 1e-3f;
    return u > m && v > m && u + v < 1.0f - m && t > m && t < 1.0f - m;
}

} // namespace

// The walk cuts the segment at each plane and follows only the parts: every
// face the segment crosses (from its front) must still be handed out, at
// any angle, however steep or flat against the planes.
TEST(Bsp, CollectedFacesHoldEveryFaceTheSegmentCrosses)
{
    BumpyGrid grid(40);
    Bsp tree;
    tree.createFaces(grid.vertices.data(), grid.faces);
    // The box matches the grid: 40 cells in x and z, and heights up to 1.
    tree.splitPasses(grid.vertices.data(), Vec3(0, 0, 0), Vec3(40, 1, 40));
    ASSERT_GT(tree.getNodeCount(), 20u);
    // A fixed seed lets a rerun of the same build draw the same segments, so a reported segment
    // number can be found again.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> across(-2.0f, 42.0f), height(-1.0f, 3.0f), unit(-1.0f, 1.0f), length(0.5f, 40.0f);
    std::vector<BspFace*> found;
    size_t crossed = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 p0(across(random), height(random), across(random));
        // Every third segment is almost level, which covers the flat angles.
        Vec3 d(unit(random), unit(random) * (i % 3 == 0 ? 0.01f : 1.0f), unit(random));
        if (d.length() < 0.01f)
            continue;
        d.normalize();
        const Vec3 p1 = p0 + d * length(random);
        found.clear();
        tree.collectFaces(found, p0, p1);
        for (const BspFace& face : grid.faces) {
            // Works because material equals the face index and the tree keeps the faces in the
            // order given. The normal is read from the tree's copy.
            const BspFace& inTree = tree.getFaces()[face.material];
            if (dot(p1 - p0, inTree.normal) >= 0.0f)
                continue;
            if (!crossesClearly(p0, p1, grid.vertices[size_t(face.vertices[0])].position,
                                grid.vertices[size_t(face.vertices[1])].position,
                                grid.vertices[size_t(face.vertices[2])].position))
                continue;
            ++crossed;
            // Exactly one, so both a lost face and a repeated one fail. Extra faces that the
            // segment misses are allowed.
            EXPECT_EQ(countMaterial(found, face.material), 1) << "segment " << i << " face " << face.material;
        }
    }
    // Guards against passing merely because hardly any segment crossed a face.
    EXPECT_GT(crossed, 500u);
}

TEST(Bsp, WriteThenReadKeepsTheTree)
{
    Floors f = floors(30);
    Bsp built;
    built.createFaces(f.vertices.data(), f.faces);
    for (int i = 0; i < 3; ++i)
        built.splitLeaves(f.vertices.data(), Vec3(), f.max(), c_axisX);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> out(new MemoryFileStream(bytes, OAWrite));
    ASSERT_TRUE(built.write(out.get()));

    Bsp read;
    RefPtr<MemoryFileStream> in(new MemoryFileStream(bytes, OARead));
    ASSERT_TRUE(read.read(in.get(), static_cast<uint32_t>(f.vertices.size())));
    EXPECT_TRUE(read.ownsBlocks());
    EXPECT_EQ(read.getNodeCount(), built.getNodeCount());
    EXPECT_EQ(read.getFaceListEntryCount(), built.getFaceListEntryCount());
    std::vector<BspFace*> a;
    std::vector<BspFace*> b;
    // Each x is the middle of one floor, from 0.25 to 29.25, so every floor is queried once.
    for (float x = 0.25f; x < 30; x += 1.0f) {
        a.clear();
        b.clear();
        built.collectFaces(a, Vec3(x, 1, 0.3f), Vec3(x, -1, 0.3f));
        read.collectFaces(b, Vec3(x, 1, 0.3f), Vec3(x, -1, 0.3f));
        // Must stop here on a mismatch, since the loop below indexes b by the size of a.
        ASSERT_EQ(a.size(), b.size()) << x;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i]->material, b[i]->material);
    }
    // Written again, the same bytes (stamps are not kept).
    auto again = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> out2(new MemoryFileStream(again, OAWrite));
    ASSERT_TRUE(read.write(out2.get()));
    EXPECT_EQ(*again, *bytes);
}

TEST(Bsp, DumpsEachNode)
{
    Floors f = floors(10);
    Bsp tree;
    tree.createFaces(f.vertices.data(), f.faces);
    tree.splitLeaves(f.vertices.data(), Vec3(), f.max(), c_axisX);
    MessageCapture capture;
    tree.dump();
    // The root comes first with its plane normal and point, then its children indented by three
    // spaces. The leading number matches the node's face count: 0 after the split, 5 in each leaf.
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"0 splitPlaneplane:1/0/0 5/0/0", "   5 leafSz ", "   5 leafSz "}));
}
