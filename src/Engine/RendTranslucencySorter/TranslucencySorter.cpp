/*
 * Sorts translucent items by depth and draws them back to front, merging neighbouring sprites of
 * one material into a single draw. Items are filed by add into depth buckets as linked lists; draw
 * sets the shared states, walks the buckets from the deepest, empties them and queues the states
 * for restore. During the walk a sprite batch grows until the material changes, another kind of
 * item comes or the batch is full. The batch then goes out through a vertex program or, without
 * one, as corners computed here. Triangles have a batch of their own. An empty bucket array marks
 * a sorter that does not draw.
 */
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

using namespace stage;

namespace {

const char* const c_translucencySorterSource = "Engine\\RendTranslucencySorter\\TranslucencySorter";

constexpr uint32_t c_pointSpriteKind = 8;
constexpr uint32_t c_gradientRegister = 17;
constexpr uint32_t c_secondStageRegister = 26;

// The name is what the renderer loads, and a null one makes loadShaders skip the kind; the label
// appears only in messages.
struct SpriteShaderEntry {
    const char* name;
    const char* label;
};

// By material kind; kinds 0, 6 and 7 have no program.
const SpriteShaderEntry c_spriteShaders[TranslucencySorter::c_shaderKinds] = {
    {nullptr, nullptr},
    {"Shaders/Sprite", "Shaders/Sprite vertex shader"},
    {"Shaders/SpriteFog", "Sprite Fog vertex shader"},
    {"Shaders/SpriteLighting", "Shaders/SpriteLighting vertex shader"},
    {"Shaders/SpriteUVRot", "Sprite UV Rot vertex shader"},
    {"Shaders/SpriteUVRotLighting", "Sprite UV Rot lighting vertex shader"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"Shaders/SpritePointSprite", "Point sprite vertex shader Shaders/SpritePointSprite"},
};

// The states a draw changes, queued for restore afterwards.
const uint32_t c_restoredStates[] = {
    SCullMode,           SDepthWriteEnable,      SAlphaBlendEnable,      SAlphaTestEnable,   SAlphaTestFunc,
    SAlphaTestRef,       STexture0,              STexture0 + 1,          SColorCombine0,     SAlphaCombine0,
    SColorCombine0 + 1,  SAlphaCombine0 + 1,     SColorCombine0 + 3,     SAlphaCombine0 + 3, STextureAddressMode0,
    STextureAddressMode0 + 1, STextureAddressMode0 + 3, STextureTransform0, STextureFilter0, STextureFilter0 + 1,
    STextureFilter0 + 3, SVertexShader,          SBlendMode,
};

// Sprites of kinds 4 and 5 stand on their centre.
bool standsOnCentre(uint32_t kind) { return kind == 4 || kind == 5; }

// An offset from the sprite's position in the sprite's own plane, before the turn.
struct Corner {
    float x, y;
};

// Corner order is top left, top right, bottom right, bottom left; the indexes from fileSprite and
// the order of spriteTexCoords both rely on it. Either way the quad is about twice halfHeight
// tall: with a halfHeight of 3 it spans -3 to 3, or from just below 0 up to 6 for kinds 4 and 5.
void spriteCorners(const SpriteItem& sprite, uint32_t kind, Corner corners[4])
{
    const float w = sprite.halfWidth, h = sprite.halfHeight;
    if (standsOnCentre(kind)) {
        corners[0] = {-w, 2.0f * h};
        corners[1] = {w, 2.0f * h};
        corners[2] = {w, -0.0001f};
        corners[3] = {-w, -0.0001f};
    } else {
        corners[0] = {-w, h};
        corners[1] = {w, h};
        corners[2] = {w, -h};
        corners[3] = {-w, -h};
    }
}

struct TexCoord {
    float u, v, w;
};

// Frame truncate(n * phase) of an n x n grid, cell = the batch owner's frame size.
void spriteTexCoords(const SpriteItem& sprite, float cell, TexCoord coords[4])
{
    const uint32_t n = sprite.framesPerSide;
    // With no grid the whole texture is shown, and the phase travels as the third coordinate,
    // which stays 0 for grid frames.
    if (n == 0) {
        coords[0] = {0.0f, 0.0f, sprite.phase};
        coords[1] = {1.0f, 0.0f, sprite.phase};
        coords[2] = {1.0f, 1.0f, sprite.phase};
        coords[3] = {0.0f, 1.0f, sprite.phase};
        return;
    }
    const uint64_t frames = uint64_t(n) * n;
    const double scaled = std::trunc(double(n) * double(sprite.phase));
    // A phase far out of range (or not a number) shows frame 0 rather than an undefined conversion.
    int64_t frame = std::isfinite(scaled) && std::fabs(scaled) < 9.0e15 ? int64_t(scaled) : 0;
    // Wraps the frame into the grid, so a phase running from 0 to n plays every frame once. With n
    // = 4, a phase of 4 gives 16 and wraps to frame 0; a phase of -0.25 gives -1, whose remainder
    // keeps its sign and is lifted to 15 below.
    frame %= int64_t(frames);
    if (frame < 0)
        frame += int64_t(frames);
    // Column and row of the frame, scaled by the cell. With n = 4, phase 1.5 and a cell of 0.25,
    // the frame is 6, so column 2 and row 1 give u = 0.5 and v = 0.25. The extent added below is
    // the sprite's own frameSize, not the owner's.
    const float u = float(uint64_t(frame) % n) * cell;
    const float v = float(uint64_t(frame) / n) * cell;
    const float s = sprite.frameSize;
    coords[0] = {u, v, 0.0f};
    coords[1] = {u + s, v, 0.0f};
    coords[2] = {u + s, v + s, 0.0f};
    coords[3] = {u, v + s, 0.0f};
}

// A sprite's four corners about its centre, their texture coordinates and its turn.
struct SpriteQuad {
    Corner corners[4];
    TexCoord coords[4];
    float sine, cosine;
};

// The turn is kept apart as sine and cosine, taken once for each sprite; the corners here are
// still unturned.
SpriteQuad spriteQuad(const SpriteItem& sprite, uint32_t kind, float cell)
{
    SpriteQuad quad;
    spriteCorners(sprite, kind, quad.corners);
    spriteTexCoords(sprite, cell, quad.coords);
    quad.sine = std::sin(sprite.rotation);
    quad.cosine = std::cos(sprite.rotation);
    return quad;
}

// Calls emit(sprite, quad, corner) for the four corners of each sprite of the batch, in order.
template <class Sprites, class Emit>
void forEachCorner(const Sprites& sprites, const SpriteItem& owner, Emit emit)
{
    // The owner's material must not be null; flushSprites checks that before any vertices are
    // written.
    const uint32_t kind = owner.material->kind;
    for (const SpriteItem* sprite : sprites) {
        const SpriteQuad quad = spriteQuad(*sprite, kind, owner.frameSize);
        for (int i = 0; i < 4; ++i)
            emit(*sprite, quad, i);
    }
}

// Each group of four floats, one shader register, receives a column of the matrix: out[1] is
// m[1][0].
void transposed(const Mat4& m, float out[16])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = m.m[column][row];
}

} // namespace

// The sprite passes itself as the owner of the pending batch, so its material and frameSize stand
// for all the sprites in it.
void SpriteItem::flush(TranslucencySorter& sorter) { sorter.flushSprites(*this); }

TranslucencySorter::TranslucencySorter(IRenderer* owner) : m_renderer(owner)
{
    // Without a renderer the constructor ends before the buckets exist, and add and draw then
    // return at once.
    if (m_renderer == nullptr) {
        DebugMessage(DTAssert, c_translucencySorterSource, __LINE__, "rend::renderer!=0");
        return;
    }
    m_buckets.assign(c_bucketCount, nullptr);
    m_pendingSprites.reserve(c_maxBatchQuads);
    m_pendingIndexes.reserve(size_t(c_maxBatchQuads) * 6);
    createBlocks();
    loadShaders();
}

TranslucencySorter::~TranslucencySorter() { shutdown(); }

// The sizes follow the batch limits: four vertices and six indexes for a quad, three of each for a
// triangle. The sprite index block serves both the vertex program path and the fallback path,
// which have vertex blocks of their own.
void TranslucencySorter::createBlocks()
{
    // Each block in a cluster of its own, so each has its own dynamic buffer.
    auto vertexBlock = [this](uint32_t flags, uint32_t format, uint32_t count) {
        m_renderer->beginBlockCluster("", 0, 0, "");
        VertexBlock* block = m_renderer->createVertexBlock(flags, format, count);
        m_renderer->endBlockCluster();
        return block;
    };
    auto indexBlock = [this](uint32_t flags, uint32_t count) {
        m_renderer->beginBlockCluster("", 0, 0, "");
        IndexBlock* block = m_renderer->CreateIndexBlock(flags, false, count);
        m_renderer->endBlockCluster();
        return block;
    };
    m_spriteVertices = vertexBlock(BLDynamic | BLNoFVF, c_spriteVertexFormat, c_maxBatchQuads * 4);
    m_spriteIndexes = indexBlock(BLDynamic | BLNoFVF, c_maxBatchQuads * 6);
    m_triangleVertexBlock = vertexBlock(BLDynamic, c_triangleVertexFormat, c_maxBatchTriangles * 3);
    m_triangleIndexBlock = indexBlock(BLDynamic, c_maxBatchTriangles * 3);
    m_fallbackVertices = vertexBlock(BLDynamic, c_fallbackVertexFormat, c_maxBatchQuads * 4);
}

// A kind whose program fails to load is still drawn: flushSprites finds no shader in its slot and
// takes the fallback path.
void TranslucencySorter::loadShaders()
{
    const std::vector<uint32_t> formats{c_spriteVertexFormat};
    for (uint32_t kind = 0; kind < c_shaderKinds; ++kind) {
        const SpriteShaderEntry& entry = c_spriteShaders[kind];
        if (entry.name == nullptr)
            continue;
        m_shaders[kind] = m_renderer->loadVertexShader(entry.name, formats);
        if (m_shaders[kind] != nullptr)
            continue;
        if (kind == 1) {
            // Without the plain sprite program none of the others is tried.
            DebugMessage(DTError, c_translucencySorterSource, __LINE__) << "warning  :" << entry.label << " not created";
            return;
        }
        DebugMessage(DTWarning, c_translucencySorterSource, __LINE__) << "warning  :" << entry.label << " not created";
    }
}

// Can run more than once, as the destructor calls it again: each pointer is nulled after its
// release. Emptying the bucket array also turns later calls of add and draw into no-ops.
void TranslucencySorter::shutdown()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_itemCount = 0;
    for (IVertexShader*& shader : m_shaders) {
        if (shader != nullptr)
            shader->release();
        shader = nullptr;
    }
    auto releaseBlock = [](auto*& block) {
        if (block != nullptr)
            block->release();
        block = nullptr;
    };
    releaseBlock(m_spriteVertices);
    releaseBlock(m_spriteIndexes);
    releaseBlock(m_triangleVertexBlock);
    releaseBlock(m_triangleIndexBlock);
    releaseBlock(m_fallbackVertices);
    m_pendingSprites.clear();
    m_pendingIndexes.clear();
    m_pendingQuads = 0;
    m_triangleVertices.clear();
    m_triangleIndexes.clear();
    m_pendingTriangles = 0;
}

// The item is linked in, not copied: its depth and next fields are written here, so it must stay
// alive until the walk has passed it or clear has run, and may be filed only once in that time. A
// null item is ignored.
void TranslucencySorter::add(TranslucentItem* item, float depth)
{
    if (item == nullptr || m_buckets.empty())
        return;
    uint32_t bucket = 0;
    if (depth >= float(c_bucketCount))
        bucket = c_bucketCount - 1;
    else if (depth >= 0.0f)
        bucket = uint32_t(depth);
    // A NaN depth fails both tests and lands in bucket 0, drawn last.
    item->depth = depth;
    // Deeper first; an equal depth goes before the ones already there.
    TranslucentItem** link = &m_buckets[bucket];
    // Buckets only narrow the search; the exact depth orders the items within one. Depth 5.5 goes
    // to bucket 5, and if that holds 5.8 and 5.2 it is linked between them. Depths beyond the last
    // bucket share it, and negative ones share bucket 0, still in order.
    while (*link != nullptr && (*link)->depth > depth)
        link = &(*link)->next;
    item->next = *link;
    *link = item;
    ++m_itemCount;
}

// The view is held only while the walk runs, for the fallback path. The matrix flag is reset first
// so that each draw uploads its own matrices, and restoreDrawStates reads it at the end. With
// nothing filed, no state is touched.
void TranslucencySorter::draw(IRenderView* view)
{
    if (m_buckets.empty() || m_itemCount == 0)
        return;
    KOV2_PROFILE_SCOPE("TranslucencySorter");
    States::beginImmediateMode();
    m_view = view;
    m_fallbackMatricesSet = false;
    setDrawStates();
    setViewConstants(view);
    walk();
    clear();
    m_view = nullptr;
    States::endImmediateMode();
    restoreDrawStates();
}

// Drops only the list heads; the items and their links are left as they are, since their storage
// belongs to whoever filed them.
void TranslucencySorter::clear()
{
    for (TranslucentItem*& head : m_buckets)
        head = nullptr;
    m_itemCount = 0;
}

// Depth writes are off so that a translucent surface does not hide what is drawn after it. The
// alpha test of greater than 0 drops fully transparent pixels, and stage 0 multiplies the texture
// by the vertex colour. Texture, blend mode and stage 1 vary by batch and are left to
// applyMaterial.
void TranslucencySorter::setDrawStates()
{
    States::applyCullMode(c_cullNone);
    States::applyAlphaBlendEnable(true);
    States::applyDepthWriteEnable(false);
    States::applyAlphaTestEnable(true);
    States::applyAlphaTestFunc(c_compareGreater);
    States::applyAlphaTestRef(0);
    States::applyColorCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    States::applyAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
}

// Registers 0 to 3 take the view matrix, 4 to 7 the projection, 8 fixed numbers, 9 the camera
// position and 10 the fog. Without a view the matrix and camera registers keep their earlier
// contents, and the camera axes, used by the fallback path, fall back to X and Y.
void TranslucencySorter::setViewConstants(IRenderView* view)
{
    m_cameraRight = Vec3(1.0f, 0.0f, 0.0f);
    m_cameraUp = Vec3(0.0f, 1.0f, 0.0f);
    if (view != nullptr) {
        float registers[16];
        transposed(*view->getViewMatrix(), registers);
        States::setVertexShaderConstant(0, registers, 4);
        transposed(*view->getProjectionMatrix(), registers);
        States::setVertexShaderConstant(4, registers, 4);
        const Mat4& camera = *view->getCameraMatrix();
        m_cameraRight = camera.getRow(0);
        m_cameraUp = camera.getRow(1);
        const Vec3 position = camera.getTranslation();
        const float cameraRegister[4] = {position.x, position.y, position.z, 0.0f};
        States::setVertexShaderConstant(9, cameraRegister, 1);
    }
    const float halfRegister[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    States::setVertexShaderConstant(8, halfRegister, 1);
    if (fogInfo.enabled) {
        // The inverse range is worked out once here: a start of 100 and an end of 300 give 1 / 200
        // = 0.005. An empty range gives 0 instead of a division by zero.
        const float range = fogInfo.end - fogInfo.start;
        const float fogRegister[4] = {fogInfo.start, fogInfo.end, range != 0.0f ? 1.0f / range : 0.0f, 255.0f};
        States::setVertexShaderConstant(10, fogRegister, 1);
    }
}

// A state newly changed by the draw must also be added to c_restoredStates, or it would leak into
// later drawing. The three matrices are queued only when the fallback path replaced them.
void TranslucencySorter::restoreDrawStates()
{
    for (uint32_t state : c_restoredStates)
        States::queueRestore(state);
    if (m_fallbackMatricesSet) {
        States::queueRestore(SWorldMatrix);
        States::queueRestore(SViewMatrix);
        States::queueRestore(SProjectionMatrix);
    }
}

void TranslucencySorter::walk()
{
    // last is the item whose flush draws what is pending; for sprites it is the one that opened
    // the batch. Resetting lastMaterial to null makes the next sprite open a new batch even if its
    // material equals the earlier one.
    TranslucentItem* last = nullptr;
    const SpriteMaterial* lastMaterial = nullptr;
    for (uint32_t bucket = c_bucketCount; bucket-- > 0;) {
        // The link is read before the item runs: a draw may refile nothing, but
        // the producer's storage is only promised until the walk passes it.
        for (TranslucentItem* item = m_buckets[bucket]; item != nullptr;) {
            TranslucentItem* next = item->next;
            switch (item->kind) {
            case TKSprite:
                fileSprite(static_cast<SpriteItem*>(item), last, lastMaterial);
                break;
            case TKSelfDrawing:
                // Whatever is pending lies deeper than this item, so it has to be drawn before the
                // item draws itself.
                if (m_pendingQuads > 0) {
                    if (last != nullptr && last->kind == TKSprite)
                        last->flush(*this);
                } else if (last != nullptr && last->kind == TKTriangles) {
                    last->flush(*this);
                }
                item->draw(*this);
                lastMaterial = nullptr;
                break;
            case TKTriangles:
                if (m_pendingQuads > 0) {
                    if (last != nullptr && last->kind == TKSprite)
                        last->flush(*this);
                } else if (m_pendingTriangles > 0 && last != nullptr && last->kind == TKSelfDrawing) {
                    last->flush(*this);
                }
                item->flush(*this);
                last = item;
                lastMaterial = nullptr;
                break;
            default:
                break;
            }
            item = next;
        }
    }
    if ((m_pendingQuads > 0 || m_pendingTriangles > 0) && last != nullptr) {
        last->flush(*this);
        if (last->kind == TKTriangles)
            last->flush(*this);
    }
    // Nothing drawn may stay pending into the next frame: its items are gone.
    clearSpriteBatch();
    m_triangleVertices.clear();
    m_triangleIndexes.clear();
    m_pendingTriangles = 0;
}

// Adds a sprite to the pending batch, flushing first where it cannot join. For materials A, A, B,
// A the walk makes three batches: the last A does not join the first two, because that would draw
// it before the deeper B.
void TranslucencySorter::fileSprite(SpriteItem* sprite, TranslucentItem*& last, const SpriteMaterial*& lastMaterial)
{
    // Triangles met earlier in the walk are deeper, so they go out before this sprite is batched.
    if (last != nullptr && ((last->kind == TKSelfDrawing && m_pendingTriangles > 0) || last->kind == TKTriangles))
        last->flush(*this);
    if (sprite->material != lastMaterial) {
        if (m_pendingQuads > 0 && last != nullptr && last->kind == TKSprite)
            last->flush(*this);
        last = sprite;
        lastMaterial = sprite->material;
    } else if (m_pendingQuads >= c_maxBatchQuads && last != nullptr && last->kind == TKSprite) {
        // A full batch is drawn before it outgrows the blocks.
        last->flush(*this);
    }
    // Two triangles share the diagonal between corners 0 and 2. The third sprite of a batch starts
    // at vertex 8 and gets 8, 9, 10 and 8, 10, 11. The 16-bit indexes hold for up to 16384 quads
    // in a batch.
    const uint16_t first = uint16_t(m_pendingQuads * 4);
    const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                              first, uint16_t(first + 2), uint16_t(first + 3)};
    m_pendingIndexes.insert(m_pendingIndexes.end(), quad, quad + 6);
    // Only the pointer is kept, and the sprite's fields are read at the flush, so it must not
    // change or go away before then.
    m_pendingSprites.push_back(sprite);
    ++m_pendingQuads;
}

void TranslucencySorter::clearSpriteBatch()
{
    m_pendingSprites.clear();
    m_pendingIndexes.clear();
    m_pendingQuads = 0;
}

// Runs at each sprite flush, so a batch does not depend on what the one before it set. The flag
// programmable must be true only if the kind is within m_shaders, as it is used as an index;
// otherwise writeFallbackVertices selects the fixed-function path later.
void TranslucencySorter::applyMaterial(const SpriteMaterial& material, bool programmable)
{
    if (programmable)
        States::applyVertexShader(m_shaders[material.kind]);
    States::applyBlendMode(material.sourceBlend, material.destinationBlend);
    // Five registers of four floats are read, 17 to 21, so the pointer must lead to 20 floats in a
    // row.
    if (material.gradientLighting != nullptr) {
        DebugMessage(DTDebug, c_translucencySorterSource, __LINE__)
            << "setVertexShaderConstant(17, gradiantLightingInfo, 5);";
        States::setVertexShaderConstant(c_gradientRegister, &material.gradientLighting[0].x, 5);
    }
    if (material.secondStage != nullptr) {
        States::setVertexShaderConstant(c_secondStageRegister, &material.secondStage->vector.x, 1);
        // The second texture tints the colour only; alpha passes through from stage 0. Without a
        // second stage the stage is disabled explicitly, so that one left by an earlier batch does
        // not carry on.
        States::applyTexture(1, material.secondStage->texture);
        States::applyColorCombine(1, c_opModulate, c_argCurrent, c_argTexture);
        States::applyAlphaCombine(1, c_opSelectArg1, c_argCurrent, c_argTexture);
    } else {
        States::applyColorCombine(1, c_opDisable, c_argTexture, c_argDiffuse);
        States::applyAlphaCombine(1, c_opDisable, c_argTexture, c_argDiffuse);
    }
    if (material.kind != c_pointSpriteKind)
        States::applyTexture(0, material.texture);
}

// Draws the pending sprites as one batch and empties it on every path. If the material is missing
// or a block cannot be locked or unlocked, the batch is dropped, not kept, since drawing it later
// would break the depth order.
void TranslucencySorter::flushSprites(const SpriteItem& owner)
{
    if (m_pendingQuads == 0)
        return;
    const SpriteMaterial* material = owner.material;
    if (material == nullptr || m_buckets.empty() || m_renderer == nullptr) {
        clearSpriteBatch();
        return;
    }
    const uint32_t kind = material->kind;
    // A point-sprite material without its program fails this test and is drawn as ordinary quads
    // by the fallback path.
    const bool programmable = kind < c_shaderKinds && m_shaders[kind] != nullptr;
    applyMaterial(*material, programmable);
    if (kind == c_pointSpriteKind && programmable) {
        // One vertex per sprite, drawn as points: the quad index data is not theirs.
        if (writePointVertices()) {
            m_renderer->setVertexBlock(m_spriteVertices, 0);
            m_renderer->drawPrimitive(PTPointList, 0, int32_t(m_pendingQuads));
        }
        clearSpriteBatch();
        return;
    }
    // Indexes come first; if they fail, no vertices are written and nothing is drawn.
    const bool written = writeSpriteIndexes() &&
                         (programmable ? writeSpriteVertices(owner) : writeFallbackVertices(owner));
    if (written) {
        m_renderer->setVertexBlock(programmable ? m_spriteVertices : m_fallbackVertices, 0);
        m_renderer->setIndexBlock(m_spriteIndexes, 0);
        m_renderer->drawIndexedPrimitive(PTTriangleList, 0, int32_t(m_pendingQuads * 2));
    }
    clearSpriteBatch();
}

// Indexes are two bytes each, so three quads lock 18 * 2 = 36 bytes.
bool TranslucencySorter::writeSpriteIndexes()
{
    void* data = nullptr;
    if (m_spriteIndexes == nullptr || !m_spriteIndexes->lock(&data, 0, uint32_t(m_pendingIndexes.size() * 2)) ||
        data == nullptr) {
        DebugMessage(DTError, c_translucencySorterSource, __LINE__)
            << "Translucency sorter failed to lock dynamic index buffer!!";
        return false;
    }
    std::memcpy(data, m_pendingIndexes.data(), m_pendingIndexes.size() * 2);
    if (!m_spriteIndexes->unlock()) {
        DebugMessage(DTError, c_translucencySorterSource, __LINE__)
            << "Translucency sorter failed to unlock dynamic index buffer!!";
        return false;
    }
    return true;
}

namespace {

// Locks bytes of a dynamic vertex block, with the sorter's message on failure.
void* lockSorterVertices(VertexBlock* block, uint32_t bytes)
{
    void* data = nullptr;
    if (block == nullptr || !block->lock(&data, 0, bytes) || data == nullptr) {
        DebugMessage(DTError, c_translucencySorterSource, __LINE__)
            << "Translucency sorter failed to lock dynamic vertex buffer!!";
        return nullptr;
    }
    return data;
}

bool unlockSorterVertices(VertexBlock* block)
{
    if (block->unlock(true))
        return true;
    DebugMessage(DTError, c_translucencySorterSource, __LINE__)
        << "Translucency sorter failed to unlock dynamic vertex buffer!!";
    return false;
}

} // namespace

bool TranslucencySorter::writeSpriteVertices(const SpriteItem& owner)
{
    // 44 bytes is one SpriteVertex: eleven values of four bytes. All four vertices of a sprite
    // carry its centre, with the corner offset, sine and cosine beside it, so no turning is done
    // on this path.
    auto* out = static_cast<SpriteVertex*>(lockSorterVertices(m_spriteVertices, m_pendingQuads * 4 * 44));
    if (out == nullptr)
        return false;
    forEachCorner(m_pendingSprites, owner, [&](const SpriteItem& sprite, const SpriteQuad& quad, int i) {
        const Corner& corner = quad.corners[i];
        const TexCoord& uvw = quad.coords[i];
        *out++ = SpriteVertex{sprite.position.x, sprite.position.y, sprite.position.z, sprite.colour, corner.x, corner.y,
                              quad.sine,         quad.cosine,       uvw.u,             uvw.v,         uvw.w};
    });
    return unlockSorterVertices(m_spriteVertices);
}

// The half width fills both corner fields, and the remaining fields stay zero: half height,
// rotation and phase have no effect on a point.
bool TranslucencySorter::writePointVertices()
{
    auto* out = static_cast<SpriteVertex*>(lockSorterVertices(m_spriteVertices, m_pendingQuads * 44));
    if (out == nullptr)
        return false;
    for (const SpriteItem* sprite : m_pendingSprites) {
        SpriteVertex vertex{};
        vertex.x = sprite->position.x;
        vertex.y = sprite->position.y;
        vertex.z = sprite->position.z;
        vertex.colour = sprite->colour;
        vertex.cornerX = vertex.cornerY = sprite->halfWidth;
        *out++ = vertex;
    }
    return unlockSorterVertices(m_spriteVertices);
}

// Does here, for each corner, the turning and facing that writeSpriteVertices leaves undone, then
// switches the device to the fixed-function path.
bool TranslucencySorter::writeFallbackVertices(const SpriteItem& owner)
{
    struct FallbackVertex {
        float x, y, z;
        uint32_t colour;
        float u, v, w;
    };
    static_assert(sizeof(FallbackVertex) == 28, "position, diffuse and three texture coordinates");
    auto* out = static_cast<FallbackVertex*>(lockSorterVertices(m_fallbackVertices, m_pendingQuads * 4 * 28));
    if (out == nullptr)
        return false;
    forEachCorner(m_pendingSprites, owner, [&](const SpriteItem& sprite, const SpriteQuad& quad, int i) {
        // The corner turned about the view axis, then laid along the camera's axes.
        const Corner& corner = quad.corners[i];
        // A plain rotation: corner (1, 0) with a quarter turn, sine 1 and cosine 0, becomes (0, 1)
        // and so lies along the camera's up axis.
        const float x = corner.x * quad.cosine - corner.y * quad.sine;
        const float y = corner.x * quad.sine + corner.y * quad.cosine;
        const Vec3 p = sprite.position + m_cameraRight * x + m_cameraUp * y;
        const TexCoord& uvw = quad.coords[i];
        *out++ = FallbackVertex{p.x, p.y, p.z, sprite.colour, uvw.u, uvw.v, uvw.w};
    });
    if (!unlockSorterVertices(m_fallbackVertices))
        return false;
    // The fixed-function path places world-space corners with the view's own matrices.
    States::applyVertexShader(nullptr);
    States::applyVertexShaderHandle(getVertexFormatInfo(c_fallbackVertexFormat).fvf);
    // The flag keeps this to one upload for each draw, however many fallback batches follow. The
    // world matrix is the identity because the corners are already in world space.
    if (!m_fallbackMatricesSet && m_view != nullptr) {
        States::applyWorldMatrix(Mat4::identity());
        States::applyViewMatrix(*m_view->getViewMatrix());
        States::applyProjectionMatrix(*m_view->getProjectionMatrix());
        m_fallbackMatricesSet = true;
    }
    return true;
}

// Returns false with nothing added when the batch is full; there is room again once flushTriangles
// has run. Vertices are not shared between triangles, so the second one gets indexes 3, 4 and 5.
bool TranslucencySorter::appendTriangle(const TriangleVertex vertices[3])
{
    if (m_pendingTriangles >= c_maxBatchTriangles)
        return false;
    const uint16_t first = uint16_t(m_triangleVertices.size());
    m_triangleVertices.insert(m_triangleVertices.end(), vertices, vertices + 3);
    const uint16_t indexes[3] = {first, uint16_t(first + 1), uint16_t(first + 2)};
    m_triangleIndexes.insert(m_triangleIndexes.end(), indexes, indexes + 3);
    ++m_pendingTriangles;
    return true;
}

// Draws the gathered triangles in one call and empties the batch even if a lock fails. It sets the
// vertex format but no texture, blend mode or matrices, so those in force at the call apply.
void TranslucencySorter::flushTriangles()
{
    if (m_pendingTriangles == 0)
        return;
    bool written = false;
    // Vertices are 32 bytes each: two triangles take 6 * 32 = 192 bytes, and their indexes 12. The
    // index block is locked only after the vertices are in place.
    if (void* data = lockSorterVertices(m_triangleVertexBlock, uint32_t(m_triangleVertices.size() * 32))) {
        std::memcpy(data, m_triangleVertices.data(), m_triangleVertices.size() * 32);
        written = unlockSorterVertices(m_triangleVertexBlock);
    }
    void* indexData = nullptr;
    if (written) {
        if (m_triangleIndexBlock == nullptr ||
            !m_triangleIndexBlock->lock(&indexData, 0, uint32_t(m_triangleIndexes.size() * 2)) ||
            indexData == nullptr) {
            DebugMessage(DTError, c_translucencySorterSource, __LINE__)
                << "Translucency sorter failed to lock dynamic index buffer!!";
            written = false;
        } else {
            std::memcpy(indexData, m_triangleIndexes.data(), m_triangleIndexes.size() * 2);
            if (!m_triangleIndexBlock->unlock()) {
                DebugMessage(DTError, c_translucencySorterSource, __LINE__)
                    << "Translucency sorter failed to unlock dynamic index buffer!!";
                written = false;
            }
        }
    }
    if (written) {
        States::applyVertexShader(nullptr);
        States::applyVertexShaderHandle(getVertexFormatInfo(c_triangleVertexFormat).fvf);
        m_renderer->setVertexBlock(m_triangleVertexBlock, 0);
        m_renderer->setIndexBlock(m_triangleIndexBlock, 0);
        m_renderer->drawIndexedPrimitive(PTTriangleList, 0, int32_t(m_pendingTriangles));
    }
    m_triangleVertices.clear();
    m_triangleIndexes.clear();
    m_pendingTriangles = 0;
}

} // namespace tovi::kov2::rend
