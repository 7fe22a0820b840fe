#include "Engine/GeomBase/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_treeRendererSource = "Engine\\GeomBase\\TreeRenderer";
constexpr float c_treeRendererPi = 3.14159265358979f;
constexpr int32_t c_billboardTriangleList = 4;
// Device values of the fixed-function states the billboards set.
constexpr uint32_t c_blendSourceAlpha = 5;
constexpr uint32_t c_blendInvSourceAlpha = 6;
constexpr uint32_t c_opDisable = 1;
constexpr uint32_t c_opSelectArg1 = 2;
constexpr uint32_t c_opModulate = 4;
constexpr uint32_t c_opModulate2x = 5;
constexpr uint32_t c_opBlendDiffuseAlpha = 12;
constexpr uint32_t c_argDiffuse = 0;
constexpr uint32_t c_argCurrent = 1;
constexpr uint32_t c_argTexture = 2;
constexpr uint32_t c_argFactor = 3;
constexpr uint32_t c_billboardCompareGreater = 5;
constexpr uint32_t c_billboardCullNone = 1;
constexpr uint32_t c_addressWrap = 1;
constexpr uint32_t c_addressClamp = 3;
constexpr uint32_t c_pixelShaderVersion11 = 0x01010000;

struct BillboardVertex {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(BillboardVertex) == TreeRenderer::c_billboardVertexBytes);

uint8_t byteOf(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

} // namespace

extern IBase* treeRenderer;

ITreeRenderer* theTreeRenderer() { return queryInterfaceAs<ITreeRenderer>(treeRenderer); }

std::string treeBillboardPath()
{
    ITreeRenderer* trees = theTreeRenderer();
    return trees != nullptr ? trees->getBillboardPath() : std::string();
}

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

void TreeRenderer::queueTreeMesh(TreeMesh* tree, rend::IRenderView* view, IDrawContext* context)
{
    if (!m_enable || tree == nullptr || view == nullptr)
        return;
    if (view != m_currentView || context != m_currentContext) {
        flush();
        m_currentView = view;
        m_currentContext = context;
    }
    TreeMeshTemplate* t = tree->getTreeTemplate();
    TreeDrawChoice choice;
    if (t->getBillboard()) {
        float D = t->getBillboardDistance() * tree->getMaxScale() * m_billboardDistanceScale;
        float F = D * m_billboardFadeScale;
        Vec3 eye = view->getCameraMatrix()->getTranslation();
        Vec3 p = tree->getWorldPosition();
        float dx = eye.x - p.x;
        float dz = eye.z - p.z;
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

void TreeRenderer::flush()
{
    using rend::States;
    if (m_currentView == nullptr)
        return;
    if (m_billboardQueue.empty() && m_meshQueue.empty())
        return;
    States::setTextureMipmapBias(0, m_mipmapBias);
    States::setTextureMipmapBias(1, m_mipmapBias);
    if (!m_billboardQueue.empty())
        drawBillboards(m_currentView);
    States::pushStates();
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setLightingEnable(true);
    States::setSpecularEnable(false);
    States::setAlphaTestFunc(c_billboardCompareGreater);
    States::setAlphaTestRef(0);
    States::setColorCombine(0, c_opModulate2x, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    States::setColorCombine(1, c_opModulate, c_argFactor, c_argCurrent);
    States::setAlphaCombine(1, c_opModulate, c_argFactor, c_argCurrent);
    States::setColorCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
    Vec3 eye = m_currentView->getCameraMatrix()->getTranslation();
    for (TreeMesh* tree : m_meshQueue) {
        float q = std::min(distanceSquared(tree->getWorldPosition(), eye) * 0.000004f, 1.0f);
        if (rend::renderer != nullptr)
            rend::renderer->setTextureLodFactor(q);
        tree->draw(m_currentView, m_currentContext, false);
    }
    States::popStates();
    m_meshQueue.clear();
    if (rend::renderer != nullptr)
        rend::renderer->setTextureLodFactor(-1.0f);
    // The game's own mipmap bias (renderer.mipMapBias) is 0 unless set.
    States::setTextureMipmapBias(0, 0.0f);
    States::setTextureMipmapBias(1, 0.0f);
}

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
    for (uint32_t stage = 0; stage < 2; ++stage)
        States::applyTextureAddressMode(stage, c_addressWrap, c_addressClamp, c_addressClamp);
    if (m_billboardPixelShader) {
        States::applyPixelShader(m_billboardPixelShader.get());
        return;
    }
    States::applyColorCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
    States::applyAlphaCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
    States::applyColorCombine(1, c_opBlendDiffuseAlpha, c_argCurrent, c_argTexture);
    States::applyAlphaCombine(1, c_opBlendDiffuseAlpha, c_argCurrent, c_argTexture);
    States::applyColorCombine(2, c_opModulate2x, c_argCurrent, c_argDiffuse);
    States::applyAlphaCombine(2, c_opSelectArg1, c_argCurrent, c_argDiffuse);
    States::applyColorCombine(3, c_opDisable, c_argCurrent, c_argDiffuse);
    States::applyAlphaCombine(3, c_opDisable, c_argCurrent, c_argDiffuse);
}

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
    float angle = std::clamp(std::atan2(v.m[2][2], v.m[2][0]) + c_treeRendererPi / 2.0f, -1000.0f, 1000.0f);
    float s = std::sin(angle);
    float c = std::cos(angle);
    size_t first = 0;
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

void TreeRenderer::drawBillboardBatch(size_t first, size_t count, const Vec3& eye, float s, float c)
{
    using rend::States;
    TreeMeshTemplate* t = m_billboardQueue[first].tree->getTreeTemplate();
    // Set for every batch: a batch skipped after a failed lock must not leave
    // the next one with a stale texture.
    States::applyTexture(0, t->getBillboardTexture());
    States::applyTexture(1, t->getBillboardTexture());
    void* memory = nullptr;
    uint32_t bytes = static_cast<uint32_t>(count * 6 * c_billboardVertexBytes);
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
        Vec3 u = tree.getWorldMatrix().getRow(1) * (hh * 2.0f);
        Vec3 r(c * hw, 0.0f, -s * hw);
        const Vec3& colour = tree.getBillboardColor();
        uint32_t rgb = (uint32_t(byteOf(colour.x)) << 16) | (uint32_t(byteOf(colour.y)) << 8) | byteOf(colour.z);
        uint32_t diffuse = rgb | (uint32_t(entry.alpha) << 24);
        uint32_t specular = 0;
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
        if (m_billboardPixelShader)
            specular = weight << 24;
        else
            diffuse = rgb | (weight << 24);
        uint32_t slices = std::max<uint32_t>(tt.getBillboardResolution().z, 1);
        float n = 1.0f / static_cast<float>(slices);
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

void TreeRenderer::generateBillboard(ITreeMeshTemplate* treeTemplate)
{
    if (treeTemplate == nullptr) {
        DebugMessage(DTAssert, c_treeRendererSource, __LINE__, "treeTemplate != 0");
        return;
    }
    if (!treeTemplate->getBillboard())
        return;
    DebugMessage(DTInfo, c_treeRendererSource, __LINE__)
        << "Generating billboard texture for TreeMesh \"" << treeTemplate->getName() << "\"";
}

} // namespace tovi::kov2::geom
