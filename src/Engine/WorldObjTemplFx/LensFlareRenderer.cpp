/*
 * Draws the registered lens flares as screen-space quads, as bright as their source is visible.
 * For each enabled flare, render projects the position, reads the answer to an earlier occlusion
 * query, issues a new query with an unseen quad at the source, and then lays out and draws the
 * sprites. Visibility therefore lags behind the picture, but the renderer need not wait for the
 * device. Queries and visibilities are kept by object id between frames, and are released once
 * their flare has left the manager's list or the renderer goes.
 */
#include "Engine/WorldObjTemplFx/LensFlareRenderer.h"

#include <algorithm>
#include <cmath>

#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::world {

using namespace rend::stage;

namespace {

// Screen-space vertices: transformed position, colour, one uv pair.
constexpr uint32_t c_screenFormat = 0x444;
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// The vertices go to drawPrimitiveUser as raw memory, so padding or an added field would shift
// what is read: 4 floats, one 32-bit colour and 2 floats make 28.
static_assert(sizeof(ScreenVertex) == 28, "the screen vertex is 28 bytes");

// The depth test on, as the depth-buffer state takes it.
constexpr uint32_t c_depthTest = 1;
// The depth of a sun's quad: behind whatever the scene drew, before the cleared depth (1).
constexpr float c_sunDepth = 0.9999f;
// Frames a query may stay unread before its flare counts as hidden.
constexpr uint32_t c_maxQueryAge = 8;

// Packs alpha into the top byte, then red, green and blue. Only alpha is scaled, and fractions are
// cut off: alpha 255 at scale 0.5 gives 127.
uint32_t packColour(const Vec4& rgba, float alphaScale)
{
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f)); };
    return byte(rgba.w * alphaScale) << 24 | byte(rgba.x) << 16 | byte(rgba.y) << 8 | byte(rgba.z);
}

Vec4 lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * t; }
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
float lengthOf(const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

platform::IGraphicsDevice* device() { return rend::renderer != nullptr ? rend::renderer->getDevice() : nullptr; }

// Turns the corners about the centre by rotation, in radians. They run round the edge, as a fan of
// two triangles needs. Screen y grows downwards, so without rotation corner 0 is the upper left
// one, with uv (0, 0).
void quadCorners(const Vec2& centre, const Vec2& half, float rotation, float z, uint32_t colour, ScreenVertex out[4])
{
    const float c = std::cos(rotation), s = std::sin(rotation);
    const float corner[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        const float x = corner[i][0] * half.x, y = corner[i][1] * half.y;
        out[i] = {centre.x + x * c - y * s, centre.y + x * s + y * c, z, 1.0f, colour,
                  (corner[i][0] + 1.0f) * 0.5f, (corner[i][1] + 1.0f) * 0.5f};
    }
}

} // namespace

LensFlareRenderer::~LensFlareRenderer() { releaseQueries(); }

void LensFlareRenderer::releaseQueries()
{
    // Without a device the queries cannot be released; their entries are still dropped.
    platform::IGraphicsDevice* d = device();
    for (auto& entry : m_occlusion)
        if (d != nullptr && entry.second.query != 0)
            d->releaseOcclusionQuery(entry.second.query);
    m_occlusion.clear();
}

float LensFlareRenderer::getVisibility(uint32_t objectId) const
{
    auto it = m_occlusion.find(objectId);
    // An object that has no entry yet counts as hidden.
    return it != m_occlusion.end() ? it->second.visibility : 0.0f;
}

FlareScreenPosition LensFlareRenderer::project(rend::IRenderView& view, const Vec3& position, bool isSun)
{
    FlareScreenPosition at;
    const Mat4& camera = *view.getCameraMatrix();
    const Vec3 eye = camera.getTranslation();
    Vec3 toFlare = position - eye;
    const float distance = toFlare.length();
    // A flare exactly at the eye has no direction. The negated test also catches a distance that
    // is not a number.
    if (!(distance > 0.0f))
        return at;
    const Vec3 direction = toFlare / distance;
    // Row 2 of the camera matrix serves as the viewing direction: the cosine is 1 for a flare
    // straight ahead and negative for one behind.
    at.cosAngle = dot(direction, camera.getRow(2));
    // Any point along the direction lands on the sun's pixel; one well inside the view is projected.
    if (isSun)
        toFlare = direction * std::max(view.getNear() * 2.0f, 1.0f);
    const Vec3 p = eye + toFlare;
    Mat4 viewProjection;
    viewProjection.setProduct4x4(*view.getViewMatrix(), *view.getProjectionMatrix());
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = p.x * viewProjection.m[0][j] + p.y * viewProjection.m[1][j] + p.z * viewProjection.m[2][j] +
                  viewProjection.m[3][j];
    // At or behind the eye plane the division below would fail or mirror the point onto the
    // screen.
    if (!(clip[3] > 0.0f))
        return at;
    const int32_t* viewport = view.getViewport();
    // Maps -1 .. 1 to pixels, with y turned over. In an 800 by 600 viewport at the origin, x = 0.5
    // and y = 0.5 land on pixel (600, 150).
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];
    at.position = Vec2(float(viewport[0]) + (x + 1.0f) * 0.5f * float(viewport[2]),
                       float(viewport[1]) + (1.0f - y) * 0.5f * float(viewport[3]));
    // The sun lies behind everything: its quad just inside the far plane.
    at.depth = isSun ? c_sunDepth : clip[2] / clip[3];
    // Only the depth range is tested, not the viewport's edges: a flare beyond the side of the
    // screen still passes as in front.
    at.inFront = std::isfinite(at.position.x) && std::isfinite(at.position.y) && at.depth >= 0.0f && at.depth <= 1.0f;
    return at;
}

// Works out the quads without drawing them. The result may hold fewer quads than the flare has
// sprites, as those with no alpha or no usable size are left out.
std::vector<FlareQuad> LensFlareRenderer::layout(const LensFlare& flare, float flareScaleDistance,
                                                 const FlareScreenPosition& at, const Vec2& centre, float focal,
                                                 float visibility)
{
    std::vector<FlareQuad> quads;
    if (!at.inFront || !(visibility > 0.0f) || !(at.cosAngle > 0.0f))
        return quads;
    // Pixels per unit of sprite size, as seen at flareScaleDistance, whatever the flare's real
    // distance. A focal length of 450 pixels and a distance of 15 give 30, so a sprite of size 2
    // is 60 pixels wide.
    const float scale = flareScaleDistance > 0.0f ? focal / flareScaleDistance : 0.0f;
    const Vec2 axis = centre - at.position;
    const float halfDiagonal = lengthOf(centre);
    // 0 with the flare in the middle of the screen, 1 at its corner.
    const float offCentre = halfDiagonal > 0.0f ? std::min(lengthOf(axis) / halfDiagonal, 1.0f) : 0.0f;
    const float axisAngle = std::atan2(axis.y, axis.x);
    const int32_t flares = std::max(flare.getNumFlares(), 0);
    const auto& sprites = flare.sprites();
    for (size_t i = 0; i < sprites.size(); ++i) {
        const FlareSprite& sprite = *sprites[i];
        // Flares spread from the flare's position to its mirror through the centre; coronas stay on it.
        float along = 0.0f;
        // Three flares get 0, 1 and 2: on the source, in the centre and at the mirror point. A
        // single flare stays on the source, which also avoids dividing by zero.
        if (!sprite.isCorona && flares > 1)
            along = 2.0f * float(i) / float(flares - 1);
        // A factor of 0 switches the angle fade off; with factor 2, a cosine of 0.5 leaves a
        // quarter of the alpha.
        const float fade = std::pow(at.cosAngle, std::max(sprite.fadeAngleFactor, 0.0f)) * std::min(visibility, 1.0f);
        const Vec4 colour = lerp(sprite.colour, sprite.colour2, offCentre);
        const uint32_t packed = packColour(colour, fade);
        if ((packed >> 24) == 0)
            continue;
        const Vec2 size = lerp(sprite.size, sprite.size2, offCentre) * (0.5f * scale);
        if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
            continue;
        // The sprite's rotation multiplies the angle of the axis: 0 keeps the quad upright, 1
        // turns it with the axis. The index is stored because skipped sprites break the match
        // between quads and sprites.
        quads.push_back({at.position + axis * along, size, sprite.rotation * axisAngle, packed, int32_t(i)});
    }
    return quads;
}

void LensFlareRenderer::render(rend::IRenderView* view)
{
    // Counted even when nothing is drawn, so unread queries go on ageing while flares are switched
    // off.
    ++m_frame;
    m_drawnSprites = 0;
    if (view == nullptr || rend::renderer == nullptr || rend::States::getStackDepth() == 0 ||
        !LensFlareManager::instance().m_enabled) {
        return;
    }
    for (LensFlare* flare : LensFlareManager::instance().flares())
        if (flare->isEnabled())
            drawFlare(*flare, *view);
    // Runs after the drawing and looks at the whole list, so a disabled flare keeps its entry.
    forgetGoneFlares();
}

void LensFlareRenderer::drawFlare(LensFlare& flare, rend::IRenderView& view)
{
    auto* flareTemplate = static_cast<LensFlareTemplate*>(flare.getTemplate());
    if (flareTemplate == nullptr)
        return;
    // The sky marks the template when it takes an object of it as its sun, after the object was made.
    const bool isSun = flare.isSun() || flareTemplate->m_isSun;
    const FlareScreenPosition at = project(view, flare.getAbsolutePosition(), isSun);
    // Makes an entry on the flare's first frame.
    Occlusion& occlusion = m_occlusion[flare.getId()];
    // Last frame's count, read without waiting; an old unanswered query hides the flare.
    platform::IGraphicsDevice* d = device();
    uint32_t samples = 0;
    if (d != nullptr && occlusion.query != 0 && d->getOcclusionQueryResult(occlusion.query, samples)) {
        occlusion.visibility =
            occlusion.expectedSamples > 0.0f ? std::min(float(samples) / occlusion.expectedSamples, 1.0f) : 0.0f;
        occlusion.lastFrame = m_frame;
    } else if (m_frame - occlusion.lastFrame > c_maxQueryAge) {
        occlusion.visibility = 0.0f;
    }
    if (!at.inFront) {
        // The old value must not outlast the source's leaving the view, or getVisibility would
        // still report it as seen.
        occlusion.visibility = 0.0f;
        return;
    }
    const int32_t* viewport = view.getViewport();
    // Must follow the read above, since it starts the same query again.
    drawOcclusionQuad(occlusion, flare, at, viewport);
    const Vec2 centre(float(viewport[0]) + float(viewport[2]) * 0.5f, float(viewport[1]) + float(viewport[3]) * 0.5f);
    // The focal length in pixels: how many pixels one unit covers at a distance of one unit.
    const float focal = view.getProjectionMatrix()->m[1][1] * float(viewport[3]) * 0.5f;
    drawSprites(flare, layout(flare, flareTemplate->m_flareScaleDistance, at, centre, focal, occlusion.visibility));
}

void LensFlareRenderer::drawOcclusionQuad(Occlusion& occlusion, const LensFlare& flare, const FlareScreenPosition& at,
                                          const int32_t* viewport)
{
    platform::IGraphicsDevice* d = device();
    if (d == nullptr)
        return;
    // Made on first use; when that fails, the next frame tries again.
    if (occlusion.query == 0)
        occlusion.query = d->createOcclusionQuery();
    if (occlusion.query == 0)
        return;
    const LensFlareGeom* geometry = flare.getGeometry();
    const Vec2 half(geometry != nullptr ? geometry->m_occlusionQuadWidth * 0.5f : 15.0f,
                    geometry != nullptr ? geometry->m_occlusionQuadHeight * 0.5f : 15.0f);
    // What could pass: the part of the quad inside the viewport.
    const float left = std::max(at.position.x - half.x, float(viewport[0]));
    const float right = std::min(at.position.x + half.x, float(viewport[0] + viewport[2]));
    const float top = std::max(at.position.y - half.y, float(viewport[1]));
    const float bottom = std::min(at.position.y + half.y, float(viewport[1] + viewport[3]));
    // A 30 by 30 quad centred on the left edge has 15 by 30 = 450 pixels inside. If 225 samples
    // pass, visibility is 0.5, so a flare at the edge is not dimmed for the part outside.
    const float expected = std::max(right - left, 0.0f) * std::max(bottom - top, 0.0f);
    if (!(expected > 0.0f))
        return;
    ScreenVertex corners[4];
    quadCorners(at.position, half, 0.0f, at.depth, 0xffffffffu, corners);
    using rend::States;
    States::pushStates();
    States::setVertexShader(nullptr);
    States::setPixelShader(nullptr);
    States::setFogEnable(false);
    States::setLightingEnable(false);
    States::setAlphaBlendEnable(false);
    States::setAlphaTestEnable(false);
    // Depth is tested but not written, and colour writes are off: the quad is counted and leaves
    // no trace in the picture.
    States::setDepthBufferMode(c_depthTest);
    States::setDepthFunc(c_compareLessEqual);
    States::setDepthWriteEnable(false);
    States::setColorWrite(0);
    States::setTexture(0, nullptr);
    States::setColorCombine(0, c_opSelectArg2, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(0, c_opSelectArg2, c_argTexture, c_argDiffuse);
    States::restoreStates();
    if (d->beginOcclusionQuery(occlusion.query)) {
        rend::renderer->drawPrimitiveUser(rend::PTTriangleFan, 2, c_screenFormat, corners);
        d->endOcclusionQuery(occlusion.query);
        // Stored only when the query began, so that the area and the count belong together.
        occlusion.expectedSamples = expected;
    }
    States::popStates();
}

void LensFlareRenderer::drawSprites(const LensFlare& flare, const std::vector<FlareQuad>& quads)
{
    if (quads.empty())
        return;
    using rend::States;
    States::pushStates();
    States::setVertexShader(nullptr);
    States::setPixelShader(nullptr);
    States::setFogEnable(false);
    States::setLightingEnable(false);
    // No depth test here: the query has already settled visibility, and flares lie over the scene.
    States::setDepthBufferMode(0);
    States::setDepthWriteEnable(false);
    States::setAlphaTestEnable(false);
    States::setAlphaBlendEnable(true);
    // Added to what is behind: a flare only brightens the picture.
    States::setBlendMode(c_blendSourceAlpha, c_blendOne);
    for (const FlareQuad& quad : quads) {
        rend::ITexture* texture = flare.sprites()[size_t(quad.sprite)]->texture.get();
        States::setTexture(0, texture);
        // Without a texture the quad shows its vertex colour alone.
        const uint32_t op = texture != nullptr ? c_opModulate : c_opSelectArg2;
        States::setColorCombine(0, op, c_argTexture, c_argDiffuse);
        States::setAlphaCombine(0, op, c_argTexture, c_argDiffuse);
        ScreenVertex corners[4];
        quadCorners(quad.centre, quad.halfSize, quad.rotation, 0.0f, quad.colour, corners);
        rend::renderer->drawPrimitiveUser(rend::PTTriangleFan, 2, c_screenFormat, corners);
        ++m_drawnSprites;
    }
    States::popStates();
}

// Releases what belongs to flares no longer registered. Entries are matched by id, so a destroyed
// object is never touched.
void LensFlareRenderer::forgetGoneFlares()
{
    const auto& flares = LensFlareManager::instance().flares();
    platform::IGraphicsDevice* d = device();
    for (auto it = m_occlusion.begin(); it != m_occlusion.end();) {
        const bool alive = std::any_of(flares.begin(), flares.end(), [&](LensFlare* f) { return f->getId() == it->first; });
        if (alive) {
            ++it;
            continue;
        }
        if (d != nullptr && it->second.query != 0)
            d->releaseOcclusionQuery(it->second.query);
        it = m_occlusion.erase(it);
    }
}

} // namespace tovi::kov2::world
