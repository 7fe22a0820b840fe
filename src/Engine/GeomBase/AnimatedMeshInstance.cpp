/*
 * Draws one placed instance of a skinned mesh. A draw picks a detail level, poses its vertices
 * either in a vertex program fed with bone matrices or on the CPU into a vertex block held by the
 * template, then passes the blocks to drawMeshLod or draws them bare as a shadow caster. Posing
 * needs a skeleton set beforehand and a prepared template; until then the mesh is drawn unposed.
 * The helpers below a draw read the current level from m_lodInUse, which holds -1 between draws.
 * Bounds follow the pose, so drawing also changes the instance's box and radius.
 */
#include "Engine/GeomBase/AnimatedMeshInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/BoneAnimation/Skin.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshDrawing.h"
#include "Engine/GeomBase/StandardMeshInstance.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::geom {

// Multiplies the instance's brightness in both posed paths. It has to enter each result once, so
// the places that apply it depend on their order; see drawHardware.
float animatedMeshSunFactor = 1.0f;
Vec3 animatedMeshSkyColor(0.3f, 0.3f, 0.3f);

namespace {

const char* const c_animatedMeshInstanceSource = "Engine\\GeomBase\\AnimatedMeshInstance";
const char* const c_animatedStatCategory = "AnimatedMeshTemplate";
const char* const c_animatedStatName = "AnimatedMesh";
const MeshInstanceKind c_animatedMeshKind{c_animatedMeshInstanceSource, c_animatedStatName};
// Start value for an inverted box. It works as long as coordinates stay within plus or minus this
// number.
constexpr float c_instanceEmptyBound = 999999.0f;
// Registers: c0-c8 the placing and lighting, c9 on the identity and the palette.
constexpr uint32_t c_placingRegisters = 9;
// First register after the nine placing ones, c0 to c8. Moving either block means moving the
// other, and the vertex program with it.
constexpr uint32_t c_paletteRegister = 9;
// Three columns are enough for a bone: with row vectors the fourth column of an affine matrix is
// always 0, 0, 0, 1.
constexpr uint32_t c_paletteRegistersPerBone = 3;

// Shared by every draw: drawing happens on the main thread only.
std::vector<Vec3> blendedPositions;
// Besides feeding the vertex block, this copy is read by growRadius after the block is unlocked,
// so it must stay untouched between the two.
std::vector<uint8_t> skinnedVertices;

// Written byte for byte into the vertex block, so the order of the fields is the vertex format.
struct SkinnedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};
static_assert(sizeof(SkinnedVertex) == AnimatedMeshTemplate::c_meshVertexBytes);

// Minimum above maximum on purpose: the first expand then sets both corners to its point, and no
// stale extent survives.
void emptyBox(BoundingBox& box)
{
    box.setMin(Vec3(c_instanceEmptyBound, c_instanceEmptyBound, c_instanceEmptyBound));
    box.setMax(Vec3(-c_instanceEmptyBound, -c_instanceEmptyBound, -c_instanceEmptyBound));
}

// A matrix as four registers, one per column (the program dots row vectors with them).
void putColumns(const Mat4& m, float* out, int columns)
{
    // Column c fills floats 4c to 4c + 3. The x translation, m[3][0], therefore lands in out[3],
    // the last float of the first register. The caller provides columns * 4 floats.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m.m[r][c];
}

bool isContext(IDrawContext* context, uint32_t type) { return context != nullptr && context->getType() == type; }

} // namespace

// The object is built in pool memory, and operator delete gives it back to the same pool, so a
// plain delete works. Returns null when the pool has no room.
AnimatedMeshInstance* AnimatedMeshInstance::create(AnimatedMeshTemplate* meshTemplate)
{
    void* memory = animatedMeshInstancePool.alloc();
    if (memory == nullptr) {
        DebugMessage(DTError, c_animatedMeshInstanceSource, __LINE__) << "mem err";
        return nullptr;
    }
    return ::new (memory) AnimatedMeshInstance(meshTemplate);
}

void AnimatedMeshInstance::operator delete(void* memory) { animatedMeshInstancePool.free(memory); }

AnimatedMeshInstance::AnimatedMeshInstance(AnimatedMeshTemplate* meshTemplate)
    : MeshInstanceBase(meshTemplate, c_animatedMeshKind)
{
    addResourceStat(c_animatedStatCategory, c_animatedStatName, m_template->getName(), sizeof(AnimatedMeshInstance));
    m_box.updateRadius();
    m_radius = m_box.radius;
    setScale(m_template->getScale());
    if (standardMeshRenderer != nullptr)
        standardMeshRenderer->addMesh(this);
}

// Mirrors the constructor: the statistic is taken back under the same name and size, so the
// template must still be alive here and its name unchanged.
AnimatedMeshInstance::~AnimatedMeshInstance()
{
    removeResourceStat(c_animatedStatCategory, c_animatedStatName, m_template->getName(), sizeof(AnimatedMeshInstance));
    if (standardMeshRenderer != nullptr)
        standardMeshRenderer->removeMesh(this);
}

bool AnimatedMeshInstance::acceptsContext(IDrawContext* context)
{
    return context == nullptr || context->getType() == c_contextReplaceShader ||
           context->getType() == c_contextShadow;
}

IGeometryTemplate* AnimatedMeshInstance::getTemplate() { return static_cast<StandardMeshTemplate*>(m_template); }

// ---- Skeleton ----

void AnimatedMeshInstance::setSkeleton(const Skeleton* skeleton)
{
    // Null is ignored, so a skeleton once held cannot be detached through this method.
    if (skeleton == nullptr || skeleton == m_skeleton)
        return;
    // Another skeleton only replaces the held one when its bones line up.
    if (m_skeleton == nullptr || skeleton->getBoneCount() == m_skeleton->getBoneCount())
        m_skeleton = skeleton;
    // Preparation is done once per template, by the first instance that brings a skeleton while
    // the skin and the first block's vertices are loaded. Later instances find isPrepared() true
    // and only keep their skeleton.
    const std::vector<MeshLod>& lods = m_template->getLodBlocks();
    if (lods.empty() || m_template->isPrepared() || m_template->getSkin() == nullptr || lods[0].empty() ||
        lods[0][0].vertexBlock.get() == nullptr)
        return;
    // Uses the held skeleton, which is not the argument if the bone counts differed. It cannot be
    // null here, since an empty slot was filled just above.
    m_template->prepareSkinning(*m_skeleton, m_box, m_radius);
}

// ---- Drawing ----

void AnimatedMeshInstance::render(rend::IRenderView* view, IDrawContext* context)
{
    // Without a context the mesh is only queued with the renderer. draw() differs here: it takes a
    // null context as an ordinary draw and carries it out at once.
    if (context == nullptr) {
        if (standardMeshRenderer != nullptr)
            standardMeshRenderer->queueAnimatedMesh(this, view, context);
        return;
    }
    if (context->getType() == c_contextRayTracer)
        return;
    drawSkinned(view, context);
}

void AnimatedMeshInstance::draw(rend::IRenderView* view, IDrawContext* context)
{
    if (isContext(context, c_contextRayTracer))
        return;
    drawSkinned(view, context);
}

// Walks from the coarsest level to the finest and takes the first whose scaled squared distance is
// below the measure. With percent and zoom at 1 and distances 0, 20 and 50, a measure of 900 fails
// 2500, passes 400 and gives level 1. A measure equal to the limit stays with the finer level.
int32_t AnimatedMeshInstance::chooseLod(rend::IRenderView* view, float& measure)
{
    measure = 0.0f;
    const auto count = static_cast<int32_t>(m_template->lods());
    // An instance with its own projection gets the finest level and a measure of 0, since the
    // view's field of view and zoom do not describe how it appears.
    if (m_fov != -1.0f || view == nullptr || rend::renderer == nullptr || count == 0)
        return 0;
    measure = distanceMeasure(view);
    // Animated meshes take coarser LODs much closer than static ones.
    const float share = view->getFov() < c_zoomedFov ? c_zoomedLodShare : c_lodShare;
    const float percent = rend::renderer->getGlobalLodPercent() * share;
    const float zoom = view->getZoom();
    for (int32_t i = count - 1; i >= 0; --i) {
        float distance = m_template->getLodDistance(static_cast<uint32_t>(i));
        if (percent * distance * distance * zoom < measure)
            return i;
    }
    return 0;
}

void AnimatedMeshInstance::drawSkinned(rend::IRenderView* view, IDrawContext* context)
{
    if (m_skeleton == nullptr || m_template->getSkin() == nullptr || !m_template->isPrepared()) {
        drawUnposed(view, context);
        return;
    }
    const std::vector<MeshLod>& lods = m_template->getLodBlocks();
    if (lods.empty())
        return;
    const bool shadow = isContext(context, c_contextShadow);
    bool firstBoneOnly = true;
    // Shadows take the coarsest level and blend by the first bone only. They skip chooseLod, and
    // m_measure keeps the value of the last ordinary draw.
    int32_t lod = static_cast<int32_t>(lods.size()) - 1;
    if (!shadow) {
        float measure = 0.0f;
        lod = chooseLod(view, measure);
        if (lod < 0)
            return;
        // Far meshes follow one bone per vertex, which is cheaper. Only the software path uses
        // this flag.
        firstBoneOnly = !(measure < c_fullBlendMeasure);
        m_measure = measure;
    }
    // Must be set before either draw path runs: the palette, the skin vertex list and the block
    // data are all looked up by it.
    m_lodInUse = lod;
    m_lastLod = lod;
    const MeshLod& blocks = lods[static_cast<size_t>(lod)];
    if (!blocks.empty()) {
        // A failed software fill leaves m_lastLod at -1, marking that no level was drawn. The
        // hardware path reports no failure.
        if (m_template->usesHardwareSkinning())
            drawHardware(view, blocks, shadow);
        else if (!drawSoftware(view, blocks, shadow, firstBoneOnly))
            m_lastLod = -1;
    }
    m_lodInUse = -1;
}

// Counterpart of drawSkinned for an instance without a pose. It needs no skeleton, so it must not
// call setPaletteConstants, which dereferences one.
void AnimatedMeshInstance::drawUnposed(rend::IRenderView* view, IDrawContext* context)
{
    const std::vector<MeshLod>& lods = m_template->getLodBlocks();
    if (lods.empty())
        return;
    float measure = 0.0f;
    int32_t lod = isContext(context, c_contextShadow) ? static_cast<int32_t>(lods.size()) - 1 : chooseLod(view, measure);
    if (lod < 0)
        return;
    m_measure = measure;
    m_lodInUse = lod;
    m_lastLod = lod;
    const MeshLod& blocks = lods[static_cast<size_t>(lod)];
    // A template prepared for the device by another instance has no fixed
    // vertices left: this one draws it with the identity palette only.
    if (m_template->usesHardwareSkinning()) {
        // Asks for the full set of constants even in a shadow context, because the blocks are
        // drawn below with the ordinary skinning program.
        setHardwareConstants(view, false);
        // Each group of four is one column, in the layout of putColumns, and fills c9 to c11.
        float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        rend::States::setVertexShaderConstant(c_paletteRegister, identity, c_paletteRegistersPerBone);
        drawBlocks(view, blocks, m_template->getSkinningProgram(), nullptr);
    } else {
        drawBlocks(view, blocks, nullptr, m_template->getSkinnedVertexBlock());
    }
    m_lodInUse = -1;
}

// Register n starts at float 4n: c0-c3 hold the combined matrix, c4 the texture values, c5 the
// fog, c6 the light direction, c7 the sunlight and c8 the ambient colour. A shadow draw uploads c4
// alone and leaves the others as they were.
void AnimatedMeshInstance::setHardwareConstants(rend::IRenderView* view, bool shadow)
{
    float registers[c_placingRegisters * 4] = {};
    const float uShift = getUShift();
    const float textureRegister[4] = {256.0f, 1.0f, -uShift, 0.0f};
    if (shadow) {
        rend::States::setVertexShaderConstant(4, textureRegister, 1);
        return;
    }
    // Placing: the plain world matrix (the program's positions carry no scale).
    Mat4 worldViewProjection = *m_world;
    if (view != nullptr) {
        Mat4 worldView;
        worldView.setProduct4x4(*m_world, *view->getViewMatrix());
        const Mat4& projection = m_fov != -1.0f ? m_ownProjection : *view->getProjectionMatrix();
        worldViewProjection.setProduct4x4(worldView, projection);
    }
    putColumns(worldViewProjection, registers, 4);
    std::memcpy(&registers[16], textureRegister, sizeof(textureRegister));
    // Linear fog as first + second * distance. With start 100 and end 300 the pair is 1.5 and
    // -0.005, giving 1 at 100, 0.5 at 200 and 0 at 300. An empty range would divide by zero, so it
    // gives a constant 1 instead.
    const float range = rend::fogInfo.end - rend::fogInfo.start;
    registers[20] = range != 0.0f ? rend::fogInfo.end / range : 1.0f;
    registers[21] = range != 0.0f ? -1.0f / range : 0.0f;
    registers[23] = 1.0f;
    // The light direction in the mesh's own axes.
    Vec3 light = standardMeshRenderer != nullptr ? standardMeshRenderer->getLightDirection() : Vec3();
    // The rows of the world matrix are the mesh's axes in world space, so three dot products do
    // the work of an inverse rotation. Any scale in those rows would scale the result too.
    registers[24] = dot(light, m_world->getRow(0));
    registers[25] = dot(light, m_world->getRow(1));
    registers[26] = dot(light, m_world->getRow(2));
    registers[27] = 1.0f;
    const Vec3* terrainAmbient = terrainBase != nullptr ? terrainBase->getShadowAmbient() : nullptr;
    Vec3 shadowAmbient = terrainAmbient != nullptr ? *terrainAmbient : Vec3();
    Vec3 sun = standardMeshRenderer != nullptr ? standardMeshRenderer->getSunColor() : Vec3();
    Vec3 ambient = standardMeshRenderer != nullptr ? standardMeshRenderer->getSkyColor() : Vec3();
    const Vec3& own = m_template->getShadowAmbient();
    const float lit = m_brightness * animatedMeshSunFactor;
    // The sum is on a 0 to 255 scale and is clamped before the sun colour tints it: 100 + 20 + 60
    // with a sun of 1 gives 180 / 255, about 0.71. Larger sums saturate at the sun colour itself.
    registers[28] = std::clamp(shadowAmbient.x + own.x + lit, 0.0f, 255.0f) * sun.x / 255.0f;
    registers[29] = std::clamp(shadowAmbient.y + own.y + lit, 0.0f, 255.0f) * sun.y / 255.0f;
    registers[30] = std::clamp(shadowAmbient.z + own.z + lit, 0.0f, 255.0f) * sun.z / 255.0f;
    registers[32] = ambient.x + animatedMeshSkyColor.x;
    registers[33] = ambient.y + animatedMeshSkyColor.y;
    registers[34] = ambient.z + animatedMeshSkyColor.z;
    registers[35] = 1.0f;
    rend::States::setVertexShaderConstant(0, registers, c_placingRegisters);
}

// Uploads the identity at c9-c11, then palette entry k at c12 + 3k. Twenty bones make 63
// registers, c9 to c71. The entries follow the level's own palette order, not the skeleton's bone
// numbers. Needs a skeleton.
void AnimatedMeshInstance::setPaletteConstants(uint32_t lod)
{
    std::vector<uint32_t> palette = m_template->getBonePalette(lod);
    std::vector<float> registers((3 + c_paletteRegistersPerBone * palette.size()) * 4, 0.0f);
    putColumns(Mat4::identity(), registers.data(), 3);
    // A level without bones keeps the box it had; emptying it with nothing to expand it would
    // leave it inverted.
    if (!palette.empty())
        emptyBox(m_box);
    for (size_t k = 0; k < palette.size(); ++k) {
        const auto bone = static_cast<int32_t>(palette[k]);
        // A palette entry past the skeleton's last bone gets the identity instead of reading
        // beyond the bones.
        const Mat4& matrix = bone < m_skeleton->getBoneCount() ? m_skeleton->getWorldMatrix(bone) : Mat4::identity();
        putColumns(matrix, &registers[(3 + c_paletteRegistersPerBone * k) * 4], 3);
        // The posed vertices exist only on the device here, so the box is built from the bones'
        // positions, and the margin added below allows for the surface around them.
        m_box.expand(matrix.getTranslation());
    }
    rend::States::setVertexShaderConstant(c_paletteRegister, registers.data(),
                                          static_cast<uint32_t>(registers.size() / 4));
    if (palette.empty())
        return;
    Vec3 margin(c_paletteBoxMargin, c_paletteBoxMargin, c_paletteBoxMargin);
    m_box.setMin(m_box.min - margin);
    m_box.setMax(m_box.max + margin);
    m_box.updateRadius();
    m_radius = m_box.radius;
}

void AnimatedMeshInstance::drawHardware(rend::IRenderView* view, const MeshLod& lod, bool shadow)
{
    KOV2_PROFILE_SCOPE("drawHwAnimatedMesh");
    setHardwareConstants(view, shadow);
    setPaletteConstants(static_cast<uint32_t>(m_lodInUse));
    if (shadow) {
        // Pending restores run before the program is bound; one left in the queue could unbind it
        // at the first draw call.
        rend::States::restoreStates();
        rend::States::applyVertexShader(m_template->getShadowProgram());
        drawShadowCaster(lod);
        rend::States::applyVertexShader(nullptr);
        rend::States::queueRestore(rend::SVertexShader);
        return;
    }
    // Raised only after setHardwareConstants, which applies the factor itself: brightness 80 with
    // factor 0.5 must reach the registers as 40, not 20. Putting the old value back keeps the
    // factor from compounding from draw to draw.
    const float brightness = m_brightness;
    m_brightness *= animatedMeshSunFactor;
    drawBlocks(view, lod, m_template->getSkinningProgram(), nullptr);
    m_brightness = brightness;
}

// Poses the skin's positions, then lays the vertices of all blocks one after another in a staging
// buffer and copies it to the target in one lock. Returns false if the target is missing, the
// level has no bytes or the lock fails.
bool AnimatedMeshInstance::fillSkinnedVertices(const MeshLod& lod, rend::VertexBlock* target, bool firstBoneOnly)
{
    const auto lodIndex = static_cast<uint32_t>(m_lodInUse);
    {
        KOV2_PROFILE_SCOPE("skinGetBlendedVertices");
        // A LOD whose triangles use no skin vertex keeps its stored positions.
        if (!m_template->getSkin()->deform(m_skeleton, blendedPositions, &m_template->getSkinVertexList(lodIndex),
                                           firstBoneOnly))
            blendedPositions.clear();
    }
    KOV2_PROFILE_SCOPE("fillAnimatedMeshVb");
    const uint32_t bytes = m_template->getSkinnedVertexBytes(lodIndex);
    skinnedVertices.resize(bytes);
    const float uShift = getUShift();
    auto* out = reinterpret_cast<SkinnedVertex*>(skinnedVertices.data());
    size_t written = 0;
    for (uint32_t b = 0; b < lod.size(); ++b) {
        const AnimatedBlockData* data = m_template->getBlockData(lodIndex, b);
        // A block without data takes no room: the next block's vertices follow directly, as
        // written counts on across blocks.
        if (data == nullptr)
            continue;
        // The second test stops before a vertex that would cross the end of the buffer: with room
        // for two, written = 2 asks for three and ends the loop.
        for (size_t v = 0; v < data->positions.size() && (written + 1) * sizeof(SkinnedVertex) <= bytes; ++v) {
            // Vertices with no skin index, or one outside the blended positions, keep their stored
            // position. Normals are copied as stored in either case.
            const int32_t skin = v < data->skinIndexes.size() ? data->skinIndexes[v] : -1;
            SkinnedVertex& vertex = out[written++];
            vertex.position = skin >= 0 && static_cast<size_t>(skin) < blendedPositions.size()
                                  ? blendedPositions[static_cast<size_t>(skin)]
                                  : data->positions[v];
            vertex.normal = data->normals[v];
            vertex.texCoord = data->texCoords[v];
            if (uShift != 0.0f)
                vertex.texCoord.x -= uShift;
        }
    }
    void* locked = nullptr;
    if (target == nullptr || bytes == 0 || !target->lock(&locked, 0, bytes) || locked == nullptr) {
        DebugMessage(DTWarning, c_animatedMeshInstanceSource, __LINE__) << "lock vertexbuffer fails";
        return false;
    }
    std::memcpy(locked, skinnedVertices.data(), bytes);
    target->unlock(false);
    return true;
}

// The mesh may reach past its file's box once posed: the box becomes the
// cube of the grown radius about the origin, which holds every vertex.
void AnimatedMeshInstance::growRadius(const MeshLod&)
{
    // Reads what fillSkinnedVertices just staged, so it must run after it. Squares are compared to
    // save a root: with radius 5, a vertex at (6, 8, 0) has 100 against 25, and the radius becomes
    // 10 with a box from -10 to 10. The radius only grows here, whereas the hardware path rebuilds
    // it for each non-empty palette.
    const auto* vertex = reinterpret_cast<const SkinnedVertex*>(skinnedVertices.data());
    const size_t count = skinnedVertices.size() / sizeof(SkinnedVertex);
    float largest = 0.0f;
    for (size_t v = 0; v < count; ++v)
        largest = std::max(largest, vertex[v].position.lengthSquared());
    if (largest <= m_radius * m_radius)
        return;
    m_radius = std::sqrt(largest);
    m_box.setMin(Vec3(-m_radius, -m_radius, -m_radius));
    m_box.setMax(Vec3(m_radius, m_radius, m_radius));
    m_box.updateRadius();
}

bool AnimatedMeshInstance::drawSoftware(rend::IRenderView* view, const MeshLod& lod, bool shadow, bool firstBoneOnly)
{
    KOV2_PROFILE_SCOPE("drawSwAnimatedMesh");
    // Counts as success, so drawSkinned keeps m_lastLod at this level although nothing is drawn.
    if (m_template->isLodRefused(static_cast<uint32_t>(m_lodInUse)))
        return true; // warned of once, when it was prepared
    // Shadows have a vertex block of their own, so filling one leaves the vertices of the ordinary
    // draw alone.
    rend::VertexBlock* target = shadow ? m_template->getShadowVertexBlock() : m_template->getSkinnedVertexBlock();
    if (!fillSkinnedVertices(lod, target, firstBoneOnly))
        return false;
    growRadius(lod);
    if (shadow) {
        drawShadowCaster(lod);
        return true;
    }
    // drawBlocks copies m_brightness into the draw request, so the factor has to be in place
    // before the call and is taken out after it.
    const float brightness = m_brightness;
    m_brightness *= animatedMeshSunFactor;
    drawBlocks(view, lod, nullptr, target);
    m_brightness = brightness;
    return true;
}

// Draws geometry only, with no materials. In software all blocks share one filled vertex block,
// set once, and use index blocks made for it; in hardware each block brings its own vertices and
// indexes, and drawHardware must already have bound the shadow program and its constants.
void AnimatedMeshInstance::drawShadowCaster(const MeshLod& lod)
{
    KOV2_PROFILE_SCOPE("drawAnimatedMeshShadow");
    if (rend::renderer == nullptr)
        return;
    const bool hardware = m_template->usesHardwareSkinning();
    if (!hardware) {
        rend::States::applyWorldMatrix(worldMatrix());
        rend::renderer->setVertexBlock(m_template->getShadowVertexBlock(), 0);
    }
    for (uint32_t b = 0; b < lod.size(); ++b) {
        const MeshBlock& block = lod[b];
        const AnimatedBlockData* data = m_template->getBlockData(static_cast<uint32_t>(m_lodInUse), b);
        rend::IndexBlock* indexes = hardware ? block.indexBlock.get()
                                             : (data != nullptr ? data->shadowIndexBlock.get() : nullptr);
        // One incomplete block is passed over and the rest of the level still casts its shadow.
        if (indexes == nullptr || (hardware && block.vertexBlock.get() == nullptr))
            continue;
        if (hardware)
            rend::renderer->setVertexBlock(block.vertexBlock.get(), 0);
        rend::renderer->setIndexBlock(indexes, 0);
        rend::renderer->drawIndexedPrimitive(block.primitiveType, 0, 0);
    }
}

void AnimatedMeshInstance::drawBlocks(rend::IRenderView* view, const MeshLod& lod, rend::IVertexShader* program,
                                      rend::VertexBlock* vertexOverride)
{
    if (rend::renderer == nullptr)
        return;
    // The request points at members of this instance and at the caller's level, so it is valid for
    // this call only.
    MeshLodDraw draw;
    draw.lod = &lod;
    draw.world = &worldMatrix();
    draw.ownProjection = m_fov != -1.0f ? &m_ownProjection : nullptr;
    draw.view = view;
    draw.builder = m_template->getShaderBuilder();
    draw.lightmap = m_template->getLightmap();
    draw.vertexOverride = vertexOverride;
    draw.measure = m_measure;
    draw.alpha = m_alpha;
    draw.brightness = m_brightness;
    draw.shadowAmbient = m_template->getShadowAmbient();
    draw.textureFadeMaxDist = m_template->getTextureFadeMaxDist();
    draw.alphaLodDistance = m_template->getAlphaLodDistance();
    // Restores queued by earlier draws run first, so that none of them takes
    // back what the blocks' materials set (or the program) at the first draw.
    rend::States::restoreStates();
    if (program == nullptr) {
        drawMeshLod(draw);
        return;
    }
    // The skinned format draws through the program only.
    rend::States::applyVertexShader(program);
    drawMeshLod(draw);
    // Unbound at once, so that later draws without a program are not sent through this one.
    rend::States::applyVertexShader(nullptr);
    rend::States::queueRestore(rend::SVertexShader);
}

} // namespace tovi::kov2::geom
