/*
 * Dynamic shadows of objects near the camera, cast on the terrain. Each
 * frame the manager picks up to N objects flagged for dynamic shadows (N
 * fixed at init) within 50 units of the camera, renders each one's
 * silhouette from the sun into a 128x128 texture of its slot and projects
 * that texture onto the ground under the object with the shadow colour.
 * A slot's texture is rendered again only when its object is new to it, has
 * moved or is animated.
 *
 *     auto shadows = std::make_unique<ShadowManager>();
 *     shadows->init(10);
 *     shadows->setShadowColor(saved);
 *     // each view, after the terrain (the manager's pass, while shadows are on):
 *     shadows->setShadowLightDirection(sunLight);
 *     shadows->renderShadows(geom::terrainBase, view);
 *
 * The slots keep object ids only; object pointers live for one frame.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/ViewPass.h"

namespace tovi::kov2 {
namespace geom {
class IDrawContext;
class ITerrain;
} // namespace geom
namespace rend {
class IRenderView;
class ITexture2D;
} // namespace rend
namespace world {
class IObject;
} // namespace world
} // namespace tovi::kov2

namespace tovi::tw {

// An object that may cast a shadow this frame, as the object query found it.
struct ShadowCandidate {
    uint32_t id = 0;
    kov2::Vec3 position;
    float groundHeight = 0.0f;
    float boundingRadius = 0.0f;
    kov2::world::IObject* object = nullptr; // this frame only
};

struct ShadowEntry {
    kov2::RefPtr<kov2::rend::ITexture2D> texture;
    kov2::world::IObject* object = nullptr; // set in the frame that uses the slot
    uint32_t objectId = 0;                  // 0: free
    int32_t lastUsedFrame = 0;
    uint8_t heightFade = 0;
    float radius = 0.0f;
    kov2::Vec3 position;     // where the object is this frame
    kov2::Vec3 lastPosition; // where it was when the texture was rendered
    kov2::Mat4 lightView;
    kov2::Mat4 lightProjection;
    bool usedThisFrame = false;
    bool regenerateEachFrame = false;
    bool dirty = false;
};

class ShadowManager {
public:
    static constexpr float c_queryRadius = 50.0f;
    static constexpr float c_maxHeightAboveGround = 10.0f;
    static constexpr float c_maxRadius = 100.0f;
    static constexpr int c_textureSize = 128;

    // Draws the entry's casters into its texture (the target and the light's
    // view are set), or answers false when the object has nothing to draw
    // (the slot is freed then).
    using SilhouetteDrawer = std::function<bool(ShadowEntry&)>;
    using GroundHeight = std::function<float(float x, float z)>;

    ShadowManager();
    ~ShadowManager();
    ShadowManager(const ShadowManager&) = delete;
    ShadowManager& operator=(const ShadowManager&) = delete;

    void init(int count);
    int getNumberOfShadows() const { return static_cast<int>(m_entries.size()); }
    void setShadowColor(const kov2::Vec4& colour) { m_shadowColor = colour; }
    const kov2::Vec4& getShadowColor() const { return m_shadowColor; }
    void setShadowLightDirection(const kov2::Vec3& direction);
    const kov2::Vec3& getShadowLightDirection() const { return m_lightDirection; }

    // The frame's pass: object query, slot choice, texture rendering and
    // projection onto the terrain.
    void renderShadows(kov2::geom::ITerrain* terrain, kov2::rend::IRenderView* camera);

    // Gives the candidates slots (in order, while slots are left) and
    // answers how many used slots need their texture rendered.
    int placeShadows(const std::vector<ShadowCandidate>& candidates);
    void generateShadows();
    // Without a ground (or a renderer) it only counts.
    void applyShadows(const GroundHeight& groundHeight, const kov2::Vec3& cameraPosition);

    uint32_t getShadowsGenerated() const { return m_shadowsGenerated; }
    // The applied count since the last call.
    uint32_t takeShadowsApplied()
    {
        uint32_t applied = m_shadowsApplied;
        m_shadowsApplied = 0;
        return applied;
    }
    const std::vector<ShadowEntry>& getEntries() const { return m_entries; }
    void setSilhouetteDrawer(SilhouetteDrawer drawer) { m_drawSilhouette = std::move(drawer); }

    // Stored and reported only.
    float m_cullEpsilon = 0.0f;
    bool m_showBoundingVolumes = true;

private:
    ShadowEntry* findFreeSlot();
    void setUpLightView(ShadowEntry& entry) const;
    bool drawCasters(ShadowEntry& entry);

    std::vector<ShadowEntry> m_entries;
    kov2::Vec4 m_shadowColor{1.0f, 1.0f, 1.0f, 1.0f};
    kov2::Vec3 m_lightDirection;
    int32_t m_frameCounter = 0;
    kov2::geom::IDrawContext* m_drawContext = nullptr;
    uint32_t m_shadowsGenerated = 0;
    uint32_t m_shadowsApplied = 0;
    SilhouetteDrawer m_drawSilhouette;
    kov2::rend::IRenderView* m_frameView = nullptr; // during renderShadows only
    bool m_targetSwitched = false;
    // The shadows of each view, while the manager lives.
    kov2::rend::ViewPassRegistration m_viewPass;
};

} // namespace tovi::tw
