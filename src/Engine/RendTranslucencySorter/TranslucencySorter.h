/*
 * The translucency sorter: translucent things are drawn after all opaque
 * geometry and from far to near. During a frame producers file items (their
 * own storage, valid until the next draw) through the renderer's
 * addTranslucent; the renderer's drawTranslucent then has the sorter draw
 * them all, back to front, and forget them:
 *
 *     particle.sprite.depth = viewDepth;                  // producer side
 *     renderer->addTranslucent(&particle.sprite, farDistance, -1.0f);
 *     ...
 *     renderer->drawTranslucent(view);                    // after the opaque passes
 *
 * Items sit in 1024 depth buckets; within a bucket the deeper item comes
 * first and, among equal depths, the newest. Consecutive camera-facing
 * sprites of one material are drawn as one indexed draw from the sorter's
 * own dynamic blocks; sprite vertex programs turn each sprite's corners
 * towards the camera. A kind whose program is missing is drawn through the
 * fixed-function path with the corners placed on the CPU.
 *
 * The renderer owns the one sorter from its init to its shutdown.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {

class ITexture;
class IRenderView;
class IVertexShader;
class VertexBlock;
class IndexBlock;
class TranslucencySorter;
class IRenderer;

enum TranslucentItemKind : uint32_t {
    TKSprite = 1,       // a camera-facing sprite, batched by material
    TKSelfDrawing = 3,  // draws itself
    TKTriangles = 5,    // triangles batched in the sorter's triangle blocks
};

// The common head of every item. The sorter keeps the link; the producer
// stores the item's view depth before filing it, the renderer turns that
// into bucket units.
struct TranslucentItem {
    virtual ~TranslucentItem() = default;
    // Draws the batch this item owns (sprites, triangles).
    virtual void flush(TranslucencySorter& sorter) = 0;
    // Draws the item by itself (self-drawing items).
    virtual void draw(TranslucencySorter& sorter) = 0;

    TranslucentItem* next = nullptr;
    uint32_t kind = 0;
    float depth = 0.0f;
};

// A second texture stage for lit sprites: c26 and the stage-1 texture.
struct SpriteSecondStage {
    Vec4 vector;
    ITexture* texture = nullptr;
};

// Owned by the producer; the batch key of its sprites. Blend factors are
// the device's values (5 source alpha, 6 inverse source alpha...).
struct SpriteMaterial {
    uint32_t reserved = 0;
    const Vec4* gradientLighting = nullptr; // five registers, or null
    const SpriteSecondStage* secondStage = nullptr;
    uint32_t kind = 0;                      // index into the sprite shader table
    ITexture* texture = nullptr;
    uint32_t sourceBlend = 5;
    uint32_t destinationBlend = 6;
};

struct SpriteItem final : TranslucentItem {
    SpriteItem() { kind = TKSprite; }
    void flush(TranslucencySorter& sorter) override;
    void draw(TranslucencySorter&) override {}

    Vec3 position;
    Vec3 previousPosition; // the producer's; not read by the sorter
    float rotation = 0.0f; // radians about the view axis
    uint32_t colour = 0;   // ARGB
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    // The texture is a grid of framesPerSide x framesPerSide images; 0: one image.
    uint32_t framesPerSide = 0;
    float frameSize = 1.0f;
    // Grid frame truncate(framesPerSide * phase), or the third texture coordinate without a grid.
    float phase = 0.0f;
    const SpriteMaterial* material = nullptr;
};

// The vertex the sprite programs read (format 0x22441, 44 bytes).
struct SpriteVertex {
    float x, y, z;
    uint32_t colour;
    float cornerX, cornerY;
    float sine, cosine;
    float u, v, w;
};
static_assert(sizeof(SpriteVertex) == 44, "the sprite vertex is 44 bytes");

// The triangle batch's vertex (format 0x411: position, normal, one uv pair).
struct TriangleVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(TriangleVertex) == 32, "the triangle vertex is 32 bytes");

class TranslucencySorter {
public:
    static constexpr uint32_t c_bucketCount = 1024;
    static constexpr uint32_t c_shaderKinds = 9;
    static constexpr uint32_t c_spriteVertexFormat = 0x22441;
    static constexpr uint32_t c_triangleVertexFormat = 0x411;
    // CPU-placed corners for kinds without a program: position, diffuse, uvw.
    static constexpr uint32_t c_fallbackVertexFormat = 0x841;
    // Quads of one draw: a lock must fit the renderer's dynamic buffer.
    static constexpr uint32_t c_maxBatchQuads = 2048;
    static constexpr uint32_t c_maxBatchTriangles = 4096;

    // Needs the renderer (asserted): makes the blocks and loads the programs
    // through it. The owner is the renderer being initialised.
    explicit TranslucencySorter(IRenderer* owner);
    ~TranslucencySorter();
    TranslucencySorter(const TranslucencySorter&) = delete;
    TranslucencySorter& operator=(const TranslucencySorter&) = delete;

    // Files an item at a depth in bucket units (the renderer's mapping of
    // the view depth); the depth is stored in the item.
    void add(TranslucentItem* item, float depth);
    // Draws every filed item from far to near and forgets them.
    void draw(IRenderView* view);
    // Forgets every filed item without drawing it.
    void clear();
    // Frees the buckets, programs and blocks; the destructor calls it.
    void shutdown();

    uint32_t getBucketCount() const { return m_buckets.empty() ? 0 : c_bucketCount; }
    uint32_t getItemCount() const { return m_itemCount; }
    IVertexShader* getSpriteShader(uint32_t kind) const { return kind < c_shaderKinds ? m_shaders[kind] : nullptr; }

    // The pending sprite batch drawn with its owner's material.
    void flushSprites(const SpriteItem& owner);
    // The triangle batch of kind-5 items: they append here in their flush
    // and draw it with flushTriangles.
    bool appendTriangle(const TriangleVertex vertices[3]);
    void flushTriangles();
    uint32_t getPendingQuads() const { return m_pendingQuads; }
    uint32_t getPendingTriangles() const { return m_pendingTriangles; }

private:
    void loadShaders();
    void createBlocks();
    void setDrawStates();
    void setViewConstants(IRenderView* view);
    void restoreDrawStates();
    void walk();
    void fileSprite(SpriteItem* sprite, TranslucentItem*& last, const SpriteMaterial*& lastMaterial);
    void applyMaterial(const SpriteMaterial& material, bool programmable);
    bool writeSpriteIndexes();
    bool writeSpriteVertices(const SpriteItem& owner);
    bool writePointVertices();
    bool writeFallbackVertices(const SpriteItem& owner);
    void clearSpriteBatch();

    // Bucket heads; each list runs from the deepest item, ties newest first.
    std::vector<TranslucentItem*> m_buckets;
    uint32_t m_itemCount = 0;

    std::vector<const SpriteItem*> m_pendingSprites;
    std::vector<uint16_t> m_pendingIndexes;
    uint32_t m_pendingQuads = 0;

    std::vector<TriangleVertex> m_triangleVertices;
    std::vector<uint16_t> m_triangleIndexes;
    uint32_t m_pendingTriangles = 0;

    VertexBlock* m_spriteVertices = nullptr;
    IndexBlock* m_spriteIndexes = nullptr;
    VertexBlock* m_triangleVertexBlock = nullptr;
    IndexBlock* m_triangleIndexBlock = nullptr;
    VertexBlock* m_fallbackVertices = nullptr;

    IVertexShader* m_shaders[c_shaderKinds] = {};

    // The view of the draw under way, for the CPU-placed corners.
    Vec3 m_cameraRight;
    Vec3 m_cameraUp;
    bool m_fallbackMatricesSet = false;
    IRenderView* m_view = nullptr;
    IRenderer* m_renderer = nullptr;
};

} // namespace tovi::kov2::rend
