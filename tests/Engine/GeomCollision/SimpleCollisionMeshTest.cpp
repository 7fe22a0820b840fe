// The simple collision mesh: which face a segment hits, the material and
// scale rules of a query, its stream form and the data it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/Math/Mat4.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_GeomCollision();
}

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

struct Query {
    Vec3 normal;
    Vec3 position;
    float auxiliary = 0;
    float penetration = 7;
    float distance = 5;
    int32_t material = -1;
    bool hit = false;

    Query(SimpleCollisionMesh& mesh, const Vec3& start, const Vec3& direction, int32_t* givenMaterial = nullptr,
          const Mat4& world = Mat4::identity())
    {
        hit = mesh.collide(0, world, start, direction, normal, position, auxiliary, penetration, distance,
                           givenMaterial);
    }
};

RefPtr<SimpleCollisionMesh> built(void (*fill)(SimpleCollisionMesh&))
{
    RefPtr<SimpleCollisionMesh> mesh(new SimpleCollisionMesh());
    fill(*mesh);
    mesh->build();
    return mesh;
}

// Two floors under each other: material 7 at y = 0, material 8 at y = -1.
void twoFloors(SimpleCollisionMesh& mesh)
{
    addFloor(mesh, 0, -1, 0, 2, 8);
    addFloor(mesh, 0, 0, 0, 2, 7);
}

// A bumpy grid of one-unit cells, two triangles each, facing up; heights in
// quarter units, so the grid moved by whole units keeps every vertex exact.
void bumpyGrid(SimpleCollisionMesh& mesh, const Vec3& offset, int cells)
{
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh.addVertex(offset + Vec3(float(x), 0.25f * float((x * 7 + z * 3) % 5), float(z)));
    auto at = [cells](int x, int z) { return static_cast<uint16_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            auto material = static_cast<uint16_t>(1 + (x + z) % 4);
            mesh.addFace(at(x, z), at(x + 1, z), at(x, z + 1), material);
            mesh.addFace(at(x + 1, z), at(x + 1, z + 1), at(x, z + 1), material);
        }
}

// Whether two trees split alike, the second's planes moved by the offset.
// A plane short of all of its node's faces (the sweep's first, at the box
// minimum) is not moved: it splits nothing off.
bool splitAlike(const BspNode& a, const BspNode& b, const Vec3& offset)
{
    if (a.faceCount != b.faceCount || !(a.normal == b.normal) || (a.front == nullptr) != (b.front == nullptr) ||
        (a.back == nullptr) != (b.back == nullptr))
        return false;
    if (a.back != nullptr && a.front != nullptr && dot(b.point - a.point, a.normal) != dot(offset, a.normal))
        return false;
    return (a.front == nullptr || splitAlike(*a.front, *b.front, offset)) &&
           (a.back == nullptr || splitAlike(*a.back, *b.back, offset));
}

} // namespace

TEST(SimpleCollisionMesh, TheNearerOfTwoCrossedFacesIsHit)
{
    RefPtr<SimpleCollisionMesh> mesh = built(twoFloors);
    int32_t material = -1;
    Query q(*mesh, Vec3(0, 1, 0), Vec3(0, -3, 0), &material);
    ASSERT_TRUE(q.hit);
    EXPECT_EQ(material, 7);
    EXPECT_FLOAT_EQ(q.position.y, 0.0f);
    EXPECT_FLOAT_EQ(q.penetration, -2.0f);
    EXPECT_FLOAT_EQ(q.distance, -2.0f);
    EXPECT_FLOAT_EQ(q.normal.y, 1.0f);
}

TEST(SimpleCollisionMesh, MissesWriteOnlyWhatTheyMust)
{
    RefPtr<SimpleCollisionMesh> mesh = built(twoFloors);
    // Outside the box: nothing written.
    Query away(*mesh, Vec3(10, 1, 0), Vec3(0, -3, 0));
    EXPECT_FALSE(away.hit);
    EXPECT_EQ(away.distance, 5.0f);
    // Inside the box with no face towards the segment: distance 1e9.
    Query up(*mesh, Vec3(0, -0.5f, 0), Vec3(0, 1, 0));
    EXPECT_FALSE(up.hit);
    EXPECT_EQ(up.distance, 1e9f);
    EXPECT_EQ(up.penetration, 7.0f);
    // From below, through both: never hit from behind.
    Query through(*mesh, Vec3(0, -2, 0), Vec3(0, 3, 0));
    EXPECT_FALSE(through.hit);
}

TEST(SimpleCollisionMesh, SeeThroughFacesAreSkippedOnlyForMaterialZero)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) {
        addFloor(m, 0, 0, 0, 2, static_cast<uint16_t>(c_materialSeeThrough));
        addFloor(m, 0, -1, 0, 2, 8);
    });
    struct Case {
        bool given;
        int32_t material;
        float hitY;
        int32_t expected;
    } cases[] = {{true, 0, -1, 8}, {true, 5, 0, c_materialSeeThrough}, {false, 0, 0, -1}};
    for (const Case& c : cases) {
        int32_t material = c.material;
        Query q(*mesh, Vec3(0, 1, 0), Vec3(0, -3, 0), c.given ? &material : nullptr);
        ASSERT_TRUE(q.hit);
        EXPECT_FLOAT_EQ(q.position.y, c.hitY) << c.material;
        if (c.given) {
            EXPECT_EQ(material, c.expected);
        }
    }
}

TEST(SimpleCollisionMesh, QueryScaleStretchesTheMesh)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) { addFloor(m, 0, -1, 0, 2, 3); });
    // Unscaled, the floor 1 below is reached by 1.9 units.
    EXPECT_TRUE(Query(*mesh, Vec3(0, 0, 0), Vec3(0, -1.9f, 0)).hit);
    ScopedCollisionQueryScale scale(Vec3(2, 2, 2));
    EXPECT_FALSE(Query(*mesh, Vec3(0, 0, 0), Vec3(0, -1.9f, 0)).hit);
    Query q(*mesh, Vec3(0, 0, 0), Vec3(0, -2, 0));
    ASSERT_TRUE(q.hit);
    EXPECT_FLOAT_EQ(q.position.y, -2.0f);
    EXPECT_FLOAT_EQ(q.penetration, 0.0f);
}

TEST(SimpleCollisionMesh, ScaledFacesAnswerUnitNormalsAndWorldDepths)
{
    // A slope rising along x: local normal (-1, 1, 0) / sqrt(2).
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) {
        m.addVertex(Vec3(-2, -2, -2));
        m.addVertex(Vec3(-2, -2, 2));
        m.addVertex(Vec3(2, 2, 0));
        m.addFace(0, 2, 1, 1);
        addFloor(m, 10, 0, 0, 2, 3);
    });
    // Twice as tall: the floor's normal stays (0, 1, 0) and a segment ending
    // 1 world unit below it reports depth -1, not the mesh's own -0.5.
    ScopedCollisionQueryScale tall(Vec3(1, 2, 1));
    Query floor(*mesh, Vec3(10, 1, 0), Vec3(0, -2, 0));
    ASSERT_TRUE(floor.hit);
    EXPECT_EQ(floor.normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(floor.penetration, -1.0f);
    // The slope becomes steeper: its normal is n / scale, at unit length.
    Query slope(*mesh, Vec3(0, 4, 0), Vec3(0, -8, 0));
    ASSERT_TRUE(slope.hit);
    Vec3 expected(-1, 0.5f, 0);
    expected.normalize();
    EXPECT_NEAR(slope.normal.x, expected.x, 1e-6f);
    EXPECT_NEAR(slope.normal.y, expected.y, 1e-6f);
    EXPECT_NEAR(slope.normal.length(), 1.0f, 1e-6f);
}

TEST(SimpleCollisionMesh, QueriesFollowTheWorldMatrix)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) { addFloor(m, 0, 0, 0, 2, 3); });
    // Turned on its side (local up is world +x) and moved to x = 10.
    Mat4 world;
    world.setIdentity();
    world.setRow(0, Vec3(0, -1, 0));
    world.setRow(1, Vec3(1, 0, 0));
    world.setRow(3, Vec3(10, 0, 0));
    Query q(*mesh, Vec3(11, 0, 0), Vec3(-2, 0, 0), nullptr, world);
    ASSERT_TRUE(q.hit);
    EXPECT_FLOAT_EQ(q.position.x, 10.0f);
    EXPECT_FLOAT_EQ(q.normal.x, 1.0f);
    EXPECT_FALSE(Query(*mesh, Vec3(0, 1, 0), Vec3(0, -2, 0), nullptr, world).hit);
}

TEST(SimpleCollisionMesh, BoxAlwaysHoldsTheOrigin)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) { addFloor(m, 10, 5, 10, 1, 0); });
    EXPECT_EQ(mesh->getBoundingBox().min.x, 0.0f);
    EXPECT_EQ(mesh->getBoundingBox().min.y, 0.0f);
    EXPECT_EQ(mesh->getBoundingBox().max.y, 5.0f);
    // Vertices carry the material of the last face that uses them.
    EXPECT_FALSE(mesh->addFace(0, 1, 3, 0));
}

TEST(SimpleCollisionMesh, DegenerateMeshStaysOneLeaf)
{
    MessageCapture capture;
    RefPtr<SimpleCollisionMesh> mesh(new SimpleCollisionMesh());
    mesh->addVertex(Vec3());
    mesh->addVertex(Vec3());
    mesh->addVertex(Vec3());
    mesh->addFace(0, 1, 2, 0);
    mesh->build();
    EXPECT_TRUE(capture.contains(DTError, "Bounding box is zero for collisionmesh"));
    EXPECT_TRUE(capture.contains(DTDebug, "NumVertices 3"));
    EXPECT_TRUE(capture.contains(DTDebug, "Numfaces 1"));
    EXPECT_EQ(mesh->getTree().getRoot().faceCount, 1u);
}

// The box holds the origin, so a mesh far from it has a box of thousands of
// empty units: its tree is still built in moments (it took many minutes,
// sweeping the box a unit at a time and adding passes for its size), splits
// as the mesh does 200 units out, and answers as the mesh at the origin.
TEST(SimpleCollisionMesh, AMeshFarFromTheOriginSplitsAndAnswersAsNearIt)
{
    constexpr int c_cells = 24;
    auto builtAt = [](const Vec3& offset) {
        RefPtr<SimpleCollisionMesh> mesh(new SimpleCollisionMesh());
        bumpyGrid(*mesh, offset, c_cells);
        mesh->build();
        return mesh;
    };
    const Vec3 out(200, 0, 300);
    const Vec3 far(10000, 0, 12000);
    RefPtr<SimpleCollisionMesh> nearMesh = builtAt(Vec3());
    RefPtr<SimpleCollisionMesh> outMesh = builtAt(out);
    RefPtr<SimpleCollisionMesh> farMesh = builtAt(far);
    EXPECT_EQ(farMesh->getBoundingBox().min.x, 0.0f);
    ASSERT_GT(nearMesh->getTree().getNodeCount(), 100u);
    EXPECT_EQ(farMesh->getTree().getNodeCount(), outMesh->getTree().getNodeCount());
    EXPECT_TRUE(splitAlike(outMesh->getTree().getRoot(), farMesh->getTree().getRoot(), far - out));

    struct Segment {
        Vec3 start;
        Vec3 direction;
    } segments[] = {
        {{3.3f, 5, 7.6f}, {0, -10, 0}},       {{12.1f, 3, 0.4f}, {0.5f, -6, 0.25f}},
        {{0.2f, 2, 23.7f}, {4, -4, -3}},      {{20.5f, 0.6f, 11.5f}, {-9, -0.2f, 2}},
        {{8.8f, -1, 8.8f}, {0, 10, 0}},       {{30, 5, 30}, {0, -10, 0}},
        {{16.05f, 4, 9.95f}, {0.01f, -8, 0}}, {{5.5f, 1.9f, 5.5f}, {0.1f, -0.3f, 0.1f}},
    };
    int hits = 0;
    for (const Segment& s : segments) {
        int32_t nearMaterial = 5;
        int32_t farMaterial = 5;
        Query a(*nearMesh, s.start, s.direction, &nearMaterial);
        Query b(*farMesh, s.start + far, s.direction, &farMaterial);
        ASSERT_EQ(a.hit, b.hit) << s.start;
        if (!a.hit)
            continue;
        ++hits;
        EXPECT_LT(a.position.distance(b.position - far), 0.01f) << s.start;
        EXPECT_LT(a.normal.distance(b.normal), 1e-5f) << s.start;
        EXPECT_NEAR(a.distance, b.distance, 0.01f) << s.start;
        EXPECT_EQ(nearMaterial, farMaterial) << s.start;
    }
    EXPECT_EQ(hits, 5);
}

TEST(SimpleCollisionMesh, SavedMeshReadsBackTheSame)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) {
        for (int i = 0; i < 40; ++i)
            addFloor(m, static_cast<float>(i % 8), 0, static_cast<float>(i / 8), 0.4f, static_cast<uint16_t>(i));
    });
    std::string bytes = saved(*mesh);
    bool ok = false;
    RefPtr<SimpleCollisionMesh> copy = loaded(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(saved(*copy), bytes);
    EXPECT_EQ(copy->getVertexCount(), 120u);
    EXPECT_EQ(copy->getFaceCount(), 40u);
    EXPECT_EQ(copy->getVertices()[5].material, 1);
    int32_t material = -1;
    Query q(*copy, Vec3(3, 1, 2), Vec3(0, -2, 0), &material);
    ASSERT_TRUE(q.hit);
    EXPECT_EQ(material, 19);
}

TEST(SimpleCollisionMesh, OtherVersionsAreRefused)
{
    RefPtr<SimpleCollisionMesh> mesh = built(twoFloors);
    std::string bytes = saved(*mesh);
    for (uint32_t version : {4u, 6u}) {
        put<uint32_t>(bytes, 0, version);
        MessageCapture capture;
        bool ok = true;
        loaded(bytes, ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(capture.contains(DTWarning, "Invalid version " + std::to_string(version) +
                                                    " in SimpleCollisionMesh, expected: 5"));
    }
}

namespace {

// Byte offsets in the saved form of a mesh of V vertices and F faces.
struct Layout {
    size_t vertexCount = 4;
    size_t faces;
    size_t tree;
    size_t treeFaces;
    size_t root;

    Layout(uint32_t v, uint32_t f)
    {
        faces = 8 + 16 * size_t(v);
        tree = faces + 4 + 8 * size_t(f);
        treeFaces = tree + 12;
        root = treeFaces + 32 * size_t(f);
    }
};

// A mesh of three vertices and no faces whose tree is one chain of front
// children, depth nodes below the root.
std::string chainTree(uint32_t depth)
{
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(5);
    u32(3);
    out += std::string(3 * 16, '\0');
    u32(0);
    // The tree: no list entries, depth nodes, no faces.
    u32(0);
    u32(depth);
    u32(0);
    for (uint32_t i = 0; i <= depth; ++i) {
        out += std::string(24, '\0');
        u32(0);
        out += i < depth ? std::string("\x01\x00", 2) : std::string(2, '\0');
    }
    return out;
}

} // namespace

TEST(SimpleCollisionMesh, DataTheStreamDoesNotHoldIsRefused)
{
    RefPtr<SimpleCollisionMesh> mesh = built([](SimpleCollisionMesh& m) {
        for (int i = 0; i < 12; ++i)
            addFloor(m, static_cast<float>(i), 0, 0, 0.4f, 1);
    });
    const std::string good = saved(*mesh);
    Layout at(mesh->getVertexCount(), mesh->getFaceCount());
    uint32_t nodes = get<uint32_t>(good, at.tree + 4);
    // The first node that lists faces (inner nodes are 30 bytes long).
    size_t leaf = at.root;
    while (get<uint32_t>(good, leaf + 24) == 0)
        leaf += 24 + 4 + 2;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"vertex count over 65536", at.vertexCount, 65537},
        {"vertex count over the bytes", at.vertexCount, 1000},
        {"face count over the bytes", at.faces, 100000},
        {"face naming a missing vertex", at.faces + 4, 36u << 16},
        {"tree face count over the bytes", at.tree + 8, 0x10000000},
        {"tree face naming a missing vertex", at.treeFaces + 20, 36},
        {"fewer nodes declared", at.tree + 4, nodes - 1},
        {"no list entries declared", at.tree, 0},
        {"node list over the bytes", at.root + 24, 0x40000000},
        {"node listing a missing face", leaf + 28, 12},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        put<uint32_t>(bad, c.offset, c.value);
        MessageCapture capture;
        bool ok = true;
        RefPtr<SimpleCollisionMesh> copy = loaded(bad, ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(capture.texts(DTWarning).empty()) << c.what;
        EXPECT_EQ(copy->getVertexCount(), 0u) << c.what;
    }
    // Cut anywhere: refused, never read past the end.
    for (size_t size = 0; size < good.size(); ++size) {
        MessageCapture capture;
        bool ok = true;
        loaded(good.substr(0, size), ok);
        EXPECT_FALSE(ok) << size;
    }
}

TEST(SimpleCollisionMesh, TreeDepthIsBounded)
{
    bool ok = false;
    loaded(chainTree(c_bspMaxDepth), ok);
    EXPECT_TRUE(ok);
    MessageCapture capture;
    loaded(chainTree(c_bspMaxDepth + 1), ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(capture.contains(DTWarning, "Invalid collision tree: the tree is too deep"));
}

TEST(GeomCollisionModule, RegistersTheThreeClassesInOrder)
{
    RefPtr<IModule> module(createModule_Engine_GeomCollision());
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    struct Expected {
        uint32_t classId;
        const char* identifier;
        uint32_t iid;
    } expected[] = {
        {0xeb97c2fa, "tovi.kov2.geom.CollisionMesh.Simple", IVectorCollider::c_iid},
        {0x62fcc2fe, "tovi.kov2.geom.CollisionMesh.Grid", IVectorCollider::c_iid},
        {0x99c3c2fc, "tovi.kov2.geom.PortalMesh.standard", world::IPortalMesh::c_iid},
    };
    ASSERT_EQ(classes.size(), std::size(expected));
    RefPtr<IModule> outer(createModule_Engine_GeomCollision());
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].classId);
        EXPECT_EQ(classes[i].classIdentifier, expected[i].identifier);
        IBase* streamable = classes[i].factory(IStreamable::c_iid, nullptr);
        ASSERT_NE(streamable, nullptr);
        EXPECT_EQ(static_cast<IStreamable*>(streamable)->getClassId(), expected[i].classId);
        EXPECT_NE(streamable->queryInterface(IStreamable::c_iidAlt), nullptr);
        EXPECT_NE(streamable->queryInterface(expected[i].iid), nullptr);
        streamable->release();
        EXPECT_EQ(classes[i].factory(expected[i].iid, outer.get()), nullptr);
        EXPECT_EQ(classes[i].factory(0x12345678, nullptr), nullptr);
    }
    // Only the simple mesh hands out its collision data; the portal mesh is no collider.
    IBase* grid = classes[1].factory(IVectorCollider::c_iid, nullptr);
    EXPECT_EQ(grid->queryInterface(ICollisionLods::c_iid), nullptr);
    EXPECT_NE(grid->queryInterface(0x852dc2fd), nullptr);
    grid->release();
    EXPECT_EQ(classes[2].factory(IVectorCollider::c_iid, nullptr), nullptr);
    IBase* portals = classes[2].factory(world::IPortalMesh::c_iid, nullptr);
    EXPECT_NE(portals->queryInterface(world::IPortalCollider::c_iid), nullptr);
    portals->release();
}
