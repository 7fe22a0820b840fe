/*
 * Turns pairs of ground contact points into textured triangle strips and draws them through one
 * shared dynamic vertex block. The template keeps the strips in a ring and notes which instance
 * holds each one; an instance keeps only an index and asks stripOf before it reads or writes.
 * addFirstPoint must come before addPoint, which either moves the live pair at the strip's end or
 * commits it. Rendering loads the shader constants first, then drawStrip copies the vertices, sets
 * the states and draws.
 */
#include "Engine/GeomBase/SkidMark.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendMisc/BumpmapUtil.h"

namespace tovi::kov2::geom {

namespace {

constexpr const char* c_skidMarkSource = "GeomBase\\SkidMark";
constexpr uint32_t c_iidGeometryTemplateAlias = 2;
constexpr int32_t c_triangleStrip = 5;
constexpr uint32_t c_cullNone = 1;
// Each pair sits a little above the ground it was measured on.
constexpr float c_lift = 0.03f;
// Live-end moves shorter than this (squared) are not worth a redraw.
constexpr float c_minMoveSquared = 0.01f;

// Gives the zero vector for a length that is tiny, infinite or NaN (a NaN fails the comparison),
// so degenerate edges put no NaN into the bump frames.
Vec3 unitOrZero(const Vec3& v)
{
    const float length = v.length();
    return length > 1e-12f && std::isfinite(length) ? v * (1.0f / length) : Vec3();
}

uint32_t colourByte(float value)
{
    // The conversion cuts off the fraction: 0.5 becomes 127.5 and is stored as 127. Values outside
    // 0 .. 1 are clamped first, so the result fits its byte when the colour is packed.
    const float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
    return uint32_t(scaled);
}

// The bump frame of vertex v, along p and across q.
void setBumpFrame(SkidMarkVertex& v, const Vec3& along, const Vec3& across)
{
    // Both targets are positions, not directions, so v.position must be final before this runs. If
    // along coincides with the vertex, all three vectors come out zero.
    v.tangent = unitOrZero(along - v.position);
    v.normal = unitOrZero(cross(across - v.position, along - v.position));
    v.binormal = unitOrZero(cross(v.tangent, v.normal));
}

void copyBumpFrame(SkidMarkVertex& to, const SkidMarkVertex& from)
{
    to.binormal = from.binormal;
    to.tangent = from.tangent;
    to.normal = from.normal;
}

} // namespace

// ---- SkidMark ----

SkidMark::SkidMark()
{
    // Widths keep their zero initialiser, so a material nobody has set up is drawn white, with its
    // alpha uncapped below 1 and no widening.
    m_materialMaxAlphas.fill(1.0f);
    m_materialColours.fill(Vec3(1.0f, 1.0f, 1.0f));
    createResources();
}

SkidMark::~SkidMark()
{
    // Instances hold a reference to the template, so none is left here.
    m_instances.clear();
}

void SkidMark::createResources()
{
    // The constructor is the only caller. A template made before the renderer exists keeps null
    // resources, and drawStrip then returns early for want of a vertex block.
    if (rend::renderer == nullptr)
        return;
    rend::renderer->beginBlockCluster("", 0, 0, "");
    m_vertexBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_vertexFormat, 0));
    rend::renderer->endBlockCluster();
    KOV2_ASSERT_MSG(c_skidMarkSource, m_vertexBlock, "");
    const std::vector<uint32_t> formats{c_vertexFormat};
    m_vertexShaderBump.reset(rend::renderer->loadVertexShader("shaders/skidMarkBump", formats));
    m_vertexShaderNoBump.reset(rend::renderer->loadVertexShader("shaders/skidMarkNoBump", formats));
    m_pixelShaderBump.reset(rend::renderer->loadPixelShader("shaders/skidMarkBump"));
    m_pixelShaderNoBump.reset(rend::renderer->loadPixelShader("shaders/skidMarkNoBump"));
    KOV2_ASSERT_MSG(c_skidMarkSource, m_vertexShaderBump, "");
    KOV2_ASSERT_MSG(c_skidMarkSource, m_vertexShaderNoBump, "");
    KOV2_ASSERT_MSG(c_skidMarkSource, m_pixelShaderBump, "");
    KOV2_ASSERT_MSG(c_skidMarkSource, m_pixelShaderNoBump, "");
    // At construction this is still the default direction (0, 1, 0). setSunDirection does not
    // remake the cube map; later directions reach the shaders through the constants set in render.
    Vec3 sun = m_sunDirection;
    m_normalizationCubeMap.reset(rend::makeNormalizationCubeMap(c_cubeMapEdge, rend::TF_ARGB_8888, sun, false));
}

IBase* SkidMark::queryInterface(uint32_t iid)
{
    // Both ids are answered with the IGeometryTemplate interface; other ids go to the base
    // unchanged.
    if (iid == c_iidGeometryTemplateAlias || iid == c_iidSkidMark)
        return RefCounted::queryInterface(IGeometryTemplate::c_iid);
    return RefCounted::queryInterface(iid);
}

IGeometryInstance* SkidMark::createGeometry() { return createInstance(); }

SkidMarkInstance* SkidMark::createInstance()
{
    // Without a ring there is no strip to take.
    if (m_stripCount <= 0 || m_strips.empty()) {
        DebugMessage(DTWarning, c_skidMarkSource, __LINE__) << "No skid mark strips: set the number of skid marks first.";
        return nullptr;
    }
    // The modulo is needed because setNumSkidMarks may have shrunk the ring without resetting
    // m_nextStrip: a next strip of 12 with 5 strips left becomes 2.
    const int32_t index = m_nextStrip % m_stripCount;
    m_nextStrip = (index + 1) % m_stripCount;
    m_strips[size_t(index)].clear();
    auto* instance = new SkidMarkInstance(this, index);
    // Overwriting the holder is what stops the previous track: its next stripOf call no longer
    // matches and gives null.
    m_stripHolders[size_t(index)] = instance;
    m_instances.push_back(instance);
    return instance;
}

float SkidMark::getMaxSegmentLength() const { return std::sqrt(m_maxSegmentLengthSquared); }

void SkidMark::setTexture(const std::string& name)
{
    // With no texture manager the present colour texture is kept, whereas setBumpTexture drops its
    // texture in that case.
    if (rend::textureManager != nullptr)
        m_colourTexture.reset(rend::textureManager->getTexture("texture/" + name));
}

void SkidMark::setBumpTexture(const std::string& name)
{
    m_bumpTexture.reset(rend::textureManager != nullptr ? rend::textureManager->getTexture("texture/" + name)
                                                        : nullptr);
    // Bump mapping stays off even when a later call finds its texture; setBumpEnabled has to turn
    // it on again.
    if (!m_bumpTexture)
        m_bumpEnabled = false;
}

void SkidMark::setMaterialWidth(int32_t material, float width)
{
    // Indexes out of range are dropped here, while the getters read them as material 0. A NaN
    // width would spread through widen into vertex positions and the bounding box.
    if (material >= 0 && material < c_materialCount && std::isfinite(width))
        m_materialWidths[size_t(material)] = width;
}

void SkidMark::setMaterialMaxAlpha(int32_t material, float alpha)
{
    if (material >= 0 && material < c_materialCount && std::isfinite(alpha))
        m_materialMaxAlphas[size_t(material)] = alpha;
}

void SkidMark::setMaterialColor(int32_t material, const Vec3& colour)
{
    if (material >= 0 && material < c_materialCount)
        m_materialColours[size_t(material)] = colour;
}

void SkidMark::setNumSkidMarks(int32_t count)
{
    // A negative count acts as 0, after which createInstance gives null until a new count is set.
    count = std::max(count, 0);
    m_strips.assign(size_t(count), {});
    // Room for the first pair and one more per allowed point, 102 vertices at the default of 50.
    // It uses the limit in force now; a strip that outgrows it simply reallocates.
    for (std::vector<SkidMarkVertex>& strip : m_strips)
        strip.reserve(size_t(std::max(m_maxPoints, 0)) * 2 + 2);
    // The strips were emptied: the tracks that held them stop.
    m_stripHolders.assign(size_t(count), nullptr);
    m_stripCount = count;
}

std::vector<SkidMarkVertex>* SkidMark::stripOf(const SkidMarkInstance* instance, int32_t index)
{
    // The range check catches tracks whose index went when the ring shrank; the holder check
    // catches those whose strip was emptied or handed on. The holder is only compared by address,
    // never dereferenced.
    if (index < 0 || size_t(index) >= m_strips.size() || m_stripHolders[size_t(index)] != instance)
        return nullptr;
    return &m_strips[size_t(index)];
}

void SkidMark::removeInstance(SkidMarkInstance* instance)
{
    std::erase(m_instances, instance);
    // The strip stays in the ring until another track takes it; nobody holds it now.
    std::replace(m_stripHolders.begin(), m_stripHolders.end(), static_cast<const SkidMarkInstance*>(instance),
                 static_cast<const SkidMarkInstance*>(nullptr));
}

void SkidMark::drawStrip(const std::vector<SkidMarkVertex>& strip)
{
    using rend::States;
    // Two pairs are the least that make a triangle, so a track with only its first point draws
    // nothing.
    if (rend::renderer == nullptr || !m_vertexBlock || strip.size() < 4)
        return;
    const uint32_t bytes = uint32_t(strip.size() * sizeof(SkidMarkVertex));
    void* memory = nullptr;
    if (!m_vertexBlock->lock(&memory, 0, bytes) || memory == nullptr) {
        DebugMessage(DTWarning, c_skidMarkSource, __LINE__) << "Failed to lock dynamic skidmark vertex block.";
    } else {
        std::memcpy(memory, strip.data(), bytes);
        if (!m_vertexBlock->unlock(false))
            DebugMessage(DTWarning, c_skidMarkSource, __LINE__) << "Failed to unlock dynamic skidmark vertex block.";
    }
    rend::renderer->setVertexBlock(m_vertexBlock.get(), 0);
    // Every state changed below lies between this push and the pop at the end, so an early return
    // added in between would have to pop as well.
    States::pushStates();
    States::setDepthWriteEnable(false);
    States::setAlphaTestEnable(true);
    States::setAlphaFunc(5, 0);
    States::setAlphaBlendEnable(true);
    States::setBlendMode(5, 6);
    States::setDepthBias(15);
    // A track shows whichever way its wheel went, so neither side is culled.
    States::setCullMode(c_cullNone);
    States::setTexture(0, m_colourTexture.get());
    States::setTextureFilter(0, 2, 2, 2);
    States::setTextureAddressMode(0, 4, 1, 1);
    // The flag alone is not enough: setBumpEnabled can turn it on while no bump texture is loaded,
    // and the plain shaders are used then.
    if (m_bumpEnabled && m_bumpTexture) {
        States::setVertexShader(m_vertexShaderBump.get());
        States::setPixelShader(m_pixelShaderBump.get());
        const float scale[4] = {m_bumpScale, m_bumpScale, m_bumpScale, m_bumpScale};
        States::setPixelShaderConstant(0, scale, 1);
        States::setTexture(1, m_bumpTexture.get());
        States::setTextureCoord(1, 0);
        States::setTextureFilter(1, 1, 1, 1);
        States::setTextureAddressMode(1, 4, 1, 1);
        States::setTexture(2, m_normalizationCubeMap.get());
        States::setTextureFilter(2, 1, 1, 1);
        States::setTextureAddressMode(2, 3, 3, 3);
    } else {
        States::setVertexShader(m_vertexShaderNoBump.get());
        States::setPixelShader(m_pixelShaderNoBump.get());
    }
    // Left, right, left, right ...: a strip of two triangles per pair after the first.
    rend::renderer->drawPrimitive(c_triangleStrip, 0, int32_t(strip.size()) - 2);
    States::popStates();
}

// ---- SkidMarkInstance ----

SkidMarkInstance::SkidMarkInstance(SkidMark* owner, int32_t strip) : m_strip(strip)
{
    // The counted reference keeps the template, and with it the ring, alive for as long as a track
    // exists.
    m_template = RefPtr<SkidMark>::share(owner);
    // The box starts at this size around the track's origin and putPair only expands it; starting
    // the track over does not shrink it.
    m_box.setMin(Vec3(-25.0f, -5.0f, -25.0f));
    m_box.setMax(Vec3(25.0f, 5.0f, 25.0f));
    m_world.setIdentity();
}

// m_template is released only after this body has run, so the template is still there to be told.
SkidMarkInstance::~SkidMarkInstance() { m_template->removeInstance(this); }

IBase* SkidMarkInstance::queryInterface(uint32_t iid)
{
    if (iid == c_iidSkidMarkInstance || iid == c_iidGeometry)
        return RefCounted::queryInterface(IGeometryInstance::c_iid);
    return RefCounted::queryInterface(iid);
}

float SkidMarkInstance::getRadius()
{
    // putPair expands the box without touching the radius, so it is brought up to date on request.
    m_box.updateRadius();
    return m_box.radius;
}

void SkidMarkInstance::setTransform(const Mat4* matrix)
{
    if (matrix != nullptr)
        m_world = *matrix;
}

const std::vector<SkidMarkVertex>& SkidMarkInstance::getVertices()
{
    // A lost strip yields this shared empty vector, so callers need no null check. Otherwise the
    // reference points into the template's ring and shows later changes to the strip.
    static const std::vector<SkidMarkVertex> none;
    const std::vector<SkidMarkVertex>* strip = m_template->stripOf(this, m_strip);
    return strip != nullptr ? *strip : none;
}

int32_t SkidMarkInstance::getTriangleCount()
{
    const size_t count = getVertices().size();
    return count < 4 ? 0 : int32_t(count) - 2;
}

void SkidMarkInstance::buildPair(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material,
                                 float alpha, SkidMarkVertex& a, SkidMarkVertex& b) const
{
    const SkidMark& t = *m_template;
    material = SkidMark::clampMaterial(material);
    a = SkidMarkVertex();
    b = SkidMarkVertex();
    // Positions are stored relative to the origin, so a track must be given the same origin for
    // each of its points; the world matrix places them when drawn.
    a.position = left - origin;
    b.position = right - origin;
    a.position.y += c_lift;
    b.position.y += c_lift;
    const Vec3& colour = t.getMaterialColor(material);
    // The material's maximum is a cap, not a factor: 0.5 under a maximum of 0.3 gives 0.3, packed
    // as 76 in the top byte.
    const float shownAlpha = std::min(alpha, t.getMaterialMaxAlpha(material));
    const uint32_t packed =
        colourByte(shownAlpha) << 24 | colourByte(colour.x) << 16 | colourByte(colour.y) << 8 | colourByte(colour.z);
    a.colour = b.colour = packed;
    // Each material owns one column of the texture. Material 3 runs from u = 3/32 = 0.09375 on the
    // left to 0.125 on the right.
    a.u = float(material) * t.getColumnWidth();
    b.u = a.u + t.getColumnWidth();
}

void SkidMarkInstance::widen(SkidMarkVertex& a, SkidMarkVertex& b, int32_t material) const
{
    const float width = m_template->getMaterialWidth(material);
    if (width == 0.0f)
        return;
    Vec3 d = b.position - a.position;
    // Only the horizontal direction from left to right counts, so heights stay as they were. Each
    // edge moves by the full width: edges at x = 0 and 0.2 with width 0.05 go to -0.05 and 0.25.
    // Edges directly above one another give a zero direction and do not move.
    d.y = 0.0f;
    d = unitOrZero(d);
    a.position.x -= d.x * width;
    a.position.z -= d.z * width;
    b.position.x += d.x * width;
    b.position.z += d.z * width;
}

void SkidMarkInstance::putPair(std::vector<SkidMarkVertex>& strip, const SkidMarkVertex& a, const SkidMarkVertex& b)
{
    // m_committed is not advanced here. Until the caller adds 2, the next call overwrites this
    // same pair, which is how the live end follows the wheel.
    const size_t at = size_t(m_committed);
    if (strip.size() < at + 2)
        strip.resize(at + 2);
    strip[at] = a;
    strip[at + 1] = b;
    m_box.expand(a.position);
    m_box.expand(b.position);
}

void SkidMarkInstance::addFirstPoint(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material,
                                     float alpha)
{
    std::vector<SkidMarkVertex>* strip = m_template->stripOf(this, m_strip);
    if (strip == nullptr)
        return;
    m_template->resetColumnWidth();
    SkidMarkVertex a, b;
    buildPair(origin, left, right, material, alpha, a, b);
    widen(a, b, material);
    m_lastMaterial = SkidMark::clampMaterial(material);
    // A track starts over when it is given a first point again.
    strip->clear();
    // Must be zero before putPair, which writes at this index; an old count would leave blank
    // vertices at the front of the strip.
    m_committed = 0;
    putPair(*strip, a, b);
    m_committed = 2;
}

bool SkidMarkInstance::addPoint(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material,
                                float alpha)
{
    std::vector<SkidMarkVertex>* strip = m_template->stripOf(this, m_strip);
    // A strip lost to a newer track, or no first point yet.
    if (strip == nullptr || m_committed < 2 || strip->size() < size_t(m_committed))
        return false;
    material = SkidMark::clampMaterial(material);
    // These references point into the strip, and putPair may resize it and move its storage, so
    // they are used only before the first putPair.
    const SkidMarkVertex& prev = (*strip)[size_t(m_committed) - 2];
    const SkidMarkVertex& last = (*strip)[size_t(m_committed) - 1];
    const Vec3 m = (left - origin) - prev.position;
    // The live pair counts too: with a limit of 50, a strip of 51 pairs refuses further points,
    // even ones that would only move its end.
    if (int32_t(strip->size() / 2) - 1 >= m_template->getMaxPoints())
        return false;
    const float moved = m.lengthSquared();
    const SkidMark& t = *m_template;
    // By default a move of 0.5 or more fixes the pair, and one from 0.1 up to 0.5 only moves the
    // live end. Alpha 0 commits at any distance, so that the next point cannot overwrite the faded
    // end.
    const bool commit = moved >= t.getMaxSegmentLength() * t.getMaxSegmentLength() || alpha == 0.0f;
    // Still true, since the track is not full. m_lastMaterial is left alone, so a material change
    // during a tiny move is noticed by a later point.
    if (!commit && moved < c_minMoveSquared)
        return true;

    SkidMarkVertex a, b;
    buildPair(origin, left, right, material, alpha, a, b);
    // Each pair is widened once, as it is made: the committed pairs keep their width.
    widen(a, b, material);
    SkidMarkVertex prevFramed = prev;
    SkidMarkVertex lastFramed = last;
    // The committed pair's frame points towards the new pair, so it is worked out again whenever
    // the live end moves. The new pair borrows it until a following segment gives it its own.
    setBumpFrame(prevFramed, a.position, last.position);
    setBumpFrame(lastFramed, b.position, a.position);
    copyBumpFrame(a, prevFramed);
    copyBumpFrame(b, lastFramed);
    const Vec3 c = last.position - prev.position;
    const float k = dot(c, m);
    const float across = c.length();
    // Starts from the last committed pair, so moving the live end again recomputes v instead of
    // adding to it. With no distance between the edges, v stays as it was.
    const float v = prev.v + (across > 0.0f ? 0.5f * (m - c * k).length() / across : 0.0f);
    a.v = b.v = v;
    (*strip)[size_t(m_committed) - 2] = prevFramed;
    (*strip)[size_t(m_committed) - 1] = lastFramed;

    // Going from material 0 to 3, the old pair ends at u 0 .. 0.03125 and the new one starts at
    // 0.09375 .. 0.125; a single pair would smear the columns between them over the segment. Both
    // pairs are committed whatever the distance, or the next point would overwrite the seam.
    if (material != m_lastMaterial) {
        // Two pairs at one place: the old material's column ends where the new one starts.
        SkidMarkVertex oldA = a, oldB = b;
        oldA.u = float(m_lastMaterial) * t.getColumnWidth();
        oldB.u = oldA.u + t.getColumnWidth();
        putPair(*strip, oldA, oldB);
        m_committed += 2;
        putPair(*strip, a, b);
        m_committed += 2;
    } else {
        putPair(*strip, a, b);
        if (commit)
            m_committed += 2;
    }
    m_lastMaterial = material;
    return true;
}

void SkidMarkInstance::render(rend::IRenderView* view, IDrawContext*)
{
    const std::vector<SkidMarkVertex>& strip = getVertices();
    if (strip.size() < 4 || view == nullptr || rend::renderer == nullptr)
        return;
    float c[10][4] = {};
    Mat4 worldView;
    worldView.setProduct4x4(m_world, *view->getViewMatrix());
    const Mat4& projection = *view->getProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Transposed, so each constant holds one column of the matrix: 0 to 3 world times
            // view, 4 to 7 the projection. Constant 8 is the sun and 9 the intensity, repeated in
            // all four components.
            c[i][j] = worldView.m[j][i];
            c[4 + i][j] = projection.m[j][i];
        }
    const Vec3& sun = m_template->getSunDirection();
    c[8][0] = sun.x;
    c[8][1] = sun.y;
    c[8][2] = sun.z;
    c[8][3] = 1.0f;
    for (float& value : c[9])
        value = m_intensity;
    rend::States::setVertexShaderConstant(0, &c[0][0], 10);
    m_template->drawStrip(strip);
}

} // namespace tovi::kov2::geom
