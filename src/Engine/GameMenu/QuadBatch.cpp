/*
 * Collects screen quads that share a texture and blend, alpha and depth settings, and draws them
 * together as one triangle list. A quad with other settings first flushes the waiting ones, so
 * drawing order is kept. Quads with a clip rectangle skip the vertex array: they are cut on the
 * CPU and drawn at once as a fan. Both ways set the device through applyStates, which reads the
 * batch's current settings, so these must not change while quads still wait.
 */
#include "Engine/GameMenu/QuadBatch.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "TwLumo/Effect.h"

namespace tovi::kov2::menu {

namespace {
namespace quadBatchLocal {

using rend::States;
using namespace menuDevice;

// Device blend factors by menu code 0-11; the codes of destination colour
// and source alpha lie in another order than the device's.
constexpr uint32_t c_blendFactors[12] = {2, 1, 2, 3, 4, 9, 10, 5, 6, 7, 8, 11};
// Device compare functions by menu code 0-7: the menu's 5 and 6 are the
// device's not-equal and greater the other way round.
constexpr uint32_t c_compareFunctions[8] = {8, 1, 2, 3, 4, 6, 5, 7};

// Maps 0 to 1 onto 0 to 255, dropping the fraction: 0.5 gives 127. Only the low byte is kept, so
// larger values wrap instead of stopping at 255: 1.5 gives 382, which becomes 126.
uint32_t channel(float value) { return uint32_t(lumo::truncateToInt(value * 255.0f)) & 0xFFu; }

// A corner of a polygon being clipped: the vertex and its texture coordinates.
struct ClipVertex {
    lumo::Vertex v;
    float u;
    float t;
};

// Room for one half-plane's output from at most 8 vertices in.
constexpr int c_clipCapacity = 16;
// A convex quad gains at most one corner per side of the clip rectangle, so 4 + 4 = 8 is enough
// for it.
constexpr int c_clipMaxVertices = 8;

enum ClipSide { CSLeft, CSTop, CSRight, CSBottom };

float coordinate(const ClipVertex& c, ClipSide side) { return side == CSLeft || side == CSRight ? c.v.x : c.v.y; }

// A point exactly on the boundary is inside, so a quad that just fills the clip rectangle keeps
// its four corners and gets no extra ones.
bool inside(const ClipVertex& c, ClipSide side, float boundary)
{
    float value = coordinate(c, side);
    return side == CSLeft || side == CSTop ? value >= boundary : value <= boundary;
}

// Call it only for an edge with one end inside and the other outside: the two coordinates then
// differ and the division is defined. From 10 to 30 with the boundary at 15, t is 0.25, and a
// texture coordinate running from 0 to 1 becomes 0.25 there. The local t is this fraction, while
// out.t is a texture coordinate.
ClipVertex intersection(const ClipVertex& previous, const ClipVertex& current, ClipSide side, float boundary)
{
    float from = coordinate(previous, side);
    float t = (boundary - from) / (coordinate(current, side) - from);
    ClipVertex out;
    lumo::lerpVertex(&out.v, &previous.v, &current.v, t);
    out.u = previous.u + t * (current.u - previous.u);
    out.t = previous.t + t * (current.t - previous.t);
    return out;
}

// One half-plane, walked from the edge last -> first; the count out, or -1
// when the output would not fit.
int clipAgainst(const ClipVertex* in, int count, ClipVertex* out, ClipSide side, float boundary)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // For i = 0 this is the last vertex, which closes the polygon.
        const ClipVertex& previous = in[(i + count - 1) % count];
        const ClipVertex& current = in[i];
        bool currentInside = inside(current, side, boundary);
        if (currentInside != inside(previous, side, boundary)) {
            if (n == c_clipCapacity)
                return -1;
            // The crossing point goes out before the current vertex, which keeps the corners in
            // order around the polygon.
            out[n++] = intersection(previous, current, side, boundary);
        }
        if (currentInside) {
            if (n == c_clipCapacity)
                return -1;
            out[n++] = current;
        }
    }
    return n;
}

BatchVertex batchVertex(const lumo::Vertex& v, float u, float t) { return {v.x, v.y, v.z, packColour(v), u, t}; }

} // namespace quadBatchLocal
} // namespace

using namespace quadBatchLocal;

// Packs alpha into the top byte, then red, green and blue: opaque red is 0xFFFF0000.
uint32_t packColour(const lumo::Vertex& v)
{
    return channel(v.a) << 24 | channel(v.r) << 16 | channel(v.g) << 8 | channel(v.b);
}

// Codes outside the table give the same factor as code 0. Codes 7 and 8, which reset sets, become
// 5 and 6.
uint32_t deviceBlendFactor(int32_t code) { return code >= 0 && code < 12 ? c_blendFactors[code] : 2u; }

uint32_t deviceCompareFunction(int32_t code)
{
    return code >= 0 && code < 8 ? c_compareFunctions[code] : c_compareAlways;
}

// Built on the first call and shared by all callers, so settings and waiting quads persist from
// one caller to the next.
QuadBatch& QuadBatch::instance()
{
    static QuadBatch batch;
    return batch;
}

// The filter and texel offsets are not compared because takeSettings derives them from the
// texture. blendEnable is compared as a truth value, so differing non-zero values do not split a
// batch.
bool QuadBatch::sameSettings(const MenuTexture* quadTexture, const lumo::Quad& quad) const
{
    return quadTexture == texture && (quad.blendEnable != 0) == blendEnable && quad.srcBlend == srcBlend &&
           quad.dstBlend == dstBlend && quad.alphaFunc == alphaFunc && quad.alphaRef == alphaRef &&
           quad.depthFunc == depthFunc;
}

void QuadBatch::takeSettings(MenuTexture* quadTexture, const lumo::Quad& quad)
{
    texture = quadTexture;
    blendEnable = quad.blendEnable != 0;
    srcBlend = quad.srcBlend;
    dstBlend = quad.dstBlend;
    alphaFunc = quad.alphaFunc;
    alphaRef = quad.alphaRef;
    depthFunc = quad.depthFunc;
    if (texture == nullptr) {
        filter = c_pointFilter;
        texelOffsetU = texelOffsetV = 0;
        return;
    }
    filter = texture->isVideo ? c_linearFilter : configuredFilter;
    // A quarter texel (half a texel when filtering linearly) keeps the
    // picture's edges on its own texels. A texture of no size has none.
    float k = filter == c_linearFilter ? 0.5f : 0.25f;
    // For a texture 256 texels wide this is 0.5 / 256, about 0.00195, with the linear filter and
    // half that otherwise.
    texelOffsetU = texture->textureWidth > 0 ? k / float(texture->textureWidth) : 0.0f;
    texelOffsetV = texture->textureHeight > 0 ? k / float(texture->textureHeight) : 0.0f;
}

void QuadBatch::addQuad(MenuTexture* quadTexture, const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1)
{
    if (capturing) {
        takeSettings(quadTexture, quad);
    } else if (!sameSettings(quadTexture, quad)) {
        // The flush must come before the new settings are taken, as applyStates would otherwise
        // draw the waiting quads with them.
        flush();
        takeSettings(quadTexture, quad);
    }
    tu0 += texelOffsetU;
    tu1 += texelOffsetU;
    tv0 += texelOffsetV;
    tv1 += texelOffsetV;
    if (quad.clip != nullptr) {
        // Quads waiting with the same settings are drawn first, or the clipped quad would end up
        // beneath them.
        flush();
        drawClipped(quad, tu0, tv0, tu1, tv1);
        return;
    }
    // A full batch is drawn before it would overflow.
    if (vertexCount + c_verticesPerBatchQuad > c_batchVertices)
        flush();
    // Two triangles, corners 3-0-1 and 1-2-3, share the diagonal from 1 to 3. Corner 0 takes (tu0,
    // tv0) and corner 2 takes (tu1, tv1).
    const lumo::Vertex* c = quad.corners;
    BatchVertex* out = vertices + vertexCount;
    out[0] = batchVertex(c[3], tu0, tv1);
    out[1] = batchVertex(c[0], tu0, tv0);
    out[2] = batchVertex(c[1], tu1, tv0);
    out[3] = batchVertex(c[1], tu1, tv0);
    out[4] = batchVertex(c[2], tu1, tv1);
    out[5] = batchVertex(c[3], tu0, tv1);
    vertexCount += c_verticesPerBatchQuad;
}

// Cuts the quad against the left, top, right and bottom sides in turn, each pass reading one of
// two arrays and writing the other. The texture coordinates must already include the texel
// offsets, as addQuad passes them.
void QuadBatch::drawClipped(const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1)
{
    const lumo::Rect& clip = *quad.clip;
    ClipVertex polygons[2][c_clipCapacity];
    const float us[4] = {tu0, tu1, tu1, tu0};
    const float ts[4] = {tv0, tv0, tv1, tv1};
    for (int i = 0; i < 4; ++i)
        polygons[0][i] = {quad.corners[i], us[i], ts[i]};
    int count = 4;
    const ClipSide sides[4] = {CSLeft, CSTop, CSRight, CSBottom};
    const float boundaries[4] = {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
    int from = 0;
    for (int i = 0; i < 4 && count > 0; ++i) {
        count = clipAgainst(polygons[from], count, polygons[1 - from], sides[i], boundaries[i]);
        // The array just written is the input of the next pass and, after the last one, holds the
        // result.
        from = 1 - from;
        // A quad made crooked by its effects can give more corners than a
        // fan of the fixed array takes: it is not drawn.
        if (count < 0 || count > c_clipMaxVertices) {
            DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "iNbCoord <= 8");
            return;
        }
    }
    // Nothing is left of a quad wholly outside, and fewer than three corners enclose no area.
    if (count < 3)
        return;
    BatchVertex fan[c_clipMaxVertices];
    for (int i = 0; i < count; ++i)
        fan[i] = batchVertex(polygons[from][i].v, polygons[from][i].u, polygons[from][i].t);
    applyStates();
    // A fan of n corners has n - 2 triangles, so five corners make three.
    if (rend::renderer != nullptr)
        rend::renderer->drawPrimitiveUser(rend::PTTriangleFan, count - 2, c_batchVertexFormat, fan);
}

// While capturing, the error is only logged and the waiting quads are still drawn.
void QuadBatch::flush()
{
    if (capturing)
        DebugMessage(DTError, c_menuTextureSource, __LINE__) << "try to flush between begin/end capture";
    if (vertexCount == 0)
        return;
    applyStates();
    if (rend::renderer != nullptr)
        rend::renderer->drawPrimitiveUser(rend::PTTriangleList, vertexCount / 3, c_batchVertexFormat, vertices);
    // Emptied even without a renderer, so that addQuad has room again.
    vertexCount = 0;
}

// Sends the current settings to the device before each draw and at the end of reset. A state added
// here also belongs in the list of markMenuStatesDirty.
void QuadBatch::applyStates()
{
    if (texture != nullptr) {
        States::applyTextureFilter(0, uint32_t(filter), uint32_t(filter), c_mipNone);
        // Must come before getTexture, since the texture may have been released since the last
        // draw.
        texture->ensureLoaded();
        States::applyTexture(0, texture->getTexture());
        if (texture->alphaMask) {
            // The texture's colour is ignored: white from stage 0, the
            // vertices' colour from stage 1, the texture's alpha throughout.
            States::applyTextureFactor(c_opaqueWhite);
            States::applyColorCombine(0, c_opAdd, c_argTexture, c_argTextureFactor);
            States::applyColorCombine(1, c_opModulate, c_argCurrent, c_argDiffuse);
        } else {
            States::applyColorCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
            // Turns off the second stage, which an earlier alpha mask may have left modulating.
            States::applyColorCombine(1, c_opDisable, c_argTexture, c_argDiffuse);
        }
    } else {
        States::applyTexture(0, nullptr);
        States::applyColorCombine(0, c_opSelectArg1, c_argDiffuse, c_argDiffuse);
        States::applyColorCombine(1, c_opDisable, c_argTexture, c_argDiffuse);
    }
    States::applyAlphaBlendEnable(blendEnable);
    if (blendEnable)
        States::applyBlendMode(deviceBlendFactor(srcBlend), deviceBlendFactor(dstBlend));
    if (alphaFunc != -1) {
        States::applyAlphaTestEnable(true);
        States::applyAlphaTestFunc(deviceCompareFunction(alphaFunc));
        States::applyAlphaTestRef(alphaRef);
    }
    // Without a depth function the quad passes every depth comparison and leaves the depth buffer
    // unchanged, so drawing order alone decides what is on top.
    if (depthFunc == -1) {
        States::applyDepthWriteEnable(false);
        States::applyDepthFunc(c_compareAlways);
    } else {
        States::applyDepthWriteEnable(true);
        States::applyDepthBufferMode(c_depthBufferOn);
        States::applyDepthFunc(deviceCompareFunction(depthFunc));
    }
}

// Waiting quads are dropped, not drawn. The texture must be null before applyStates runs, so that
// no picture is loaded or bound here.
void QuadBatch::reset()
{
    texture = nullptr;
    srcBlend = 7;
    dstBlend = 8;
    alphaFunc = -1;
    depthFunc = -1;
    alphaRef = 0;
    filter = c_pointFilter;
    texelOffsetU = texelOffsetV = 0;
    vertexCount = 0;
    applyStates();
}

void QuadBatch::markStatesDirty() { markMenuStatesDirty(); }

// Lists the states applyStates can touch, with both colour stages. After other code has changed
// the device, a state left out here could be taken as still set.
void markMenuStatesDirty()
{
    using namespace rend;
    const uint32_t states[] = {STexture0,        SBlendMode,      STextureFilter0, SColorCombine0,
                               SColorCombine0 + 1, STextureFactor, SAlphaTestEnable, SAlphaTestFunc,
                               SAlphaTestRef,    SAlphaBlendEnable, SDepthWriteEnable, SDepthBufferMode,
                               SDepthFunc};
    for (uint32_t state : states)
        States::markStateChanged(state);
}

} // namespace tovi::kov2::menu
