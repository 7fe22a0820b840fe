/*
 * The drawing of one LOD of a standard or animated mesh: the blocks go to
 * the device with their material shader, in two passes (opaque blocks, then
 * translucent and fading ones), each block coloured through the texture
 * factor. Static and animated instances share it:
 *
 *     MeshLodDraw draw;
 *     draw.lod = &template->getLodBlocks()[lod];
 *     draw.world = &worldMatrix;        // the scaled matrix when scaled
 *     draw.builder = template->getShaderBuilder();
 *     ... measure, alpha, brightness, the template's fade settings ...
 *     drawMeshLod(draw);
 *
 * It must run between the builder's beginRendering and endRendering (the
 * standard mesh renderer's passes do that); it reads the pass from
 * standardMeshDrawState.passMode and sets the per-instance switches there.
 * Software skinning hands its dynamic vertex block as vertexOverride (the
 * LOD's index blocks are rebased into it); hardware skinning sets its
 * vertex program before and its blocks are the LOD's own.
 */
#pragma once

#include <cstdint>

#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
class ITexture;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class IStandardMeshShaderBuilder;

struct MeshLodDraw {
    const MeshLod* lod = nullptr;
    // The world matrix the blocks draw with (the scaled one when scaled).
    const Mat4* world = nullptr;
    // The own field of view's projection, or null; the view's projection
    // comes back afterwards.
    const Mat4* ownProjection = nullptr;
    rend::IRenderView* view = nullptr;
    // May be null: the blocks then draw with their shaders' states alone.
    IStandardMeshShaderBuilder* builder = nullptr;
    // The template's light map, else the instance's; may be null.
    rend::ITexture* lightmap = nullptr;
    // Null: each block's own vertex block.
    rend::VertexBlock* vertexOverride = nullptr;
    // Squared distance over the largest scale less the squared radius.
    float measure = 0.0f;
    uint8_t alpha = 255;
    float brightness = 255.0f;
    // The template's shadow ambient colour (0-255 a channel).
    Vec3 shadowAmbient;
    float textureFadeMaxDist = 200.0f;
    float alphaLodDistance = 100.0f;
};

// The texture factor of a block: alpha in the high byte, then red, green,
// blue. A fading block in the translucent pass is white and fades in with
// the measure up to textureFadeMaxDist squared; any other block is the
// terrain's shadow ambient plus the template's plus the brightness, with
// the instance's alpha.
uint32_t meshBlockColour(const MeshLodDraw& draw, bool fadingPass, const Vec3& terrainAmbient);

// Draws the LOD's blocks as the pass mode asks.
void drawMeshLod(const MeshLodDraw& draw);

// The world matrix of a scaled instance: the scale acts in the mesh's own
// axes, then the rotation, then the world translation.
Mat4 scaledWorldMatrix(const Mat4& world, const Vec3& scale);

// Brightness moved toward the target over the terrain's shadow border fade
// time; without a fade time it jumps to the target.
float fadedBrightness(float current, float target, float dt);

} // namespace tovi::kov2::geom
