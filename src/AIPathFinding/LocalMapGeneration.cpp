// LocalMap::generate: the ten stages that build a vehicle's level maps from
// the live terrain and the world's objects. All drawing happens on level 0
// (temporary level maps stand in below the minimum level); object cuts go to
// a map buffer first and land on level 0 after the clearing stage.
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapCutting.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Mat4;
using kov2::Vec3;
using kov2::world::IObject;

namespace {

constexpr const char* c_localMapGenerationSource = "AIPathFinding\\LocalMap";
// cutObject passes over faces of this material, yet their vertices still count for the box whose
// lowest point the slice heights start from.
constexpr uint16_t c_skippedMaterial = 99;

void logStage(const std::string& name) { DebugMessage(kov2::DTDebug, c_localMapGenerationSource, __LINE__) << name; }

// A collision mesh read at its last level of detail, with the object whose
// geometry it is (the object itself or the owner that carries it).
struct CollisionShape {
    std::vector<kov2::geom::BspVertex> vertices;
    std::vector<kov2::geom::CollisionFace> faces;
    kov2::geom::IVectorCollider* collider = nullptr;
    IObject* holder = nullptr;
};

// Copies the mesh data of the geometry that findOwnerLodObject gives for the object. False means
// there is no collision mesh; a mesh with null vertex or face data still gives true with that list
// empty, so the callers' loops do nothing. The two lists are copies, while collider and holder are
// borrowed from the live world, and collider may be null.
bool readCollisionShape(IObject* object, CollisionShape& shape)
{
    IObject* holder = nullptr;
    kov2::geom::IGeometryInstance* geometry = kov2::world::findOwnerLodObject(object, &holder);
    auto* mesh = geometry != nullptr ? static_cast<kov2::geom::ICollisionLods*>(
                                           geometry->queryInterface(kov2::geom::ICollisionLods::c_iid))
                                     : nullptr;
    if (mesh == nullptr)
        return false;
    // The mesh belongs to the live world, so its selected level of detail is put back afterwards.
    // Both lists have to be copied between the two switches, while the last level is the selected
    // one.
    const int32_t previous = mesh->getCollisionLod();
    mesh->setCollisionLod(mesh->getCollisionLodCount() - 1);
    if (const kov2::geom::BspVertex* vertices = mesh->getVertices())
        shape.vertices.assign(vertices, vertices + mesh->getVertexCount());
    if (const kov2::geom::CollisionFace* faces = mesh->getFaces())
        shape.faces.assign(faces, faces + mesh->getFaceCount());
    mesh->setCollisionLod(previous);
    shape.collider = static_cast<kov2::geom::IVectorCollider*>(
        geometry->queryInterface(kov2::geom::IVectorCollider::c_iid));
    // clearUnder gives the collider the holder's matrix, so holder must not stay null: when no
    // separate owner is reported, the object itself stands in.
    shape.holder = holder != nullptr ? holder : object;
    return true;
}

// The corners of a face, false when it names a vertex the mesh lacks.
bool faceCorners(const std::vector<kov2::geom::BspVertex>& vertices, const kov2::geom::CollisionFace& face,
                 Vec3 (&corners)[3])
{
    for (int i = 0; i < 3; ++i) {
        // Indices come from mesh data and are checked before use. On false, the corners before the
        // bad index are already overwritten, so the caller has to drop the whole face.
        if (face.vertices[i] >= vertices.size())
            return false;
        corners[i] = vertices[face.vertices[i]].position;
    }
    return true;
}

struct Box {
    Vec3 min;
    Vec3 max;
};

Box boxOf(const std::vector<kov2::geom::BspVertex>& vertices)
{
    Box box;
    // Without vertices there is no first point to start from, so the box keeps its default
    // corners.
    if (vertices.empty())
        return box;
    box.min = box.max = vertices[0].position;
    for (const kov2::geom::BspVertex& v : vertices) {
        box.min = Vec3(std::min(box.min.x, v.position.x), std::min(box.min.y, v.position.y),
                       std::min(box.min.z, v.position.z));
        box.max = Vec3(std::max(box.max.x, v.position.x), std::max(box.max.y, v.position.y),
                       std::max(box.max.z, v.position.z));
    }
    return box;
}

Vec3 minus(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 plus(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }

// The triangles of an AI mesh with their planes.
std::vector<PlaneTriangle> planeTrianglesOf(kov2::geom::ICollisionLods* mesh)
{
    std::vector<PlaneTriangle> triangles;
    if (mesh == nullptr)
        return triangles;
    const kov2::geom::BspVertex* vertices = mesh->getVertices();
    const kov2::geom::CollisionFace* faces = mesh->getFaces();
    const uint32_t vertexCount = mesh->getVertexCount();
    if (vertices == nullptr || faces == nullptr)
        return triangles;
    for (uint32_t t = 0; t < mesh->getFaceCount(); ++t) {
        const kov2::geom::CollisionFace& face = faces[t];
        // A face that names a missing vertex is dropped, so the list can be empty even though a
        // mesh exists. That is why callers pass on whether there is an AI mesh as a flag of its
        // own and don't test the list.
        if (face.vertices[0] >= vertexCount || face.vertices[1] >= vertexCount || face.vertices[2] >= vertexCount)
            continue;
        triangles.emplace_back(vertices[face.vertices[0]].position, vertices[face.vertices[1]].position,
                               vertices[face.vertices[2]].position);
    }
    return triangles;
}

} // namespace

// Holds the state of one generation. It keeps references to the map, the footprint and the spawn
// points, which must outlive run(); the slice heights are copied. It is a friend of LocalMap
// because it places temporary maps in mLevelMap and takes them out again.
class LocalMapGenerator {
public:
    LocalMapGenerator(LocalMap& map, const BitImage& footprint, const std::vector<kov2::Vec2>& spawnPoints,
                      const float* sliceHeights, int32_t sliceCount, uint32_t flags, bool obstacleFlag)
        : m_map(map), m_footprint(footprint), m_spawnPoints(spawnPoints),
          m_slices(sliceHeights, sliceHeights + (sliceHeights != nullptr ? std::max(sliceCount, 0) : 0)),
          m_flags(flags), m_obstacleFlag(obstacleFlag), m_sizeX(int32_t(1) << map.m_log2X),
          m_sizeZ(int32_t(1) << map.m_log2Z)
    {
    }

    // The order matters. Terrain is drawn first, so that clearing under object surfaces removes
    // terrain blocking only; the object cuts wait in the buffer and are copied after that, or the
    // clearing would wipe them too. Flooding needs the finished level 0, and the coarser levels
    // are derived from the flooded result. begin and end frame it all, since the stages rely on
    // the temporary maps.
    void run()
    {
        begin();
        clearMaps();
        if ((m_flags & LMFLandscape) != 0)
            renderLandscape();
        // Clearing and debug pictures need this stage as well: it fills the removal list and draws
        // the pictures even when LMFObjects is off, and drawCut then leaves the map buffer alone.
        if ((m_flags & (LMFObjects | LMFTriRemoval | LMFObjectImages)) != 0)
            clipAndRenderObjects();
        if ((m_flags & LMFTriRemoval) != 0)
            removeObjectAreas();
        copyMapBuffer();
        if ((m_flags & LMFFlooding) != 0)
            flood();
        generateLevels();
        end();
    }

private:
    struct Deferred {
        IObject* object;
        IObject* root;
    };

    // Does no check. Levels below the minimum exist only between begin and end, so this must not
    // be used for them outside that span.
    CellMap& level(int32_t l) { return *m_map.mLevelMap[size_t(l)]; }
    CellMap& level0() { return level(0); }
    // The 64-bit parameters take the neighbours of any 32-bit cell position. Callers test here
    // before they touch a cell, because the accessors of CellMap do not check.
    bool insideMap(int64_t x, int64_t z) const { return x >= 0 && z >= 0 && x < m_sizeX && z < m_sizeZ; }

    void begin()
    {
        m_map.m_isRendering = true;
        m_map.m_generationFlags = m_flags;
        kov2::world::IGameServer* server = kov2::world::getGameServer();
        // Without a game server the material is -1, which switches the material test in
        // landBlocked off.
        m_damageMaterial = server != nullptr ? int32_t(server->getMaterialToGiveDamage()) : -1;
        m_mapBuffer = BitImage(uint32_t(m_sizeX), uint32_t(m_sizeZ));
        m_removalList.clear();
        for (uint32_t j = 0; j < m_map.m_minLevel; ++j) {
            // A map already standing below the minimum level is reported and used as it is. It is
            // not entered in m_temporary, so end() does not delete it.
            if (m_map.mLevelMap[j] != nullptr) {
                DebugMessage(kov2::DTAssert, c_localMapGenerationSource, __LINE__, "mLevelMap[iter] == 0");
                continue;
            }
            m_map.mLevelMap[j] = new CellMap("Temporary", int32_t(j), 0, int32_t(j) + 6, int32_t(m_map.m_log2X),
                                             int32_t(m_map.m_log2Z));
            m_temporary.push_back(j);
        }
    }

    void clearMaps()
    {
        logStage("Clear Maps");
        for (uint32_t j = 0; j <= m_map.m_maxLevel; ++j) {
            CellMap& map = level(int32_t(j));
            // Equal corners mean the whole map. Without private blocks, setPixel would write into
            // a shared block and the value would show up in every part of the map that points at
            // it.
            map.unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
            // One write per cell is enough, as a cell of level j covers 2^j units a side: level 2
            // is visited at 0, 4, 8 and so on.
            const int32_t step = 1 << j;
            for (int32_t z = 0; z < m_sizeZ; z += step)
                for (int32_t x = 0; x < m_sizeX; x += step)
                    map.setPixel(x, z, 0);
        }
    }

    // --- terrain ---------------------------------------------------------------

    bool landBlocked(kov2::geom::ITerrain& terrain, float x, float z)
    {
        const float height = terrain.getHeight(x, z);
        const float water = terrain.getWaterLevel(x, z);
        // Blocked unless the water is deeper than m_waterDepth. With depth 1.2 and water level 10
        // the limit is 8.8: ground at 8.5 is free for a water vehicle and blocked for a land
        // vehicle, ground at 9 the other way round as far as water goes. Being negated, the test
        // also blocks on a height that is not a number.
        if (m_map.m_waterVehicle)
            return !(water - m_map.m_waterDepth > height);
        if (water - m_map.m_waterDepth > height)
            return true;
        // Water deeper than the cut-off frees the unit from the material and slope tests. Deeper
        // water than m_waterDepth has already been blocked above, so this matters only for a
        // cut-off below it: with depth 1.2 and cut-off 0.5, a unit under 0.8 of water is free
        // whatever its slope. The default of 1e9 leaves it without effect.
        if (water - height > m_map.m_waterCutOffDepth)
            return false;
        if (m_damageMaterial != -1 && terrain.getMaterial(x, z) == m_damageMaterial)
            return true;
        // A limit of exactly zero blocks each unit that gets this far, without asking the terrain
        // for its slope.
        if (m_map.m_maxSlope == 0.0f)
            return true;
        // Four by four points a quarter unit apart.
        return terrain.isSlopeAbove(x, z, 0.25f, 4, m_map.m_maxSlope);
    }

    void renderLandscape()
    {
        logStage("Render Landscape: Level " + std::to_string(m_map.m_minLevel));
        kov2::geom::ITerrain* terrain = m_map.m_terrain;
        if (terrain == nullptr)
            return; // the facade creates no map without a terrain
        const int32_t step = 1 << m_map.m_minLevel;
        for (int32_t bz = 0; bz < m_sizeZ; bz += step)
            for (int32_t bx = 0; bx < m_sizeX; bx += step)
                if (blockHasBlockedUnit(*terrain, bx, bz, step))
                    level0().drawImage(bx, bz, 1, m_footprint);
    }

    bool blockHasBlockedUnit(kov2::geom::ITerrain& terrain, int32_t bx, int32_t bz, int32_t step)
    {
        for (int32_t z = bz; z < bz + step; ++z)
            for (int32_t x = bx; x < bx + step; ++x)
                if (landBlocked(terrain, float(x), float(z)))
                    return true;
        return false;
    }

    // --- objects ---------------------------------------------------------------

    // The root and its descendants, depth first; the levels of a
    // level-of-detail child are walked through, not listed.
    static void gather(IObject* object, std::vector<IObject*>& list)
    {
        // A parent is listed before its descendants. walkList depends on this, because flags found
        // on an object decide what happens to the entries after it.
        list.push_back(object);
        gatherChildren(object, list);
    }

    static void gatherChildren(IObject* object, std::vector<IObject*>& list)
    {
        IObject* first = object->getFirstChild();
        // Only the first child is tested for being a level-of-detail object. If it is one, the
        // children of each of its levels are gathered as though they hung directly below this
        // object.
        if (first != nullptr && first->queryInterface(kov2::world::c_iidLodObject) != nullptr) {
            for (IObject* level = first->getFirstChild(); level != nullptr; level = level->getNextSibling())
                gatherChildren(level, list);
            return;
        }
        for (IObject* child = first; child != nullptr; child = child->getNextSibling())
            gather(child, list);
    }

    void clipAndRenderObjects()
    {
        logStage("Clip and render objects");
        if (kov2::world::objectManager == nullptr)
            return;
        const BitImage halved = m_footprint.halve();
        std::vector<IObject*> roots;
        // Only parentless objects start a walk. Children are reached through their root, so
        // listing them here too would cut them twice.
        for (const auto& [id, object] : kov2::world::objectManager->getAllObjects())
            if (object != nullptr && object->getParent() == nullptr && !object->isRemoved())
                roots.push_back(object);
        std::vector<Deferred> deferred;
        for (IObject* root : roots) {
            if (!m_obstacleFlag && kov2::world::templateClassOf(root) == kov2::world::c_templateClassObstacle)
                continue;
            std::vector<IObject*> list;
            gather(root, list);
            walkList(root, list, halved, deferred);
        }
        // Deferred objects are cut after all the walks, so the passages their cover polygons open
        // are not closed again by cuts of objects drawn at once. The null footprint is what marks
        // such an object for cutObject.
        for (const Deferred& d : deferred)
            cutObject(d.object, nullptr);
    }

    void walkList(IObject* root, const std::vector<IObject*>& list, const BitImage& halved,
                  std::vector<Deferred>& deferred)
    {
        // Set by the first structure found and kept for the rest of this root's list: later
        // entries that have an AI object are then deferred too, while entries without one are
        // still cut at once with the full footprint.
        bool deferring = false;
        for (IObject* object : list) {
            IAIObject* ai = aiObjectOf(object);
            const BitImage* footprint = &m_footprint;
            bool defer = false;
            if (ai != nullptr) {
                // Leaves the whole list, not just this entry. On a root, which comes first, it
                // keeps the complete hierarchy out of the map; objects listed earlier stay cut or
                // deferred.
                if (ai->hasInformationType(ai::ITNoRender) || ai->hasPlugIn(PSMobile))
                    return;
                if (ai->hasInformationType(ai::ITScaleRender))
                    footprint = &halved;
                if (m_obstacleFlag && (ai->hasInformationType(ai::ITStructure) || deferring))
                    defer = true;
            }
            if (defer) {
                deferred.push_back({object, object == root ? nullptr : root});
                deferring = true;
            } else {
                cutObject(object, footprint);
            }
            // Tested after the object itself was cut or deferred, so the object counts and the
            // entries after it do not.
            if (ai != nullptr && ai->hasInformationType(ai::ITNoChildRender))
                return;
        }
    }

    void drawCut(const Vec3& start, const Vec3& end, const Mat4& matrix, const BitImage* brush, bool value,
                 DebugPicture* picture)
    {
        // The picture takes the points in the object's own space, as it was made from the object's
        // box; the map buffer needs them transformed to map space. A value of false erases instead
        // of drawing.
        if (picture != nullptr)
            picture->drawLine(start, end, value);
        if ((m_flags & LMFObjects) != 0)
            drawSegment(m_mapBuffer, matrix.transformPoint(start), matrix.transformPoint(end), brush, value);
    }

    // The cuts of one triangle: with the AI mesh's triangles, else with the
    // slice planes above the box's lowest point.
    void cutTriangle(const Vec3 (&corners)[3], const std::vector<PlaneTriangle>& aiTriangles, bool hasAIMesh,
                     const Box& box, const Mat4& matrix, const BitImage* brush, bool value, DebugPicture* picture)
    {
        Vec3 start, end;
        // An AI mesh replaces the slices entirely. If it exists but yields no usable triangles,
        // nothing is cut and the slices are not used as a fallback.
        if (hasAIMesh) {
            const PlaneTriangle triangle(corners[0], corners[1], corners[2]);
            for (const PlaneTriangle& other : aiTriangles)
                if (intersectTriangles(triangle, other, start, end))
                    drawCut(start, end, matrix, brush, value, picture);
            return;
        }
        for (float slice : m_slices)
            if (cutTriangleAtHeight(minus(corners[0], box.min), minus(corners[1], box.min), minus(corners[2], box.min),
                                    slice, start, end))
                drawCut(plus(start, box.min), plus(end, box.min), matrix, brush, value, picture);
    }

    void cutObject(IObject* object, const BitImage* footprint)
    {
        CollisionShape shape;
        if (!readCollisionShape(object, shape))
            return;
        const Mat4& matrix = object->getAbsoluteMatrix();
        const Vec3 position = matrix.getTranslation();
        // Written as a negated range test so that a position that is not a number is refused as
        // well. An object refused here is not put on the removal list either.
        if (!(position.x >= 0.0f && position.x < float(m_sizeX) && position.z >= 0.0f && position.z < float(m_sizeZ))) {
            DebugMessage(kov2::DTAssert, c_localMapGenerationSource, __LINE__, "false")
                << "Object: " << templateName(object) << " position is invalid " << position << ". Press ignore";
            return;
        }
        IAIMeshLoader* loader = IAIMeshLoader::getInstance();
        kov2::geom::ICollisionLods* aiMesh = loader != nullptr ? loader->getMeshForObject(object) : nullptr;
        const std::vector<PlaneTriangle> aiTriangles = planeTrianglesOf(aiMesh);
        const Box box = boxOf(shape.vertices);
        std::unique_ptr<DebugPicture> picture;
        if ((m_flags & LMFObjectImages) != 0)
            picture = std::make_unique<DebugPicture>(box.min, box.max);

        for (const kov2::geom::CollisionFace& face : shape.faces) {
            Vec3 corners[3];
            if (face.material == c_skippedMaterial || !faceCorners(shape.vertices, face, corners))
                continue;
            cutTriangle(corners, aiTriangles, aiMesh != nullptr, box, matrix, footprint, true, picture.get());
        }
        // Only deferred objects come with a null footprint. Their passages are opened after the
        // loop over the faces, since a face cut later would draw over the opening.
        if (footprint == nullptr)
            openCoverPolygons(object, aiTriangles, aiMesh != nullptr, box, matrix, picture.get());
        if (picture != nullptr)
            picture->save("", templateName(object));
        // Reached only by objects that have a collision mesh and a position on the map, whether or
        // not any cut was drawn for them.
        if ((m_flags & LMFTriRemoval) != 0)
            m_removalList.push_back(object);
    }

    // A structure's cover polygons open passages through its own cuts.
    void openCoverPolygons(IObject* object, const std::vector<PlaneTriangle>& aiTriangles, bool hasAIMesh,
                           const Box& box, const Mat4& matrix, DebugPicture* picture)
    {
        IAIObject* ai = aiObjectOf(object);
        IPICover* cover = ai != nullptr ? ai->getCoverPlugIn() : nullptr;
        if (cover == nullptr)
            return;
        for (int32_t p = 0; p < cover->getPolygonCount(); ++p) {
            const Vec3 normal = cover->getNormal(p);
            const Vec3 reference = cover->getReferencePoint(p);
            const Vec3 first = cover->getVertex(p, 0);
            // Splits the polygon into a fan around vertex 0: five vertices give the triangles
            // (0,1,2), (0,2,3) and (0,3,4). Fewer than three vertices give none.
            for (int32_t k = 2; k < cover->getVertexCount(p); ++k) {
                const Vec3 fan[3] = {first, cover->getVertex(p, k - 1), cover->getVertex(p, k)};
                // Without an AI mesh the polygon is cut by the same slices as the walls, but with
                // value false, so the lines where it meets the slices are erased from the buffer.
                if (!hasAIMesh) {
                    cutTriangle(fan, aiTriangles, false, box, matrix, nullptr, false, picture);
                    continue;
                }
                const PlaneTriangle triangle(fan[0], fan[1], fan[2]);
                Vec3 start, end;
                for (const PlaneTriangle& other : aiTriangles) {
                    // With an AI mesh the intersection only decides whether there is a passage;
                    // its end points are not used. What is erased is the line across the polygon,
                    // one normal to either side of the reference point: reference (4, 1, 6) and
                    // normal (1, 0, 0) give (5, 1, 6) to (3, 1, 6).
                    if (!intersectTriangles(triangle, other, start, end))
                        continue;
                    if (picture != nullptr)
                        picture->drawLine(plus(reference, normal), minus(reference, normal), false);
                    if ((m_flags & LMFObjects) != 0) {
                        const Vec3 at = matrix.transformPoint(reference);
                        const Vec3 across = matrix.transformVector(normal);
                        // Erases in the buffer only. copyMapBuffer transfers set pixels alone, so
                        // a passage never frees a cell that the terrain has blocked.
                        drawSegment(m_mapBuffer, plus(at, across), minus(at, across), nullptr, false);
                    }
                }
            }
        }
    }

    static std::string templateName(IObject* object)
    {
        return object->getTemplate() != nullptr ? object->getTemplate()->getName() : std::string();
    }

    // --- clearing under object surfaces ----------------------------------------

    void removeObjectAreas()
    {
        logStage("Remove object area from landscape");
        for (IObject* object : m_removalList) {
            CollisionShape shape;
            if (!readCollisionShape(object, shape))
                return;
            // The mesh can be cut without a collider, but the rays of clearUnder need one, so such
            // an object clears nothing.
            if (shape.collider == nullptr)
                continue;
            clearUnder(object, shape);
        }
    }

    // Frees the level 0 cells that lie wholly under the object's surface, such as a deck above
    // blocked ground. Each cell in the square around the bounding sphere sends four rays straight
    // down, and one miss is enough to leave the cell as it was.
    void clearUnder(IObject* object, const CollisionShape& shape)
    {
        const float radius = object->getBoundingRadius();
        const Vec3 position = object->getAbsoluteMatrix().getTranslation();
        if (!(radius >= 0.0f))
            return;
        // Rounded outwards so that partly touched cells are tried too: x = 10.3 with radius 2.5
        // gives 7 and 13, hence cells 7 to 12. The clamping is needed because setPixel does not
        // check its position.
        const int32_t x0 = std::max(0, AI::truncateToInt32(std::floor(position.x - radius)));
        const int32_t x1 = std::min(AI::truncateToInt32(std::ceil(position.x + radius)), m_sizeX - 1);
        const int32_t z0 = std::max(0, AI::truncateToInt32(std::floor(position.z - radius)));
        const int32_t z1 = std::min(AI::truncateToInt32(std::ceil(position.z + radius)), m_sizeZ - 1);
        const Mat4& holderMatrix = shape.holder->getAbsoluteMatrix();
        // Rays start one radius above the object's position and run two radii down, which spans
        // the full height of the bounding sphere.
        const Vec3 down(0.0f, -2.0f * radius, 0.0f);
        for (int32_t z = z0; z < z1; ++z)
            for (int32_t x = x0; x < x1; ++x) {
                bool covered = true;
                for (const auto& [ox, oz] : {std::pair{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.75f, 0.75f}}) {
                    Vec3 normal, point;
                    float auxiliary = 0.0f, penetration = 0.0f, distance = 0.0f;
                    const Vec3 start(float(x) + ox, position.y + radius, float(z) + oz);
                    if (!shape.collider->collide(0, holderMatrix, start, down, normal, point, auxiliary, penetration,
                                                 distance, nullptr)) {
                        covered = false;
                        break;
                    }
                }
                if (covered)
                    level0().setPixel(x, z, 0);
            }
    }

    // --- the rest ----------------------------------------------------------------

    void copyMapBuffer()
    {
        logStage("Copy mapBuffer in landscape");
        for (int32_t z = 0; z < m_sizeZ; ++z)
            for (int32_t x = 0; x < m_sizeX; ++x)
                if (m_mapBuffer.get(uint32_t(x), uint32_t(z)))
                    level0().setPixel(x, z, 1);
        // Nothing draws into the buffer after this, so the image is dropped before the flood
        // allocates its own bit per cell.
        m_mapBuffer = BitImage();
    }

    void flood()
    {
        logStage("Flood base map");
        // With no spawn points at all the map stays as drawn. If points are given but each is off
        // the map or on a blocked cell, nothing is visited and the final loop blocks the whole
        // map.
        if (m_spawnPoints.empty())
            return;
        CellMap& map = level0();
        // Shared by all spawn points, so a point inside an area already flooded is skipped and
        // costs no second flood.
        BitBuffer visited(uint32_t(m_sizeX) * uint32_t(m_sizeZ));
        auto index = [this](int32_t x, int32_t z) { return uint32_t(z) * uint32_t(m_sizeX) + uint32_t(x); };
        std::deque<std::pair<int32_t, int32_t>> queue;
        for (const kov2::Vec2& spawn : m_spawnPoints) {
            const int32_t sx = AI::truncateToInt32(spawn.x);
            const int32_t sz = AI::truncateToInt32(spawn.y);
            if (!insideMap(sx, sz) || map.getPixel(sx, sz) != 0 || visited.get(index(sx, sz)))
                continue;
            visited.set(index(sx, sz));
            queue.emplace_back(sx, sz);
            while (!queue.empty()) {
                const auto [x, z] = queue.front();
                queue.pop_front();
                // Spreads to the four side neighbours only, so two free cells that touch just at a
                // corner are not connected. insideMap has to be asked first, as the other two
                // tests would read outside their data.
                for (const auto& [nx, nz] : {std::pair{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}}) {
                    if (!insideMap(nx, nz) || visited.get(index(nx, nz)) || map.getPixel(nx, nz) != 0)
                        continue;
                    // Marked when queued, not when taken out, so a cell with several visited
                    // neighbours enters the queue once.
                    visited.set(index(nx, nz));
                    queue.emplace_back(nx, nz);
                }
            }
        }
        // Free cells that no spawn point reaches become blocked, so that searches do not lead into
        // closed pockets.
        for (int32_t z = 0; z < m_sizeZ; ++z)
            for (int32_t x = 0; x < m_sizeX; ++x)
                if (!visited.get(index(x, z)))
                    map.setPixel(x, z, 1);
    }

    void generateLevels()
    {
        logStage("Generate levels");
        // Must run upwards, as each level reads the one below it, temporary maps included. A cell
        // is free only if its four finer cells are: the level 2 cell at (4, 8) has step 4 and half
        // 2 and reads level 1 at (4, 8), (6, 8), (4, 10) and (6, 10).
        for (uint32_t i = 1; i <= m_map.m_maxLevel; ++i) {
            CellMap& fine = level(int32_t(i - 1));
            CellMap& coarse = level(int32_t(i));
            const int32_t step = 1 << i;
            const int32_t half = step / 2;
            for (int32_t z = 0; z < m_sizeZ; z += step)
                for (int32_t x = 0; x < m_sizeX; x += step) {
                    const bool blocked = fine.getPixel(x, z) != 0 || fine.getPixel(x + half, z) != 0 ||
                                         fine.getPixel(x, z + half) != 0 || fine.getPixel(x + half, z + half) != 0;
                    coarse.setPixel(x, z, blocked ? 1 : 0);
                }
        }
    }

    void end()
    {
        // The entries go back to null after the delete; otherwise the destructor of LocalMap would
        // delete them again and getLevelMap could hand out a dead map.
        for (uint32_t j : m_temporary) {
            delete m_map.mLevelMap[j];
            m_map.mLevelMap[j] = nullptr;
        }
        m_map.m_isRendering = false;
    }

    LocalMap& m_map;
    const BitImage& m_footprint;
    const std::vector<kov2::Vec2>& m_spawnPoints;
    std::vector<float> m_slices;
    uint32_t m_flags;
    bool m_obstacleFlag;
    int32_t m_sizeX;
    int32_t m_sizeZ;
    int32_t m_damageMaterial = -1;
    BitImage m_mapBuffer;
    std::vector<IObject*> m_removalList;
    std::vector<uint32_t> m_temporary;
};

void LocalMap::generate(const BitImage& footprint, const std::vector<kov2::Vec2>& spawnPoints,
                        const float* sliceHeights, int32_t sliceCount, uint32_t flags, bool obstacleFlag)
{
    // The generator lives for this one statement, so its references to the arguments hold for the
    // whole run.
    LocalMapGenerator(*this, footprint, spawnPoints, sliceHeights, sliceCount, flags, obstacleFlag).run();
}

} // namespace tovi::tw
