/*
 * The tree renderer: the one object that draws trees (the "TreeRenderer"
 * singleton). Trees register for their whole life and queue themselves when
 * asked to render; once a frame render(true) draws the queue: each tree is a
 * mesh, a camera-facing billboard from its template's billboard texture, or
 * both while one fades into the other by the distance to the eye. Billboards
 * go first, in batches of consecutive entries sharing a texture, then the
 * meshes. It also keeps the sway clock and the global tree switches of the
 * "treeRenderer" console object.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/Rend/ViewPass.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::rend {
class IRenderView;
class IPixelShader;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class TreeMesh;
class ITreeMeshTemplate;

class ITreeRenderer : public IBase {
public:
    static constexpr uint32_t c_iid = 0xB80B79FC;

    // Creates the billboard vertex block and the billboard pixel program.
    virtual void init() = 0;
    // true draws the queued trees; false drops them without drawing.
    virtual void render(bool draw) = 0;
    virtual void addTreeMesh(TreeMesh* tree) = 0;
    virtual void removeTreeMesh(TreeMesh* tree) = 0;
    virtual void queueTreeMesh(TreeMesh* tree, rend::IRenderView* view, IDrawContext* context) = 0;
    // The sway clock.
    virtual void addTime(float seconds) = 0;
    virtual float getTime() = 0;
    virtual void setEnable(bool enable) = 0;
    virtual bool getEnable() = 0;
    virtual void setSpritesEnable(bool enable) = 0;
    virtual bool getSpritesEnable() = 0;
    virtual void setSwayEnable(bool enable) = 0;
    virtual bool getSwayEnable() = 0;
    virtual void setSwayForceEnable(bool enable) = 0;
    virtual bool getSwayForceEnable() = 0;
    virtual void setSwayDistance(float distance) = 0;
    virtual float getSwayDistance() = 0;
    virtual void setSwayFadeFraction(float fraction) = 0;
    virtual float getSwayFadeFraction() = 0;
    // Also updates the light gradient of every registered tree.
    virtual void setLightDirection(const Vec3& direction) = 0;
    virtual const Vec3& getLightDirection() = 0;
    virtual void setBillboardPath(const std::string& path) = 0;
    virtual const std::string& getBillboardPath() = 0;
    virtual void setBillboardDistanceScale(float scale) = 0;
    virtual float getBillboardDistanceScale() = 0;
    virtual void setBillboardFadeScale(float scale) = 0;
    virtual float getBillboardFadeScale() = 0;
    // Renders the template from a ring of directions into a billboard strip and saves it.
    virtual void generateBillboard(ITreeMeshTemplate* treeTemplate) = 0;
    // Also updates the billboard colour of every registered tree.
    virtual void setBillboardLightScale(const Vec3& scale) = 0;
    virtual const Vec3& getBillboardLightScale() = 0;
    virtual void setUseNewBillboardFadeFunc(bool use) = 0;
    virtual bool getUseNewBillboardFadeFunc() = 0;
    virtual void setMipmapBias(float bias) = 0;
    virtual float getMipmapBias() = 0;
    virtual void setTextureLodBias(float bias) = 0;
    virtual float getTextureLodBias() = 0;

protected:
    ~ITreeRenderer() = default;
};

// The singleton seen as ITreeRenderer; null before the engine made it.
ITreeRenderer* theTreeRenderer();
// The folder of billboard textures ("" without the renderer).
std::string treeBillboardPath();

// What the renderer decided for one tree.
struct TreeDrawChoice {
    bool mesh = true;
    float meshAlpha = 1.0f;
    bool billboard = false;
    float billboardAlpha = 0.0f;
};

// The mesh/billboard decision for a horizontal eye distance e (already
// multiplied by the field of view) and billboard distance D with fade
// length F; D 0 is always a full billboard.
TreeDrawChoice chooseTreeDraw(float e, float D, float F, bool newFadeCurve);

class TreeRenderer final : public RefCounted<ITreeRenderer> {
public:
    static constexpr uint32_t c_classId = 0xA18554FC;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.TreeRenderer.Standard";
    static constexpr uint32_t c_billboardVertexFormat = 0x2541;
    static constexpr uint32_t c_billboardVertexBytes = 36;

    struct BillboardEntry {
        TreeMesh* tree;
        uint8_t alpha;
    };

    void init() override;
    void render(bool draw) override;
    void addTreeMesh(TreeMesh* tree) override { m_trees.push_back(tree); }
    void removeTreeMesh(TreeMesh* tree) override;
    void queueTreeMesh(TreeMesh* tree, rend::IRenderView* view, IDrawContext* context) override;
    void addTime(float seconds) override { m_time += seconds; }
    float getTime() override { return m_time; }
    void setEnable(bool enable) override { m_enable = enable; }
    bool getEnable() override { return m_enable; }
    void setSpritesEnable(bool enable) override { m_spritesEnable = enable; }
    bool getSpritesEnable() override { return m_spritesEnable; }
    void setSwayEnable(bool enable) override { m_swayEnable = enable; }
    bool getSwayEnable() override { return m_swayEnable; }
    void setSwayForceEnable(bool enable) override { m_swayForceEnable = enable; }
    bool getSwayForceEnable() override { return m_swayForceEnable; }
    void setSwayDistance(float distance) override { m_swayDistance = distance; }
    float getSwayDistance() override { return m_swayDistance; }
    void setSwayFadeFraction(float fraction) override { m_swayFadeFraction = fraction; }
    float getSwayFadeFraction() override { return m_swayFadeFraction; }
    void setLightDirection(const Vec3& direction) override;
    const Vec3& getLightDirection() override { return m_lightDirection; }
    void setBillboardPath(const std::string& path) override { m_billboardPath = path; }
    const std::string& getBillboardPath() override { return m_billboardPath; }
    void setBillboardDistanceScale(float scale) override { m_billboardDistanceScale = scale; }
    float getBillboardDistanceScale() override { return m_billboardDistanceScale; }
    void setBillboardFadeScale(float scale) override { m_billboardFadeScale = scale; }
    float getBillboardFadeScale() override { return m_billboardFadeScale; }
    void generateBillboard(ITreeMeshTemplate* treeTemplate) override;
    void setBillboardLightScale(const Vec3& scale) override;
    const Vec3& getBillboardLightScale() override { return m_billboardLightScale; }
    void setUseNewBillboardFadeFunc(bool use) override { m_useNewBillboardFadeFunc = use; }
    bool getUseNewBillboardFadeFunc() override { return m_useNewBillboardFadeFunc; }
    void setMipmapBias(float bias) override { m_mipmapBias = bias; }
    float getMipmapBias() override { return m_mipmapBias; }
    void setTextureLodBias(float bias) override { m_textureLodBias = bias; }
    float getTextureLodBias() override { return m_textureLodBias; }

    // What tests read.
    const std::vector<BillboardEntry>& getBillboardQueue() const { return m_billboardQueue; }
    const std::vector<TreeMesh*>& getMeshQueue() const { return m_meshQueue; }
    size_t getTreeCount() const { return m_trees.size(); }

private:
    void flush();
    void drawBillboards(rend::IRenderView* view);
    void applyBillboardStates();
    void restoreBillboardStates();
    // Writes and draws one batch of entries sharing a texture.
    void drawBillboardBatch(size_t first, size_t count, const Vec3& eye, float s, float c);

    std::string m_billboardPath;
    Vec3 m_lightDirection{0.0f, -1.0f, 0.0f};
    std::vector<TreeMesh*> m_trees;
    RefPtr<rend::VertexBlock> m_billboardVertexBlock;
    RefPtr<rend::IPixelShader> m_billboardPixelShader;
    std::vector<BillboardEntry> m_billboardQueue;
    std::vector<TreeMesh*> m_meshQueue;
    rend::IRenderView* m_currentView = nullptr;
    IDrawContext* m_currentContext = nullptr;
    bool m_initialised = false;
    bool m_enable = true;
    bool m_spritesEnable = true;
    bool m_swayEnable = false;
    bool m_swayForceEnable = true;
    float m_swayDistance = 40.0f;
    float m_swayFadeFraction = 0.7f;
    float m_billboardDistanceScale = 1.0f;
    float m_billboardFadeScale = 0.5f;
    float m_time = 0.0f;
    Vec3 m_billboardLightScale{0.5f, 0.5f, 0.5f};
    bool m_useNewBillboardFadeFunc = true;
    float m_mipmapBias = 0.0f;
    float m_textureLodBias = 1.9f;
    // The trees of each view, while the renderer lives.
    rend::ViewPassRegistration m_viewPass{rend::ViewSlot::Trees,
                                          [this](const rend::ViewPassFrame& frame) { render(frame.drawTrees); }};
};

} // namespace tovi::kov2::geom
