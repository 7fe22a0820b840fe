/*
 * The decal manager and its sets (interfaces in Engine/World/IDecalManager.h).
 * The one DecalManager (made by the render set-up through the class
 * registry) owns every decal set:
 *
 *     IDecalSet* set = currentDecalManager()->createDecalSet();   // no reference for the caller
 *     object->setComponent(c_iidDecalEmitter, set);                 // the owner takes one
 *     set->addDecal(hitPoint, hitNormal, tag);
 *     currentDecalManager()->draw();
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/ViewPass.h"
#include "Engine/World/IDecalManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::world {

class DecalManager;

// One corner of a decal's triangle, laid out as the renderer reads it.
struct DecalVertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
    float u = 0.0f;
    float v = 0.0f;
};

struct Decal {
    DecalVertex corners[3];
    int32_t tag = 0;
    double creationTime = 0.0;
};

class DecalSet : public RefCounted<IDecalSet, IObjectComponent> {
public:
    static constexpr size_t c_maxDecals = 128;

    // A world-frame set draws its decals as they are, with no owner.
    explicit DecalSet(DecalManager* manager, bool worldFrame = false) : m_manager(manager), m_worldFrame(worldFrame) {}

    void addDecal(const Vec3& position, const Vec3& normal, int32_t tag) override;
    void setOwner(IObject* owner) override { m_owner = owner; }
    IObject* getOwner() override { return m_owner.get(); }

    std::vector<Decal>& decals() { return m_decals; }
    void detachManager() { m_manager = nullptr; }
    bool isWorldFrame() const { return m_worldFrame; }

private:
    // Any console line may delete the owner: looked up at each draw.
    ObjectRef m_owner;
    std::vector<Decal> m_decals;
    DecalManager* m_manager;
    bool m_worldFrame;
};

class DecalManager : public RefCounted<IDecalManager> {
public:
    static constexpr uint32_t c_classId = c_classIdDecalManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.DecalManager";
    static constexpr double c_lifeTime = 10.0;
    static constexpr uint32_t c_vertexFormat = 1089;

    using Clock = double (*)();

    DecalManager();
    ~DecalManager() override;

    IDecalSet* createDecalSet() override;
    IDecalSet* getWorldDecalSet() override { return m_worldSet.get(); }
    void draw() override;

    const std::vector<RefPtr<DecalSet>>& getDecalSets() const { return m_sets; }
    // Where creation and draw times come from (the engine clock by default).
    void setClock(Clock clock) { m_clock = clock; }
    double now() const { return m_clock(); }

protected:
    // Hands one transformed triangle to the renderer.
    virtual void drawTriangle(const DecalVertex (&corners)[3]);
    // The render states of the decal pass around the sets' triangles.
    virtual void beginDraw();
    virtual void endDraw();

private:
    void drawSet(DecalSet& set, const Mat4& matrix, double time);

    std::vector<RefPtr<DecalSet>> m_sets;
    Clock m_clock;
    RefPtr<DecalSet> m_worldSet;
    // The decals of each view, while the manager lives.
    rend::ViewPassRegistration m_viewPass{rend::ViewSlot::Decals, [this](const rend::ViewPassFrame&) { draw(); }};
};

// The last decal manager made, or null.
DecalManager* currentDecalManager();

} // namespace tovi::kov2::world
