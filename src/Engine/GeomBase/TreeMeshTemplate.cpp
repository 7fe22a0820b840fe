/*
 * Turns one tree file into the data that all trees of a kind share. readStream takes the file in a
 * fixed order (header, bounds, four batch lists, collider, vertices, indexes), checks it as it
 * goes, and then makes the renderer blocks, shaders and textures from what it read. The list of
 * live trees drives loading: createGeometry loads when m_loaded is false, and removeGeometry
 * unloads once the list is empty. The renderer, texture manager, file manager and class manager
 * may each be null, so several of the pointers the template hands out can be null even after a
 * load that succeeded. The sway settings' random start and axis arithmetic are also worked out
 * here.
 */
#include "Engine/GeomBase/TreeMeshTemplate.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::geom {

namespace {

using SafeStreamUtil::safeRead;

const char* const c_treeMeshTemplateSource = "Engine\\GeomBase\\TreeMeshTemplate";
constexpr float c_treeTemplatePi = 3.14159265358979f;
// Static, drawn through vertex programs.
constexpr uint32_t c_blockFlags = 0x11;
// A batch record is at least its two counts and an empty name's length.
constexpr uint64_t c_minBatchBytes = 12;

std::string treeQuoted(const std::string& text) { return "\"" + text + "\""; }

// Rejects NaN as well as infinities. A NaN would slip through later comparisons, such as the
// std::max that finds the billboard's half width.
bool finite(const BoundingBox& box)
{
    const float v[] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    return std::all_of(std::begin(v), std::end(v), [](float f) { return std::isfinite(f); });
}

} // namespace

// Takes two numbers from sharedRandom, the frequency first and the angle second, so another draw
// added here shifts what later users of that generator get. The factor 0.1 is what setPeriod would
// use for the default frequency: 0.2 * 0.5.
TreeSwayParameters::TreeSwayParameters() : m_secondaryFrequency(sharedRandom.nextFloat() * 0.1f)
{
    float angle = sharedRandom.nextFloat() * 2.0f * c_treeTemplatePi;
    setDirection(Vec2(std::cos(angle), std::sin(angle)));
}

void TreeSwayParameters::setDirection(const Vec2& direction)
{
    float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // The length test avoids dividing by zero. For example (3, 4) has length 5 and becomes (0.6,
    // 0.8), which gives the secondary axis (-0.8, 0.6).
    m_direction = length > 0.0f ? Vec2(direction.x / length, direction.y / length) : Vec2(0.0f, 0.0f);
    float x = m_direction.x;
    float y = m_direction.y;
    // (-|y|, |x|) in the quadrant's own signs.
    if (x >= 0.0f)
        m_secondaryAxis = y >= 0.0f ? Vec2(-y, x) : Vec2(y, x);
    else
        m_secondaryAxis = y >= 0.0f ? Vec2(-y, -x) : Vec2(y, -x);
}

void TreeSwayParameters::setPeriod(float period)
{
    m_swayFrequency = period;
    // The secondary frequency scales with the new value, so it has to be drawn again here. Setting
    // the same period twice therefore still changes the motion.
    m_secondaryFrequency = sharedRandom.nextFloat() * period * 0.5f;
}

TreeMeshTemplate::TreeMeshTemplate() = default;

TreeMeshTemplate::~TreeMeshTemplate() { releaseColliders(); }

IBase* TreeMeshTemplate::queryInterface(uint32_t iid)
{
    // Several interfaces are inherited, so the ITreeMeshTemplate side is named explicitly for this
    // id. Other ids go to RefCounted.
    if (iid == 2)
        return asBase<ITreeMeshTemplate>();
    return RefCounted::queryInterface(iid);
}

IGeometryInstance* TreeMeshTemplate::createGeometry()
{
    // A failed load leaves m_loaded false, so the next call tries the file again.
    if (!m_loaded && !load())
        return nullptr;
    auto* tree = new TreeMesh(this);
    // The list stores a plain pointer and takes no reference. The tree must be taken out through
    // removeGeometry before it is gone.
    m_instances.push_back(tree);
    return tree;
}

void TreeMeshTemplate::removeGeometry(TreeMesh* tree)
{
    // The pointer is only compared and not followed, so a tree that is being destroyed can be
    // passed. A tree that is not in the list changes nothing in it.
    auto it = std::find(m_instances.begin(), m_instances.end(), tree);
    if (it != m_instances.end())
        m_instances.erase(it);
    if (m_instances.empty())
        unload();
}

void TreeMeshTemplate::setBillboard(bool billboard)
{
    m_billboard = billboard;
    // Before the first load the flag is just recorded, and readStream fetches the texture at its
    // end. Switching the flag off keeps a texture that was already fetched.
    if (m_loaded)
        loadBillboardTexture();
}

bool TreeMeshTemplate::save(IStream* stream)
{
    std::string line = "GeometryTemplate.create TreeMesh " + m_name + "\n";
    // A short write counts as a failure, as does a null stream.
    return stream != nullptr && stream->write(line.data(), static_cast<uint32_t>(line.size())) == line.size();
}

// Returns false so that a check can report and leave in one statement. __LINE__ is the line in
// here whichever check failed, so the text passed in has to identify the check.
bool TreeMeshTemplate::refuse(const std::string& what)
{
    DebugMessage(DTWarning, c_treeMeshTemplateSource, __LINE__)
        << "Invalid TreeMesh file " << treeQuoted(m_file) << ": " << what;
    return false;
}

bool TreeMeshTemplate::load()
{
    std::string path = "TreeMesh/" + m_file + ".tm";
    // A null file manager gives a null stream and so ends in the same warning as a file that can't
    // be opened.
    RefPtr<INonlinearStream> stream(
        io::fileManager != nullptr ? io::fileManager->open(path, OMOpenExisting, OARead, 0) : nullptr);
    if (stream.get() == nullptr) {
        DebugMessage(DTWarning, c_treeMeshTemplateSource, __LINE__)
            << "Couldn't open TreeMesh file " << treeQuoted(m_file + ".tm");
        return false;
    }
    return readStream(stream.get());
}

bool TreeMeshTemplate::readStream(IStream* stream)
{
    KOV2_PROFILE_SCOPE("TreeMesh_load");
    int32_t version = 0;
    int32_t reserved = 0;
    if (!safeRead(stream, version) || !safeRead(stream, reserved) || version != c_version)
        return false;
    int32_t sortDirections = 0;
    if (!safeRead(stream, sortDirections))
        return refuse("the file ends in its header");
    // Each sorted copy takes at least one index of the list.
    if (sortDirections < 1 || static_cast<uint64_t>(sortDirections) > stream->getBytesLeft())
        return refuse("sort direction count " + std::to_string(sortDirections));
    BoundingBox bounds;
    BoundingBox crown;
    // Reads min and max in one go, which relies on BoundingBox holding them next to each other as
    // six floats.
    if (!SafeStreamUtil::safeReadBytes(stream, &bounds.min, 24) ||
        !SafeStreamUtil::safeReadBytes(stream, &crown.min, 24))
        return refuse("the file ends in its bounds");
    if (!finite(bounds) || !finite(crown))
        return refuse("bounds not finite");
    // The lists are read into a local array, so a file refused up to this point leaves the
    // template's own lists and bounds as they were.
    std::array<std::vector<TreeBatch>, TLCount> lists;
    for (auto& list : lists)
        if (!readBatches(stream, list))
            return false;
    m_sortDirectionCount = sortDirections;
    m_bounds = bounds;
    m_bounds.updateRadius();
    m_crownBounds = crown;
    m_crownBounds.updateRadius();
    m_batchLists = std::move(lists);
    // The order is fixed by the file, and checkBatches has to come last because it compares the
    // batches with the indexes that readGeometry has just stored. On failure the lists are
    // emptied, since they were already moved into the template.
    if (!readCollider(stream) || !readGeometry(stream) || !checkBatches()) {
        for (auto& list : m_batchLists)
            list.clear();
        return false;
    }
    createBlocks();
    loadShadersAndTextures();
    m_centre = m_bounds.getCenter();
    m_centreRadius = m_bounds.getCenterRadius();
    const Vec3& lo = m_bounds.min;
    const Vec3& hi = m_bounds.max;
    // The quad must be wide enough for the farthest horizontal side of the bounds, measured from
    // the tree's own axis and not from the centre of the box. With x from -2 to 3, z from -4 to 1
    // and y from 0 to 10, the half size is (4, 5, 0).
    float halfWidth = std::max({0.0f, std::fabs(lo.x), std::fabs(lo.z), std::fabs(hi.x), std::fabs(hi.z)});
    m_billboardHalfSize = Vec3(halfWidth, (hi.y - lo.y) * 0.5f, 0.0f);
    loadBillboardTexture();
    m_loaded = true;
    return true;
}

bool TreeMeshTemplate::readBatches(IStream* stream, std::vector<TreeBatch>& batches)
{
    int32_t count = 0;
    if (!safeRead(stream, count))
        return refuse("the file ends before a batch list");
    // Checked before the resize, so a false count can't ask for far more memory than the file
    // justifies. With 100 bytes left, 8 batches (96 bytes) pass and 9 (108 bytes) are refused. The
    // 64-bit product can't overflow.
    if (count < 0 || static_cast<uint64_t>(count) * c_minBatchBytes > stream->getBytesLeft())
        return refuse("batch count " + std::to_string(count) + " past the file's end");
    batches.resize(static_cast<size_t>(count));
    for (TreeBatch& batch : batches) {
        int32_t length = 0;
        if (!safeRead(stream, batch.firstIndex) || !safeRead(stream, batch.triangleCount) ||
            !safeRead(stream, length))
            return refuse("the file ends in a batch");
        // The negative test must come before the cast, which would turn -1 into a huge unsigned
        // number.
        if (length < 0 || length > c_maxStringLength || static_cast<uint32_t>(length) > stream->getBytesLeft())
            return refuse("texture name length " + std::to_string(length));
        batch.textureName.resize(static_cast<size_t>(length));
        if (length > 0 && !SafeStreamUtil::safeReadBytes(stream, batch.textureName.data(), static_cast<uint32_t>(length)))
            return refuse("the file ends in a batch");
        // checkBatches casts both values to unsigned and relies on this test having been made.
        if (batch.firstIndex < 0 || batch.triangleCount < 0)
            return refuse("a batch with a negative range");
    }
    return true;
}

bool TreeMeshTemplate::readCollider(IStream* stream)
{
    releaseColliders();
    // One slot is made even when the file has no collider. The level count is then 1 while
    // getCollider(0) gives null, so callers have to test the pointer and not the count.
    m_colliders.resize(1);
    m_colliderData.resize(1);
    uint32_t classId = 0;
    if (!safeRead(stream, classId))
        return refuse("the file ends before the collider");
    if (classId == 0)
        return true;
    auto* collider = static_cast<IVectorCollider*>(
        classManager != nullptr ? classManager->createInstance(classId, IVectorCollider::c_iid, nullptr) : nullptr);
    if (collider == nullptr) {
        // The collider's data cannot be skipped without its class: the rest
        // of the file would be read from the wrong place.
        DebugMessage(DTAssert, c_treeMeshTemplateSource, __LINE__, "m_collider[coli] != 0")
            << "Unable to create collider with class id " << classId;
        return false;
    }
    m_colliders[0].reset(collider);
    // A collider that isn't streamable takes no bytes here, and reading goes on with the vertex
    // count.
    auto* data = queryInterfaceAs<IStreamable>(collider);
    if (data != nullptr && !data->load(stream)) {
        DebugMessage(DTWarning, c_treeMeshTemplateSource, __LINE__) << "Error loading collision mesh";
        return false;
    }
    // The same object seen through a second interface, or null when it doesn't offer that one.
    m_colliderData[0] = RefPtr<ICollisionLods>::share(queryInterfaceAs<ICollisionLods>(collider));
    return true;
}

bool TreeMeshTemplate::readGeometry(IStream* stream)
{
    int32_t vertexCount = 0;
    if (!safeRead(stream, vertexCount))
        return refuse("the file ends before the vertices");
    // Each vertex takes 44 bytes, so 440 bytes left allow at most 10 vertices.
    if (vertexCount < 0 || static_cast<uint64_t>(vertexCount) * c_vertexBytes > stream->getBytesLeft())
        return refuse("vertex count " + std::to_string(vertexCount) + " past the file's end");
    std::vector<uint8_t> vertices(static_cast<size_t>(vertexCount) * c_vertexBytes);
    if (!vertices.empty() && !SafeStreamUtil::safeReadBytes(stream, vertices.data(), static_cast<uint32_t>(vertices.size())))
        return refuse("the file ends in the vertices");
    int32_t indexCount = 0;
    if (!safeRead(stream, indexCount))
        return refuse("the file ends before the indexes");
    if (indexCount < 0 || static_cast<uint64_t>(indexCount) * 2 > stream->getBytesLeft())
        return refuse("index count " + std::to_string(indexCount) + " past the file's end");
    std::vector<uint16_t> indexes(static_cast<size_t>(indexCount));
    if (!indexes.empty() && !SafeStreamUtil::safeReadBytes(stream, indexes.data(), static_cast<uint32_t>(indexes.size() * 2)))
        return refuse("the file ends in the indexes");
    // The comparison is made in int, so it holds for vertex counts above 65535 too. With no
    // vertices, any index at all is refused.
    for (uint16_t index : indexes)
        if (index >= vertexCount)
            return refuse("index " + std::to_string(index) + " past the " + std::to_string(vertexCount) + " vertices");
    // The members are replaced only after both arrays have passed, so a refusal in here doesn't
    // mix new vertices with old indexes.
    m_vertices = std::move(vertices);
    m_indexes = std::move(indexes);
    return true;
}

// Every copy a draw may pick must lie inside the index list.
bool TreeMeshTemplate::checkBatches() const
{
    for (int list = 0; list < TLCount; ++list) {
        // Foliage and sprite batches store one run of indexes per sort direction, one after the
        // other; the other lists store a single run.
        uint64_t copies = (list == TLFoliage || list == TLSprites) ? static_cast<uint64_t>(m_sortDirectionCount) : 1;
        for (const TreeBatch& batch : m_batchLists[list]) {
            // With first index 100, 50 triangles and 8 directions the end is 100 + 50 * 3 * 8 =
            // 1300, against 250 for a trunk batch. The end is exclusive, so it may equal the
            // list's size. Even the largest 32-bit inputs stay below the limit of 64 bits.
            uint64_t end = static_cast<uint64_t>(batch.firstIndex) +
                           static_cast<uint64_t>(batch.triangleCount) * 3 * copies;
            if (end > m_indexes.size()) {
                DebugMessage(DTWarning, c_treeMeshTemplateSource, __LINE__)
                    << "Invalid TreeMesh file " << treeQuoted(m_file) << ": batch of list " << list
                    << " ends at index " << end << " past the " << m_indexes.size() << " indexes";
                return false;
            }
        }
    }
    return true;
}

void TreeMeshTemplate::createBlocks()
{
    m_vertexBlock.reset();
    m_indexBlock.reset();
    // Without a renderer the load still succeeds, and the vertices and indexes stay readable in
    // memory.
    if (rend::renderer == nullptr)
        return;
    rend::renderer->beginBlockCluster("TreeMesh/" + m_name + "/BlockCluster", 0, 0, "");
    if (m_vertices.empty() || m_indexes.empty()) {
        // The cluster is already open, so this early way out has to close it as well.
        rend::renderer->endBlockCluster();
        DebugMessage(DTError, c_treeMeshTemplateSource, __LINE__)
            << "TreeMesh file " << treeQuoted(m_file) << " contains 0 triangles!";
        return;
    }
    uint32_t vertexCount = static_cast<uint32_t>(m_vertices.size() / c_vertexBytes);
    m_vertexBlock.reset(rend::renderer->createVertexBlock(c_blockFlags, c_vertexFormat, vertexCount));
    m_indexBlock.reset(rend::renderer->CreateIndexBlock(c_blockFlags, false, static_cast<uint32_t>(m_indexes.size())));
    rend::renderer->endBlockCluster();
    if (m_vertexBlock)
        m_vertexBlock->write(m_vertices.data(), 0, 0);
    if (m_indexBlock)
        m_indexBlock->write(m_indexes.data(), 0, 0);
}

void TreeMeshTemplate::loadShadersAndTextures()
{
    // The vertex programs are only needed for sprite batches. A program that fails to load is
    // reported, but the load goes on with a null pointer.
    if (rend::renderer != nullptr && !m_batchLists[TLSprites].empty()) {
        std::vector<uint32_t> formats{c_vertexFormat};
        m_spriteShader.reset(rend::renderer->loadVertexShader("Shaders/Tree/Sprite", formats));
        if (!m_spriteShader)
            DebugMessage(DTAssert, c_treeMeshTemplateSource, __LINE__, "m_spriteVertexShader != 0");
        m_spriteFogShader.reset(rend::renderer->loadVertexShader("Shaders/Tree/SpriteFog", formats));
        if (!m_spriteFogShader)
            DebugMessage(DTAssert, c_treeMeshTemplateSource, __LINE__, "m_spriteVertexShaderFog != 0");
    }
    if (rend::textureManager == nullptr)
        return;
    for (auto& list : m_batchLists)
        for (TreeBatch& batch : list)
            batch.texture.reset(rend::textureManager->getTexture(batch.textureName));
}

void TreeMeshTemplate::loadBillboardTexture()
{
    if (!m_billboard || rend::textureManager == nullptr)
        return;
    // The override is a setting of the shared texture manager, so it must go back to -1 right
    // after this one fetch or it would stay in force for other textures.
    rend::textureManager->setSkipMipmapsOverride(0);
    // The texture goes by the template's name and not its file, so two templates that read the
    // same file can have different billboards.
    m_billboardTexture.reset(rend::textureManager->getTexture(treeBillboardPath() + "/" + m_name));
    rend::textureManager->setSkipMipmapsOverride(-1);
}

void TreeMeshTemplate::reloadBillboardTexture()
{
    // The manager has to let go of the old texture before the fetch. This happens even with
    // billboards off, when nothing is fetched afterwards.
    if (rend::textureManager != nullptr)
        rend::textureManager->unload(treeBillboardPath() + "/" + m_name);
    loadBillboardTexture();
}

void TreeMeshTemplate::unload()
{
    // Clearing the lists also drops the batches' texture references. The file name and the
    // settings stay, so a later createGeometry can load again.
    for (auto& list : m_batchLists)
        list.clear();
    m_vertexBlock.reset();
    m_indexBlock.reset();
    m_spriteShader.reset();
    for (auto& collider : m_colliders)
        collider.reset();
    // A template without trees holds none of its file.
    m_vertices.clear();
    // clear alone keeps the capacity, so the memory would stay taken.
    m_vertices.shrink_to_fit();
    m_indexes.clear();
    m_indexes.shrink_to_fit();
    m_loaded = false;
}

void TreeMeshTemplate::reload()
{
    // Live trees stay in the list and keep this template, but batch references and block pointers
    // taken earlier are no longer valid.
    unload();
    load();
    reloadBillboardTexture();
}

void TreeMeshTemplate::releaseColliders()
{
    // The second interfaces to the colliders are given up before the colliders themselves.
    m_colliderData.clear();
    m_colliders.clear();
}

IVectorCollider* TreeMeshTemplate::getCollider(int32_t level) const
{
    // A level outside the slots gives null, the same answer as an empty slot. setCollisionLod
    // stores its value unchecked and so depends on this test.
    return level >= 0 && level < static_cast<int32_t>(m_colliders.size()) ? m_colliders[level].get() : nullptr;
}

ICollisionLods* TreeMeshTemplate::getColliderData(int32_t level) const
{
    return level >= 0 && level < static_cast<int32_t>(m_colliderData.size()) ? m_colliderData[level].get() : nullptr;
}

} // namespace tovi::kov2::geom
