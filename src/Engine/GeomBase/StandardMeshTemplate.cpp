/*
 * Loads a .sm mesh file into levels of detail, collision meshes, shadow lists and a portal mesh,
 * and hands out instances of the result. The first createGeometry triggers build, where readStream
 * walks the sections strictly in file order and loadShaders then resolves the block materials. A
 * level is read as a list of headers followed by the data of the same blocks, which waits in
 * pending arrays until it is merged or uploaded. Counts read here are checked against a limit or
 * the bytes left before anything is sized by them. A refused section makes the build return false,
 * and the next createGeometry tries again.
 */
#include "Engine/GeomBase/StandardMeshTemplate.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomBase/StandardMeshInstance.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::geom {

namespace {

using SafeStreamUtil::safeRead;

const char* const c_standardMeshTemplateSource = "Engine\\GeomBase\\StandardMeshTemplate";
const char* const c_statCategory = "StandardMeshTemplate";

// The collision debug mesh: a block of its own, position, normal and a
// texture coordinate pair.
constexpr uint32_t c_debugMeshUsage = 4;
constexpr uint32_t c_debugMeshFormat = 1041;
// Block usages of the renderer.
constexpr uint32_t c_usageStatic = 1;
constexpr uint32_t c_usageIndexShadow = 4;
// Animated meshes' vertex blocks: separate, in system memory, read back when skinning is prepared.
constexpr uint32_t c_usageAnimatedVertices = 12;
// Position, normal and one texture coordinate pair: the vertices animated meshes skin.
constexpr uint32_t c_animatedVertexBytes = 32;
// A block header is at least this long: an empty material name, the
// reserved bytes and six 32-bit fields.
constexpr uint64_t c_minBlockHeaderBytes = 4 + 12 + 6 * 4;
// Indexes are 16 bits wide and reach 65535, so this is the largest vertex count they can address.
constexpr uint32_t c_maxBlockVertices = 65536;
constexpr int32_t c_maxStringLength = 999999;
// Static meshes stop after the first LOD whose last block is this small.
constexpr uint32_t c_smallLodVertices = 100;
// Starts above the small-LOD limit, so a first LOD without blocks, which sets no count, does not
// stop the loading.
constexpr uint32_t c_noVertexCount = 9999999;
// A simplified LOD of this many blocks or more takes a material of its own.
constexpr size_t c_simplifiedOwnMaterial = 5;
const char* const c_simplifiedMaterial = "/StandardMesh/SimplifiedMesh/SimplifiedMesh_Material0";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

// The fields in the order the file stores them, the name preceded by its length. Renderer blocks
// are sized from these values, and the data of a list starts only after its last header.
struct StandardMeshTemplate::BlockHeader {
    std::string materialName;
    uint8_t reserved[12] = {};
    int32_t primitiveType = 0;
    uint32_t vertexFormat = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t flags = 0;

    // Widened before multiplying: a stride of 65536 with 65536 vertices is 2^32 bytes, which would
    // wrap to 0 in 32 bits and slip past the comparison with the bytes left.
    uint64_t vertexBytes() const { return static_cast<uint64_t>(stride) * vertexCount; }
    uint64_t indexBytes() const { return static_cast<uint64_t>(indexCount) * 2; }
};

StandardMeshTemplate::StandardMeshTemplate()
{
    // The defaults are 0, 150, 300 and so on, until setLodDistance replaces them.
    for (uint32_t i = 0; i < c_maxLods; ++i)
        m_lodDistances[i] = static_cast<float>(i) * 150.0f;
    if (rend::renderer != nullptr)
        m_globalClusterName = rend::renderer->getGlobalClusterName();
    if (!m_globalClusterName.empty() && io::mainConsole != nullptr)
        m_definingScript = io::mainConsole->getCurrentScript();
}

StandardMeshTemplate::~StandardMeshTemplate()
{
    // An entry is taken out only when a name was set, because setName is what adds it.
    if (!m_name.empty())
        removeResourceStat(c_statCategory, c_statCategory, m_name, sizeof(StandardMeshTemplate));
    clearCollision();
}

IBase* StandardMeshTemplate::queryInterface(uint32_t iid)
{
    if (iid == IStandardMeshTemplate::c_iidAlt)
        return asBase<IStandardMeshTemplate>();
    return RefCounted::queryInterface(iid);
}

void StandardMeshTemplate::setName(const std::string& name)
{
    // The statistics are kept by name, so the old entry has to go while m_name still holds the old
    // name.
    if (!m_name.empty())
        removeResourceStat(c_statCategory, c_statCategory, m_name, sizeof(StandardMeshTemplate));
    m_name = name;
    addResourceStat(c_statCategory, c_statCategory, m_name, sizeof(StandardMeshTemplate));
}

IGeometryInstance* StandardMeshTemplate::createGeometry()
{
    // A failed build leaves m_built false, so a later call reads the file again and may succeed.
    if (!m_built && !build(false))
        return nullptr;
    return createInstance();
}

IGeometryInstance* StandardMeshTemplate::createInstance()
{
    KOV2_PROFILE_SCOPE("StandardMesh_createInstance");
    return StandardMeshInstance::create(this);
}

// Only notes the name. The file is opened in build, so true says nothing about whether it exists.
bool StandardMeshTemplate::load(const std::string& file)
{
    m_file = file;
    return true;
}

// Distances may be set before the file is read, since the array does not depend on the LODs
// loaded. When loadLods drops LODs, it can overwrite the distance of the last one kept.
void StandardMeshTemplate::setLodDistance(uint32_t index, float distance)
{
    if (index >= c_maxLods) {
        DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__)
            << "StandardMesh " << m_name << ": no LOD " << index << ", a mesh has at most " << c_maxLods;
        return;
    }
    m_lodDistances[index] = distance;
}

float StandardMeshTemplate::getLodDistance(uint32_t index)
{
    // Gives 0 for an index beyond the LODs that were kept, and so for any index before the mesh is
    // built or after unload.
    return index < m_lodBlocks.size() ? m_lodDistances[index] : 0.0f;
}

void StandardMeshTemplate::setTextureFadeMaxDist(float distance)
{
    m_textureFadeMaxDist = distance;
    m_textureFadeMaxDistInverseSquare = 1.0f / (distance * distance);
}

// The result of build is not passed on. If it fails, m_built stays false and the next
// createGeometry tries again.
void StandardMeshTemplate::reload()
{
    unload();
    build(false);
}

// Drops the drawable blocks and the debug mesh. Collision meshes, shadow LODs and the portal mesh
// stay until readStream replaces them, and the file name and LOD distances are kept for the next
// build.
void StandardMeshTemplate::unload()
{
    m_lodBlocks.clear();
    m_debugVertices.reset();
    m_debugIndexes.reset();
    m_debugLevel = -1;
    m_shaderBuilder.reset();
    m_built = false;
}

// Null means either a level out of range or a slot the file marks as empty.
IVectorCollider* StandardMeshTemplate::getCollider(uint32_t level) const
{
    return level < m_colliders.size() ? m_colliders[level] : nullptr;
}

ICollisionLods* StandardMeshTemplate::getCollisionMesh(uint32_t level) const
{
    return level < m_collisionMeshes.size() ? m_collisionMeshes[level] : nullptr;
}

// The two lists hold separate references even where both point into one object: the collider's
// comes from its creation, the mesh's from the addRef in loadCollision. Both therefore have to be
// released. The debug mesh is derived from these meshes and goes with them.
void StandardMeshTemplate::clearCollision()
{
    for (IVectorCollider* collider : m_colliders)
        if (collider != nullptr)
            collider->release();
    for (ICollisionLods* mesh : m_collisionMeshes)
        if (mesh != nullptr)
            mesh->release();
    m_colliders.clear();
    m_collisionMeshes.clear();
    m_debugVertices.reset();
    m_debugIndexes.reset();
    m_debugLevel = -1;
}

// Builds drawable blocks from one collision level and keeps them until another level is asked for,
// so repeated calls for the same level cost nothing. Returns false, with nothing cached, when the
// level has no mesh, no vertices or no faces, or when there is no renderer.
bool StandardMeshTemplate::makeCollisionDebugMesh(uint32_t level)
{
    if (m_debugLevel == int64_t(level) && m_debugVertices.get() != nullptr)
        return true;
    m_debugVertices.reset();
    m_debugIndexes.reset();
    m_debugLevel = -1;
    ICollisionLods* mesh = getCollisionMesh(level);
    if (mesh == nullptr || rend::renderer == nullptr || mesh->getVertexCount() == 0 || mesh->getFaceCount() == 0)
        return false;
    const uint32_t vertexCount = mesh->getVertexCount();
    const uint32_t faceCount = mesh->getFaceCount();
    rend::renderer->beginBlockCluster("Dynamic:256", 0, 0, "");
    m_debugVertices.reset(rend::renderer->createVertexBlock(c_debugMeshUsage, c_debugMeshFormat, vertexCount));
    m_debugIndexes.reset(rend::renderer->CreateIndexBlock(c_debugMeshUsage, false, 3 * faceCount));
    rend::renderer->endBlockCluster();
    // Both blocks or neither: one without the other cannot be drawn.
    if (m_debugVertices.get() == nullptr || m_debugIndexes.get() == nullptr) {
        m_debugVertices.reset();
        m_debugIndexes.reset();
        return false;
    }
    // Position, normal, then zeros: 32 bytes a vertex.
    std::vector<float> vertices(size_t(vertexCount) * 8, 0.0f);
    const BspVertex* points = mesh->getVertices();
    for (uint32_t i = 0; i < vertexCount; ++i) {
        vertices[size_t(i) * 8] = points[i].position.x;
        vertices[size_t(i) * 8 + 1] = points[i].position.y;
        vertices[size_t(i) * 8 + 2] = points[i].position.z;
    }
    // Filled with zeros so that a face skipped below remains as three indexes of vertex 0, a
    // triangle without area. The index count then still matches the 3 * faceCount of the block.
    std::vector<uint16_t> indexes(size_t(faceCount) * 3, 0);
    const CollisionFace* faces = mesh->getFaces();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const uint16_t* corner = faces[f].vertices;
        // A face naming a vertex the mesh lacks is left out (degenerate).
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        const Vec3& p0 = points[corner[0]].position;
        const Vec3& p1 = points[corner[1]].position;
        const Vec3& p2 = points[corner[2]].position;
        // For corners (0,0,0), (1,0,0) and (0,1,0) the edges are (-1,0,0) and (1,-1,0), and the
        // normal is (0,0,1). A face without area gives length 0 and keeps the zero normal, which
        // avoids a division by zero.
        Vec3 normal = cross(p0 - p1, p1 - p2);
        float length = normal.length();
        if (length > 0.0f)
            normal *= 1.0f / length;
        for (int c = 0; c < 3; ++c) {
            // The normal takes floats 3 to 5 of the vertex's 8. Normals are not averaged: a corner
            // shared by several faces keeps the one written last.
            float* at = &vertices[size_t(corner[c]) * 8 + 3];
            at[0] = normal.x;
            at[1] = normal.y;
            at[2] = normal.z;
            indexes[size_t(f) * 3 + size_t(c)] = corner[c];
        }
    }
    m_debugVertices->write(vertices.data(), 0, 0);
    m_debugIndexes->write(indexes.data(), 0, 0);
    // Recorded last, so the early return at the top only finds a mesh that was fully written.
    m_debugLevel = level;
    return true;
}

bool StandardMeshTemplate::build(bool quiet)
{
    KOV2_PROFILE_SCOPE("StandardMesh_build");
    // Shaders come second because they are looked up by the block materials that reading, and
    // possibly merging, has settled.
    if (!openAndRead(quiet) || !loadShaders())
        return false;
    m_built = true;
    // A missing builder is reported but does not fail the build, as m_built is already set.
    m_shaderBuilder = holdStandardMeshShaderBuilder();
    if (m_shaderBuilder.get() == nullptr)
        DebugMessage(DTAssert, c_standardMeshTemplateSource, __LINE__, "m_shaderBuilder != 0");
    return true;
}

bool StandardMeshTemplate::openAndRead(bool quiet)
{
    KOV2_PROFILE_SCOPE("StandardMesh_load");
    std::string path = getFolder() + m_file + ".sm";
    RefPtr<INonlinearStream> stream(io::fileManager != nullptr
                                        ? io::fileManager->open(path, OMOpenExisting, OARead, 0)
                                        : nullptr);
    if (stream.get() == nullptr) {
        // The flag only chooses between a warning and an assertion for a file that cannot be
        // opened; the caller gets false either way.
        if (quiet)
            DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__) << "StandardMesh file not found: " << quoted(path);
        else
            DebugMessage(DTAssert, c_standardMeshTemplateSource, __LINE__, "0") << "StandardMesh file not found: " << quoted(path);
        return false;
    }
    return readStream(stream.get());
}

// Logs the reason and returns false, so a caller can report and fail in one expression. In
// "skip(...) || refuse(...)" it runs only when the skip failed.
bool StandardMeshTemplate::refuse(const std::string& what)
{
    DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__) << "Invalid StandardMesh file " << quoted(m_file) << ": " << what;
    return false;
}

bool StandardMeshTemplate::readStream(IStream* stream)
{
    // What an earlier load left that this file may not have.
    m_shadowLods.clear();
    m_portalCollider.reset();
    m_portalMesh.reset();
    // The sections carry no offsets, so each loader must consume exactly its own bytes for the
    // next to start in the right place. The || chain stops at the first failure.
    if (!loadHeader(stream) || !loadCollision(stream) || !loadLods(stream))
        return false;
    // Files up to version 8 end after the LODs. From version 9 a shadow flag and the portal
    // section follow.
    if (m_version > 8) {
        uint32_t hasShadow = 0;
        if (!safeRead(stream, hasShadow))
            return refuse("the file ends before the shadow mesh");
        if (hasShadow != 0) {
            if (!loadShadowLods(stream))
                return false;
        } else if (m_hasDynamicShadow) {
            // The mesh wants a dynamic shadow that the file does not carry. This is only reported,
            // and loading goes on.
            DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__)
                << "Shadow has been set by " << m_name << " GeometryTemplate but .sm file doesn't support it ";
        }
        if (!loadPortalMesh(stream))
            return false;
    }
    if (m_hasLightmap)
        loadLightmapTexture();
    return true;
}

bool StandardMeshTemplate::loadHeader(IStream* stream)
{
    KOV2_PROFILE_SCOPE("StandardMesh_loadHeader");
    uint32_t subVersion = 0;
    if (!safeRead(stream, m_version) || !safeRead(stream, subVersion))
        return refuse("the file ends in its header");
    // Checked before anything else is read, since the version decides which fields and sections
    // follow.
    if (m_version < c_firstVersion || m_version > c_lastVersion) {
        DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__)
            << "Invalid StandardMesh version " << m_version << "." << subVersion << " in file " << quoted(m_file)
            << ", expected " << c_firstVersion << "->" << c_lastVersion << ".x";
        return false;
    }
    BoundingBox box;
    if (!SafeStreamUtil::safeReadBytes(stream, &box.min, sizeof(Vec3)) ||
        !SafeStreamUtil::safeReadBytes(stream, &box.max, sizeof(Vec3)))
        return refuse("the file ends in its header");
    // The file stores only the two corners, so the radius has to be derived from them.
    box.updateRadius();
    m_box = box;
    m_originRadius = box.radius;
    // Cleared first because files up to version 9 have no flag byte, and a reload must not keep
    // the value of an earlier file.
    m_hasLightmap = false;
    if (m_version > 9) {
        uint8_t lightmap = 0;
        if (!safeRead(stream, lightmap))
            return refuse("the file ends in its header");
        m_hasLightmap = lightmap != 0;
    }
    return true;
}

bool StandardMeshTemplate::loadCollision(IStream* stream)
{
    KOV2_PROFILE_SCOPE("StandardMesh_loadCollision");
    clearCollision();
    uint32_t count = 0;
    if (!safeRead(stream, count))
        return refuse("the file ends before the collision meshes");
    // Each entry holds at least its present flag.
    if (static_cast<uint64_t>(count) * 4 > stream->getBytesLeft())
        return refuse("more collision meshes than the file holds");
    // Null slots let clearCollision run over the lists even when loading stops halfway.
    m_colliders.assign(count, nullptr);
    m_collisionMeshes.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t present = 0;
        if (!safeRead(stream, present))
            return refuse("the file ends in the collision meshes");
        // An absent entry keeps its place as null, so slot numbers still match the file: with
        // entry 1 absent, the next collider is at level 2.
        if (present == 0)
            continue;
        uint32_t classId = 0;
        if (!safeRead(stream, classId))
            return refuse("the file ends in the collision meshes");
        auto* collider = static_cast<IVectorCollider*>(
            classManager != nullptr ? classManager->createInstance(classId, IVectorCollider::c_iid, nullptr) : nullptr);
        if (collider == nullptr) {
            // The entry's data cannot be skipped without its class: the rest
            // of the file would be read from the wrong place.
            DebugMessage(DTAssert, c_standardMeshTemplateSource, __LINE__, "m_collider[i] != 0")
                << "Unable to create collider with class id " << classId;
            return false;
        }
        // Stored before its data is read, so that the reference is released by clearCollision if
        // loading fails.
        m_colliders[i] = collider;
        auto* data = queryInterfaceAs<IStreamable>(collider);
        if (data != nullptr && !data->load(stream)) {
            DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__)
                << "Error loading collision mesh in StandardMesh " << quoted(m_file);
            return false;
        }
        // A collider that does not offer this interface stays usable through getCollider, while
        // its collision mesh slot remains null.
        if (auto* mesh = queryInterfaceAs<ICollisionLods>(collider)) {
            mesh->addRef();
            m_collisionMeshes[i] = mesh;
        }
    }
    return true;
}

bool StandardMeshTemplate::loadLods(IStream* stream)
{
    KOV2_PROFILE_SCOPE("StandardMesh_loadLods");
    uint32_t count = 0;
    if (!safeRead(stream, count))
        return refuse("the file ends before the LODs");
    if (count > c_maxLods)
        return refuse(std::to_string(count) + " LODs, a mesh has at most " + std::to_string(c_maxLods));
    m_lodBlocks.clear();
    m_lodBlocks.resize(count);
    // Decided before any block is read, because it determines whether createBlocks makes renderer
    // blocks at once or leaves that to mergeLod. Animated meshes are not merged.
    m_merging = !isAnimated() && simplifyMeshes != 0;
    m_lodFormats.assign(count, LodFormat());
    m_skipLods = false;
    m_lastVertexCount = c_noVertexCount;
    uint32_t kept = 0;
    // Take a static mesh without a light map and four LODs whose last blocks have 800, 300, 60 and
    // 20 vertices. The first three are kept. The third, being under 100, starts the skipping, and
    // the fourth is passed over in slot 3. Three slots remain, and the distance of slot 2 becomes
    // that of slot 3, by default 450 in place of 300.
    for (uint32_t j = 0; j < count; ++j) {
        // A LOD read while skipping goes to the next free slot and is dropped.
        if (!loadLod(stream, m_lodBlocks[kept], kept))
            return false;
        lodLoaded();
        if (!m_skipLods)
            ++kept;
        // Tested after the LOD has been counted, so the small LOD itself is kept. A mesh with a
        // light map keeps only its first LOD.
        if (m_hasLightmap || (!isAnimated() && m_lastVertexCount < c_smallLodVertices))
            m_skipLods = true;
    }
    // The last LOD kept switches where the file's last LOD would have.
    if (kept >= 2 && kept < count)
        m_lodDistances[kept - 1] = m_lodDistances[count - 1];
    m_lodBlocks.resize(kept);
    // Upload waits until here because merging needs the data of a whole LOD in memory.
    for (uint32_t l = 0; l < kept; ++l) {
        if (m_merging)
            mergeLod(m_lodBlocks[l], m_lodFormats[l]);
        else
            uploadPending(m_lodBlocks[l]);
    }
    return true;
}

// One block of the LOD's blocks that are not faded with distance, in one
// vertex block and one index block; the LOD keeps that block alone.
void StandardMeshTemplate::mergeLod(MeshLod& lod, const LodFormat& format)
{
    if (lod.empty())
        return;
    // Blocks without data and blocks that fade with distance are left out, and since the LOD keeps
    // only the merged block, they are not drawn from it.
    auto takesPart = [](const MeshBlock& block) {
        return !block.pendingVertices.empty() && (block.flags & c_meshBlockFading) == 0;
    };
    // The pending data is plain bytes, so the count comes from the stride: 3200 bytes at 32 a
    // vertex are 100 vertices. A stride of 0 counts as no vertices, which avoids dividing by zero.
    auto verticesOf = [&format](const MeshBlock& block) {
        return format.stride != 0 ? static_cast<uint32_t>(block.pendingVertices.size() / format.stride) : 0u;
    };
    uint32_t totalVertices = 0;
    uint32_t totalIndices = 0;
    for (const MeshBlock& block : lod)
        if (takesPart(block)) {
            totalVertices += verticesOf(block);
            totalIndices += static_cast<uint32_t>(block.pendingIndices.size());
        }
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t writtenVertices = 0;
    const MeshBlock* largest = nullptr;
    for (const MeshBlock& block : lod) {
        if (!takesPart(block))
            continue;
        vertices.insert(vertices.end(), block.pendingVertices.begin(), block.pendingVertices.end());
        // Indexes are relative to their own block and move up by the vertices already written:
        // after a block of 100 vertices, index 3 of the next becomes 103.
        for (uint16_t index : block.pendingIndices)
            indices.push_back(static_cast<uint16_t>(index + writtenVertices));
        writtenVertices += verticesOf(block);
        if (largest == nullptr || block.pendingVertices.size() > largest->pendingVertices.size())
            largest = &block;
    }
    if (writtenVertices != totalVertices || indices.size() != totalIndices)
        DebugMessage(DTError, c_standardMeshTemplateSource, __LINE__)
            << "createGeom:" << m_name << " vertexCount:" << totalVertices << " written:" << writtenVertices
            << " indexCount:" << totalIndices << " written:" << indices.size();
    // Up to four blocks, the merged one takes the material of the block with the most vertex
    // bytes; from five on it takes the simplified one. The count includes blocks that were left
    // out. If none took part, the first block's name stays.
    std::string material = lod[0].materialName;
    if (largest != nullptr)
        material = lod.size() < c_simplifiedOwnMaterial ? largest->materialName : c_simplifiedMaterial;
    // Has to come after the choice of material: the largest block may be this first one, and
    // moving it takes its name away. The primitive type and reserved bytes of the merged block are
    // those of the first.
    MeshBlock merged = std::move(lod[0]);
    merged.materialName = material;
    // The faded blocks are not part of the merged one, so no fading or special flag may carry over
    // from the first block.
    merged.flags = 0;
    merged.indexCount = totalIndices;
    merged.pendingVertices = std::move(vertices);
    merged.pendingIndices = std::move(indices);
    merged.vertexBlock.reset();
    merged.indexBlock.reset();
    if (rend::renderer != nullptr) {
        rend::renderer->beginBlockCluster("StandardMesh/" + m_name, 0, 0, "");
        merged.vertexBlock.reset(rend::renderer->createVertexBlock(c_usageStatic, format.vertexFormat, totalVertices));
        merged.indexBlock.reset(rend::renderer->CreateIndexBlock(c_usageStatic, false, totalIndices));
        rend::renderer->endBlockCluster();
    }
    lod.clear();
    lod.push_back(std::move(merged));
    uploadPending(lod);
}

bool StandardMeshTemplate::readBlockCount(IStream* stream, uint32_t& count)
{
    if (!safeRead(stream, count))
        return refuse("the file ends before a block list");
    if (count >= c_maxBlocks) {
        DebugMessage(DTAssert, c_standardMeshTemplateSource, __LINE__, "blockCount < 10000")
            << "Invalid StandardMesh file " << quoted(m_file) << ", blockCount: " << count;
        return false;
    }
    // A header takes at least 4 + 12 + 24 = 40 bytes, so 1000 blocks need 40,000 bytes left. A
    // false count is turned down before the header list is allocated.
    if (static_cast<uint64_t>(count) * c_minBlockHeaderBytes > stream->getBytesLeft())
        return refuse("more blocks than the file holds");
    return true;
}

bool StandardMeshTemplate::readBlockHeaders(IStream* stream, uint32_t count, std::vector<BlockHeader>& headers)
{
    headers.assign(count, BlockHeader());
    uint64_t dataBytes = 0;
    for (BlockHeader& header : headers) {
        int32_t length = 0;
        if (!safeRead(stream, length))
            return refuse("the file ends in a block header");
        // Checked before the resize below, so that a damaged length cannot ask for a huge string
        // or turn negative into a large size.
        if (length < 0 || length > c_maxStringLength || static_cast<uint32_t>(length) > stream->getBytesLeft())
            return refuse("a material name of " + std::to_string(length) + " bytes");
        header.materialName.resize(static_cast<size_t>(length));
        if ((length > 0 && !SafeStreamUtil::safeReadBytes(stream, header.materialName.data(),
                                                          static_cast<uint32_t>(length))) ||
            !SafeStreamUtil::safeReadBytes(stream, header.reserved, sizeof(header.reserved)) ||
            !safeRead(stream, header.primitiveType) || !safeRead(stream, header.vertexFormat) ||
            !safeRead(stream, header.stride) || !safeRead(stream, header.vertexCount) ||
            !safeRead(stream, header.indexCount) || !safeRead(stream, header.flags))
            return refuse("the file ends in a block header");
        if (header.primitiveType < 1 || header.primitiveType > 6)
            return refuse("primitive type " + std::to_string(header.primitiveType));
        if (header.vertexCount > c_maxBlockVertices)
            return refuse(std::to_string(header.vertexCount) + " vertices in a block");
        // The renderer's block takes the format's bytes a vertex: data that
        // does not fill it is refused, so no block outgrows the file.
        // Skinning reads the vertices of animated meshes in one layout.
        if (isAnimated() && header.stride != c_animatedVertexBytes)
            return refuse("vertex stride " + std::to_string(header.stride) + " in an animated mesh, whose vertices are " +
                          std::to_string(c_animatedVertexBytes) + " bytes");
        // The upload copies as many bytes as the renderer's block holds, so the file has to supply
        // at least the format's bytes for each vertex.
        uint32_t formatStride = rend::getVertexFormatInfo(header.vertexFormat).engineStride;
        if (header.stride < formatStride)
            return refuse("vertex stride " + std::to_string(header.stride) + " is below the format's " +
                          std::to_string(formatStride));
        dataBytes += header.vertexBytes() + header.indexBytes();
        // After the loop this is the count of the list's last block, which loadLods compares with
        // the small-LOD limit. An empty list leaves the earlier value.
        m_lastVertexCount = header.vertexCount;
    }
    // Compared once for the whole list, as the data follows directly after the headers. It comes
    // before createBlocks and readBlockData size anything by these values.
    if (dataBytes > stream->getBytesLeft())
        return refuse("more block data than the file holds");
    return true;
}

// Fills the block descriptions first and only then asks for renderer blocks. An empty cluster name
// means that the LOD will be merged; like a missing renderer, it leaves the blocks with
// descriptions only.
void StandardMeshTemplate::createBlocks(const std::string& cluster, const std::vector<BlockHeader>& headers,
                                        MeshLod& lod, uint32_t vertexUsage, uint32_t indexUsage)
{
    lod.clear();
    lod.resize(headers.size());
    for (size_t i = 0; i < headers.size(); ++i) {
        MeshBlock& block = lod[i];
        block.materialName = headers[i].materialName;
        std::memcpy(block.reserved, headers[i].reserved, sizeof(block.reserved));
        block.primitiveType = headers[i].primitiveType;
        block.flags = headers[i].flags;
        block.indexCount = headers[i].indexCount;
    }
    // Merged blocks are made when the LOD is merged.
    if (rend::renderer == nullptr || cluster.empty())
        return;
    rend::renderer->beginBlockCluster(cluster, 0, 0, "");
    for (size_t i = 0; i < headers.size(); ++i) {
        lod[i].vertexBlock.reset(
            rend::renderer->createVertexBlock(vertexUsage, headers[i].vertexFormat, headers[i].vertexCount));
        lod[i].indexBlock.reset(rend::renderer->CreateIndexBlock(indexUsage, false, headers[i].indexCount));
    }
    rend::renderer->endBlockCluster();
}

bool StandardMeshTemplate::readBlockData(IStream* stream, const BlockHeader& header, MeshBlock& block)
{
    auto vertexBytes = static_cast<uint32_t>(header.vertexBytes());
    auto indexBytes = static_cast<uint32_t>(header.indexBytes());
    // Without a block (outside a cluster none is made) the data is not
    // needed, unless the LOD is merged.
    if (block.vertexBlock.get() == nullptr && !m_merging)
        return stream->skip(vertexBytes + indexBytes) || refuse("the file ends in block data");
    block.pendingVertices.resize(vertexBytes);
    block.pendingIndices.resize(header.indexCount);
    if ((vertexBytes != 0 && !SafeStreamUtil::safeReadBytes(stream, block.pendingVertices.data(), vertexBytes)) ||
        (indexBytes != 0 && !SafeStreamUtil::safeReadBytes(stream, block.pendingIndices.data(), indexBytes)))
        return refuse("the file ends in block data");
    // Each index must name a vertex of its own block: with 24 vertices, 23 passes and 24 is
    // refused. mergeLod adds its offset relying on this, as a larger index would point into the
    // vertices of another block.
    for (uint16_t index : block.pendingIndices)
        if (index >= header.vertexCount)
            return refuse("an index names a vertex the block does not have");
    return true;
}

// Copies the read data into the renderer's blocks, never more than a block holds.
void StandardMeshTemplate::uploadPending(MeshLod& lod)
{
    for (MeshBlock& block : lod) {
        if (block.vertexBlock.get() != nullptr && !block.pendingVertices.empty()) {
            // The file's stride may be larger than the format's, so the data can be longer than
            // the block. The smaller of the two sizes is written.
            auto size = std::min<uint32_t>(static_cast<uint32_t>(block.pendingVertices.size()),
                                           block.vertexBlock->getSizeBytes());
            if (size != 0)
                block.vertexBlock->write(block.pendingVertices.data(), 0, size);
        }
        if (block.indexBlock.get() != nullptr && !block.pendingIndices.empty()) {
            auto size = std::min<uint32_t>(static_cast<uint32_t>(block.pendingIndices.size() * 2),
                                           block.indexBlock->getSizeBytes());
            if (size != 0)
                block.indexBlock->write(block.pendingIndices.data(), 0, size);
        }
        // Assigning new vectors gives the memory back, where clear would keep the capacity. Data
        // without a renderer block is dropped here too.
        block.pendingVertices = std::vector<uint8_t>();
        block.pendingIndices = std::vector<uint16_t>();
    }
}

bool StandardMeshTemplate::loadLod(IStream* stream, MeshLod& lod, uint32_t lodIndex)
{
    uint32_t count = 0;
    std::vector<BlockHeader> headers;
    if (!readBlockCount(stream, count) || !readBlockHeaders(stream, count, headers))
        return false;
    // The headers of a dropped LOD still have to be read, as only they tell how many bytes to pass
    // over. The slot is left as it was.
    if (m_skipLods) {
        uint64_t bytes = 0;
        for (const BlockHeader& header : headers)
            bytes += header.vertexBytes() + header.indexBytes();
        return stream->skip(static_cast<uint32_t>(bytes)) || refuse("the file ends in block data");
    }
    // The block descriptions made by createBlocks hold neither stride nor vertex format, so these
    // are noted per LOD for mergeLod.
    if (m_merging)
        takeMergeFormats(headers, lodIndex);
    if (isAnimated())
        createBlocks("StandardMesh/" + m_name, headers, lod, c_usageAnimatedVertices, c_usageIndexShadow);
    else
        createBlocks(m_merging ? std::string() : "StandardMesh/" + m_name, headers, lod, c_usageStatic, c_usageStatic);
    for (size_t i = 0; i < headers.size(); ++i)
        if (!readBlockData(stream, headers[i], lod[i]))
            return false;
    return true;
}

void StandardMeshTemplate::takeMergeFormats(const std::vector<BlockHeader>& headers, uint32_t lodIndex)
{
    LodFormat& format = m_lodFormats[lodIndex];
    for (size_t i = 0; i < headers.size(); ++i) {
        if (i > 0 && headers[i].stride != format.stride && headers[i].vertexFormat != format.vertexFormat)
            DebugMessage(DTError, c_standardMeshTemplateSource, __LINE__)
                << m_name << " format diff. " << format.stride << " != " << headers[i].stride << " : "
                << format.vertexFormat << " !=  " << headers[i].vertexFormat;
        format.stride = headers[i].stride;
        format.vertexFormat = headers[i].vertexFormat;
    }
}

bool StandardMeshTemplate::loadShadowLods(IStream* stream)
{
    uint32_t count = 0;
    if (!safeRead(stream, count))
        return refuse("the file ends before the shadow mesh");
    if (static_cast<uint64_t>(count) * 4 > stream->getBytesLeft())
        return refuse("more shadow LODs than the file holds");
    m_shadowLods.clear();
    // Sized before reading because the slots are filled from the back: of three lists, the first
    // goes to slot 2, the second to slot 1 and the third to slot 0.
    m_shadowLods.resize(count);
    // The first list in the file is the last shadow LOD.
    for (uint32_t k = 0; k < count; ++k)
        if (!loadShadowLod(stream, m_shadowLods[count - 1 - k]))
            return false;
    return true;
}

bool StandardMeshTemplate::loadShadowLod(IStream* stream, MeshLod& lod)
{
    uint32_t count = 0;
    std::vector<BlockHeader> headers;
    if (!readBlockCount(stream, count) || !readBlockHeaders(stream, count, headers))
        return false;
    // When a global cluster name was in force at construction, the shadow blocks join that
    // cluster; otherwise the mesh has one of its own.
    std::string cluster = !m_globalClusterName.empty() ? m_globalClusterName : "ShadowStandardMesh/" + m_name;
    createBlocks(cluster, headers, lod, c_usageStatic, c_usageIndexShadow);
    for (size_t i = 0; i < headers.size(); ++i)
        if (!readBlockData(stream, headers[i], lod[i]))
            return false;
    // Shadow lists are not merged, so their data can go to the renderer at once.
    uploadPending(lod);
    return true;
}

bool StandardMeshTemplate::loadPortalMesh(IStream* stream)
{
    uint32_t present = 0;
    if (!safeRead(stream, present))
        return refuse("the file ends before the portal mesh");
    if (present == 0)
        return true;
    uint32_t classId = 0;
    if (!safeRead(stream, classId))
        return refuse("the file ends in the portal mesh");
    m_portalMesh.reset(classManager != nullptr ? classManager->createInstance(classId, world::IPortalMesh::c_iid, nullptr)
                                               : nullptr);
    // The portal mesh is the file's last entry: without its class the file
    // is still whole, only the portals are missing.
    if (m_portalMesh.get() == nullptr)
        return true;
    auto* data = queryInterfaceAs<IStreamable>(m_portalMesh.get());
    if (data != nullptr && !data->load(stream)) {
        DebugMessage(DTWarning, c_standardMeshTemplateSource, __LINE__) << "Error loading portal mesh in StandardMesh " << quoted(m_file);
        return false;
    }
    // The query adds no reference of its own, so one is added before m_portalCollider takes the
    // pointer over. A portal mesh without a collider is reported, yet the load still succeeds.
    IBase* collider = m_portalMesh->queryInterface(world::IPortalCollider::c_iid);
    if (collider != nullptr)
        collider->addRef();
    m_portalCollider.reset(collider);
    if (collider == nullptr)
        DebugMessage(DTAssert, c_standardMeshTemplateSource, __LINE__, "m_portalCollider") << "Portal mesh has no collider";
    return true;
}

void StandardMeshTemplate::loadLightmapTexture()
{
    // Looked up by the template's name, not the file's: "crate" gives
    // "Texture/ObjectLightmaps/crate.tga". If it does not exist, m_lightmap is left as it was and
    // the build goes on.
    std::string name = "Texture/ObjectLightmaps/" + m_name + ".tga";
    if (io::fileManager == nullptr || !io::fileManager->exists(name) || rend::textureManager == nullptr)
        return;
    if (rend::ITexture* texture = rend::textureManager->getTexture(name))
        m_lightmap.reset(texture);
}

bool StandardMeshTemplate::loadShaders()
{
    KOV2_PROFILE_SCOPE("StandardMesh_loadShaders");
    // Reset because a rebuild may bring other materials, and the loop below only ever raises the
    // type to translucent.
    m_renderType = c_opaque;
    m_specialBlocks.clear();
    for (uint32_t l = 0; l < m_lodBlocks.size(); ++l) {
        for (uint32_t b = 0; b < m_lodBlocks[l].size(); ++b) {
            MeshBlock& block = m_lodBlocks[l][b];
            // A leading slash marks a full shader name, used without the slash, as with the
            // simplified material. Other names belong to the mesh: "Material0" in file "crate"
            // becomes "StandardMesh/crate/Material0". The test for an empty name comes first
            // because its first character is read.
            std::string name = !block.materialName.empty() && block.materialName[0] == '/'
                                   ? block.materialName.substr(1)
                                   : "StandardMesh/" + m_file + "/" + block.materialName;
            block.shader.reset(rend::shaderManager != nullptr ? rend::shaderManager->load(name) : nullptr);
            // With simplification on, static meshes stay opaque and record no special blocks,
            // whatever their shaders say.
            if (!isAnimated() && simplifyMeshes != 0)
                continue;
            bool translucent = block.shader.get() != nullptr && block.shader->isTransparent();
            // One translucent or fading block in any LOD makes the whole mesh translucent,
            // including its other LODs.
            if (translucent || (block.flags & c_meshBlockFading) != 0)
                m_renderType = c_translucent;
            // Kept by LOD and then block number, sharing the shader already loaded for the block.
            if ((block.flags & c_meshBlockSpecial) != 0)
                m_specialBlocks[l][b] = block.shader;
        }
    }
    return true;
}

} // namespace tovi::kov2::geom
