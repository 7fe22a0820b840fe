/*
 * Places, sways, lights and draws one tree, whose geometry and settings come from a template
 * shared by reference. Changes of scale or transform rebuild the derived state in a fixed order:
 * bounds, world matrix, billboard anchor, light gradient. An ordinary render call queues the tree
 * with the tree renderer, while a ray tracer context draws it at once. Drawing tilts the world
 * matrix by the sway angles, then draws trunk, foliage and sprites, picking the index range that
 * suits the viewer's bearing. The sway adds a steady wind motion to a fading push, and part of the
 * push's state is common to all trees.
 */
#include "Engine/GeomBase/TreeMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_treeMeshSource = "Engine\\GeomBase\\TreeMesh";
constexpr float c_treePi = 3.14159265358979f;
constexpr uint32_t c_contextReplaceShaderType = 0xEBBB18FA;
constexpr uint32_t c_contextRayTracerType = c_drawContextRayTracer;
constexpr int32_t c_treeTriangleList = 4;
constexpr uint32_t c_treeCullNone = 1;
constexpr uint32_t c_treeCullCcw = 3;
constexpr uint32_t c_treeCompareGreater = 5;

// Shared by every tree: a force started while another runs takes these over.
float s_forceInitialAmount = 0.0f;
// An angle in radians, not a time: the clock times the angular frequency when the running force
// began.
float s_forcePhaseStart = 0.0f;
bool s_forceRestart = true;

// A zero vector comes back as zero, so callers need no check before the division.
Vec2 normalised(const Vec2& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vec2(v.x / length, v.y / length) : Vec2(0.0f, 0.0f);
}

// The full inverse of an affine matrix (scaled trees are not rigid).
Mat4 affineInverse(const Mat4& a)
{
    // Matrices are indexed row first and vectors are rows, so the translation sits in row 3.
    const float(*m)[4] = a.m;
    float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat4 r;
    r.setIdentity();
    // A matrix that cannot be inverted, such as one with a zero scale on some axis, gives the
    // identity instead of a division by zero.
    if (det == 0.0f)
        return r;
    float k = 1.0f / det;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    // The translation goes back through the inverted 3x3 part. With scale 2 and translation x =
    // 10, r.m[0][0] is 0.5 and r.m[3][0] is -5, so x = 12 maps to 1.
    Vec3 t = a.getTranslation();
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(t.x * r.m[0][j] + t.y * r.m[1][j] + t.z * r.m[2][j]);
    return r;
}

// May be null, and callers in this file carry on with defaults or do nothing in that case.
ITreeRenderer* renderer() { return theTreeRenderer(); }

} // namespace

// Random phases and speed keep trees of one template from swaying in step. A draw of 0.5 gives a
// phase of pi or a speed of 1.2.
TreeSwayState::TreeSwayState()
{
    m_phase = 2.0f * c_treePi * sharedRandom.nextFloat();
    m_secondaryPhase = 2.0f * c_treePi * sharedRandom.nextFloat();
    m_speed = 1.0f + 0.4f * sharedRandom.nextFloat();
}

// Returns two tilt angles in degrees, about the tree's x and z axes. The weight fades the wind
// part alone; a push keeps its full strength at any distance where update is called.
Vec2 TreeSwayState::update(float t, TreeSwayParameters& sway, float weight)
{
    float gx = 0.0f;
    float gz = 0.0f;
    if (sway.getEnabled()) {
        // The result of getPeriod multiplies the time, so here it acts as cycles per unit of time:
        // a larger value sways faster.
        float a1 = sway.getPeriod() * m_speed;
        // a1 scales the phase as well as the time, so m_phase is in effect a time offset of
        // m_phase / (2 pi), whatever the speed.
        float s1 = std::sin(2.0f * c_treePi * a1 * t + a1 * m_phase);
        float a2 = sway.getSecondaryFrequency() * m_speed;
        float s2 = std::sin(2.0f * c_treePi * a2 * t + a2 * m_secondaryPhase) * sway.getWindFactor();
        const Vec2& d = sway.getDirection();
        const Vec2& s = sway.getSecondaryAxis();
        gx = (d.x * s1 + s.x * s2) * sway.getRange() * weight;
        gz = (d.y * s1 + s.y * s2) * sway.getRange() * weight;
    }
    if (m_forceAmount != 0.0f && sway.getForceEnabled()) {
        float left = m_forceEnd - t;
        // Zero means that no starting amount is held. The first update of a force records it,
        // because m_forceAmount itself shrinks on later updates.
        if (s_forceInitialAmount == 0.0f)
            s_forceInitialAmount = m_forceAmount;
        if (left < 0.0f) {
            s_forceRestart = true;
            m_forceAmount = 0.0f;
            s_forceInitialAmount = 0.0f;
        } else {
            float g = 2.0f * c_treePi / sway.getForcePeriod();
            // Subtracting the phase at the first update makes the sine start at zero, so the tree
            // does not jump when it is pushed.
            if (s_forceRestart) {
                s_forceRestart = false;
                s_forcePhaseStart = t * g;
            }
            float h = std::sin(t * g - s_forcePhaseStart) * m_forceAmount;
            gx += h * m_forceDirection.x * sway.getForceRange();
            gz += h * m_forceDirection.y * sway.getForceRange();
            // Linear decay from the starting amount: with 10 at the start, a length of 4 and 1
            // left, the amount is 2.5. It takes effect on the next update, since h has already
            // been computed.
            m_forceAmount = left / sway.getForceLength() * s_forceInitialAmount;
        }
    }
    return Vec2(gx, gz);
}

// Overwrites a force this tree already has and leaves m_forceDirection alone, so the force acts
// along the direction of the last push. The end time is fixed here from the current length.
void TreeSwayState::startForce(float amount, float t, const TreeSwayParameters& sway)
{
    m_forceAmount = amount;
    m_forceEnd = t + sway.getForceLength();
}

void TreeSwayState::push(const Vec2& direction, float amount, const Mat4& world, float t, const TreeSwayParameters& sway)
{
    // A push is dropped while an earlier force is still running; update clears the amount once its
    // end time has passed.
    if (m_forceAmount != 0.0f)
        return;
    // The sway is applied in the tree's own axes, so the world direction is turned into them
    // first.
    Mat4 inverse = affineInverse(world);
    Vec3 v = inverse.transformVector(Vec3(direction.x, 0.0f, direction.y));
    // The components are swapped on purpose: a tilt about x moves the crown along z, and a tilt
    // about z moves it along x. Normalising leaves the strength to the amount alone.
    m_forceDirection = normalised(Vec2(v.z, v.x));
    startForce(amount, t, sway);
}

// m_scale starts at the template's scale because setScale resizes the copied boxes by new over old
// scale. Until setTransform is called, the tree stands at the shared identity matrix.
TreeMesh::TreeMesh(TreeMeshTemplate* treeTemplate)
    : m_template(RefPtr<TreeMeshTemplate>::share(treeTemplate)), m_bounds(treeTemplate->getBounds()),
      m_crownBounds(treeTemplate->getCrownBounds()), m_scale(treeTemplate->getScale()), m_world(&Mat4::identity())
{
    m_scaledWorld.setIdentity();
    m_bounds.updateRadius();
    m_radius = m_bounds.radius;
    updateCrown();
    setColor(treeTemplate->getColor());
    Vec3 s = treeTemplate->getScale();
    // Up to 0.1793 smaller on each axis, drawn separately.
    s.x -= static_cast<float>(std::rand() % 255) * (0.6f / 255.0f) * 0.3f;
    s.y -= static_cast<float>(std::rand() % 255) * (0.6f / 255.0f) * 0.3f;
    s.z -= static_cast<float>(std::rand() % 255) * (0.6f / 255.0f) * 0.3f;
    // Also builds the matrix, anchor and gradient, so these are ready before the tree is handed to
    // the renderer.
    setScale(s);
    if (ITreeRenderer* trees = renderer())
        trees->addTreeMesh(this);
    updateBillboardColor();
}

TreeMesh::~TreeMesh()
{
    if (ITreeRenderer* trees = renderer())
        trees->removeTreeMesh(this);
    // m_template still holds its reference here, as members are destroyed after the destructor
    // body.
    m_template->removeGeometry(this);
}

IBase* TreeMesh::queryInterface(uint32_t iid)
{
    if (iid == c_iidGeometryBase)
        return asBase<IGeometryInstance>();
    return RefCounted::queryInterface(iid);
}

void TreeMesh::updateCrown()
{
    m_crownBounds.updateRadius();
    m_crownCentre = m_crownBounds.getCenter();
    m_crownRadius = m_crownBounds.getCenterRadius();
    Vec3 size = m_crownBounds.getSize();
    // A crown box without extent on some axis would divide by zero, so all the factors fall back
    // to 1, not just that axis.
    if (m_crownRadius == 0.0f || size.x == 0.0f || size.y == 0.0f || size.z == 0.0f) {
        std::fill(std::begin(m_crownInverseExtent), std::end(m_crownInverseExtent), 1.0f);
        return;
    }
    m_crownInverseExtent[0] = 1.0f / size.x;
    m_crownInverseExtent[1] = 1.0f / size.y;
    m_crownInverseExtent[2] = 1.0f / size.z;
    m_crownInverseExtent[3] = 1.0f;
}

void TreeMesh::setScale(const Vec3& v)
{
    // Boxes are resized by ratio: from scale 2 to 3 the ratio is 1.5, and a maximum of 4 becomes
    // 6. An old scale of zero gives 1 and leaves that axis of the box as it is.
    auto ratio = [](float a, float b) { return b != 0.0f ? a / b : 1.0f; };
    Vec3 r(ratio(v.x, m_scale.x), ratio(v.y, m_scale.y), ratio(v.z, m_scale.z));
    auto scaleBox = [&r](BoundingBox& box) {
        box.setMin(Vec3(box.min.x * r.x, box.min.y * r.y, box.min.z * r.z));
        box.setMax(Vec3(box.max.x * r.x, box.max.y * r.y, box.max.z * r.z));
        box.updateRadius();
    };
    scaleBox(m_bounds);
    m_radius = m_bounds.radius;
    scaleBox(m_crownBounds);
    updateCrown();
    // Stored after the boxes are resized, because the ratios read the old scale, and before the
    // updates below, which read the new one. The gradient comes last since it inverts the matrix
    // built by updateWorldMatrix.
    m_scale = v;
    m_maxScale = std::max({v.x, v.y, v.z});
    updateWorldMatrix();
    updateBillboardAnchor();
    updateLightGradient();
}

void TreeMesh::setTransform(const Mat4* matrix)
{
    if (matrix == nullptr)
        return;
    // Keeps the pointer, not a copy: the matrix must stay alive while the tree uses it. Changes
    // made through it reach m_scaledWorld at the next updateWorldMatrix, but the anchor and
    // gradient need another setTransform or setScale.
    m_world = matrix;
    m_forward = normalised(Vec2(matrix->m[2][0], matrix->m[2][2]));
    updateWorldMatrix();
    updateBillboardAnchor();
    updateLightGradient();
}

// The scale acts in the tree's own axes: S x R, then the translation.
void TreeMesh::updateWorldMatrix()
{
    // Starts again from m_world each time, which also removes the tilt that draw left in
    // m_scaledWorld.
    for (int i = 0; i < 3; ++i) {
        float s = i == 0 ? m_scale.x : (i == 1 ? m_scale.y : m_scale.z);
        for (int j = 0; j < 4; ++j)
            m_scaledWorld.m[i][j] = m_world->m[i][j] * s;
    }
    for (int j = 0; j < 4; ++j)
        m_scaledWorld.m[3][j] = m_world->m[3][j];
}

void TreeMesh::updateBillboardAnchor()
{
    m_billboardAnchor = m_world->getTranslation();
    // Lowers the anchor to the foot of the bounding box. The offset is along world y, so the
    // tree's rotation does not affect it.
    m_billboardAnchor.y += m_template->getBounds().min.y * m_scale.y;
    const Vec3& half = m_template->getBillboardHalfSize();
    m_billboardHalfSize = Vec3(half.x * m_scale.x, half.y * m_scale.y, half.z * m_scale.z);
}

void TreeMesh::updateLightGradient()
{
    // Without a crown the gradient values keep what they held.
    if (m_crownRadius == 0.0f)
        return;
    ITreeRenderer* trees = renderer();
    Vec3 light = trees != nullptr ? trees->getLightDirection() : Vec3(0.0f, -1.0f, 0.0f);
    // The gradient is worked out in the tree's own space, so the light direction is taken back
    // through the scaled matrix.
    Vec3 l = affineInverse(m_scaledWorld).transformVector(light);
    Vec3 w = l * (m_crownRadius * m_template->getGradiantFactor());
    Vec3 a = m_crownCentre - w;
    Vec3 b = m_crownCentre + w;
    const float* e = m_crownInverseExtent;
    // The line runs through the crown centre along the light, and its length is measured in crown
    // sizes. With centre y = 5, radius 2, factor 1, light straight down and crown height 4, it
    // runs from y = 7 to y = 3, which is 1.75 to 0.75 and a length of 1.
    Vec3 a1(a.x * e[0], a.y * e[1], a.z * e[2]);
    Vec3 b1(b.x * e[0], b.y * e[1], b.z * e[2]);
    Vec3 d = a1 - b1;
    float length = std::sqrt(dot(d, d));
    m_gradientEnd[0] = b.x;
    m_gradientEnd[1] = b.y;
    m_gradientEnd[2] = b.z;
    m_gradientEnd[3] = 1.0f;
    m_gradientInverseLength[0] = length > 0.0f ? 1.0f / length : 0.0f;
}

// The result is stored, so this has to run again after each change of m_brightnessColor. Red is in
// bits 16 to 23, green in 8 to 15, blue in 0 to 7.
void TreeMesh::updateBillboardColor()
{
    ITreeRenderer* trees = renderer();
    Vec3 scale = trees != nullptr ? trees->getBillboardLightScale() : Vec3(0.5f, 0.5f, 0.5f);
    auto channel = [this](int shift) { return static_cast<float>((m_brightnessColor >> shift) & 0xFF) / 255.0f; };
    m_billboardColor = Vec3(channel(16) * scale.x, channel(8) * scale.y, channel(0) * scale.z);
}

void TreeMesh::fadeBrightness(float target, float)
{
    Vec3 terrainAmbient;
    if (terrainBase != nullptr && terrainBase->getShadowAmbient() != nullptr)
        terrainAmbient = *terrainBase->getShadowAmbient();
    const Vec3& own = m_template->getShadowAmbient();
    const float ownC[3] = {own.x, own.y, own.z};
    const float terrainC[3] = {terrainAmbient.x, terrainAmbient.y, terrainAmbient.z};
    // Red, green, blue: colour bytes 2, 1, 0; brightness shifts 16, 8, 0.
    for (int c = 0; c < 3; ++c) {
        // Shifts the colour byte by a random -4 to 3 on each call. The value may pass 255 here, as
        // the result is capped below.
        int j = (std::rand() % 8) + m_color[2 - c] - 4;
        j = std::max(j, 0);
        // Target and terrain ambient act as a fraction of 255, while the template's ambient is
        // added in byte units. With both ambients zero, target 127.5 and j = 200 give 100.
        float v = std::min(ownC[c] + (target + terrainC[c]) / 255.0f * static_cast<float>(j), 255.0f);
        uint32_t byte = static_cast<uint32_t>(std::max(v, 0.0f));
        int shift = 16 - 8 * c;
        // Replaces one channel and keeps the top byte, which draw reads as the tree's opacity.
        m_brightnessColor = (m_brightnessColor & ~(0xFFu << shift)) | (byte << shift);
    }
    updateBillboardColor();
}

// Bytes are stored blue first. Input is clamped to 0 to 1 and the fraction is cut off, not
// rounded.
void TreeMesh::setColor(const Vec3& color)
{
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    m_color[2] = byte(color.x);
    m_color[1] = byte(color.y);
    m_color[0] = byte(color.z);
}

const Vec3& TreeMesh::getColor()
{
    // The returned reference points to this member, which the next call rewrites; copy it to keep
    // a value, as save does.
    m_colorValue = Vec3(m_color[2] / 255.0f, m_color[1] / 255.0f, m_color[0] / 255.0f);
    return m_colorValue;
}

void TreeMesh::applySwayForce(float amount)
{
    ITreeRenderer* trees = renderer();
    m_swayState.startForce(amount, trees != nullptr ? trees->getTime() : 0.0f, m_template->getSway());
}

void TreeMesh::applySway(const Vec2& direction, float amount)
{
    ITreeRenderer* trees = renderer();
    m_swayState.push(direction, amount, *m_world, trees != nullptr ? trees->getTime() : 0.0f, m_template->getSway());
}

// Tests against m_scaledWorld and ignores the matrix argument. After a draw that swayed the tree,
// that matrix includes the tilt.
bool TreeMesh::collide(int32_t flag, const Mat4&, const Vec3& start, const Vec3& direction, Vec3& normal,
                       Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material)
{
    IVectorCollider* collider = m_template->getCollider(m_template->getCollisionLod());
    if (collider == nullptr)
        return false;
    return collider->collide(flag, m_scaledWorld, start, direction, normal, position, auxiliary, penetration, distance,
                             material);
}

// Writes console commands for values that differ from 1,1,1 and nothing else. With nothing to
// write it succeeds even without a stream; a short write counts as failure.
bool TreeMesh::save(IStream* stream)
{
    std::string text;
    auto line = [&text](const char* command, const Vec3& v) {
        text += command;
        ConsoleType<Vec3>::format(text, v);
        text += "\n";
    };
    if (!(m_scale == Vec3(1.0f, 1.0f, 1.0f)))
        line("Object.geometry.scale ", m_scale);
    Vec3 colour = getColor();
    if (!(colour == Vec3(1.0f, 1.0f, 1.0f)))
        line("Object.geometry.color ", colour);
    if (text.empty())
        return true;
    return stream != nullptr && stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

void TreeMesh::setCollisionLod(int32_t lod)
{
    int32_t count = m_template->getCollisionLodCount();
    if (lod >= count)
        DebugMessage(DTError, c_treeMeshSource, __LINE__)
            << "Cannot set lod " << lod << " that exceeds the total number of lods " << count;
    // The level is held by the template, so it changes for all trees that share it.
    m_template->setCollisionLod(lod);
}

// This and the three getters below read the template's current collision level, so counts and
// arrays match only if the level is not changed between the calls. Without collision data they
// give zero or null.
uint32_t TreeMesh::getVertexCount()
{
    ICollisionLods* data = m_template->getColliderData(m_template->getCollisionLod());
    return data != nullptr ? data->getVertexCount() : 0;
}

const BspVertex* TreeMesh::getVertices()
{
    ICollisionLods* data = m_template->getColliderData(m_template->getCollisionLod());
    return data != nullptr ? data->getVertices() : nullptr;
}

uint32_t TreeMesh::getFaceCount()
{
    ICollisionLods* data = m_template->getColliderData(m_template->getCollisionLod());
    return data != nullptr ? data->getFaceCount() : 0;
}

const CollisionFace* TreeMesh::getFaces()
{
    ICollisionLods* data = m_template->getColliderData(m_template->getCollisionLod());
    return data != nullptr ? data->getFaces() : nullptr;
}

float TreeMesh::viewFraction(const Vec3& eye) const
{
    const Mat4& m = *m_world;
    Vec2 d = normalised(Vec2(eye.x - m.m[3][0], eye.z - m.m[3][2]));
    // Maps the viewer's bearing to a fraction of a turn: about 0 in front, 0.25 at the side, just
    // under 0.5 behind. The viewer's side along the tree's x axis chooses between e and 1 - e.
    // Using slightly less than 0.25 as the factor keeps the result off exactly 0 and 1.
    float e = 0.25f - (d.x * m_forward.x + d.y * m_forward.y) * 0.249975f;
    return m.m[0][0] * d.x + m.m[0][2] * d.y < 0.0f ? 1.0f - e : e;
}

int32_t TreeMesh::sortDirection(const Vec3& eye) const
{
    int32_t count = m_template->getSortDirectionCount();
    // With 8 directions, a viewer at the side (0.25) gets index 2, and one behind (0.499975) gets
    // 3. The clamp gives 0 when there are no directions.
    int32_t k = static_cast<int32_t>(viewFraction(eye) * static_cast<float>(count));
    return std::clamp(k, 0, std::max(count - 1, 0));
}

void TreeMesh::render(rend::IRenderView* view, IDrawContext* context)
{
    // The ray tracer context draws at once and without sway; otherwise the tree is queued, and
    // without a renderer it is not drawn.
    if (context != nullptr && context->getType() == c_contextRayTracerType) {
        drawDirect(view, context);
        return;
    }
    if (ITreeRenderer* trees = renderer())
        trees->queueTreeMesh(this, view, context);
}

void TreeMesh::drawBatch(const TreeBatch& batch, int32_t k)
{
    rend::States::setTexture(0, batch.texture.get());
    // The index block holds one copy of the batch's triangles per direction, one after another.
    // With firstIndex 600, 100 triangles and k = 2, drawing starts at index 1200.
    rend::renderer->drawIndexedPrimitive(c_treeTriangleList, batch.firstIndex + k * batch.triangleCount * 3,
                                         batch.triangleCount);
}

void TreeMesh::drawBatches(int list, IDrawContext* context, int32_t k)
{
    if (rend::renderer == nullptr)
        return;
    IReplaceShaderContext* replace = nullptr;
    if (context != nullptr && context->getType() == c_contextReplaceShaderType) {
        replace = queryInterfaceAs<IReplaceShaderContext>(context);
        // Without the interface the list draws without a replacement shader.
        if (replace == nullptr)
            DebugMessage(DTAssert, c_treeMeshSource, __LINE__, "replaceShaderContext != 0");
    }
    for (const TreeBatch& batch : m_template->getBatches(list)) {
        rend::IShader* shader = replace != nullptr ? replace->getReplacementShader(asBase<IGeometryInstance>(), "", 0) : nullptr;
        // A null replacement for one batch falls back to the plain draw, so a list may mix both
        // ways.
        if (shader == nullptr) {
            drawBatch(batch, k);
            continue;
        }
        rend::States::setTexture(0, batch.texture.get());
        for (int pass = 0; pass < shader->getNumPasses(); ++pass) {
            shader->beginPass(pass);
            drawBatch(batch, k);
            shader->endPass(pass);
        }
    }
}

// Fills vertex shader registers 0 to 14 in a layout the sprite shaders must share: world-view,
// projection, scale, gradient, two colours, crown extents and fixed values. It reads
// m_scaledWorld, so any sway has to be applied before.
void TreeMesh::setSpriteConstants(rend::IRenderView* view, bool capture, bool direct)
{
    float c[15][4] = {};
    Mat4 worldView;
    worldView.setProduct4x4(m_scaledWorld, *view->getViewMatrix());
    const Mat4& projection = *view->getProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Rows and columns are swapped, so each register holds one column of the row-vector
            // matrix and a dot product gives one output component.
            c[i][j] = worldView.m[j][i];
            c[4 + i][j] = projection.m[j][i];
        }
    c[8][0] = m_scale.x;
    c[8][1] = m_scale.y;
    c[8][2] = m_scale.z;
    std::copy(std::begin(m_gradientEnd), std::end(m_gradientEnd), c[9]);
    std::copy(std::begin(m_gradientInverseLength), std::end(m_gradientInverseLength), c[10]);
    auto setRow = [](float* row, const Vec3& v) {
        row[0] = v.x;
        row[1] = v.y;
        row[2] = v.z;
        row[3] = 1.0f;
    };
    if (direct) {
        // Unpacks the brightness into red, green, blue and alpha with shifts 16, 8, 0 and 24.
        for (int i = 0; i < 4; ++i)
            c[11][i] = static_cast<float>((m_brightnessColor >> (i == 3 ? 24 : 16 - 8 * i)) & 0xFF) / 255.0f;
        setRow(c[12], Vec3(1.0f, 1.0f, 1.0f));
    } else if (capture) {
        // White for both colours keeps the template's light and shadow tint out of a capture.
        setRow(c[11], Vec3(1.0f, 1.0f, 1.0f));
        setRow(c[12], Vec3(1.0f, 1.0f, 1.0f));
    } else {
        setRow(c[11], m_template->getLightColor());
        setRow(c[12], m_template->getShadowColor());
    }
    std::copy(std::begin(m_crownInverseExtent), std::end(m_crownInverseExtent), c[13]);
    c[14][0] = 1.0f;
    c[14][2] = 0.5f;
    c[14][3] = 1.0f;
    rend::States::setVertexShaderConstant(0, &c[0][0], 15);
}

void TreeMesh::draw(rend::IRenderView* view, IDrawContext* context, bool capture)
{
    using rend::States;
    if (view == nullptr || rend::renderer == nullptr)
        return;
    ITreeRenderer* trees = renderer();
    TreeMeshTemplate& t = *m_template;
    Vec3 eye = view->getCameraMatrix()->getTranslation();
    float d2 = distanceSquared(m_world->getTranslation(), eye);
    float b = (trees != nullptr ? trees->getSwayDistance() : 40.0f) * view->getZoom();
    if (trees != nullptr && d2 <= b * b) {
        TreeSwayParameters& sway = t.getSway();
        // These switches are written to the parameters shared through the template, so they must
        // be set before each update.
        sway.setEnabled(trees->getSwayEnable() && t.getSwayEnable());
        sway.setForceEnabled(trees->getSwayForceEnable() && t.getSwayForceEnableFlag());
        // Needed before the tilt is applied below: otherwise each frame would add its sway to that
        // of the last.
        updateWorldMatrix();
        float f = trees->getSwayFadeFraction() * b;
        // Fades the wind out towards the limit. With b = 40 and f = 20, a viewer at 30 gives 1.75,
        // clamped to 1, and one at 38 gives 0.39.
        float weight = f > 0.0f ? std::clamp((b * b - d2) / (f * f), 0.0f, 1.0f) : 0.0f;
        Vec2 g = m_swayState.update(trees->getTime(), sway, weight);
        float gx = g.x * c_treePi / 180.0f;
        float gz = g.y * c_treePi / 180.0f;
        Mat4 x;
        x.setRows(Vec4(1, 0, 0, 0), Vec4(0, std::cos(gx), std::sin(gx), 0), Vec4(0, -std::sin(gx), std::cos(gx), 0),
                  Vec4(0, 0, 0, 1));
        Mat4 z;
        z.setRows(Vec4(std::cos(gz), -std::sin(gz), 0, 0), Vec4(std::sin(gz), std::cos(gz), 0, 0), Vec4(0, 0, 1, 0),
                  Vec4(0, 0, 0, 1));
        Mat4 xz;
        xz.setProduct4x4(x, z);
        Mat4 swayed;
        // The tilt stands on the left, so it acts first, about the tree's own origin and before
        // scale, rotation and translation.
        swayed.setProduct4x4(xz, m_scaledWorld);
        m_scaledWorld = swayed;
    }
    // Returns before pushStates, so pushes and pops stay balanced.
    if (!t.getVertexBlock() || !t.getIndexBlock())
        return;
    States::pushStates();
    rend::renderer->setVertexBlock(t.getVertexBlock(), 0);
    rend::renderer->setIndexBlock(t.getIndexBlock(), 0);
    States::setWorldMatrix(m_scaledWorld);
    States::setTextureFactor(m_brightnessColor);
    if (!t.getBatches(TreeMeshTemplate::TLTrunk).empty()) {
        bool fading = (m_brightnessColor >> 24) != 255;
        if (fading)
            States::setAlphaBlendEnable(true);
        drawBatches(TreeMeshTemplate::TLTrunk, context, 0);
        if (fading)
            States::setAlphaBlendEnable(false);
    }
    int32_t k = sortDirection(eye);
    if (!t.getBatches(TreeMeshTemplate::TLFoliage).empty()) {
        States::setCullMode(c_treeCullNone);
        States::setAlphaBlendEnable(true);
        // Blended leaves overlap, so they test depth without writing it; k picks the triangle
        // order for this view.
        States::setDepthWriteEnable(false);
        States::setAlphaTestEnable(true);
        drawBatches(TreeMeshTemplate::TLFoliage, context, k);
        States::setAlphaTestEnable(false);
        States::setDepthWriteEnable(true);
        States::setAlphaBlendEnable(false);
        States::setCullMode(c_treeCullCcw);
    }
    if (!t.getBatches(TreeMeshTemplate::TLSprites).empty() && trees != nullptr && trees->getSpritesEnable()) {
        setSpriteConstants(view, capture, false);
        if (rend::fogInfo.enabled) {
            float range = rend::fogInfo.end - rend::fogInfo.start;
            // Goes to register 15, right after those set by setSpriteConstants. Equal start and
            // end give an inverse range of 0 instead of a division by zero.
            const float fog[4] = {rend::fogInfo.start, rend::fogInfo.end, range != 0.0f ? 1.0f / range : 0.0f, 1.0f};
            States::setVertexShaderConstant(15, fog, 1);
            States::setFogEnable(true);
            States::setFogMode(0, false);
            States::setVertexShader(t.getSpriteFogShader());
        } else {
            States::setFogEnable(false);
            States::setVertexShader(t.getSpriteShader());
        }
        rend::renderer->setVertexBlock(t.getVertexBlock(), 0);
        rend::renderer->setIndexBlock(t.getIndexBlock(), 0);
        States::setDepthWriteEnable(false);
        States::setAlphaTestEnable(true);
        States::setAlphaBlendEnable(true);
        // With a reference of 0, texels that are fully transparent are dropped.
        States::setAlphaTestFunc(c_treeCompareGreater);
        States::setAlphaTestRef(0);
        drawBatches(TreeMeshTemplate::TLSprites, context, k);
        States::setVertexShader(nullptr);
        States::setDepthWriteEnable(true);
        States::setAlphaBlendEnable(false);
        States::setAlphaTestEnable(false);
    }
    States::popStates();
}

void TreeMesh::drawDirect(rend::IRenderView* view, IDrawContext* context)
{
    using rend::States;
    TreeMeshTemplate& t = *m_template;
    if (view == nullptr || rend::renderer == nullptr || !t.getVertexBlock() || !t.getIndexBlock())
        return;
    // Rebuilds the matrix so that this path shows the tree upright, without the tilt of an earlier
    // draw.
    updateWorldMatrix();
    rend::renderer->setVertexBlock(t.getVertexBlock(), 0);
    rend::renderer->setIndexBlock(t.getIndexBlock(), 0);
    States::pushStates();
    States::setWorldMatrix(m_scaledWorld);
    drawBatches(TreeMeshTemplate::TLTrunk, context, 0);
    Vec3 eye = view->getCameraMatrix()->getTranslation();
    int32_t k = sortDirection(eye);
    drawBatches(TreeMeshTemplate::TLFoliage, context, k);
    ITreeRenderer* trees = renderer();
    if (trees != nullptr && trees->getSpritesEnable()) {
        States::setVertexShader(t.getSpriteShader());
        // The direct flag makes the sprites take their colour from m_brightnessColor instead of
        // the template's light and shadow colours.
        setSpriteConstants(view, false, true);
        rend::renderer->setVertexBlock(t.getVertexBlock(), 0);
        rend::renderer->setIndexBlock(t.getIndexBlock(), 0);
        drawBatches(TreeMeshTemplate::TLSprites, context, k);
        States::setVertexShader(nullptr);
    }
    States::popStates();
}

} // namespace tovi::kov2::geom
