/*
 * The menu back end's quad batch: one process-wide batch that collects the
 * menus' screen quads while they share a texture and render settings, and
 * draws them as one triangle list from memory when a setting changes, when
 * it is full, or when the engine System ends its menu frame. A quad with a
 * clip rectangle is clipped and drawn at once.
 *
 *     QuadBatch& batch = QuadBatch::instance();
 *     batch.reset();                                   // a menu frame begins
 *     batch.addQuad(texture, quad, 0, 0, 1, 1);        // collected
 *     batch.flush();                                   // drawn
 *     batch.markStatesDirty();                         // before the frame's popStates
 *
 * Between QuadOutputCache::beginCapture and endCapture the batch captures:
 * quads only collect (clipped ones are still drawn), and the cache copies
 * them into its own vertex block.
 *
 * Render states go through the States cache (Engine/Rend/States.h): a value
 * the device holds already costs nothing. Main thread only.
 */
#pragma once

#include <cstdint>

#include "TwLumo/Quad.h"

namespace tovi::kov2::menu {

class MenuTexture;

// Position, diffuse colour and one texture coordinate pair: the renderer's
// vertex format 1089.
struct BatchVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(BatchVertex) == 24);

constexpr uint32_t c_batchVertexFormat = 1089;

// Device values of the stage operations and arguments, filters, compare
// functions and the depth buffer mode the menu back end sets.
namespace menuDevice {
constexpr uint32_t c_opDisable = 1;
constexpr uint32_t c_opSelectArg1 = 2;
constexpr uint32_t c_opModulate = 4;
constexpr uint32_t c_opAdd = 7;
constexpr uint32_t c_argDiffuse = 0;
constexpr uint32_t c_argCurrent = 1;
constexpr uint32_t c_argTexture = 2;
constexpr uint32_t c_argTextureFactor = 3;
constexpr uint32_t c_filterPoint = 1;
constexpr uint32_t c_mipNone = 0;
constexpr uint32_t c_depthBufferOn = 1;
constexpr uint32_t c_compareLess = 2;
constexpr uint32_t c_compareGreater = 5;
constexpr uint32_t c_compareAlways = 8;
constexpr uint32_t c_opaqueWhite = 0xFFFFFFFFu;
} // namespace menuDevice
constexpr int c_batchVertices = 24576;
constexpr int c_verticesPerBatchQuad = 6;

// Alpha in bits 24-31, then red, green and blue: each byte the component
// times 255, truncated toward zero and not clamped (only its low 8 bits count).
uint32_t packColour(const lumo::Vertex& vertex);

// The device's factor of a menu blend code (7 source alpha, 8 its inverse,
// ...; unknown codes: one) and the device's compare function of a menu
// compare code (unknown codes: always).
uint32_t deviceBlendFactor(int32_t code);
uint32_t deviceCompareFunction(int32_t code);

class QuadBatch {
public:
    static constexpr int c_pointFilter = 1;
    static constexpr int c_linearFilter = 2;

    static QuadBatch& instance();

    QuadBatch() = default;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Texture coordinates of the top-left (tu0, tv0) and bottom-right
    // (tu1, tv1) corners.
    void addQuad(MenuTexture* texture, const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1);
    void flush();
    void applyStates();
    // Drops what is batched (blendEnable stays) and applies the settings of
    // an untextured quad.
    void reset();
    void setSmoothFiltering(bool smooth) { configuredFilter = smooth ? c_linearFilter : c_pointFilter; }
    // The states the batch changes go into the current frame's dirty list.
    void markStatesDirty();

    // What the capture of QuadOutputCache reads and clears.
    const BatchVertex* getVertices() const { return vertices; }

    bool capturing = false;
    int32_t vertexCount = 0;
    MenuTexture* texture = nullptr;
    bool blendEnable = true;
    int32_t srcBlend = 7;
    int32_t dstBlend = 8;
    int32_t alphaFunc = -1;
    int32_t depthFunc = -1;
    uint8_t alphaRef = 0;
    int32_t filter = c_pointFilter;
    int32_t configuredFilter = c_pointFilter;
    float texelOffsetU = 0;
    float texelOffsetV = 0;

private:
    bool sameSettings(const MenuTexture* quadTexture, const lumo::Quad& quad) const;
    void takeSettings(MenuTexture* quadTexture, const lumo::Quad& quad);
    void drawClipped(const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1);

    BatchVertex vertices[c_batchVertices] = {};
};

// The thirteen states the batch and the caches change, in the order they
// enter a frame's dirty list.
void markMenuStatesDirty();

} // namespace tovi::kov2::menu
