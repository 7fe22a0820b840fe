// The grid collision mesh: the cell walk and clipping, which cells a query
// tests and which hit it reports, smooth normals, its stream form and the
// data it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/GridCollisionMesh.h"
#include "Engine/Math/Mat4.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// A floor of side x side unit cells at height 0, two triangles a cell facing
// up, material (x + z) % 7, made by the generator's grid writer.
const char* const c_floor = R"(
def floor(side):
    positions = [(float(x), 0.0, float(z)) for z in range(side + 1) for x in range(side + 1)]
    faces = []
    for z in range(side):
        for x in range(side):
            a = z * (side + 1) + x
            b, c, d = a + 1, a + side + 1, a + side + 2
            faces += [(a, b, c, (x + z) % 7), (b, d, c, (x + z) % 7)]
    return positions, faces
positions, faces = floor(16)
)";

RefPtr<GridCollisionMesh> loadedGrid(const std::string& bytes, bool& ok)
{
    RefPtr<GridCollisionMesh> mesh(new GridCollisionMesh());
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(bytesOf(bytes), OARead));
    ok = mesh->load(stream.get());
    return mesh;
}

// 16 x 16 units: a top grid of 4 x 4 patches of 4 x 4 one-unit cells.
const std::string& floorBytes()
{
    static const std::string bytes =
        generatorBytes(std::string(c_floor) + "data = make_demo.grid_collision_mesh(positions, faces, 4, 4)");
    return bytes;
}

// The same floor with vertex normals (x, 1, 0): interpolated, they give the
// hit's own x.
const std::string& smoothFloorBytes()
{
    static const std::string bytes = generatorBytes(
        std::string(c_floor) + "data = make_demo.grid_collision_mesh(positions, faces, 4, 4, "
                               "vertex_normals=[(p[0], 1.0, 0.0) for p in positions])");
    return bytes;
}

struct GridQuery {
    Vec3 normal;
    Vec3 position;
    float auxiliary = 0;
    float penetration = 0;
    float distance = 0;
    int32_t material = -1;
    bool hit = false;
    uint64_t tested = 0;

    GridQuery(GridCollisionMesh& mesh, const Vec3& start, const Vec3& direction, const Mat4& world = Mat4::identity())
    {
        uint64_t before = mesh.getTestedTriangles();
        hit = mesh.collide(0, world, start, direction, normal, position, auxiliary, penetration, distance,
                           &material);
        tested = mesh.getTestedTriangles() - before;
    }
};

// A one-triangle mesh written field by field, for the data a reader refuses.
struct GridFile {
    struct Patch {
        float rectangle[4] = {0, 0, 2, 2};
        float cellsPerUnit = 0.5f;
        uint32_t resolution = 1;
        uint8_t shortLists = 1;
        std::vector<uint32_t> cellStarts{0};
        std::vector<uint16_t> shortTriangleLists{0, 0xFFFF};
        std::vector<uint32_t> longTriangleLists;
    };

    uint32_t version = 2;
    float area[4] = {0, 0, 2, 2};
    uint32_t resolution = 1;
    std::vector<uint32_t> cellStarts{0};
    std::vector<uint16_t> patchLists{0, 0xFFFF};
    std::vector<Vec3> positions{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 0, 2)};
    std::vector<uint32_t> vertexIndexes{0, 1, 2};
    std::vector<Vec3> normals;
    std::vector<uint32_t> normalIndexes;
    std::vector<uint8_t> materials{3};
    std::vector<Vec3> faceNormals{Vec3(0, 1, 0)};
    std::vector<Patch> patches{Patch{}};
    // The count written before the patches, when not their number.
    int64_t patchCount = -1;

    template <class T>
    static void array(std::string& out, const std::vector<T>& items)
    {
        value(out, static_cast<uint32_t>(items.size()));
        out.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
    }
    template <class T>
    static void value(std::string& out, T v)
    {
        out.append(reinterpret_cast<const char*>(&v), sizeof(T));
    }

    std::string bytes() const
    {
        std::string out;
        value(out, version);
        for (float f : area)
            value(out, f);
        value(out, resolution);
        array(out, cellStarts);
        array(out, patchLists);
        array(out, positions);
        array(out, vertexIndexes);
        array(out, normals);
        array(out, normalIndexes);
        array(out, materials);
        array(out, faceNormals);
        value(out, static_cast<uint32_t>(patchCount >= 0 ? patchCount : static_cast<int64_t>(patches.size())));
        for (const Patch& p : patches) {
            for (float f : p.rectangle)
                value(out, f);
            value(out, p.cellsPerUnit);
            value(out, p.resolution);
            value(out, p.shortLists);
            array(out, p.cellStarts);
            array(out, p.shortTriangleLists);
            array(out, p.longTriangleLists);
        }
        return out;
    }
};

} // namespace

TEST(GridCellWalk, EveryTouchedCellOnceFromTheStart)
{
    struct Case {
        float fromX, fromZ, toX, toZ;
        std::vector<GridCell> cells;
    } cases[] = {
        {2.5f, 3.5f, 2.9f, 3.1f, {{2, 3}}},
        // x major, from cell centre to cell centre.
        {0.5f, 0.5f, 3.5f, 2.5f, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}}},
        {4.5f, 1.5f, 0.5f, 0.5f, {{4, 1}, {3, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        // Through a corner exactly: both side cells, the one along the major
        // axis first (equal lengths make z the major axis).
        {0.5f, 0.5f, 2.5f, 2.5f, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {0.5f, 0.5f, 4.5f, 2.5f, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}}},
        // A steep segment that enters its end cell's column early: a walk
        // between the end cells' centres would step past cell (13, 0).
        {12.957f, 0.0f, 13.877f, 5.99f, {{12, 0}, {13, 0}, {13, 1}, {13, 2}, {13, 3}, {13, 4}, {13, 5}}},
        // Negative cells are walked too (and skipped by the queries).
        {-0.5f, 0.5f, -0.5f, -1.5f, {{-1, 0}, {-1, -1}, {-1, -2}}},
    };
    for (const Case& c : cases) {
        std::vector<GridCell> cells;
        walkGridCells(c.fromX, c.fromZ, c.toX, c.toZ, cells);
        EXPECT_EQ(cells, c.cells) << c.fromX << "," << c.fromZ << " to " << c.toX << "," << c.toZ;
    }
}

TEST(GridCellWalk, ClippingAndCellIndexes)
{
    // Clipped to the rectangle, y carried along.
    Vec3 a(-2, 4, 1), b(6, 0, 1);
    ASSERT_TRUE(clipToGridRectangle(a, b, 0, 0, 4, 4));
    EXPECT_EQ(a, Vec3(0, 3, 1));
    EXPECT_EQ(b, Vec3(4, 1, 1));
    // Entirely beside it, or beyond two corners at once.
    Vec3 c(-2, 0, -1), d(-1, 0, 6);
    EXPECT_FALSE(clipToGridRectangle(c, d, 0, 0, 4, 4));
    Vec3 e(-1, 0, 3), f(1, 0, 6);
    EXPECT_FALSE(clipToGridRectangle(e, f, 0, 0, 4, 4));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(gridCellIndex(-0.5f, 0, 1, 4), 0);  // toward zero
    EXPECT_EQ(gridCellIndex(-1.5f, 0, 1, 4), -1); // skipped
    EXPECT_EQ(gridCellIndex(3.9f, 0, 1, 4), 3);
    EXPECT_EQ(gridCellIndex(1e30f, 0, 1, 4), 4);
    EXPECT_EQ(gridCellIndex(-1e30f, 0, 1, 4), -1);
    EXPECT_EQ(gridCellIndex(nan, 0, 1, 4), -1);
}

TEST(GridCollisionMesh, VerticalSegmentTestsOnlyTheStartsCells)
{
    bool ok = false;
    RefPtr<GridCollisionMesh> mesh = loadedGrid(floorBytes(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(mesh->getTriangleCount(), 512u);
    ASSERT_EQ(mesh->getPatchCount(), 16u);

    // Above floor cell (5, 6), missing: the one patch cell's list is tested
    // whole. It holds that floor cell and the eight around it, whose
    // triangles touch its border: 18 triangles.
    GridQuery miss(*mesh, Vec3(5.5f, 5, 6.5f), Vec3(0, -1, 0));
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.tested, 18u);

    GridQuery hit(*mesh, Vec3(5.25f, 5, 6.5f), Vec3(0, -10, 0));
    ASSERT_TRUE(hit.hit);
    EXPECT_LE(hit.tested, 18u);
    EXPECT_EQ(hit.position, Vec3(5.25f, 0, 6.5f));
    EXPECT_EQ(hit.normal, Vec3(0, 1, 0));
    EXPECT_EQ(hit.material, (5 + 6) % 7);
    EXPECT_FLOAT_EQ(hit.penetration, -5.0f);
    EXPECT_FLOAT_EQ(hit.auxiliary, -10.0f);

    // The mesh stands where the world matrix puts it; its rotation is not read.
    Mat4 world;
    world.setIdentity();
    world.setRow(3, Vec3(100, 10, 200));
    GridQuery moved(*mesh, Vec3(105.25f, 15, 206.5f), Vec3(0, -10, 0), world);
    ASSERT_TRUE(moved.hit);
    EXPECT_EQ(moved.position, Vec3(105.25f, 10, 206.5f));
}

TEST(GridCollisionMesh, SegmentsFromOutsideAndCellsOutside)
{
    bool ok = false;
    RefPtr<GridCollisionMesh> mesh = loadedGrid(floorBytes(), ok);
    ASSERT_TRUE(ok);

    // From outside the area: clipped, then walked from the clipped start.
    GridQuery clipped(*mesh, Vec3(-3, 1, 5.5f), Vec3(8, -2, 0));
    ASSERT_TRUE(clipped.hit);
    EXPECT_FLOAT_EQ(clipped.position.x, 1.0f);
    EXPECT_FLOAT_EQ(clipped.position.y, 0.0f);
    EXPECT_FLOAT_EQ(clipped.position.z, 5.5f);

    struct Miss {
        const char* what;
        Vec3 start, direction;
    } misses[] = {
        {"beside the area", Vec3(-10, 1, -10), Vec3(5, -2, 0)},
        {"vertical, in a negative cell", Vec3(-5, 1, 3), Vec3(0, -2, 0)},
        {"vertical, below the minimum (cell 0, outside the patch)", Vec3(-0.5f, 1, 3), Vec3(0, -2, 0)},
        {"vertical, at the area's far edge", Vec3(16, 1, 3), Vec3(0, -2, 0)},
    };
    for (const Miss& m : misses) {
        GridQuery q(*mesh, m.start, m.direction);
        EXPECT_FALSE(q.hit) << m.what;
        EXPECT_EQ(q.tested, 0u) << m.what;
    }
}

TEST(GridCollisionMesh, FirstHitInWalkOrderAndTheUnderside)
{
    bool ok = false;
    RefPtr<GridCollisionMesh> mesh = loadedGrid(floorBytes(), ok);
    ASSERT_TRUE(ok);
    // A long flat dive: the hit is where it reaches the floor, the first cell
    // of the walk that holds a crossing.
    GridQuery dive(*mesh, Vec3(2.5f, 0.5f, 2.5f), Vec3(10, -1, 10));
    ASSERT_TRUE(dive.hit);
    EXPECT_NEAR(dive.position.x, 7.5f, 1e-4f);
    EXPECT_NEAR(dive.position.z, 7.5f, 1e-4f);
    // From below the floor faces the other way: one-sided, no hit.
    EXPECT_FALSE(GridQuery(*mesh, Vec3(5.5f, -1, 5.5f), Vec3(0, 3, 0)).hit);
}

TEST(GridCollisionMesh, SmoothNormals)
{
    bool ok = false;
    RefPtr<GridCollisionMesh> smooth = loadedGrid(smoothFloorBytes(), ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(smooth->getSmoothNormals());
    EXPECT_EQ(GridQuery(*smooth, Vec3(3.25f, 2, 4.5f), Vec3(0, -4, 0)).normal, Vec3(0, 1, 0));
    auto* grid = static_cast<IGridCollisionMesh*>(smooth->queryInterface(IGridCollisionMesh::c_iid));
    ASSERT_NE(grid, nullptr);
    grid->setSmoothNormals(true);
    GridQuery q(*smooth, Vec3(3.25f, 2, 4.5f), Vec3(0, -4, 0));
    ASSERT_TRUE(q.hit);
    Vec3 expected(3.25f, 1, 0);
    expected.normalize();
    EXPECT_NEAR(q.normal.x, expected.x, 1e-5f);
    EXPECT_NEAR(q.normal.y, expected.y, 1e-5f);
    EXPECT_NEAR(q.auxiliary, -4.0f * expected.y, 1e-5f);

    // Without vertex normals: the assertion, and the face normal stays.
    RefPtr<GridCollisionMesh> plain = loadedGrid(floorBytes(), ok);
    plain->setSmoothNormals(true);
    MessageCapture capture;
    GridQuery flat(*plain, Vec3(3.25f, 2, 4.5f), Vec3(0, -4, 0));
    ASSERT_TRUE(flat.hit);
    EXPECT_EQ(flat.normal, Vec3(0, 1, 0));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "m_normals.size() > 0");
}

TEST(GridCollisionMesh, SavesWhatItRead)
{
    for (const std::string* bytes : {&floorBytes(), &smoothFloorBytes()}) {
        bool ok = false;
        RefPtr<GridCollisionMesh> mesh = loadedGrid(*bytes, ok);
        ASSERT_TRUE(ok);
        auto out = std::make_shared<std::vector<uint8_t>>();
        RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
        ASSERT_TRUE(mesh->save(stream.get()));
        EXPECT_EQ(std::string(out->begin(), out->end()), *bytes);
    }
}

TEST(GridCollisionMesh, RefusedData)
{
    // The valid file first: it loads and its one triangle is hit.
    bool ok = false;
    RefPtr<GridCollisionMesh> valid = loadedGrid(GridFile().bytes(), ok);
    ASSERT_TRUE(ok);
    GridQuery q(*valid, Vec3(0.5f, 1, 0.5f), Vec3(0, -2, 0));
    EXPECT_TRUE(q.hit);
    EXPECT_EQ(q.material, 3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(GridFile&)> change;
    } cases[] = {
        {"top cell count", [](GridFile& f) { f.resolution = 2; }},
        {"patch index", [](GridFile& f) { f.patchLists = {1, 0xFFFF}; }},
        {"vertex index", [](GridFile& f) { f.vertexIndexes = {0, 1, 3}; }},
        {"vertex indexes not three a triangle", [](GridFile& f) { f.vertexIndexes = {0, 1, 2, 0}; }},
        {"normal index", [](GridFile& f) {
             f.normals = {Vec3(0, 1, 0)};
             f.normalIndexes = {0, 0, 1};
         }},
        {"normal indexes without normals", [](GridFile& f) { f.normalIndexes = {0, 0, 0}; }},
        {"materials", [](GridFile& f) { f.materials = {3, 3}; }},
        {"face normals", [](GridFile& f) { f.faceNormals = {}; }},
        {"area not finite", [nan](GridFile& f) { f.area[2] = nan; }},
        {"area empty", [](GridFile& f) { f.area[3] = f.area[1]; }},
        {"patch rectangle inverted", [](GridFile& f) { f.patches[0].rectangle[0] = 3; }},
        {"cells per unit 0", [](GridFile& f) { f.patches[0].cellsPerUnit = 0; }},
        {"cells per unit not finite", [nan](GridFile& f) { f.patches[0].cellsPerUnit = nan; }},
        {"patch cell count", [](GridFile& f) { f.patches[0].cellStarts = {0, 0}; }},
        {"triangle index", [](GridFile& f) { f.patches[0].shortTriangleLists = {1, 0xFFFF}; }},
        {"long triangle index", [](GridFile& f) {
             f.patches[0].shortLists = 0;
             f.patches[0].longTriangleLists = {0, 5, 0xFFFFFFFF};
         }},
        {"more patches than bytes", [](GridFile& f) { f.patchCount = 1000; }},
    };
    for (const Case& c : cases) {
        GridFile file;
        c.change(file);
        MessageCapture capture;
        RefPtr<GridCollisionMesh> mesh = loadedGrid(file.bytes(), ok);
        EXPECT_FALSE(ok) << c.what;
        ASSERT_EQ(capture.texts(DTWarning).size(), 1u) << c.what;
        EXPECT_EQ(capture.texts(DTWarning)[0].rfind("Invalid GridCollisionMesh data: ", 0), 0u) << c.what;
        // Refused means empty: nothing to hit.
        EXPECT_FALSE(GridQuery(*mesh, Vec3(0.5f, 1, 0.5f), Vec3(0, -2, 0)).hit) << c.what;
    }

    // Cut anywhere: refused, never read past the end.
    std::string whole = GridFile().bytes();
    for (size_t size = 0; size < whole.size(); ++size) {
        loadedGrid(whole.substr(0, size), ok);
        EXPECT_FALSE(ok) << size;
    }
}

TEST(GridCollisionMesh, OtherVersionsAreRefused)
{
    for (uint32_t version : {1u, 3u}) {
        GridFile file;
        file.version = version;
        MessageCapture capture;
        bool ok = true;
        loadedGrid(file.bytes(), ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(capture.texts(DTWarning),
                  std::vector<std::string>{"Invalid version " + std::to_string(version) +
                                           " in GridCollisionMesh, expected: 2"});
    }
}
