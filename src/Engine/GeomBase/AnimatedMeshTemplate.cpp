/*
 * Turns a loaded standard mesh into one that can follow a skeleton, once per template. Loading a
 * LOD also loads the skin; prepareSkinning then matches geometry vertices to skin vertices by
 * position and converts the blocks for one method. Hardware preparation writes new vertex blocks
 * beside the old ones and swaps them in at the end, so a refusal can still fall back to software
 * preparation, which needs the original vertices. Software preparation copies the vertices to the
 * CPU, renumbers the indexes and replaces the vertex blocks with one shared dynamic block. Both
 * methods share the per-block table reached through blockData, and m_prepared keeps the conversion
 * from running again on blocks that have already changed.
 */
#include "Engine/GeomBase/AnimatedMeshTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_animatedMeshTemplateSource = "Engine\\GeomBase\\AnimatedMeshTemplate";
const char* const c_shadowProgram = "Shaders/SkinningShadowGen";
const char* const c_skinningProgram = "Shaders/SkinningShader2Bones";
// Renderer block usages.
constexpr uint32_t c_usageStaticIndexes = 1;
constexpr uint32_t c_usageShadowIndexes = 4;
constexpr uint32_t c_usageDynamic = 2;
constexpr uint32_t c_usageHardwareSkinned = 17;
constexpr size_t c_indexedVertices = 65536; // what 16-bit index values address
// Palette slot s of a vertex is constant register s x 3 + 3.
constexpr uint32_t c_paletteRegisterBase = 3;
constexpr uint32_t c_registersPerBone = 3;
// An inverted box starts with its minimum at plus this value and its maximum at minus this value,
// so it holds nothing until a point is added to it.
constexpr float c_emptyBoxBound = 999999.0f;
// Added to the bind pose box on every side after hardware preparation: a box from -0.5 to 1.8 on
// an axis becomes -0.7 to 2.0.
constexpr float c_boxMargin = 0.2f;

// Skin space to the mesh's axes: a half turn about y, then -90 degrees
// about x; (x, y, z) becomes (-x, z, y).
Vec3 skinToMesh(const Vec3& v) { return Vec3(-v.x, v.z, v.y); }

// Truncation toward zero that stays defined for any float.
int64_t cellOf(float v)
{
    // Ten cells per unit: 1.27 falls in cell 12 and -1.27 in cell -12. Because of the truncation,
    // cell 0 covers both sides of zero.
    float scaled = v * 10.0f;
    // The test is written as a negation so that NaN, which fails every ordered comparison, takes
    // this branch along with infinities and huge values. Converting any of these to int64_t would
    // be undefined; they all land in cell 0 instead.
    if (!(std::fabs(scaled) < 1.0e15f))
        return 0;
    return static_cast<int64_t>(scaled);
}

// Mirrors the bytes of a mesh vertex as the block stores them, 12 + 12 + 8 = 32, because whole
// blocks are copied into arrays of it with memcpy. Reordering or adding members would misread the
// data even where the size still fits.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};
static_assert(sizeof(MeshVertex) == AnimatedMeshTemplate::c_meshVertexBytes);

// A block's vertices read back from its vertex block; false (with the
// Warning) when the block cannot be read as 32-byte vertices.
bool readMeshVertices(rend::VertexBlock* block, uint32_t count, std::vector<MeshVertex>& out)
{
    void* data = nullptr;
    // The stride and vertex count are tested before the lock, so a block of another format or a
    // shorter one is rejected without being locked, and the copy below cannot run past its end.
    bool locked = block->getStride() == AnimatedMeshTemplate::c_meshVertexBytes &&
                  block->getVertexCount() >= count &&
                  block->lock(&data, 0, count * AnimatedMeshTemplate::c_meshVertexBytes);
    if (!locked) {
        DebugMessage(DTWarning, c_animatedMeshTemplateSource, __LINE__) << "lock vertexbuffer fails 1";
        return false;
    }
    // The lock itself succeeded here, so it has to be given back before reporting failure. A null
    // pointer is accepted for an empty block, where nothing is copied.
    if (data == nullptr && count != 0) {
        block->unlock(false);
        DebugMessage(DTWarning, c_animatedMeshTemplateSource, __LINE__) << "lock vertexbuffer fails 2";
        return false;
    }
    out.resize(count);
    if (count != 0)
        std::memcpy(out.data(), data, count * sizeof(MeshVertex));
    block->unlock(false);
    return true;
}

// Copies 16-bit index values out of a block; a block with wider indexes is refused. On failure the
// output vector is left as it was, so a caller that passes an empty one goes on with no indexes.
bool readIndexes(rend::IndexBlock* block, std::vector<uint16_t>& out)
{
    void* data = nullptr;
    uint32_t count = block->getIndexCount();
    if (block->getStride() != 2 || !block->lock(&data, 0, count * 2) || (data == nullptr && count != 0))
        return false;
    out.resize(count);
    if (count != 0)
        std::memcpy(out.data(), data, count * 2);
    block->unlock();
    return true;
}

} // namespace

// ---- Skin vertex hash ----

SkinVertexHash::SkinVertexHash(const std::vector<SkinVertex>& vertices) : m_buckets(c_buckets)
{
    // Entries go in by rising skin vertex number, so among duplicates in one bucket the lowest
    // number is found first.
    for (size_t i = 0; i < vertices.size(); ++i)
        m_buckets[bucketOf(vertices[i].position)].push_back(Entry{static_cast<int32_t>(i), vertices[i].position});
}

uint32_t SkinVertexHash::bucketOf(const Vec3& p)
{
    // Truncation toward zero is symmetric, so subtracting the cells of -z and -x adds those of z
    // and x: the key is the sum of the three cells. For (0.25, 1.0, -0.31) that is 10 - 3 + 2 = 9.
    int64_t cell = cellOf(p.y) - cellOf(-p.z) - cellOf(-p.x);
    // Masking needs a bucket count that is a power of two. It also wraps negative sums into range:
    // -1 becomes bucket 4095.
    return static_cast<uint32_t>(cell & (c_buckets - 1));
}

int32_t SkinVertexHash::match(const Vec3& p) const
{
    // Two positions within the tolerance can lie on either side of a cell edge, which moves the
    // sum by one, so the adjoining buckets are searched too, wrapping between 0 and 4095. The
    // result is the first entry within tolerance, own bucket first, and not necessarily the
    // nearest.
    uint32_t bucket = bucketOf(p);
    for (uint32_t b : {bucket, (bucket + c_buckets - 1) % c_buckets, (bucket + 1) % c_buckets})
        for (const Entry& entry : m_buckets[b])
            if ((entry.position - p).lengthSquared() < c_tolerance * c_tolerance)
                return entry.vertex;
    return -1;
}

// ---- Template ----

AnimatedMeshTemplate::~AnimatedMeshTemplate() = default;

IBase* AnimatedMeshTemplate::queryInterface(uint32_t iid)
{
    // The inner cast selects which base's IBase is handed out: the caller gets the one belonging
    // to ISkinnedMeshTemplate. This branch adds no reference.
    if (iid == ISkinnedMeshTemplate::c_iid)
        return static_cast<IBase*>(static_cast<ISkinnedMeshTemplate*>(this));
    return StandardMeshTemplate::queryInterface(iid);
}

IGeometryInstance* AnimatedMeshTemplate::createInstance() { return AnimatedMeshInstance::create(this); }

void AnimatedMeshTemplate::lodLoaded()
{
    // The skin is shared by all LODs, so once one call has loaded it the later ones have nothing
    // to do.
    if (m_skin != nullptr)
        return;
    if (m_skinName.empty())
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
            << "setSkin not used on geometrytemplate " << StandardMeshTemplate::getName();
    // Loaded into a local object and moved to the member only when the file was found. A non-null
    // m_skin therefore means a loaded skin, which prepareSkinning and getVertexData rely on.
    auto skin = std::make_unique<Skin>();
    bool found = false;
    skin->load(m_skinName, found);
    if (!found) {
        // The next LOD tries again.
        DebugMessage(DTWarning, c_animatedMeshTemplateSource, __LINE__)
            << "Skin file \"" << m_skinName << "\" not found";
        return;
    }
    m_skin = std::move(skin);
}

AnimatedBlockData& AnimatedMeshTemplate::blockData(uint32_t lod, uint32_t block)
{
    // The table grows to the shape of the LOD list on first use, so lod and block must be valid
    // there. A LOD's whole row is sized at once; references to its entries stay valid across
    // further calls as long as the LOD list does not grow.
    const std::vector<MeshLod>& lods = getLodBlocks();
    if (m_blockData.size() < lods.size())
        m_blockData.resize(lods.size());
    if (m_blockData[lod].size() < lods[lod].size())
        m_blockData[lod].resize(lods[lod].size());
    return m_blockData[lod][block];
}

const AnimatedBlockData* AnimatedMeshTemplate::getBlockData(uint32_t lod, uint32_t block) const
{
    // Unlike blockData this does not grow the table, so a block that is in the mesh also gives
    // null until preparation has created its entry.
    if (lod >= m_blockData.size() || block >= m_blockData[lod].size())
        return nullptr;
    return &m_blockData[lod][block];
}

const std::vector<int32_t>& AnimatedMeshTemplate::getSkinVertexList(uint32_t lod) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<int32_t> none;
    return lod < c_maxLods ? m_skinVertexLists[lod] : none;
}

std::vector<uint32_t> AnimatedMeshTemplate::getBonePalette(uint32_t lod) const
{
    if (lod >= c_maxLods)
        return {};
    // Only the slots in use are copied. The count is zero before hardware preparation and again
    // after a refused one, which gives an empty palette.
    return std::vector<uint32_t>(m_bonePalette[lod], m_bonePalette[lod] + m_paletteCount[lod]);
}

SkinningMethod AnimatedMeshTemplate::chooseSkinningMethod() const
{
    if (forceSwSkinning || rend::renderer == nullptr || rend::renderer->getVertexShaderVersion() == 0)
        return SkinningMethod::SMSoftware;
    return SkinningMethod::SMHardware;
}

SkinningMethod AnimatedMeshTemplate::prepareSkinning(const Skeleton& skeleton, BoundingBox& box, float& radius)
{
    // Returns before m_prepared is touched, so a template whose skin loads later can still be
    // prepared then.
    if (m_skin == nullptr)
        return SkinningMethod::SMNone;
    if (!m_prepared) {
        // The short circuit runs software preparation both when hardware was not chosen and when
        // it was refused. Box and radius are written only by a hardware preparation that succeeds;
        // in all other cases, later calls included, the caller's values stay as they are.
        if (chooseSkinningMethod() != SkinningMethod::SMHardware || !prepareHardware(skeleton, box, radius))
            prepareSoftware();
        // Set whichever method was used. A second run would read blocks that the first has already
        // replaced with another format or with the shared dynamic block.
        m_prepared = true;
    }
    return m_hardwareSkinning ? SkinningMethod::SMHardware : SkinningMethod::SMSoftware;
}

// ---- Software skinning ----

bool AnimatedMeshTemplate::prepareLodForSoftwareSkinning(MeshLod& lod, uint32_t lodIndex, int32_t& matched)
{
    // The per-LOD arrays have c_maxLods entries, so this test has to come before the first access
    // to them.
    if (lodIndex >= c_maxLods) {
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "SUPPORT MAX 10 lods";
        return false;
    }
    const std::vector<SkinVertex>& skinVertices = m_skin->getVertices();
    m_skinnedVertexBytes[lodIndex] = 0;
    std::vector<int32_t>& list = m_skinVertexLists[lodIndex];
    list.clear();
    list.reserve(skinVertices.size());
    // Shared by all blocks of the LOD, so a skin vertex used by two blocks is listed, and later
    // blended, once.
    std::vector<bool> used(skinVertices.size(), false);
    SkinVertexHash hash(skinVertices);
    for (uint32_t b = 0; b < lod.size(); ++b) {
        MeshBlock& block = lod[b];
        if (block.vertexBlock.get() == nullptr)
            return true;
        AnimatedBlockData& data = blockData(lodIndex, b);
        uint32_t count = block.vertexBlock->getVertexCount();
        std::vector<MeshVertex> vertices;
        if (!readMeshVertices(block.vertexBlock.get(), count, vertices))
            return true;
        m_skinnedVertexBytes[lodIndex] += count * c_meshVertexBytes;
        data.positions.resize(count);
        data.normals.resize(count);
        data.texCoords.resize(count);
        data.skinIndexes.clear();
        data.matched = 0;
        for (uint32_t v = 0; v < count; ++v) {
            data.positions[v] = vertices[v].position;
            // Only the normals are turned. Positions keep the file's axes, the ones in which they
            // are compared with the skin's vertices.
            data.normals[v] = skinToMesh(vertices[v].normal);
            data.texCoords[v] = vertices[v].texCoord;
            int32_t skinVertex = hash.match(vertices[v].position);
            data.skinIndexes.push_back(skinVertex);
            if (skinVertex >= 0) {
                ++matched;
                ++data.matched;
            }
        }
        if (data.skinIndexes.size() != count || (data.matched == 0 && lodIndex == 0))
            DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
                << "no vertices from skin matched against the geometry. " << m_skinName;
        std::vector<uint16_t> indexes;
        if (block.indexBlock.get() != nullptr && !readIndexes(block.indexBlock.get(), indexes))
            DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "fail to lock ib";
        // The list follows the order in which triangles first use a skin vertex. Indexes 2, 0, 2
        // whose vertices match skin vertices 40 and 7 give the list 40, 7, so 40 is renumbered 0
        // and 7 becomes 1. Index values beyond the vertex count are skipped because skinIndexes
        // has no entry for them.
        for (uint16_t index : indexes) {
            if (index >= count)
                continue;
            int32_t skinVertex = data.skinIndexes[index];
            if (skinVertex >= 0 && !used[static_cast<size_t>(skinVertex)]) {
                used[static_cast<size_t>(skinVertex)] = true;
                list.push_back(skinVertex);
            }
        }
        block.flags = 0;
        // Skin vertex numbers become positions in the LOD's list.
        std::vector<int32_t> remap(skinVertices.size(), -1);
        // The list only grows from block to block, so numbers already given to earlier blocks stay
        // correct although the table is rebuilt here.
        for (size_t i = 0; i < list.size(); ++i)
            remap[static_cast<size_t>(list[i])] = static_cast<int32_t>(i);
        for (int32_t& skinVertex : data.skinIndexes) {
            if (skinVertex < 0)
                continue;
            if (remap[static_cast<size_t>(skinVertex)] < 0)
                DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "Skin remap error";
            else
                skinVertex = remap[static_cast<size_t>(skinVertex)];
        }
    }
    // Runs after the loop because it needs the vertex counts of all blocks, which the loop stores
    // in positions.
    rebaseIndexBlocks(lod, lodIndex);
    return true;
}

// The blocks of a LOD address one vertex range, block after block, as
// software skinning writes it each frame.
void AnimatedMeshTemplate::rebaseIndexBlocks(MeshLod& lod, uint32_t lodIndex)
{
    // 16-bit index values reach vertices 0 to 65535 of the range: a LOD
    // with more would have its later blocks' indexes wrap round.
    size_t total = 0;
    // The total is checked before any index changes. With blocks of 40000 and 30000 vertices,
    // index 25536 of the second would become 65536 and wrap to vertex 0.
    for (uint32_t b = 0; b < lod.size(); ++b)
        total += blockData(lodIndex, b).positions.size();
    if (total > c_indexedVertices) {
        DebugMessage(DTWarning, c_animatedMeshTemplateSource, __LINE__)
            << StandardMeshTemplate::getName() << " lod " << lodIndex << " has " << total
            << " vertices, more than 16-bit indexes reach: it is not drawn";
        // Without index blocks and with a byte size of zero nothing is left to draw, and the flag
        // lets isLodRefused tell this LOD from one that is merely empty.
        for (uint32_t b = 0; b < lod.size(); ++b) {
            lod[b].indexBlock.reset();
            blockData(lodIndex, b).shadowIndexBlock.reset();
        }
        m_skinnedVertexBytes[lodIndex] = 0;
        m_refusedLods[lodIndex] = true;
        return;
    }
    uint32_t base = 0;
    for (uint32_t b = 0; b < lod.size(); ++b) {
        MeshBlock& block = lod[b];
        AnimatedBlockData& data = blockData(lodIndex, b);
        std::vector<uint16_t> indexes;
        // With 100 vertices in the first block, index 7 of the second becomes 107. The values are
        // read out before the old index block is released, then written to two new blocks, one for
        // drawing and one for the shadow vertex block.
        if (block.indexBlock.get() != nullptr && readIndexes(block.indexBlock.get(), indexes)) {
            for (uint16_t& index : indexes)
                index = static_cast<uint16_t>(index + base);
            block.indexBlock.reset();
            if (rend::renderer != nullptr) {
                rend::renderer->beginBlockCluster("AnimatedMesh/" + StandardMeshTemplate::getName(), 0, 0, "");
                auto count = static_cast<uint32_t>(indexes.size());
                block.indexBlock.reset(rend::renderer->CreateIndexBlock(c_usageStaticIndexes, false, count));
                data.shadowIndexBlock.reset(rend::renderer->CreateIndexBlock(c_usageShadowIndexes, false, count));
                rend::renderer->endBlockCluster();
            }
            if (!indexes.empty()) {
                if (block.indexBlock.get() == nullptr || !block.indexBlock->write(indexes.data(), 0, 0))
                    DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "fail to lock ib";
                if (data.shadowIndexBlock.get() == nullptr || !data.shadowIndexBlock->write(indexes.data(), 0, 0))
                    DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "fail to lock shadowIb";
            }
        } else if (block.indexBlock.get() != nullptr) {
            DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "fail to lock ib";
        }
        // Advances for blocks without readable indexes as well, since their vertices still take up
        // room in the shared range.
        base += static_cast<uint32_t>(blockData(lodIndex, b).positions.size());
    }
}

void AnimatedMeshTemplate::prepareSoftware()
{
    std::vector<MeshLod>& lods = changeLodBlocks();
    int32_t matched = 0;
    for (uint32_t l = 0; l < lods.size(); ++l)
        prepareLodForSoftwareSkinning(lods[l], l, matched);
    if (matched == 0)
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
            << StandardMeshTemplate::getName() << " no vertices skinned.";
    // The dynamic blocks take the format of the first block of the first LOD, which has to be read
    // before the loop below releases the file's vertex blocks.
    uint32_t format = 0;
    if (!lods.empty() && !lods[0].empty() && lods[0][0].vertexBlock.get() != nullptr)
        format = lods[0][0].vertexBlock->getVertexFormat();
    for (MeshLod& lod : lods)
        for (MeshBlock& block : lod)
            block.vertexBlock.reset();
    if (rend::renderer == nullptr)
        return;
    rend::renderer->beginBlockCluster("Dynamic:256", 0, 0, "");
    m_skinnedVertexBlock.reset(rend::renderer->createVertexBlock(c_usageDynamic, format, 0));
    rend::renderer->endBlockCluster();
    rend::renderer->beginBlockCluster("Dynamic:257", 0, 0, "");
    m_shadowVertexBlock.reset(rend::renderer->createVertexBlock(c_usageDynamic, format, 0));
    rend::renderer->endBlockCluster();
    for (MeshLod& lod : lods)
        for (MeshBlock& block : lod)
            if (m_skinnedVertexBlock.get() != nullptr) {
                // reset takes over one reference, as it does for a newly created block. Each mesh
                // block sharing this one therefore needs a reference of its own, or the shared
                // block would be released too often.
                m_skinnedVertexBlock->addRef();
                block.vertexBlock.reset(m_skinnedVertexBlock.get());
            }
}

// ---- Hardware skinning ----

int32_t AnimatedMeshTemplate::paletteSlot(uint32_t lodIndex, uint32_t bone)
{
    // A reference to the member, so the increment at the end is kept. Bones 5, 9, 5 get slots 0,
    // 1, 0 and leave the count at 2. A slot keeps its number once given, because vertices already
    // written refer to it.
    uint32_t& count = m_paletteCount[lodIndex];
    for (uint32_t s = 0; s < count; ++s)
        if (m_bonePalette[lodIndex][s] == bone)
            return static_cast<int32_t>(s);
    if (count >= c_maxPaletteBones) {
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
            << "lod = " << lodIndex << " :" << count + 1 << " is not supported in vertex shader! max is = "
            << c_maxPaletteBones;
        return -1;
    }
    m_bonePalette[lodIndex][count] = bone;
    return static_cast<int32_t>(count++);
}

bool AnimatedMeshTemplate::prepareLodForHardwareSkinning(MeshLod& lod, uint32_t lodIndex, const Skeleton& skeleton,
                                                         int32_t& matched, BoundingBox& box)
{
    if (lodIndex >= c_maxLods) {
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << "SUPPORT MAX 10 lods";
        return false;
    }
    // The palette is rebuilt from empty, as each LOD has its own and slots are handed out while
    // its vertices are written.
    m_paletteCount[lodIndex] = 0;
    const std::vector<SkinVertex>& skinVertices = m_skin->bind(&skeleton);
    for (uint32_t b = 0; b < lod.size(); ++b) {
        MeshBlock& block = lod[b];
        AnimatedBlockData& data = blockData(lodIndex, b);
        rend::VertexBlock* output = data.hardwareVertexBlock.get();
        if (block.vertexBlock.get() == nullptr || output == nullptr)
            continue;
        uint32_t count = block.vertexBlock->getVertexCount();
        std::vector<MeshVertex> vertices;
        void* target = nullptr;
        // Sixteen floats of four bytes are 64 bytes per vertex, twice the size of a mesh vertex;
        // 100 vertices need 6400 bytes.
        uint32_t outputBytes = count * c_skinnedVertexFloats * 4;
        if (output->getSizeBytes() < outputBytes || !readMeshVertices(block.vertexBlock.get(), count, vertices) ||
            !output->lock(&target, 0, outputBytes) || (target == nullptr && count != 0)) {
            DebugMessage(DTDebug, c_animatedMeshTemplateSource, __LINE__) << "failed to lock skinned vblock in anim mesh!";
            continue;
        }
        SkinVertexHash hash(skinVertices);
        // Zero filled, so whatever a vertex does not set stays zero: floats 2 and 5, which nothing
        // below writes, and the second weight, offset and position of a vertex with one influence.
        std::vector<float> out(static_cast<size_t>(count) * c_skinnedVertexFloats, 0.0f);
        for (uint32_t v = 0; v < count; ++v) {
            float* o = &out[static_cast<size_t>(v) * c_skinnedVertexFloats];
            const MeshVertex& in = vertices[v];
            o[0] = in.texCoord.x;
            o[1] = in.texCoord.y;
            int32_t found = hash.match(in.position);
            const SkinVertex* skinVertex = found >= 0 ? &skinVertices[static_cast<size_t>(found)] : nullptr;
            if (skinVertex != nullptr)
                ++matched;
            Vec3 normal = skinToMesh(in.normal);
            Vec3 bindPose = skinToMesh(in.position);
            // A vertex without skin vertex, or whose bones the skeleton lacks,
            // keeps its position on palette offset 0.
            if (skinVertex == nullptr || !m_skin->followsSkeleton(*skinVertex, skeleton)) {
                // Full weight on the first position. Bone slots start at offset 3, so the zero
                // offset left in float 9 belongs to no bone of the palette.
                o[3] = 1.0f;
                std::memcpy(&o[10], &in.position, sizeof(Vec3));
            } else {
                uint32_t packed = 0;
                Vec3 blended;
                // The vertex format has room for two influences; any further ones in the skin are
                // ignored.
                size_t used = std::min<size_t>(2, skinVertex->influences.size());
                for (size_t k = 0; k < used; ++k) {
                    const SkinInfluence& influence = skinVertex->influences[k];
                    std::memcpy(&o[10 + 3 * k], &influence.offset, sizeof(Vec3));
                    o[3 + k] = influence.weight;
                    int32_t slot = paletteSlot(lodIndex, influence.bone);
                    // A full palette refuses the whole LOD. The block is still locked at this
                    // point and has to be unlocked before leaving; prepareHardware then drops all
                    // the copies.
                    if (slot < 0) {
                        output->unlock(false);
                        return false;
                    }
                    // One byte per influence: slots 0 and 2 give offsets 3 and 9, packed as 3 + 9
                    // x 256 = 2307. The highest slot, 27, gives 84, so an offset fits its byte.
                    packed |= (static_cast<uint32_t>(slot) * c_registersPerBone + c_paletteRegisterBase) << (8 * k);
                    blended += skeleton.getWorldMatrix(influence.bone).transformPoint(influence.offset) *
                               influence.weight;
                }
                // The bits are copied as they are. Assigning the integer to the float would
                // convert its value and lose the byte layout.
                std::memcpy(&o[9], &packed, 4);
                // With skin version 1 the box takes the position blended through the skeleton's
                // current matrices and the normal stays turned. With other versions the file's own
                // position and normal are used. bindPose feeds the box only; it is not stored in
                // the vertex.
                if (m_skin->getVersion() == 1) {
                    bindPose = blended;
                } else {
                    bindPose = in.position;
                    normal = in.normal;
                }
            }
            std::memcpy(&o[6], &normal, sizeof(Vec3));
            box.expand(bindPose);
        }
        if (count != 0)
            std::memcpy(target, out.data(), out.size() * sizeof(float));
        if (!output->unlock(false))
            DebugMessage(DTDebug, c_animatedMeshTemplateSource, __LINE__) << "Failed to unlock skinned vblock in anim mesh.";
    }
    return true;
}

void AnimatedMeshTemplate::dropHardwareBlocks()
{
    // The LODs' own vertex blocks were not touched yet, so releasing the copies and emptying the
    // palettes is enough for software preparation to start from the file's data.
    for (auto& lod : m_blockData)
        for (AnimatedBlockData& data : lod)
            data.hardwareVertexBlock.reset();
    for (uint32_t& count : m_paletteCount)
        count = 0;
}

bool AnimatedMeshTemplate::prepareHardware(const Skeleton& skeleton, BoundingBox& box, float& radius)
{
    std::vector<MeshLod>& lods = changeLodBlocks();
    if (rend::renderer != nullptr) {
        // The blocks are drawn only through the skinning program: without
        // it the mesh skins in software (the renderer reported the Error).
        m_skinningProgram.reset(rend::renderer->loadVertexShader(c_skinningProgram, {c_skinnedVertexFormat}));
        // Tested before any block is created, so nothing has to be undone. A missing shadow
        // program, in contrast, is only reported and preparation goes on.
        if (m_skinningProgram.get() == nullptr)
            return false;
        m_shadowProgram.reset(rend::renderer->loadVertexShader(c_shadowProgram, {c_skinnedVertexFormat}));
        if (m_shadowProgram.get() == nullptr)
            DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__) << c_shadowProgram << " vertex shader not created";
        rend::renderer->beginBlockCluster("AnimatedMeshHwShader/" + StandardMeshTemplate::getName(), 0, 0, "");
        for (uint32_t l = 0; l < lods.size(); ++l)
            for (uint32_t b = 0; b < lods[l].size(); ++b)
                if (lods[l][b].vertexBlock.get() != nullptr)
                    blockData(l, b).hardwareVertexBlock.reset(rend::renderer->createVertexBlock(
                        c_usageHardwareSkinned, c_skinnedVertexFormat, lods[l][b].vertexBlock->getVertexCount()));
        rend::renderer->endBlockCluster();
    }
    // Collected in a local box over all LODs and handed out at the end, so a refusal halfway
    // leaves the caller's box and radius unchanged.
    BoundingBox bounds;
    bounds.setMin(Vec3(c_emptyBoxBound, c_emptyBoxBound, c_emptyBoxBound));
    bounds.setMax(Vec3(-c_emptyBoxBound, -c_emptyBoxBound, -c_emptyBoxBound));
    int32_t matched = 0;
    for (uint32_t l = 0; l < lods.size(); ++l) {
        if (!prepareLodForHardwareSkinning(lods[l], l, skeleton, matched, bounds)) {
            dropHardwareBlocks();
            return false;
        }
    }
    if (matched == 0) {
        // If no vertex was added at all the box is still inverted; adding the origin gives it a
        // valid extent before the margin is applied.
        bounds.expand(Vec3());
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
            << StandardMeshTemplate::getName() << " no vertices skinned.";
    }
    // Only now, with every LOD accepted, do the blocks change.
    for (uint32_t l = 0; l < lods.size(); ++l)
        for (uint32_t b = 0; b < lods[l].size(); ++b) {
            AnimatedBlockData& data = blockData(l, b);
            // The move makes the copy the block that is drawn, releases the original and leaves
            // the table entry empty.
            if (data.hardwareVertexBlock.get() != nullptr)
                lods[l][b].vertexBlock = std::move(data.hardwareVertexBlock);
        }
    Vec3 margin(c_boxMargin, c_boxMargin, c_boxMargin);
    bounds.setMin(bounds.min - margin);
    bounds.setMax(bounds.max + margin);
    // Computed after the margin is applied, so that the radius belongs to the enlarged box.
    bounds.updateRadius();
    box = bounds;
    radius = bounds.radius;
    m_hardwareSkinning = true;
    return true;
}

// ---- Vertex data for the tools ----

bool AnimatedMeshTemplate::getVertexData(std::vector<Vec3>& positions)
{
    if (!isBuilt() && !build(false))
        return false;
    // Tested after building, because loading the LODs is what loads the skin.
    if (m_skin != nullptr)
        return false;
    // Positions are appended to what the caller passed in, so success is judged by growth and not
    // by the vector being non-empty. If a later block cannot be read, the positions of earlier
    // ones remain in the vector.
    size_t before = positions.size();
    for (const MeshLod& lod : getLodBlocks()) {
        for (const MeshBlock& block : lod) {
            if (block.vertexBlock.get() == nullptr)
                continue;
            std::vector<MeshVertex> vertices;
            if (!readMeshVertices(block.vertexBlock.get(), block.vertexBlock->getVertexCount(), vertices))
                return false;
            for (const MeshVertex& vertex : vertices)
                positions.push_back(vertex.position);
        }
    }
    if (positions.size() == before) {
        DebugMessage(DTError, c_animatedMeshTemplateSource, __LINE__)
            << "getVertexData sz=0 " << StandardMeshTemplate::getName()
            << " m_lodBlocks.size()=" << getLodBlocks().size();
        return false;
    }
    return true;
}

} // namespace tovi::kov2::geom
