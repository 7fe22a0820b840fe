/*
 * Sends one mesh LOD to the device and works out the colours, matrix and brightness that go with
 * it. drawMeshLod sets the matrices and the per-instance switches, then walks the blocks twice,
 * opaque ones first, giving each its texture factor before its shader passes run. The pass mode
 * comes from the shared standardMeshDrawState, so the caller must have set it beforehand. An own
 * projection is replaced by the view's again at the end, because device states outlive the call.
 */
#include "Engine/GeomBase/StandardMeshDrawing.h"

#include <algorithm>

#include "Engine/Core/Profiler.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

// Clamped before the cast, since converting a negative or too large float to unsigned is
// undefined: 300 gives 255, -5 gives 0, and 63.75 is cut to 63.
uint32_t channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)); }

// A block without a shader counts as opaque and so goes into the first pass.
bool isTranslucent(const MeshBlock& block)
{
    return block.shader.get() != nullptr && block.shader->isTransparent();
}

void drawBlock(const MeshBlock& block, const MeshLodDraw& draw)
{
    // The override replaces the vertices alone; the block's own index block is still used with
    // them.
    rend::renderer->setVertexBlock(draw.vertexOverride != nullptr ? draw.vertexOverride : block.vertexBlock.get(), 0);
    rend::renderer->setIndexBlock(block.indexBlock.get(), 0);
    rend::IShader* shader = block.shader.get();
    if (shader == nullptr) {
        rend::renderer->drawIndexedPrimitive(block.primitiveType, 0, 0);
        return;
    }
    for (int pass = 0; pass < shader->getNumPasses(); ++pass) {
        shader->beginPass(pass);
        rend::renderer->drawIndexedPrimitive(block.primitiveType, 0, 0);
        shader->endPass(pass);
    }
}

} // namespace

uint32_t meshBlockColour(const MeshLodDraw& draw, bool fadingPass, const Vec3& terrainAmbient)
{
    if (fadingPass) {
        float square = draw.textureFadeMaxDist * draw.textureFadeMaxDist;
        // With a fade distance of 200 the square is 40000, so a measure of 10000 gives 63.75, cut
        // to 63, and the colour 0x3fffffff. A distance of 0 gives full alpha and avoids dividing
        // by zero.
        float alpha = square > 0.0f ? std::clamp(draw.measure, 0.0f, square) / square * 255.0f : 255.0f;
        return static_cast<uint32_t>(alpha) << 24 | 0x00ffffffu;
    }
    // The sum saturates at 255, so at full brightness ambient light of zero or more changes
    // nothing; it shows once the brightness has dropped.
    uint32_t red = channel(terrainAmbient.x + draw.shadowAmbient.x + draw.brightness);
    uint32_t green = channel(terrainAmbient.y + draw.shadowAmbient.y + draw.brightness);
    uint32_t blue = channel(terrainAmbient.z + draw.shadowAmbient.z + draw.brightness);
    return uint32_t(draw.alpha) << 24 | red << 16 | green << 8 | blue;
}

void drawMeshLod(const MeshLodDraw& draw)
{
    KOV2_PROFILE_SCOPE("drawStandardMesh");
    if (draw.lod == nullptr || rend::renderer == nullptr)
        return;
    using rend::States;
    if (draw.ownProjection != nullptr)
        States::applyProjectionMatrix(*draw.ownProjection);
    if (draw.world != nullptr)
        States::applyWorldMatrix(*draw.world);
    if (draw.builder != nullptr) {
        draw.builder->setTransparencyEnabled(true);
        draw.builder->setLightmapTexture(draw.lightmap);
    }
    standardMeshDrawState.translucent = draw.alpha < 255;
    standardMeshDrawState.dimmed = draw.brightness < 255.0f;
    Vec3 terrainAmbient;
    if (terrainBase != nullptr)
        if (const Vec3* ambient = terrainBase->getShadowAmbient())
            terrainAmbient = *ambient;
    const int32_t mode = standardMeshDrawState.passMode;
    // The measure is a squared distance, so the LOD distance is squared to match: 100 compares as
    // 10000.
    const bool alphaNear = draw.measure <= draw.alphaLodDistance * draw.alphaLodDistance;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && mode == SMPOpaque)
            break;
        // In the translucent mode, opaque blocks are drawn only for an instance whose own alpha is
        // below 255.
        if (pass == 0 && mode == SMPTranslucent && draw.alpha == 255)
            continue;
        for (const MeshBlock& block : *draw.lod) {
            const bool fading = (block.flags & c_meshBlockFading) != 0;
            const bool translucent = isTranslucent(block);
            // Puts each block in exactly one of the two passes, so none is drawn twice in a call.
            if (pass == 0 ? (fading || translucent) : !(fading || translucent))
                continue;
            if (pass == 1 && draw.builder != nullptr)
                draw.builder->setTransparencyEnabled(alphaNear);
            States::applyTextureFactor(meshBlockColour(draw, pass == 1 && fading, terrainAmbient));
            drawBlock(block, draw);
        }
    }
    if (draw.ownProjection != nullptr && draw.view != nullptr && draw.view->getProjectionMatrix() != nullptr)
        States::applyProjectionMatrix(*draw.view->getProjectionMatrix());
}

Mat4 scaledWorldMatrix(const Mat4& world, const Vec3& scale)
{
    Mat4 scaling;
    scaling.setIdentity();
    scaling.m[0][0] = scale.x;
    scaling.m[1][1] = scale.y;
    scaling.m[2][2] = scale.z;
    Mat4 rotation = world;
    rotation.setRow(3, Vec3());
    Mat4 out;
    out.setProduct(scaling, rotation);
    // The translation is put back unscaled: a mesh at (10, 0, 5) with scale 2 grows but stays at
    // (10, 0, 5).
    out.setRow(3, world.getTranslation());
    return out;
}

// With a fade time of 2 and a dt of 0.5, f is 0.25, so 255 moving toward 55 becomes 205. Capping
// the step at the fade time keeps f from passing 1 and overshooting; a dt of -1 jumps straight to
// the target.
float fadedBrightness(float current, float target, float dt)
{
    float fadeTime = terrainBase != nullptr ? terrainBase->getShadowBorderFadeTime() : 0.0f;
    float step = std::min(dt, fadeTime);
    float f = step == -1.0f || fadeTime <= 0.0f ? 1.0f : step / fadeTime;
    return (1.0f - f) * current + f * target;
}

} // namespace tovi::kov2::geom
