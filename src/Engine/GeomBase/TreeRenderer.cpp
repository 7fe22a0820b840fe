/*
 * Picks mesh, billboard or both for a tree, collects the picks in two queues and draws them.
 * queueTreeMesh fills the queues through chooseTreeDraw, and flush empties them, either when a
 * tree arrives for another view or context or when render(true) ends the frame. The queues and the
 * tree list hold plain pointers, so a tree has to be removed before it is destroyed.
 * generateBillboard is a separate path that photographs a template into a strip of slices, and
 * drawBillboardBatch later blends two neighbouring slices of such a strip, so both must agree on
 * slice order and angles.
 */
#include "Engine/GeomBase/MeshStageValues.h"
#include "Engine/GeomBase/TreeRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/States.h"
#include "Engine/RendTexture/MemTexture.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_treeRendererSource = "Engine\\GeomBase\\TreeRenderer";
constexpr float c_treeRendererPi = 3.14159265358979f;
constexpr int32_t c_billboardTriangleList = 4;
// Device values of the fixed-function states the billboards set.
constexpr uint32_t c_opBlendDiffuseAlpha = 12;
constexpr uint32_t c_billboardCompareGreater = 5;
constexpr uint32_t c_billboardCullNone = 1;
constexpr uint32_t c_addressWrap = 1;
constexpr uint32_t c_addressClamp = 3;
constexpr uint32_t c_pixelShaderVersion11 = 0x01010000;

// Written straight into the locked vertex block, so field order and size have to match
// c_billboardVertexFormat: 12 bytes of position, 8 of colours and 16 for two texture coordinate
// pairs make 36. The two pairs address two slices of the same strip.
struct BillboardVertex {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(BillboardVertex) == TreeRenderer::c_billboardVertexBytes);

// Clamps first, so out-of-range colours cannot wrap around in the cast. The fraction is cut off,
// not rounded: 0.5 gives 127.
uint8_t byteOf(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

} // namespace

extern IBase* treeRenderer;

ITreeRenderer* theTreeRenderer() { return queryInterfaceAs<ITreeRenderer>(treeRenderer); }

std::string treeBillboardPath()
{
    ITreeRenderer* trees = theTreeRenderer();
    return trees != nullptr ? trees->getBillboardPath() : std::string();
}

// Works in three zones: mesh alone below D - F, both from there up to D, billboard alone from D
// on. With D = 100, F = 50 and e = 75, t is 0.5: the new curve gives both alphas about 0.71, the
// old one gives the billboard 0.5 and the mesh 0.875.
TreeDrawChoice chooseTreeDraw(float e, float D, float F, bool newFadeCurve)
{
    TreeDrawChoice choice;
    if (D == 0.0f) {
        choice.mesh = false;
        choice.meshAlpha = 0.0f;
        choice.billboard = true;
        choice.billboardAlpha = 1.0f;
        return choice;
    }
    if (e < D - F)
        return choice;
    choice.billboard = true;
    // With no fade length the division is skipped and t is 1, so the switch from mesh to billboard
    // is abrupt at D.
    float t = F > 0.0f ? std::clamp((e - (D - F)) / F, 0.0f, 1.0f) : 1.0f;
    if (newFadeCurve) {
        choice.billboardAlpha = std::sin(c_treeRendererPi * t / 2.0f);
        choice.mesh = e < D;
        choice.meshAlpha = choice.mesh ? std::cos(c_treeRendererPi * t / 2.0f) : 0.0f;
    } else {
        choice.billboardAlpha = t;
        choice.mesh = e < D;
        choice.meshAlpha = choice.mesh ? 1.0f - t * t * t : 0.0f;
    }
    return choice;
}

// Without a renderer nothing is created, yet m_initialised is still set, so render does not try
// again. The pixel shader is optional: while it is null the billboards use the fixed-function
// stages.
void TreeRenderer::init()
{
    if (rend::renderer != nullptr) {
        rend::renderer->beginBlockCluster("Dynamic:128", 0, 0, "");
        m_billboardVertexBlock.reset(rend::renderer->createVertexBlock(2, c_billboardVertexFormat, 0));
        rend::renderer->endBlockCluster();
        if (rend::renderer->getPixelShaderVersion() >= c_pixelShaderVersion11) {
            m_billboardPixelShader.reset(rend::renderer->loadPixelShader("Shaders/Tree/Billboard"));
            if (!m_billboardPixelShader)
                DebugMessage(DTAssert, c_treeRendererSource, __LINE__, "m_billboardPixelShader != 0");
        }
    }
    m_initialised = true;
}

// Drawing here covers just the view queued last, since queueTreeMesh has already flushed the
// earlier ones. Dropping clears both queues, so no entry is carried into the next frame.
void TreeRenderer::render(bool draw)
{
    if (!m_initialised)
        init();
    if (draw) {
        flush();
        return;
    }
    m_billboardQueue.clear();
    m_meshQueue.clear();
}

// Erases one registration but every queue entry of the tree. A tree that is not registered leaves
// through the error path before the queues are touched.
void TreeRenderer::removeTreeMesh(TreeMesh* tree)
{
    auto it = std::find(m_trees.begin(), m_trees.end(), tree);
    if (it == m_trees.end()) {
        DebugMessage(DTError, c_treeRendererSource, __LINE__) << "Couldn't find treemesh in list";
        return;
    }
    m_trees.erase(it);
    // A tree going mid-frame leaves nothing behind in the queues.
    std::erase_if(m_billboardQueue, [tree](const BillboardEntry& e) { return e.tree == tree; });
    std::erase(m_meshQueue, tree);
}

// A tree whose template has billboards off keeps the default choice, the mesh at full alpha. A
// billboard without a texture is not queued, so beyond the billboard distance such a tree is not
// drawn at all.
void TreeRenderer::queueTreeMesh(TreeMesh* tree, rend::IRenderView* view, IDrawContext* context)
{
    if (!m_enable || tree == nullptr || view == nullptr)
        return;
    // The flush has to come before the two assignments, because it draws with the stored view and
    // context. It also comes before setAlpha below, so a tree already queued for the old view is
    // drawn with the alpha chosen for that view.
    if (view != m_currentView || context != m_currentContext) {
        flush();
        m_currentView = view;
        m_currentContext = context;
    }
    TreeMeshTemplate* t = tree->getTreeTemplate();
    TreeDrawChoice choice;
    if (t->getBillboard()) {
        // The distance grows with the tree's scale, so larger trees stay meshes for longer. The
        // fade length is a share of it: with a fade scale of 0.5 and D = 80, the fade runs from 40
        // to 80.
        float D = t->getBillboardDistance() * tree->getMaxScale() * m_billboardDistanceScale;
        float F = D * m_billboardFadeScale;
        Vec3 eye = view->getCameraMatrix()->getTranslation();
        Vec3 p = tree->getWorldPosition();
        float dx = eye.x - p.x;
        float dz = eye.z - p.z;
        // Height is left out, so rising straight above a tree does not change the choice.
        // Multiplying by the field of view shortens the distance when zoomed in: halving the view
        // angle lets a tree keep its mesh twice as far away.
        float e = std::sqrt(dx * dx + dz * dz) * view->getFov();
        choice = chooseTreeDraw(e, D, F, m_useNewBillboardFadeFunc);
        if (choice.billboard && t->getBillboardTexture() != nullptr)
            m_billboardQueue.push_back({tree, static_cast<uint8_t>(choice.billboardAlpha * 255.0f)});
    }
    if (choice.mesh) {
        tree->setAlpha(static_cast<uint8_t>(choice.meshAlpha * 255.0f));
        m_meshQueue.push_back(tree);
    }
}

// Returns before using the view when both queues are empty, so a stored view pointer is followed
// only while trees are waiting.
void TreeRenderer::flush()
{
    using rend::States;
    if (m_currentView == nullptr)
        return;
    if (m_billboardQueue.empty() && m_meshQueue.empty())
        return;
    // The frame's own bias (the render set-up's renderer.mipMapBias) comes back afterwards.
    float frameBias = 0.0f;
    // The state words hold raw bits, so the bias is reinterpreted as a float and not converted.
    // With no state frame, 0 is put back at the end.
    if (const rend::StateFrame* frame = States::getTopFrame())
        frameBias = std::bit_cast<float>(frame->m_words[rend::STextureMipmapBias0]);
    States::setTextureMipmapBias(0, m_mipmapBias);
    States::setTextureMipmapBias(1, m_mipmapBias);
    if (!m_billboardQueue.empty())
        drawBillboards(m_currentView);
    // Pushed after the billboards are done, so these states cover the meshes alone and popStates
    // takes them off together.
    States::pushStates();
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setLightingEnable(true);
    States::setSpecularEnable(false);
    States::setAlphaTestFunc(c_billboardCompareGreater);
    States::setAlphaTestRef(0);
    States::setColorCombine(0, c_opModulate2x, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    // Stage 1 multiplies the lit texture by the constant factor, and stage 2 is disabled to end
    // the chain there.
    States::setColorCombine(1, c_opModulate, c_argFactor, c_argCurrent);
    States::setAlphaCombine(1, c_opModulate, c_argFactor, c_argCurrent);
    States::setColorCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
    Vec3 eye = m_currentView->getCameraMatrix()->getTranslation();
    // Walks m_meshQueue itself, so a draw must not queue or remove trees: that would invalidate
    // the loop.
    for (TreeMesh* tree : m_meshQueue) {
        // Grows with the square of the distance and reaches its cap of 1 at 500 units: 250 units
        // give 62500 * 0.000004 = 0.25.
        float q = std::min(distanceSquared(tree->getWorldPosition(), eye) * 0.000004f, 1.0f);
        if (rend::renderer != nullptr)
            rend::renderer->setTextureLodFactor(q);
        tree->draw(m_currentView, m_currentContext, false);
    }
    States::popStates();
    m_meshQueue.clear();
    if (rend::renderer != nullptr)
        rend::renderer->setTextureLodFactor(-1.0f);
    States::setTextureMipmapBias(0, frameBias);
    States::setTextureMipmapBias(1, frameBias);
}

// Sets the states directly in immediate mode, without a push. Each state set here has to be listed
// in restoreBillboardStates, or it would leak into the draws that follow.
void TreeRenderer::applyBillboardStates()
{
    using rend::States;
    States::beginImmediateMode();
    States::applySpecularEnable(false);
    States::applyLightingEnable(false);
    States::applyCullMode(c_billboardCullNone);
    States::applyAlphaTestEnable(true);
    States::applyAlphaBlendEnable(true);
    States::applyBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::applyDepthWriteEnable(false);
    // The first coordinate has to wrap, because the two slices drawn may straddle the end of the
    // strip, with coordinates below 0 or above 1. The others clamp, so the top and bottom edges do
    // not bleed into each other.
    for (uint32_t stage = 0; stage < 2; ++stage)
        States::applyTextureAddressMode(stage, c_addressWrap, c_addressClamp, c_addressClamp);
    if (m_billboardPixelShader) {
        States::applyPixelShader(m_billboardPixelShader.get());
        return;
    }
    // Fixed-function blend of two slices: stage 0 takes the first, stage 1 mixes in the second by
    // the vertex's diffuse alpha, and stage 2 applies the tree's colour at double strength while
    // keeping the mixed alpha. A colour of about 0.5 therefore leaves the texture unchanged.
    States::applyColorCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
    States::applyAlphaCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
    States::applyColorCombine(1, c_opBlendDiffuseAlpha, c_argCurrent, c_argTexture);
    States::applyAlphaCombine(1, c_opBlendDiffuseAlpha, c_argCurrent, c_argTexture);
    States::applyColorCombine(2, c_opModulate2x, c_argCurrent, c_argDiffuse);
    States::applyAlphaCombine(2, c_opSelectArg1, c_argCurrent, c_argDiffuse);
    States::applyColorCombine(3, c_opDisable, c_argCurrent, c_argDiffuse);
    States::applyAlphaCombine(3, c_opDisable, c_argCurrent, c_argDiffuse);
}

// Counterpart of applyBillboardStates: ends immediate mode, then queues each touched state for
// restoring. Textures 0 and 1 are listed although drawBillboardBatch sets them. The shader branch
// must match the one taken when applying, so m_billboardPixelShader may not change in between.
void TreeRenderer::restoreBillboardStates()
{
    using namespace rend;
    States::endImmediateMode();
    for (uint32_t state : {SSpecularEnable, SLightingEnable, SCullMode, SAlphaTestEnable, SAlphaBlendEnable, SBlendMode,
                           SDepthWriteEnable})
        States::queueRestore(state);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        States::queueRestore(STextureAddressMode0 + stage);
        States::queueRestore(STexture0 + stage);
    }
    if (m_billboardPixelShader) {
        States::queueRestore(SPixelShader);
        return;
    }
    for (uint32_t stage = 0; stage < 4; ++stage) {
        States::queueRestore(SColorCombine0 + stage);
        States::queueRestore(SAlphaCombine0 + stage);
    }
}

void TreeRenderer::drawBillboards(rend::IRenderView* view)
{
    applyBillboardStates();
    Vec3 eye = view->getCameraMatrix()->getTranslation();
    const Mat4& v = *view->getViewMatrix();
    // One heading, taken from the view matrix, serves every billboard, so all of them stand
    // parallel and do not turn to the eye one by one. With m[2][2] = 1 and m[2][0] = 0 the angle
    // is pi, so c is -1, s is about 0 and the side vector points along negative x.
    float angle = std::clamp(std::atan2(v.m[2][2], v.m[2][0]) + c_treeRendererPi / 2.0f, -1000.0f, 1000.0f);
    float s = std::sin(angle);
    float c = std::cos(angle);
    size_t first = 0;
    // Groups only neighbours and leaves the queue order alone: textures A, A, B, A make three
    // batches.
    while (first < m_billboardQueue.size()) {
        rend::ITexture* texture = m_billboardQueue[first].tree->getTreeTemplate()->getBillboardTexture();
        size_t end = first + 1;
        while (end < m_billboardQueue.size() &&
               m_billboardQueue[end].tree->getTreeTemplate()->getBillboardTexture() == texture)
            ++end;
        drawBillboardBatch(first, end - first, eye, s, c);
        first = end;
    }
    restoreBillboardStates();
    m_billboardQueue.clear();
}

// Fills the block from its start with six vertices per tree, two triangles without indices, then
// draws them. Ten trees need 10 * 6 * 36 = 2160 bytes.
void TreeRenderer::drawBillboardBatch(size_t first, size_t count, const Vec3& eye, float s, float c)
{
    using rend::States;
    TreeMeshTemplate* t = m_billboardQueue[first].tree->getTreeTemplate();
    // Set for every batch: a batch skipped after a failed lock must not leave
    // the next one with a stale texture.
    States::applyTexture(0, t->getBillboardTexture());
    // Both stages use the same strip; the two coordinate pairs pick different slices from it.
    States::applyTexture(1, t->getBillboardTexture());
    void* memory = nullptr;
    uint32_t bytes = static_cast<uint32_t>(count * 6 * c_billboardVertexBytes);
    // Also covers a block that init never created. The batch is skipped for this frame, since
    // drawBillboards clears the queue afterwards anyway.
    if (!m_billboardVertexBlock || !m_billboardVertexBlock->lock(&memory, 0, bytes) || memory == nullptr) {
        DebugMessage(DTError, c_treeRendererSource, __LINE__) << "Failed to lock billboard vertex buffer -- DirectX problem";
        return;
    }
    auto* out = static_cast<BillboardVertex*>(memory);
    for (size_t i = first; i < first + count; ++i) {
        const BillboardEntry& entry = m_billboardQueue[i];
        TreeMesh& tree = *entry.tree;
        TreeMeshTemplate& tt = *tree.getTreeTemplate();
        const Vec3& p = tree.getBillboardAnchor();
        float hw = tree.getBillboardHalfSize().x;
        float hh = tree.getBillboardHalfSize().y;
        // The up edge follows the tree's own second axis, so a tilted tree has a tilted billboard,
        // while the side vector stays level. The anchor is the middle of the bottom edge, which is
        // why the full height, twice the half size, is added to it.
        Vec3 u = tree.getWorldMatrix().getRow(1) * (hh * 2.0f);
        Vec3 r(c * hw, 0.0f, -s * hw);
        const Vec3& colour = tree.getBillboardColor();
        // Packed as alpha, red, green, blue from the high byte down; the alpha byte is joined on
        // afterwards.
        uint32_t rgb = (uint32_t(byteOf(colour.x)) << 16) | (uint32_t(byteOf(colour.y)) << 8) | byteOf(colour.z);
        uint32_t diffuse = rgb | (uint32_t(entry.alpha) << 24);
        uint32_t specular = 0;
        // Slices are photographed at the middle of their sector, so f = k + 0.5 shows slice k
        // alone and other values mix two neighbours. f = 2.75 gives slices 2 and 3 with w = 0.75
        // for slice 2; f = 2.25 gives slices 1 and 2 with w = 0.25 for slice 1. The sort direction
        // count has to equal the number of slices in the strip for k to name the right one.
        float f = tree.viewFraction(eye) * static_cast<float>(tt.getSortDirectionCount());
        float k = std::floor(f);
        float d = f - k;
        float w = 0.0f;
        if (d > 0.5f) {
            w = 1.5f - d;
        } else {
            w = 0.5f - d;
            k -= 1.0f;
        }
        uint32_t weight = static_cast<uint32_t>(std::clamp(w, 0.0f, 1.0f) * 255.0f);
        // The weight belongs to the first slice. With the shader it travels in the specular alpha,
        // leaving the fade in the diffuse alpha; without it the weight takes the diffuse alpha,
        // which stage 1 reads.
        if (m_billboardPixelShader)
            specular = weight << 24;
        else
            diffuse = rgb | (weight << 24);
        uint32_t slices = std::max<uint32_t>(tt.getBillboardResolution().z, 1);
        float n = 1.0f / static_cast<float>(slices);
        // The first pair spans u0 to u1 and the second u1 to u2. With 8 slices and k = 2 these are
        // 0.25, 0.375 and 0.5; k = -1 starts at -0.125, which wraps round to the last slice.
        float u0 = k * n;
        float u1 = u0 + n;
        float u2 = u1 + n;
        auto put = [&](const Vec3& at, float a, float b, float tv) {
            *out++ = BillboardVertex{at.x, at.y, at.z, diffuse, specular, a, tv, b, tv};
        };
        put(p - r, u1, u2, 1.0f);
        put(p - r + u, u1, u2, 0.0f);
        put(p + r, u0, u1, 1.0f);
        put(p - r + u, u1, u2, 0.0f);
        put(p + r + u, u0, u1, 0.0f);
        put(p + r, u0, u1, 1.0f);
    }
    m_billboardVertexBlock->unlock(false);
    if (rend::renderer != nullptr) {
        rend::renderer->setVertexBlock(m_billboardVertexBlock.get(), 0);
        rend::renderer->drawPrimitive(c_billboardTriangleList, 0, static_cast<int32_t>(count * 2));
    }
}

// Stored before the loop, so a tree that reads the direction back while updating gets the new one.
void TreeRenderer::setLightDirection(const Vec3& direction)
{
    m_lightDirection = direction;
    for (TreeMesh* tree : m_trees)
        tree->updateLightGradient();
}

void TreeRenderer::setBillboardLightScale(const Vec3& scale)
{
    m_billboardLightScale = scale;
    for (TreeMesh* tree : m_trees)
        tree->updateBillboardColor();
}

namespace {

// Draws the alpha of a slice: each layer multiplies the target alpha (1 at
// the start) by its transparency, so the target ends as the pixel's.
class BillboardCaptureContext final : public RefCounted<IReplaceShaderContext, rend::IShader> {
public:
    uint32_t getType() override { return 0xEBBB18FA; }
    // The object is context and shader in one, so whatever shader is asked about, it answers with
    // itself.
    rend::IShader* getReplacementShader(IBase*, const std::string&, int32_t value) override
    {
        m_value = value;
        return this;
    }
    int getNumPasses() override { return 1; }
    void beginPass(int) override
    {
        using rend::States;
        States::pushStates();
        // The result is source times target. Two layers of alpha 0.5 take the target from 1 to 0.5
        // and then 0.25, which storeBillboardSlice turns into a coverage of 0.75. Multiplication
        // makes the order of the layers irrelevant.
        States::setBlendMode(c_blendDestColour, c_blendZero);
        States::setAlphaCombine(0, c_opSelectArg1, c_argTexture | c_argComplement, c_argDiffuse);
        // Opaque texels come out of the complement with alpha 0, and an alpha test could discard
        // exactly those that must bring the target down to 0.
        States::setAlphaTestEnable(false);
    }
    void endPass(int) override { rend::States::popStates(); }
    bool isTransparent() override { return false; }

private:
    static constexpr uint32_t c_blendZero = 1;
    static constexpr uint32_t c_blendDestColour = 9;
    static constexpr uint32_t c_argComplement = 0x10;
    int32_t m_value = 0;
};

// The copy's pixels with the coverage divided out of their colour, into
// slice i of the strip.
void storeBillboardSlice(rend::ITexture2D* copy, rend::IMemTexture2D* strip, uint32_t slice, uint32_t sliceCount)
{
    rend::TextureLock lock;
    if (!copy->lock(nullptr, rend::TF_ARGB_8888, 0, lock, rend::TLReadWriteRaw) || lock.data == nullptr)
        return;
    const uint32_t width = copy->getWidth();
    const uint32_t height = copy->getHeight();
    const uint32_t stripWidth = strip->getWidth();
    uint8_t* out = strip->getData();
    for (uint32_t y = 0; y < height && out != nullptr && y < strip->getHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(lock.data) + static_cast<size_t>(y) * static_cast<size_t>(lock.pitch);
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = row + x * 4;
            // The target holds what shines through, so the complement is the coverage. The colour
            // was blended over black and is darkened by that coverage; dividing it out prevents
            // dark fringes. A byte of 30 at coverage 0.2 becomes about 150. Pixels with no
            // coverage skip the division by zero.
            p[3] = static_cast<uint8_t>(255 - p[3]);
            float a = p[3] / 255.0f;
            if (a != 0.0f)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(std::min(p[c] / 255.0f / a * 255.0f, 255.0f));
        }
        // The strip's rows are taken as tightly packed at 4 bytes a pixel. For 8 slices of 128
        // pixels, slice 3 starts at pixel 384 of each row. The check below stops a slice that is
        // too wide from running into the next row.
        size_t at = (static_cast<size_t>(y) * stripWidth + static_cast<size_t>(slice) * (stripWidth / sliceCount)) * 4;
        if (slice * (stripWidth / sliceCount) + width <= stripWidth)
            std::memcpy(out + at, row, static_cast<size_t>(width) * 4);
    }
    copy->unlock(0);
}

} // namespace

// Draws the real mesh once per slice with an orthographic camera, joins the slices side by side
// and saves them under the template's name. Needs the template to be a TreeMeshTemplate, as the
// cast is unchecked. The billboard flag and the sway switch are changed for the duration and put
// back on both exits that follow.
void TreeRenderer::generateBillboard(ITreeMeshTemplate* treeTemplate)
{
    using rend::States;
    if (treeTemplate == nullptr) {
        DebugMessage(DTAssert, c_treeRendererSource, __LINE__, "treeTemplate != 0");
        return;
    }
    if (!treeTemplate->getBillboard())
        return;
    DebugMessage(DTInfo, c_treeRendererSource, __LINE__)
        << "Generating billboard texture for TreeMesh \"" << treeTemplate->getName() << "\"";
    auto* t = static_cast<TreeMeshTemplate*>(treeTemplate);
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr || classManager == nullptr)
        return;
    t->setBillboard(false);
    bool swayWas = m_swayEnable;
    m_swayEnable = false;
    RefPtr<BillboardCaptureContext> context(new BillboardCaptureContext());
    // Held as a plain pointer, so it is released by hand on the failure path and again at the end.
    IGeometryInstance* geometry = t->createGeometry();
    RefPtr<rend::IRenderView> view(static_cast<rend::IRenderView*>(
        classManager->createInstance(rend::c_classIdRenderView, rend::IRenderView::c_iid, nullptr)));
    const BaseVector3<uint32_t> resolution = t->getBillboardResolution();
    const uint32_t w = resolution.x;
    const uint32_t h = resolution.y;
    const uint32_t n = std::max<uint32_t>(resolution.z, 1);
    RefPtr<rend::IMemTexture2D> strip(static_cast<rend::IMemTexture2D*>(
        classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr)));
    if (geometry == nullptr || !view || !strip ||
        !strip->create(static_cast<int32_t>(n * w), static_cast<int32_t>(h), 1, rend::TF_ARGB_8888)) {
        if (geometry != nullptr)
            geometry->release();
        m_swayEnable = swayWas;
        t->setBillboard(true);
        return;
    }
    auto* tree = static_cast<TreeMesh*>(geometry);
    // Unit scale and an identity transform keep the tree in the template's own space, where the
    // half size and bounds used below are measured.
    tree->setScale(Vec3(1.0f, 1.0f, 1.0f));
    tree->setTransform(&Mat4::identity());
    const Vec3& half = t->getBillboardHalfSize();
    view->setNear(0.01f);
    view->setFar(500.0f);
    view->setProjectionType(rend::IRenderView::c_projectionOrthographic);
    // The view is exactly as large as the billboard, so each slice fills its card from edge to
    // edge.
    view->setOrthoWidth(2.0f * half.x);
    view->setOrthoHeight(2.0f * half.y);
    States::pushStates();
    States::setLightingEnable(false);
    States::setSpecularEnable(false);
    States::setFogEnable(false);
    States::setCullMode(c_billboardCullNone);
    States::setDepthWriteEnable(false);
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setAlphaTestEnable(false);
    States::setColorCombine(0, c_opModulate, c_argTexture, c_argFactor);
    States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argFactor);
    States::setColorCombine(1, c_opDisable, c_argTexture, c_argFactor);
    States::setAlphaCombine(1, c_opDisable, c_argTexture, c_argFactor);
    States::setProjectionMatrix(*view->getProjectionMatrix());
    RefPtr<rend::ITexture2D> target(r->createTexture(static_cast<int32_t>(w), static_cast<int32_t>(h), 1,
                                                     rend::TF_ARGB_8888, 0x28, "", nullptr));
    RefPtr<rend::ITexture2D> depth(r->createDepthTexture(static_cast<int32_t>(w), static_cast<int32_t>(h), 18, 1,
                                                         0x28, nullptr));
    if (target)
        r->setRenderTarget(target.get(), depth.get());
    // A copy, so recomputing the radius leaves the template's bounds alone. The camera stands two
    // radii from the vertical axis, outside the tree; whatever lies more than 500 units from it is
    // cut off by the far plane.
    BoundingBox bounds = t->getBounds();
    bounds.updateRadius();
    const float radius = 2.0f * bounds.radius;
    const float centreY = bounds.getCenter().y;
    for (uint32_t i = 0; i < n && target; ++i) {
        // The half step aims at the middle of the sector, as the weighting in drawBillboardBatch
        // expects: 8 slices give 22.5, 67.5, 112.5 degrees and so on.
        float degrees = 360.0f / static_cast<float>(n) * (static_cast<float>(i) + 0.5f);
        DebugMessage(DTDebug, c_treeRendererSource, __LINE__)
            << "Generating billboard slice " << i + 1 << " of " << n << ", angle: " << degrees;
        float a = degrees * c_treeRendererPi / 180.0f;
        Mat4 camera;
        camera.setLookAt(Vec3(std::sin(a) * radius, centreY, std::cos(a) * radius), Vec3(0.0f, centreY, 0.0f),
                         Vec3(0.0f, 1.0f, 0.0f));
        view->setCameraMatrix(camera);
        // Black lets the colour be recovered by dividing by coverage, and the alpha of 1 is the
        // start value that the transparency pass multiplies down.
        r->clear(3, 0xFF000000u, 1.0f, 0);
        r->beginFrame();
        uint32_t brightness = tree->getBrightnessColor();
        tree->setBrightnessColor(0xFFFFFFFFu);
        // Two draws of the same view: the first writes colour only and leaves the target alpha at
        // 1, the second writes alpha only, through the capture context, and leaves the finished
        // colour alone.
        States::setColorWrite(7);
        States::setViewMatrix(*view->getViewMatrix());
        tree->draw(view.get(), nullptr, true);
        States::setColorWrite(8);
        States::setViewMatrix(*view->getViewMatrix());
        tree->draw(view.get(), context.get(), true);
        tree->setBrightnessColor(brightness);
        r->endFrame();
        RefPtr<rend::ITexture2D> copy(r->createTexture(static_cast<int32_t>(w), static_cast<int32_t>(h), 1,
                                                       rend::TF_ARGB_8888, 0x44, "", nullptr));
        // The target is cleared for the next angle, so each slice is copied out and stored before
        // the loop goes on. If the copy fails, that slice is left out and the rest still run.
        if (copy && r->copyTexture(nullptr, nullptr, target.get(), copy.get()))
            storeBillboardSlice(copy.get(), strip.get(), i, n);
    }
    // Also takes off the alpha-only colour write left by the last slice, which would otherwise
    // keep later draws from showing colour.
    States::popStates();
    r->setRenderTarget(nullptr, r->getDepthTexture());
    // Without a render target (no device) there is no picture to keep.
    if (target && rend::textureManager != nullptr)
        rend::textureManager->save(m_billboardPath + "/" + t->getName() + ".tga", strip.get());
    m_swayEnable = swayWas;
    t->setBillboard(true);
    // Comes after the save, so that the reload can find the new picture.
    t->reloadBillboardTexture();
    geometry->release();
}

} // namespace tovi::kov2::geom
