// The portal mesh: its fan triangles, which portal a crossing reports in
// either direction, its versions, the accessors' bounds, the builder, and the
// data it refuses. Portal data comes from the generator's portal writer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/PortalMesh.h"
#include "Engine/Math/Mat4.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// Two doors 2 wide and 2 high in the planes z = 0 and z = -2, their fronts
// to +z, and a triangle and a two-vertex portal beside them.
const char* const c_portals = R"(
doors = [[(-1.0, 0.0, 0.0), (-1.0, 2.0, 0.0), (1.0, 2.0, 0.0), (1.0, 0.0, 0.0)],
         [(-1.0, 0.0, -2.0), (-1.0, 2.0, -2.0), (1.0, 2.0, -2.0), (1.0, 0.0, -2.0)],
         [(3.0, 0.0, 0.0), (3.0, 2.0, 0.0), (5.0, 0.0, 0.0)],
         [(7.0, 0.0, 0.0), (7.0, 2.0, 0.0)]]
)";

// Made once per version.
const std::string& portalBytes(int version)
{
    static std::map<int, std::string> made;
    std::string& bytes = made[version];
    if (bytes.empty())
        bytes = generatorBytes(std::string(c_portals) + "data = make_demo.portal_mesh(doors, version=" +
                               std::to_string(version) + ")");
    return bytes;
}

RefPtr<PortalMesh> loadedPortals(const std::string& bytes, bool& ok)
{
    RefPtr<PortalMesh> mesh(new PortalMesh());
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(bytesOf(bytes), OARead));
    ok = mesh->load(stream.get());
    return mesh;
}

RefPtr<PortalMesh> doors(int version = 4)
{
    bool ok = false;
    RefPtr<PortalMesh> mesh = loadedPortals(portalBytes(version), ok);
    EXPECT_TRUE(ok) << version;
    return mesh;
}

struct Crossing {
    bool hit = false;
    int32_t portal = -1;
    Vec3 normal;
    Vec3 position;
    float value = 123.0f;

    Crossing(world::IPortalCollider* collider, const Vec3& p0, const Vec3& p1, bool forward,
             const Mat4& world = Mat4::identity())
    {
        hit = collider->collide(portal, normal, position, value, world, p0, p1, forward);
    }
};

world::IPortalCollider* colliderOf(PortalMesh* mesh)
{
    return static_cast<world::IPortalCollider*>(mesh->queryInterface(world::IPortalCollider::c_iid));
}

// Each fan triangle of the tree: its three vertex indexes and its portal.
std::vector<std::vector<int32_t>> treeFaces(const PortalMesh& mesh)
{
    std::vector<std::vector<int32_t>> faces;
    for (uint32_t i = 0; i < mesh.getTree().getFaceCount(); ++i) {
        const BspFace& f = mesh.getTree().getFaces()[i];
        faces.push_back({f.vertices[0], f.vertices[1], f.vertices[2], f.material});
    }
    return faces;
}

} // namespace

TEST(PortalMesh, PortalsBecomeFanTrianglesThatReportTheirPortal)
{
    RefPtr<PortalMesh> mesh = doors();
    std::vector<std::vector<int32_t>> expected{{0, 1, 2, 0}, {0, 2, 3, 0}, {4, 5, 6, 1}, {4, 6, 7, 1}, {8, 9, 10, 2}};
    EXPECT_EQ(treeFaces(*mesh), expected);
    EXPECT_EQ(mesh->getBoundingBox().min, Vec3(-1, 0, -2));
    EXPECT_EQ(mesh->getBoundingBox().max, Vec3(7, 2, 0));

    // Through the triangle (0, 1, 2) and through (0, 2, 3) of the first door,
    // and through the triangle portal.
    struct Case {
        Vec3 p0, p1;
        int32_t portal;
    } cases[] = {
        {Vec3(-0.5f, 1.5f, 1), Vec3(-0.5f, 1.5f, -1), 0},
        {Vec3(0.5f, 0.5f, 1), Vec3(0.5f, 0.5f, -1), 0},
        {Vec3(3.5f, 0.5f, 1), Vec3(3.5f, 0.5f, -1), 2},
    };
    for (const Case& c : cases) {
        Crossing x(colliderOf(mesh.get()), c.p0, c.p1, true);
        ASSERT_TRUE(x.hit);
        EXPECT_EQ(x.portal, c.portal);
        EXPECT_EQ(x.normal, Vec3(0, 0, 1));
        EXPECT_FLOAT_EQ(x.position.z, 0.0f);
        EXPECT_FLOAT_EQ(x.value, -1.0f);
    }

    // Placed by a world matrix: a quarter turn about y and a move.
    Mat4 world;
    world.setIdentity();
    world.setRotationY(90.0f);
    world.setRow(3, Vec3(10, 0, 0));
    Vec3 front = world.transformPoint(Vec3(0.5f, 0.5f, 1));
    Vec3 back = world.transformPoint(Vec3(0.5f, 0.5f, -1));
    Crossing turned(colliderOf(mesh.get()), front, back, true, world);
    ASSERT_TRUE(turned.hit);
    EXPECT_EQ(turned.portal, 0);
    Vec3 normal = world.transformVector(Vec3(0, 0, 1));
    EXPECT_NEAR(turned.normal.x, normal.x, 1e-6f);
    EXPECT_NEAR(turned.normal.z, normal.z, 1e-6f);
    Vec3 at = world.transformPoint(Vec3(0.5f, 0.5f, 0));
    EXPECT_NEAR(turned.position.x, at.x, 1e-5f);
    EXPECT_NEAR(turned.position.z, at.z, 1e-5f);
}

TEST(PortalMesh, TheCrossingNearestToP0BothWaysAndNeverFromTheBack)
{
    RefPtr<PortalMesh> mesh = doors();
    world::IPortalCollider* collider = colliderOf(mesh.get());
    // Forward from the front: both doors crossed from their fronts; the first is nearer to p0.
    Crossing forward(collider, Vec3(0, 1, 1), Vec3(0, 1, -3), true);
    ASSERT_TRUE(forward.hit);
    EXPECT_EQ(forward.portal, 0);
    EXPECT_FLOAT_EQ(forward.value, -3.0f);
    // Backward, p0 behind both doors: the segment runs from p1 to p0, and the
    // door nearer to p0 (the second) is kept.
    Crossing backward(collider, Vec3(0, 1, -3), Vec3(0, 1, 1), false);
    ASSERT_TRUE(backward.hit);
    EXPECT_EQ(backward.portal, 1);
    EXPECT_FLOAT_EQ(backward.value, -1.0f);
    // From the back (relative to the direction tested): never.
    EXPECT_FALSE(Crossing(collider, Vec3(0, 1, -3), Vec3(0, 1, 1), true).hit);
    EXPECT_FALSE(Crossing(collider, Vec3(0, 1, 1), Vec3(0, 1, -3), false).hit);
    // The two-vertex portal is counted and readable, but never crossed.
    EXPECT_EQ(mesh->getPortalCount(), 4);
    EXPECT_EQ(mesh->getPortalVertexCount(3), 2);
    EXPECT_FALSE(Crossing(collider, Vec3(7, 1, 1), Vec3(7, 1, -1), true).hit);
    // Missing the box: false, and the value is left alone.
    Crossing away(collider, Vec3(0, 10, 1), Vec3(0, 10, -1), true);
    EXPECT_FALSE(away.hit);
    EXPECT_EQ(away.value, 123.0f);
}

TEST(PortalMesh, EveryVersionAnswersAlike)
{
    std::vector<RefPtr<PortalMesh>> meshes;
    for (int version : {1, 2, 3, 4})
        meshes.push_back(doors(version));
    for (const RefPtr<PortalMesh>& mesh : meshes)
        EXPECT_EQ(treeFaces(*mesh), treeFaces(*meshes.back()));
    const Vec3 points[] = {Vec3(0, 1, 1), Vec3(0, 1, -3), Vec3(-0.9f, 1.9f, 0.5f), Vec3(4, 0.2f, 3),
                           Vec3(4, 0.2f, -3), Vec3(0.99f, 0.01f, -1)};
    for (const Vec3& p0 : points)
        for (const Vec3& p1 : points)
            for (bool forward : {true, false}) {
                Crossing last(colliderOf(meshes.back().get()), p0, p1, forward);
                for (const RefPtr<PortalMesh>& mesh : meshes) {
                    Crossing x(colliderOf(mesh.get()), p0, p1, forward);
                    EXPECT_EQ(x.hit, last.hit);
                    EXPECT_EQ(x.portal, last.portal);
                    EXPECT_EQ(x.position, last.position);
                    EXPECT_EQ(x.value, last.value);
                }
            }

    // The tree saved with version 4 reads back as it was written.
    auto out = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
    ASSERT_TRUE(meshes[0]->save(stream.get()));
    EXPECT_EQ(std::string(out->begin(), out->end()), portalBytes(4));
}

TEST(PortalMesh, NoPortals)
{
    MessageCapture capture;
    bool ok = false;
    RefPtr<PortalMesh> mesh =
        loadedPortals(generatorBytes("data = make_demo.portal_mesh([], version=1)"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(mesh->getBoundingBox().min, Vec3());
    EXPECT_EQ(mesh->getBoundingBox().max, Vec3());
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"PortalMesh has very small boundingbox"});
    EXPECT_EQ(mesh->getPortalCount(), 0);
    EXPECT_FALSE(Crossing(colliderOf(mesh.get()), Vec3(0, 1, 0), Vec3(0, -1, 0), true).hit);
    EXPECT_FALSE(Crossing(colliderOf(mesh.get()), Vec3(0, 1, 0), Vec3(0, -1, 0), false).hit);
}

TEST(PortalMesh, AccessorsStayInTheirLists)
{
    RefPtr<PortalMesh> mesh = doors();
    world::IPortalMesh* portals = mesh.get();
    std::vector<Vec3> polygon;
    portals->getPortalPolygon(1, polygon);
    ASSERT_EQ(polygon.size(), 4u);
    EXPECT_EQ(polygon[2], Vec3(1, 2, -2));
    EXPECT_EQ(portals->getPortalVertex(2, 2), Vec3(5, 0, 0));

    // Past either list: the assertion, then 0, nothing or the zero vector.
    MessageCapture capture;
    EXPECT_EQ(portals->getPortalVertexCount(4), 0);
    EXPECT_EQ(portals->getPortalVertexCount(-1), 0);
    polygon.assign(1, Vec3(9, 9, 9));
    portals->getPortalPolygon(7, polygon);
    EXPECT_EQ(polygon, std::vector<Vec3>{Vec3(9, 9, 9)});
    EXPECT_EQ(portals->getPortalVertex(4, 0), Vec3());
    EXPECT_EQ(portals->getPortalVertex(0, 4), Vec3());
    EXPECT_EQ(portals->getPortalVertex(0, -1), Vec3());
    std::vector<std::string> expressions;
    for (const CapturedMessage& m : capture.messages())
        if (m.type == DTAssert)
            expressions.push_back(m.expression);
    EXPECT_EQ(expressions, (std::vector<std::string>{"portalIndex < m_portalPolygons.size()",
                                                     "portalIndex < m_portalPolygons.size()",
                                                     "index < m_portalPolygons.size()",
                                                     "portalIndex < m_portalPolygons.size()",
                                                     "vertexIndex < m_portalPolygons[portalIndex].size()",
                                                     "vertexIndex < m_portalPolygons[portalIndex].size()"}));
}

TEST(PortalMesh, OddVersionsAreReadOn)
{
    // Version 0 reads like 1, version 5 like 4, after the assertion.
    for (auto [version, like] : {std::pair<uint32_t, int>{0, 1}, {5, 4}}) {
        std::string bytes = portalBytes(like);
        put<uint32_t>(bytes, 0, version);
        MessageCapture capture;
        bool ok = false;
        RefPtr<PortalMesh> mesh = loadedPortals(bytes, ok);
        EXPECT_TRUE(ok) << version;
        ASSERT_EQ(capture.messages().size(), 1u) << version;
        EXPECT_EQ(capture.messages()[0].expression, "version >= 1 && version < 5");
        EXPECT_TRUE(Crossing(colliderOf(mesh.get()), Vec3(0, 1, 1), Vec3(0, 1, -1), true).hit) << version;
    }
}

TEST(PortalMesh, RefusedData)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a count past the bytes", [] {
             std::string b = portalBytes(1);
             put<uint32_t>(b, 4, 1000);
             return b;
         }()},
        {"a vertex count past the bytes", [] {
             std::string b = portalBytes(1);
             put<uint32_t>(b, 8, 0x10000000);
             return b;
         }()},
        {"a vertex that is not finite (version 1)", [nan] {
             std::string b = portalBytes(1);
             put<float>(b, 12, nan);
             return b;
         }()},
        {"portals far apart (version 3)",
         generatorBytes("data = make_demo.portal_mesh([[(0, 0, 0), (0, 1, 0), (1, 0, 0)], "
                        "[(200000, 0, 0), (200000, 1, 0), (200001, 0, 0)]], version=1)")},
        // Every pass sweeps the same twelve faces across 100000 units again.
        {"overlapping portals that split without end (version 1)",
         generatorBytes("data = make_demo.portal_mesh([[(0, 0, 0), (100000, 1, 0), (0, 0, 100000)]] * 12, version=1)")},
        {"a tree face of a portal the mesh does not have (version 4)", [] {
             // The first tree face's material follows the header, the polygons and the three counts.
             std::string b = portalBytes(4);
             size_t faces = 8 + (4 + 4 * 12) * 2 + (4 + 3 * 12) + (4 + 2 * 12) + 12;
             put<int32_t>(b, faces + 28, 9);
             return b;
         }()},
        {"a tree face past its portal's vertices (version 4)", [] {
             std::string b = portalBytes(4);
             size_t faces = 8 + (4 + 4 * 12) * 2 + (4 + 3 * 12) + (4 + 2 * 12) + 12;
             put<int32_t>(b, faces + 24, 4);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        bool ok = true;
        RefPtr<PortalMesh> mesh = loadedPortals(c.bytes, ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(capture.texts(DTWarning).empty()) << c.what;
        EXPECT_EQ(mesh->getPortalCount(), 0) << c.what;
    }
    // Cut anywhere: refused, never read past the end.
    for (int version : {1, 4}) {
        std::string whole = portalBytes(version);
        for (size_t size = 0; size < whole.size(); ++size) {
            bool ok = true;
            loadedPortals(whole.substr(0, size), ok);
            EXPECT_FALSE(ok) << version << " " << size;
        }
    }
}

TEST(PortalMesh, BuilderMergesPolygonsThatShareEdges)
{
    RefPtr<PortalMesh> mesh(new PortalMesh());
    PortalMeshBuilder* builder = mesh->beginBuild();
    // Two triangles of one square (sharing the edge 0-2), a lone triangle,
    // and a point inside the square that the hull drops.
    uint32_t a = builder->addVertex(Vec3(0, 0, 0));
    uint32_t b = builder->addVertex(Vec3(2, 0, 0));
    uint32_t c = builder->addVertex(Vec3(2, 2, 0));
    uint32_t d = builder->addVertex(Vec3(0, 2, 0));
    uint32_t e = builder->addVertex(Vec3(5, 0, 1));
    uint32_t f = builder->addVertex(Vec3(6, 0, 1));
    uint32_t g = builder->addVertex(Vec3(5, 1, 1));
    uint32_t inner = builder->addVertex(Vec3(1, 1, 0));
    builder->addPolygon({a, b, c});
    builder->addPolygon({a, c, inner, d});
    builder->addPolygon({e, f, g});
    mesh->endBuild();

    ASSERT_EQ(mesh->getPortalCount(), 2);
    std::vector<Vec3> square;
    mesh->getPortalPolygon(0, square);
    ASSERT_EQ(square.size(), 4u);
    for (const Vec3& corner : {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0), Vec3(0, 2, 0)}) {
        bool found = false;
        for (const Vec3& v : square)
            found = found || (std::fabs(v.x - corner.x) < 1e-5f && std::fabs(v.y - corner.y) < 1e-5f &&
                              std::fabs(v.z) < 1e-5f);
        EXPECT_TRUE(found) << corner.x << "," << corner.y;
    }
    EXPECT_EQ(mesh->getPortalVertexCount(1), 3);
    // The merged square is one portal of two fan triangles, crossed from the
    // side its first polygon's (v1 - v0) x (v2 - v0) points to.
    EXPECT_EQ(mesh->getTree().getFaceCount(), 3u);
    Crossing x(colliderOf(mesh.get()), Vec3(1.5f, 0.5f, 1), Vec3(1.5f, 0.5f, -1), true);
    ASSERT_TRUE(x.hit);
    EXPECT_EQ(x.portal, 0);
    EXPECT_FLOAT_EQ(x.normal.z, 1.0f);
}
