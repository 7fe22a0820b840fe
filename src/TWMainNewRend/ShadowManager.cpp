/*
 * Keeps a fixed set of shadow slots and, for each view, fills them with nearby objects, renders
 * the silhouettes that are out of date and lays them on the terrain. The registered view pass sets
 * the light direction and calls renderShadows, which queries the objects and then runs
 * placeShadows, generateShadows and applyShadows in that order. The steps hand their results on
 * through the slots: usedThisFrame says that a slot has a shadow to draw, dirty that its texture
 * must be rendered first. init has to make the slots before a shadow can appear.
 */
#include "TWMainNewRend/ShadowManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/Profiler.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/States.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

using kov2::Mat4;
using kov2::Vec3;
using kov2::rend::States;

namespace {

constexpr const char* c_shadowSource = "TWMainNewRend\\ShadowManager";
constexpr uint32_t c_shadowContextType = 0xebbb18fb;
constexpr uint32_t c_casterFlags = kov2::world::OFIsRoot | kov2::world::OFHasDynamicShadow | kov2::world::OFVisible;
constexpr int32_t c_textureFormatArgb8888 = 2;
constexpr uint32_t c_textureRenderTarget = 8;
// Position, colour and one coordinate pair, as the decals draw.
constexpr uint32_t c_groundVertexFormat = 1089;
// Cells along each side of a shadow's ground grid: 8 by 8 cells of two triangles make 128
// triangles per shadow.
constexpr int c_groundCells = 8;

// Passed to the renderer as raw memory, so the order and types of the fields must stay in step
// with c_groundVertexFormat. The colour stays white; the tint comes from the texture factor.
struct GroundVertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
    float u = 0.0f;
    float v = 0.0f;
};

class ShadowDrawContext final : public kov2::RefCounted<kov2::geom::IDrawContext> {
public:
    uint32_t getType() override { return c_shadowContextType; }
};

// Cuts off the fraction, so 76.5 gives 76. Without the clamp a value above 255 would spill into
// the neighbouring byte when applyShadows shifts and joins the channels.
uint32_t channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)); }

} // namespace

// Both lambdas hold this, so the manager must stay at its address while they live.
ShadowManager::ShadowManager()
    : m_drawSilhouette([this](ShadowEntry& entry) { return drawCasters(entry); }),
      m_viewPass(kov2::rend::ViewSlot::Shadows, [this](const kov2::rend::ViewPassFrame& frame) {
          if (!frame.shadowsOn)
              return;
          // Without a sky the last direction stays in force.
          if (kov2::fx::NewSky* sky = kov2::fx::sky())
              setShadowLightDirection(sky->getSunLightDirection());
          renderShadows(kov2::geom::terrainBase, frame.view);
      })
{
}

ShadowManager::~ShadowManager()
{
    // The pass goes first: its callback uses this object and must not run once the slots and the
    // context are being taken down.
    m_viewPass.reset();
    m_entries.clear();
    if (m_drawContext != nullptr)
        m_drawContext->release();
}

// A second call replaces all slots with their textures and object ids, but keeps the draw context.
// A negative count gives no slots. Without a renderer the textures stay null, which drawCasters
// and applyShadows test for.
void ShadowManager::init(int count)
{
    m_entries.clear();
    m_entries.resize(static_cast<size_t>(std::max(count, 0)));
    if (m_drawContext == nullptr)
        m_drawContext = new ShadowDrawContext;
    if (kov2::rend::renderer != nullptr)
        for (ShadowEntry& entry : m_entries)
            entry.texture.reset(kov2::rend::renderer->createTexture(c_textureSize, c_textureSize, 1,
                                                                    c_textureFormatArgb8888, c_textureRenderTarget,
                                                                    "", nullptr));
    kov2::DebugMessage(kov2::DTDebug, c_shadowSource, __LINE__)
        << "Shadow manager intialized with " << int(m_entries.size()) << " shadows.";
}

void ShadowManager::setShadowLightDirection(const Vec3& direction)
{
    // A low sun would stretch the silhouettes across the ground: raised
    // until it stands at least 0.8 high. Zero becomes straight up.
    m_lightDirection = direction;
    // NaN compares false with 0.8 and would pass the loop below unchanged, so a direction that is
    // not finite is replaced first.
    if (!std::isfinite(m_lightDirection.x) || !std::isfinite(m_lightDirection.y) ||
        !std::isfinite(m_lightDirection.z))
        m_lightDirection = Vec3();
    // One pass may not be enough, since normalizing shrinks y again. From (1, 0, 0) y becomes
    // about 0.634, 0.728, 0.767, 0.788, 0.799 and then 0.807, which ends the loop. x and z shrink
    // alike, so the sun keeps its compass direction. A direction that is high enough already is
    // stored as given, without normalizing.
    while (m_lightDirection.y < 0.8f) {
        m_lightDirection.y = 0.82f;
        m_lightDirection.normalize();
    }
}

void ShadowManager::renderShadows(kov2::geom::ITerrain* terrain, kov2::rend::IRenderView* camera)
{
    if (terrain == nullptr || camera == nullptr || kov2::world::objectManager == nullptr ||
        camera->getCameraMatrix() == nullptr)
        return;
    const Vec3 cameraPosition = camera->getCameraMatrix()->getTranslation();
    kov2::world::ObjectList found;
    kov2::world::ObjectFlagFilter filter(c_casterFlags);
    kov2::world::objectManager->getObjectsInSphere(cameraPosition, c_queryRadius, found, &filter);
    std::vector<ShadowCandidate> candidates;
    candidates.reserve(found.size());
    for (kov2::world::IObject* object : found) {
        if (object == nullptr)
            continue;
        ShadowCandidate candidate;
        candidate.id = object->getId();
        candidate.position = object->getAbsolutePosition();
        candidate.groundHeight = terrain->getHeight(candidate.position.x, candidate.position.z);
        candidate.boundingRadius = object->getBoundingRadius();
        candidate.object = object;
        candidates.push_back(candidate);
    }
    // drawCasters has no view parameter; it hands this one to the geometry's render call.
    m_frameView = camera;
    // Textures that are still valid need no rendering but must be projected again, so applyShadows
    // runs even when nothing is dirty.
    if (placeShadows(candidates) > 0)
        generateShadows();
    applyShadows([terrain](float x, float z) { return terrain->getHeight(x, z); }, cameraPosition);
    m_frameView = nullptr;
    // No slot keeps its object past the frame: the next frame finds it again by id.
    for (ShadowEntry& entry : m_entries)
        entry.object = nullptr;
}

// Picks the slot that has gone unused longest. At frame 10, slots last used in frames 9, 4 and 4
// have ages 1, 6 and 6, and the second wins because a tie keeps the earlier one. Null means that
// every slot is taken in this pass, or that there are none.
ShadowEntry* ShadowManager::findFreeSlot()
{
    ShadowEntry* best = nullptr;
    for (ShadowEntry& entry : m_entries)
        if (!entry.usedThisFrame &&
            (best == nullptr || m_frameCounter - entry.lastUsedFrame > m_frameCounter - best->lastUsedFrame))
            best = &entry;
    return best;
}

// Matches by id first, so an object keeps its slot and texture from one call to the next; only an
// unmatched one takes a slot over. The frame counter advances even without candidates, so unused
// slots go on ageing.
int ShadowManager::placeShadows(const std::vector<ShadowCandidate>& candidates)
{
    ++m_frameCounter;
    // The id, lastPosition and texture survive this reset; they let an object that stands still
    // reuse its silhouette.
    for (ShadowEntry& entry : m_entries) {
        entry.usedThisFrame = false;
        entry.dirty = false;
        entry.object = nullptr;
    }
    if (candidates.empty())
        return 0;
    bool allocate = true;
    int dirty = 0;
    for (const ShadowCandidate& candidate : candidates) {
        // Id 0 marks a free slot, so such a candidate would match one by accident.
        if (candidate.id == 0)
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const ShadowEntry& e) { return e.objectId == candidate.id; });
        ShadowEntry* entry = it != m_entries.end() ? &*it : nullptr;
        if (entry == nullptr) {
            if (!allocate)
                continue;
            entry = findFreeSlot();
            if (entry == nullptr) {
                // The objects first in the list keep the slots for this frame.
                allocate = false;
                continue;
            }
            // The texture still shows the slot's former object, hence dirty whatever the distance
            // moved.
            entry->objectId = candidate.id;
            entry->dirty = true;
        } else if (entry->regenerateEachFrame) {
            entry->dirty = true;
        }
        const float above = std::fabs(candidate.position.y - candidate.groundHeight);
        // Written as a negation so that a NaN height lands here too. The slot keeps its id but is
        // not marked used, so it casts no shadow and a later candidate may take it over.
        if (!(above <= c_maxHeightAboveGround)) {
            entry->dirty = false;
            continue;
        }
        entry->object = candidate.object;
        entry->position = candidate.position;
        // setUpLightView maps this radius to the border of the texture, so the extra 2 percent
        // leaves a thin margin: 5 becomes 5.1.
        entry->radius = std::min(1.02f * std::max(candidate.boundingRadius, 0.0f), c_maxRadius);
        if (!entry->dirty) {
            const Vec3 moved = candidate.position - entry->lastPosition;
            // The square of 0.03 units, measured from where the texture was rendered and not from
            // the last frame, so slow drift adds up until it counts.
            entry->dirty = moved.lengthSquared() > 0.0009f;
        }
        if (entry->dirty)
            ++dirty;
        // Falls from 255 at ground level to 0 at the height limit: 4 units away gives 255 - 102 =
        // 153. The height test above keeps the result within a byte.
        entry->heightFade = static_cast<uint8_t>(255.0f - above * 0.1f * 255.0f);
        entry->lastUsedFrame = m_frameCounter;
        entry->usedThisFrame = true;
    }
    return dirty;
}

// With radius 2 and a light direction of length 1 the eye stands 4 units from the object, the near
// plane at 2 and the far plane at 8, so a sphere reaching from 2 to 6 fits between them. The
// matrices stay in the slot because applyShadows must project with the same ones the texture was
// rendered with.
void ShadowManager::setUpLightView(ShadowEntry& entry) const
{
    // The floor keeps 1 / radius finite for an object without extent.
    const float radius = std::max(entry.radius, 0.01f);
    const Vec3 eye = entry.position + m_lightDirection * (2.0f * radius);
    Mat4 placement;
    // A sun straight overhead looks along the usual up: another one then.
    const Vec3 up = std::fabs(m_lightDirection.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    placement.setLookAt(eye, entry.position, up);
    entry.lightView.setInverseOrthonormal(placement);
    // Orthographic, 2 radius wide and high, clipping from radius to 4 radius.
    const float nearPlane = radius;
    const float farPlane = 4.0f * radius;
    Mat4& p = entry.lightProjection;
    p.setIdentity();
    // Maps x and y within one radius to -1..1 and depth to 0..1. With radius 2 the object's
    // position, 4 from the eye, gets depth 4 / 6 - 2 / 6 = 1/3.
    p.m[0][0] = 1.0f / radius;
    p.m[1][1] = 1.0f / radius;
    p.m[2][2] = 1.0f / (farPlane - nearPlane);
    p.m[3][2] = -nearPlane / (farPlane - nearPlane);
}

bool ShadowManager::drawCasters(ShadowEntry& entry)
{
    // Without its texture the casters would draw into the frame.
    if (entry.object == nullptr || !entry.texture)
        return false;
    std::vector<std::pair<kov2::world::IObject*, kov2::geom::IGeometryInstance*>> casters;
    // The object's nodes that carry the dynamic-shadow flag and are not
    // removed, with their subtrees.
    std::vector<kov2::world::IObject*> pending{entry.object};
    while (!pending.empty()) {
        kov2::world::IObject* node = pending.back();
        pending.pop_back();
        // Queued before the flag test, so skipping a node drops its children but not the nodes
        // beside it. The starting object's own siblings are left out, as they are not part of it.
        if (node != entry.object && node->getNextSibling() != nullptr)
            pending.push_back(node->getNextSibling());
        if (!node->hasFlags(kov2::world::OFHasDynamicShadow) || node->hasFlags(kov2::world::OFRemoved))
            continue;
        if (auto* geometry = static_cast<kov2::geom::IGeometryInstance*>(
                node->getComponent(kov2::world::c_iidGeometry, kov2::world::c_iidGeometry))) {
            // A skinned mesh can change its pose without the object moving, which the distance
            // test in placeShadows cannot see.
            if (geometry->queryInterface(kov2::world::c_iidSkinnedGeometry) != nullptr)
                entry.regenerateEachFrame = true;
            casters.emplace_back(node, geometry);
        }
        if (node->getFirstChild() != nullptr)
            pending.push_back(node->getFirstChild());
    }
    if (casters.empty())
        return false;
    for (auto [node, geometry] : casters) {
        // Skinned meshes place their vertices by these constants.
        if (geometry->queryInterface(kov2::world::c_iidSkinnedGeometry) != nullptr) {
            Mat4 worldView;
            worldView.setProduct4x4(node->getAbsoluteMatrix(), entry.lightView);
            Mat4 placing;
            placing.setProduct4x4(worldView, entry.lightProjection);
            // After this each of the four constants holds one column of the product.
            placing.transpose();
            States::setVertexShaderConstant(0, &placing.m[0][0], 4);
        }
        geometry->render(m_frameView, m_drawContext);
    }
    return true;
}

// Renders the slots that are both dirty and used. The drawer is called with or without a renderer;
// only the device work depends on one.
void ShadowManager::generateShadows()
{
    KOV2_PROFILE_SCOPE("generateShadows");
    m_shadowsGenerated = 0;
    m_shadowsApplied = 0;
    m_targetSwitched = false;
    kov2::rend::IRenderer* renderer = kov2::rend::renderer;
    // The frame's own targets, held while the shadow textures replace them.
    kov2::RefPtr<kov2::rend::ITexture> backColour;
    kov2::RefPtr<kov2::rend::ITexture> backDepth;
    if (renderer != nullptr) {
        kov2::rend::ITexture* colour = nullptr;
        kov2::rend::ITexture* depth = nullptr;
        renderer->getRenderTarget(&colour, &depth);
        backColour = kov2::RefPtr<kov2::rend::ITexture>::share(colour);
        backDepth = kov2::RefPtr<kov2::rend::ITexture>::share(depth);
        States::pushStates();
        // Casters draw opaque black over a transparent texture.
        States::setFogEnable(false);
        States::setDepthBufferMode(0);
        States::setColorWrite(15);
        States::setTextureFactor(0xFF000000u);
        States::setColorCombine(0, 2, 3, 0);
        States::setAlphaCombine(0, 2, 3, 0);
        States::setColorCombine(1, 1, 2, 0);
        States::setLightingEnable(false);
        States::setAlphaBlendEnable(false);
        States::setAlphaTestEnable(false);
        States::setCullMode(1);
        States::setWorldMatrix(Mat4::identity());
        // The casters draw through the fixed pipeline, whatever the
        // passes before left bound.
        States::setVertexShader(nullptr);
        States::setPixelShader(nullptr);
        States::beginImmediateMode();
    }
    for (ShadowEntry& entry : m_entries) {
        if (!entry.dirty)
            continue;
        entry.dirty = false;
        if (!entry.usedThisFrame)
            continue;
        // drawCasters sets it again when it meets a skinned mesh, so a slot that passes to a rigid
        // object stops rendering every time.
        entry.regenerateEachFrame = false;
        setUpLightView(entry);
        if (renderer != nullptr && entry.texture) {
            // No frame bracket around the switch: ending the outermost frame
            // would drop the translucent items queued so far.
            renderer->setRenderTarget(entry.texture.get(), nullptr);
            m_targetSwitched = true;
            // The texture still holds its last silhouette, which would remain around the new one.
            renderer->clear(kov2::rend::CFTarget, 0x00000000u, 1.0f, 0);
            States::setViewMatrix(entry.lightView);
            States::setProjectionMatrix(entry.lightProjection);
        }
        if (!m_drawSilhouette(entry)) {
            // Unused, the slot is skipped by applyShadows in this same pass; with id 0 the object
            // no longer matches it next time.
            entry.usedThisFrame = false;
            entry.objectId = 0;
            continue;
        }
        // Set only after a successful drawing: the ground grid is centred here and the next
        // distance test measures from here.
        entry.lastPosition = entry.position;
        ++m_shadowsGenerated;
    }
    if (renderer != nullptr) {
        States::endImmediateMode();
        // Set straight on the device, so the frame's own come back.
        for (uint32_t state : {kov2::rend::SVertexShader, kov2::rend::SProjectionMatrix, kov2::rend::SWorldMatrix,
                               kov2::rend::SViewMatrix})
            States::queueRestore(state);
        States::popStates();
        if (m_targetSwitched)
            renderer->setRenderTarget(backColour.get(), backDepth.get());
    }
}

void ShadowManager::applyShadows(const GroundHeight& groundHeight, const Vec3& cameraPosition)
{
    KOV2_PROFILE_SCOPE("applyShadows");
    kov2::rend::IRenderer* renderer = kov2::rend::renderer;
    const bool draw = renderer != nullptr && groundHeight;
    if (draw) {
        States::pushStates();
        States::setAlphaBlendEnable(true);
        States::setAlphaTestEnable(true);
        States::setAlphaTestFunc(5);
        States::setAlphaTestRef(0);
        States::setBlendMode(5, 6);
        States::setDepthFunc(4);
        States::setDepthWriteEnable(false);
        States::setTextureAddressMode(0, 3, 3, 3);
        States::setColorCombine(0, 4, 2, 3);
        States::setAlphaCombine(0, 4, 2, 3);
        States::setColorCombine(1, 1, 2, 0);
        States::setLightingEnable(false);
        States::setCullMode(1);
        States::setWorldMatrix(Mat4::identity());
    }
    std::vector<GroundVertex> vertices;
    for (ShadowEntry& entry : m_entries) {
        if (!entry.usedThisFrame)
            continue;
        ++m_shadowsApplied;
        if (!draw || !entry.texture)
            continue;
        const uint8_t opacityByte = 255;
        const float opacity = opacityByte * (1.0f / 255.0f) * m_shadowColor.w * entry.heightFade;
        const float distance = (entry.lastPosition - cameraPosition).length();
        // Thins the shadow out over 5 units instead of stopping it at full strength. With radius 2
        // it is full up to 47 units from the camera, 0.6 at 49 and gone at 52.
        const float fade = std::clamp((entry.radius + c_queryRadius - distance) * 0.2f, 0.0f, 1.0f);
        // From the high byte down: alpha, then x, y and z of the shadow colour. With heightFade
        // 153, w 0.5 and fade 0.6 the alpha is 45.9, cut to 45.
        const uint32_t factor = channel(opacity * fade) << 24 | channel(entry.heightFade * m_shadowColor.x) << 16 |
                                channel(entry.heightFade * m_shadowColor.y) << 8 |
                                channel(entry.heightFade * m_shadowColor.z);
        States::setTexture(0, entry.texture.get());
        States::setTextureFactor(factor);
        // A grid following the ground under the object, its texture
        // coordinates the light's view of each point.
        Mat4 lightViewProjection;
        lightViewProjection.setProduct4x4(entry.lightView, entry.lightProjection);
        // Twice the radius each way, since a slanting sun throws the shadow beyond the object's
        // footprint. Radius 2 gives a grid 8 units wide with a step of 1.
        const float extent = entry.radius * 2.0f;
        const float step = 2.0f * extent / c_groundCells;
        auto groundVertex = [&](int i, int j) {
            GroundVertex vertex;
            const float x = entry.lastPosition.x - extent + step * float(i);
            const float z = entry.lastPosition.z - extent + step * float(j);
            // Lifted slightly so that the terrain's own surface does not hide or flicker through
            // the shadow.
            vertex.position = Vec3(x, groundHeight(x, z) + 0.02f, z);
            const Vec3 clip = lightViewProjection.transformPoint(vertex.position);
            // Turns -1..1 into 0..1, with v flipped because clip y points up while texture rows
            // run down. The position the texture was rendered at lands on (0.5, 0.5).
            vertex.u = 0.5f * clip.x + 0.5f;
            vertex.v = -0.5f * clip.y + 0.5f;
            return vertex;
        };
        vertices.clear();
        for (int i = 0; i < c_groundCells; ++i)
            for (int j = 0; j < c_groundCells; ++j) {
                // The list has no indices, so shared corners are computed again: 64 cells of 6
                // vertices make 384 per shadow.
                const GroundVertex a = groundVertex(i, j), b = groundVertex(i + 1, j), c = groundVertex(i + 1, j + 1),
                                   d = groundVertex(i, j + 1);
                vertices.insert(vertices.end(), {a, b, c, a, c, d});
            }
        renderer->drawPrimitiveUser(kov2::rend::PTTriangleList, int32_t(vertices.size() / 3), c_groundVertexFormat,
                                    vertices.data());
    }
    if (draw)
        States::popStates();
}

} // namespace tovi::tw
