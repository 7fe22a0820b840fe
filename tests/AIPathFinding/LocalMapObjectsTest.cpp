// Local map generation over the world's objects: collision meshes cut at
// the slice heights or by an AI mesh, what the AI object's information types
// and plug-ins change, structures opened by their cover polygons, cells
// cleared under walkable surfaces, and the debug pictures.
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/World/TestWorld.h"
#include "Engine/WorldObjTemplBase/StandInGame.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::GeometryScope;
using halvo::test::MemoryFiles;
using halvo::test::MessageCapture;

namespace {

// Class id given to the m_obstacle template. In the table of cases below, an object of that
// template is cut or left out by the obstacles argument of generate(), while a crate is cut even
// when that argument is false.
constexpr uint32_t c_obstacleClass = 38063;

// A collision box [min, max] in its object's frame whose collider answers
// vertical rays over the box.
class BoxGeometry : public halvo::test::TestGeometry {
public:
    BoxGeometry(const Vec3& min, const Vec3& max, uint16_t material = 0) : TestGeometry(8.0f), m_min(min), m_max(max)
    {
        // Both fields belong to the base class and are set before the mesh is built; levels also
        // decides below which level reports the mesh.
        solidRadius = 0.0f; // answer the collider and collision-level interfaces
        levels = 2;
        for (int i = 0; i < 8; ++i)
            m_vertices.push_back({Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z)});
        // Corner i takes the maximum of x, y and z where bits 0, 1 and 2 of i are set, so corner 5
        // is (max.x, min.y, max.z). The table depends on that numbering: {0, 1, 3, 2} is the side
        // at min.z. Splitting the six quads along q[0] to q[2] gives twelve triangles, all with
        // the box's one material.
        const uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : quads) {
            m_faces.push_back({{q[0], q[1], q[2]}, material});
            m_faces.push_back({{q[0], q[2], q[3]}, material});
        }
    }

    // With levels at 2 the mesh is reported at level 1 and level 0 counts zero vertices and faces,
    // so a caller has to select the last level before it reads the mesh.
    uint32_t getVertexCount() override { return level == levels - 1 ? uint32_t(m_vertices.size()) : 0; }
    const geom::BspVertex* getVertices() override { return m_vertices.data(); }
    uint32_t getFaceCount() override { return level == levels - 1 ? uint32_t(m_faces.size()) : 0; }
    const geom::CollisionFace* getFaces() override { return m_faces.data(); }
    // Direction is the full length of the ray, so start + direction is its end. The box is moved
    // by the translation of the world matrix alone, which suits unrotated objects, and x and z are
    // tested at the start point only. Touching a side counts as a hit. The output parameters are
    // left unwritten, so a caller can use nothing but the returned bool.
    bool collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3&, Vec3&, float&, float&,
                 float&, int32_t*) override
    {
        const Vec3 at = world.getTranslation();
        const float lowY = std::min(start.y, start.y + direction.y);
        const float highY = std::max(start.y, start.y + direction.y);
        return start.x >= at.x + m_min.x && start.x <= at.x + m_max.x && start.z >= at.z + m_min.z &&
               start.z <= at.z + m_max.z && lowY <= at.y + m_max.y && highY >= at.y + m_min.y;
    }

private:
    Vec3 m_min, m_max;
    std::vector<geom::BspVertex> m_vertices;
    std::vector<geom::CollisionFace> m_faces;
};

// Cover made of polygons that a test fills in. The vertices are given in the frame of the object
// that owns the cover, and a polygon needs at least one vertex because its first one is also its
// reference point.
class CoverDouble : public IPICover {
public:
    int32_t getPolygonCount() override { return int32_t(polygons.size()); }
    int32_t getVertexCount(int32_t p) override { return int32_t(polygons[size_t(p)].size()); }
    Vec3 getVertex(int32_t p, int32_t k) override { return polygons[size_t(p)][size_t(k)]; }
    Vec3 getNormal(int32_t) override { return Vec3(0, 0, 1); }
    Vec3 getReferencePoint(int32_t p) override { return polygons[size_t(p)][0]; }
    std::vector<std::vector<Vec3>> polygons;
};

// AI object whose answers a test can change between two runs of generate(), since the fields are
// read at the moment of the call.
class AIObjectDouble : public RefCounted<IAIObject> {
public:
    // The shift binds tighter than the mask, so this reads bit number type; the type must lie in 0
    // to 31. With types at 1u << 3, type 3 gives true and type 2 gives false.
    bool hasInformationType(int32_t type) override { return (types >> type & 1u) != 0; }
    bool hasPlugIn(int32_t slot) override { return slot == PSMobile ? mobile : slot == PSCover && cover != nullptr; }
    IPICover* getCoverPlugIn() override { return cover; }

    uint32_t types = 0;
    bool mobile = false;
    // Not owned: whoever sets it must keep the cover alive while a map is being generated.
    IPICover* cover = nullptr;
};

class MeshLoaderDouble : public IAIMeshLoader {
public:
    // Objects other than the target get null, meaning that they have no AI mesh.
    const AIMesh* getAIMesh(IObject* object) override { return object == target ? &mesh : nullptr; }
    IObject* target = nullptr;
    AIMesh mesh;
};

class LocalMapObjectsTest : public ::testing::Test {
protected:
    // Clearing the current game means that no material damages until a test sets up a game of its
    // own.
    LocalMapObjectsTest() { setCurrentGame(nullptr); }
    ~LocalMapObjectsTest() override
    {
        // The fixture keeps the reference from each new until here, so the pointers that giveAI()
        // returns stay usable for the whole test body, whatever the objects do with theirs.
        for (AIObjectDouble* ai : m_aiObjects)
            ai->release();
        m_terrain->release();
    }

    // Takes over the caller's reference to geometry, which must not be used after the call. A null
    // geometry gives an object without a collision mesh.
    IObject* place(halvo::test::TestTemplate& objectTemplate, const Vec3& position, BoxGeometry* geometry)
    {
        IObject* object = objectTemplate.createObject();
        if (geometry != nullptr) {
            object->setComponent(c_iidGeometry, geometry->asComponent());
            geometry->release();
        }
        object->setAbsolutePosition(position);
        return object;
    }
    IObject* placeBox(halvo::test::TestTemplate& objectTemplate, const Vec3& position, uint16_t material = 0)
    {
        // The position is the box's minimum corner, not its centre: at (20, 0, 20) the box spans
        // 20 to 24 in x and z and 0 to 2 in height.
        return place(objectTemplate, position, new BoxGeometry(Vec3(0, 0, 0), Vec3(4, 2, 4), material));
    }
    AIObjectDouble* giveAI(IObject* object, std::initializer_list<int32_t> types)
    {
        auto* ai = new AIObjectDouble;
        // Types are bit numbers here and not masks, so several of them can be combined in the one
        // field.
        for (int32_t type : types)
            ai->types |= 1u << type;
        object->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        m_aiObjects.push_back(ai);
        return ai;
    }
    // Level 0 of a fresh infantry map over 32 x 32 units.
    std::vector<std::string> generate(float footprint, uint32_t flags = LMFObjects, bool obstacles = true)
    {
        // A new map for each call keeps runs independent, so a test can change the world or an AI
        // object and compare the results. The two fives are powers of two for the side lengths, 32
        // by 32 units.
        LocalMap map("Infantry", m_terrain, false, 1.0f, 45.0f, 0, 1, 5, 5);
        // Both heights pass through the walls of a box that stands on height 0 and is 2 high, and
        // miss its top and bottom faces.
        const float slices[2] = {0.5f, 1.5f};
        map.generate(makeDiscFootprint(footprint), {}, slices, 2, flags, obstacles);
        std::vector<std::string> rows;
        for (int32_t z = 0; z < 32; ++z) {
            std::string row;
            for (int32_t x = 0; x < 32; ++x)
                row += map.getLevelMap(0)->getPixel(x, z) != 0 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    static int32_t blocked(const std::vector<std::string>& rows)
    {
        int32_t count = 0;
        for (const std::string& row : rows)
            count += int32_t(std::count(row.begin(), row.end(), '#'));
        return count;
    }
    // Rows 19 to 25, columns 19 to 25: the box at (20, 20) and a unit around it.
    static std::vector<std::string> aroundBox(const std::vector<std::string>& rows)
    {
        std::vector<std::string> out;
        for (int z = 19; z <= 25; ++z)
            out.push_back(rows[size_t(z)].substr(19, 7));
        return out;
    }

    // Declared first, so that they outlive the world's objects.
    halvo::test::TestTemplate m_crate{"Crate"};
    halvo::test::TestTemplate m_obstacle{"Barrier", c_obstacleClass};
    // Each test makes its world (tables one a case) after these.
    GeometryScope m_geometry{5, 5};
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    std::vector<AIObjectDouble*> m_aiObjects;
};

// The walls at 20 and 24 both take a cell, so a box 4 units wide draws a ring of 5 by 5 cells: 4 *
// 5 - 4 = 16 blocked and nine free inside.
const std::vector<std::string> c_outline = {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."};

} // namespace

TEST_F(LocalMapObjectsTest, WallsCutAtTheSliceHeightsDrawTheOutlineWithTheFootprint)
{
    halvo::test::TestWorld world;
    placeBox(m_crate, Vec3(20, 0, 20));
    std::vector<std::string> rows = generate(0.0f);
    EXPECT_EQ(aroundBox(rows), c_outline);
    EXPECT_EQ(blocked(rows), 16);

    // A footprint of 1 is a plus of five cells around each drawn point. It widens the ring by one
    // cell on both sides: the corners of the 7 by 7 window stay free, and so does (22, 22), which
    // lies two cells from the walls.
    rows = generate(1.0f);
    EXPECT_EQ(aroundBox(rows),
              (std::vector<std::string>{".#####.", "#######", "#######", "###.###", "#######", "#######", ".#####."}) );
}

TEST_F(LocalMapObjectsTest, WhatTheAIObjectSaysDecidesWhetherAnObjectIsCut)
{
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        bool mobile;
        bool obstacleTemplate;
        bool obstacleFlag;
        int32_t blocked;
    };
    // The last two rows belong together: the obstacle flag is false in both, yet only the object
    // of the obstacle template disappears.
    const Case cases[] = {
        {"no AI object types", {}, false, false, true, 16},
        {"ITNoRender", {ai::ITNoRender}, false, false, true, 0},
        {"a Mobile plug-in", {}, true, false, true, 0},
        {"an obstacle counted", {}, false, true, true, 16},
        {"an obstacle left out", {}, false, true, false, 0},
        {"an unrelated type", {ai::ITVegetation}, false, false, false, 16},
    };
    for (const Case& c : cases) {
        // A world per case, so that the box of the previous case is not cut again.
        halvo::test::TestWorld world;
        IObject* object = placeBox(c.obstacleTemplate ? m_obstacle : m_crate, Vec3(20, 0, 20));
        // The types follow in a loop because an initializer_list cannot be made from the vector in
        // the table; back() is the AI object that giveAI() has just added.
        giveAI(object, {})->mobile = c.mobile;
        for (int32_t type : c.types)
            m_aiObjects.back()->types |= 1u << type;
        EXPECT_EQ(blocked(generate(0.0f, LMFObjects, c.obstacleFlag)), c.blocked) << c.what;
    }
}

TEST_F(LocalMapObjectsTest, NoChildRenderStopsTheWalkAndScaleRenderHalvesTheFootprint)
{
    halvo::test::TestWorld world;
    // The holder has no geometry of its own, so whatever is drawn comes from the child.
    IObject* holder = m_crate.createObject();
    holder->setAbsolutePosition(Vec3(20, 0, 20));
    IObject* child = placeBox(m_crate, Vec3(20, 0, 20));
    holder->addChild(child);
    // Set again after attaching, so that the box stands at (20, 0, 20) however addChild() treats
    // the position.
    child->setAbsolutePosition(Vec3(20, 0, 20));
    AIObjectDouble* ai = giveAI(holder, {ai::ITNoChildRender});
    EXPECT_EQ(blocked(generate(0.0f)), 0);
    ai->types = 0;
    EXPECT_EQ(blocked(generate(0.0f)), 16);

    const int32_t full = blocked(generate(2.0f));
    giveAI(child, {ai::ITScaleRender});
    // The lower bound shows that a smaller footprint is still drawn, since the bare outline has 16
    // cells. A footprint of 1 around this box covers 49 - 4 - 1 = 44.
    const int32_t halved = blocked(generate(2.0f));
    EXPECT_LT(halved, full);
    EXPECT_GT(halved, 16);
}

TEST_F(LocalMapObjectsTest, StructuresAreCutLastWithoutFootprintAndTheirCoverOpensPassages)
{
    halvo::test::TestWorld world;
    IObject* bunker = placeBox(m_crate, Vec3(20, 0, 20));
    AIObjectDouble* ai = giveAI(bunker, {ai::ITStructure});
    EXPECT_EQ(aroundBox(generate(1.0f)), c_outline) << "a structure takes no footprint";

    CoverDouble door;
    // The door lies in the wall at local z = 0 and runs from x = 1 to 3, which is columns 21 to 23
    // of row 20 on the map. Those three cells are opened, while the corner cells 20 and 24 stay
    // blocked.
    door.polygons = {{Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(3, 2, 0), Vec3(1, 2, 0)}};
    ai->cover = &door;
    EXPECT_EQ(aroundBox(generate(1.0f)),
              (std::vector<std::string>{".......", ".#...#.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}));
    // The same structure is now treated like an ordinary object: it takes the footprint, and its
    // door opens nothing.
    EXPECT_EQ(aroundBox(generate(1.0f, LMFObjects, false)),
              (std::vector<std::string>{".#####.", "#######", "#######", "###.###", "#######", "#######", ".#####."}))
        << "without the obstacle flag nothing is deferred";
}

TEST_F(LocalMapObjectsTest, AnAIMeshCutsInsteadOfTheSlices)
{
    halvo::test::TestWorld world;
    IObject* object = placeBox(m_crate, Vec3(20, 0, 20));
    MeshLoaderDouble loader;
    loader.target = object;
    // A level square at height 1, half way up the box and one unit wider on each side, so it
    // passes through all four walls and gives the same 16 cells as a slice would.
    const geom::BspVertex plane[4] = {{Vec3(-1, 1, -1)}, {Vec3(5, 1, -1)}, {Vec3(5, 1, 5)}, {Vec3(-1, 1, 5)}};
    const geom::CollisionFace faces[2] = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    // The mesh points into the two local arrays, which therefore have to outlive the call of
    // generate().
    loader.mesh = {4, plane, 2, faces};
    LocalMap map("Infantry", m_terrain, false, 1.0f, 45.0f, 0, 1, 5, 5);
    const float high[2] = {10.0f, 20.0f}; // above the box: the slices alone cut nothing
    map.generate(makeDiscFootprint(0.0f), {}, high, 2, LMFObjects, true);
    int32_t count = 0;
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x)
            count += int32_t(map.getLevelMap(0)->getPixel(x, z));
    EXPECT_EQ(count, 16);
    // Column 24 is the wall at the box's maximum x, so the mesh was placed in the object's frame
    // and reached the far side.
    EXPECT_EQ(map.getLevelMap(0)->getPixel(24, 22), 1u);
}

TEST_F(LocalMapObjectsTest, CellsUnderAWalkableSurfaceAreClearedAndItsOutlineStays)
{
    halvo::test::TestWorld world;
    m_terrain->material = 5;
    halvo::test::StandInGame game;
    // With the ground's material set to the damaging one, the landscape pass blocks all 1024
    // cells. The box has material 0, so its top does not damage.
    game->materialToGiveDamage = 5; // all ground damages
    placeBox(m_crate, Vec3(20, 0, 20));
    std::vector<std::string> rows = generate(0.0f, LMFLandscape | LMFObjects | LMFTriRemoval);
    // The nine cells freed are columns and rows 21 to 23, strictly inside the walls: 1024 - 9 =
    // 1015.
    EXPECT_EQ(blocked(rows), 32 * 32 - 9);
    EXPECT_EQ(aroundBox(rows), (std::vector<std::string>{"#######", "#######", "##...##", "##...##", "##...##",
                                                        "#######", "#######"}));
    EXPECT_EQ(blocked(generate(0.0f, LMFLandscape | LMFObjects)), 32 * 32) << "nothing is cleared without flag 8";
}

TEST_F(LocalMapObjectsTest, ObjectsOffTheMapAreReportedAndSkippedFacesAndPicturesFollowTheirRules)
{
    {
        halvo::test::TestWorld world;
            placeBox(m_crate, Vec3(-5, 0, 10));
        // Capturing starts after the object is placed, so the single message counted below comes
        // from the generation.
        MessageCapture capture;
        EXPECT_EQ(blocked(generate(0.0f)), 0);
        ASSERT_EQ(capture.texts(DTAssert).size(), 1u);
    EXPECT_EQ(capture.texts(DTAssert)[0], "Object: Crate position is invalid -5/0/10. Press ignore");
    }
    {
        halvo::test::TestWorld world;
        placeBox(m_crate, Vec3(20, 0, 20), 99);
        EXPECT_EQ(blocked(generate(0.0f)), 0) << "faces of material 99 are not cut";
    }
    halvo::test::TestWorld world;
    // Different extents in x and z make swapped axes show up in the picture. The larger one is 5,
    // so the side becomes 8 and the file has 8 * 8 = 64 bytes.
    place(m_crate, Vec3(8, 0, 8), new BoxGeometry(Vec3(0, 0, 0), Vec3(5, 2, 3)));
    MemoryFiles files;
    generate(0.0f, LMFObjectImages);
    const std::string picture = files.get("ObjectImages/Crate8BitPow2.raw");
    ASSERT_EQ(picture.size(), 64u);
    // The length is passed explicitly because the expected row ends in zero bytes. The wall at z =
    // 0 covers x from 0 to 5, which makes six set pixels.
    EXPECT_EQ(picture.substr(0, 8), std::string("\x7f\x7f\x7f\x7f\x7f\x7f\0\0", 8));
    // Row 1, column 5: the wall at the box's maximum x.
    EXPECT_EQ(picture[8 + 5], '\x7f');
}
