/*
 * Effect bundles: a bundle of effect objects (emitters, nested bundles and
 * other children) that decides when its children run. The template (class
 * 38004, class name "EffectBundle") adds to the bundle template a life time
 * drawn per object, start and stop masks per child entry (fire, action and
 * use input; players entering and leaving the vehicle), a depth band below
 * the water surface within which the children run, and the ground materials
 * on which a carrying spring runs the bundle:
 *
 *     ObjectTemplate.create EffectBundle Explosion
 *     ObjectTemplate.addTemplate Sparks
 *     ObjectTemplate.setStartOnEffects 1          ; the child added last: fire
 *     ObjectTemplate.timeToLive CRD_NONE/2/0/0
 *
 * A bundle with a life removes itself when it runs out; one without a life
 * (and not in the depth band mode) drops out of the updates while none of
 * its child emitters runs. The template's cull distance is the greatest
 * lodDistance of the child emitters of its last object.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Math/Random.h"
#include "Engine/World/IEffectMaterials.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"

namespace tovi::kov2::world {

// Triggers of the start and stop masks.
enum EffectTrigger : int32_t {
    ETFire = 0x1,
    ETAction = 0x2,
    ETUse = 0x4,
    ETEnter = 0x8,       // event 2
    ETExit = 0x10,       // event 3
    ETEntered = 0x20,    // event 4
    ETExiting = 0x40,    // event 5
};

struct EffectBundleChildEntry : BundleChildEntry {
    int32_t startOnEffects = 0;
    int32_t stopOnEffects = 0;
};

class EffectBundleTemplate : public BundleTemplate, public IEffectBundleCulling, public IEffectMaterialList {
public:
    static constexpr uint32_t c_classId = c_classIdEffectBundleTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.EffectBundle";
    static constexpr const char* c_className = "EffectBundle";

    EffectBundleTemplate();

    int addRef() override { return BundleTemplate::addRef(); }
    int release() override { return BundleTemplate::release(); }
    // The bundle template's answers, the culling and the material list.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new EffectBundle from the effect bundle pool; null without the pool.
    IObject* createObject() override;
    // Bundles load no sounds here, and make no object ahead of play.
    void precache() override {}
    bool save(IStream* stream) override;
    bool saveChildEntry(const BundleChildEntry& entry, IStream* stream) override;

    float getCullDistance() override { return m_cullDistance; }
    int32_t getMaterialCount() override { return static_cast<int32_t>(m_workOnMaterial.size()); }
    int32_t getMaterial(int32_t index) override;

    // A child index outside the entries changes nothing and reads 0.
    void setStartOnEffects(int32_t mask, int32_t index);
    void setStopOnEffects(int32_t mask, int32_t index);
    int32_t getStartOnEffects(int32_t index) const;
    int32_t getStopOnEffects(int32_t index) const;
    const EffectBundleChildEntry* effectEntry(int32_t index) const;
    // Children run only within the depth band (minDistanceUnderWaterSurface 0 or more).
    bool isUnderwaterMode() const { return m_minDistanceUnderWaterSurface >= 0.0f; }

    float m_minDistanceUnderWaterSurface = -1.0f;
    float m_maxDistanceUnderWaterSurface = -1.0f;
    RandomDistribution m_timeToLive = RandomDistribution::constant(1.0f);
    float m_cullDistance = 501.0f;
    std::vector<int32_t> m_workOnMaterial;

protected:
    ~EffectBundleTemplate() override = default;

    std::unique_ptr<BundleChildEntry> createChildEntry() const override;

private:
    EffectBundleChildEntry* writableEntry(int32_t index);
};

class EffectBundle : public Bundle {
public:
    static void* operator new(size_t size) noexcept { return allocateEffectMemory(EPEffectBundle, size); }
    static void operator delete(void* memory) { freeEffectMemory(EPEffectBundle, memory); }

    explicit EffectBundle(EffectBundleTemplate* objectTemplate);

    // A parentless bundle without a life lives half a second; children
    // that start at creation start, and the template takes their reach.
    void init() override;
    // The life and the depth band; nothing with update flag 0x4.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // Fire, action and use start or stop the children by their masks.
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void handleEvent(int32_t type, const void* data) override;

    // A child emitter started from idle, or stopped.
    void childEffectStarted();
    void childEffectStopped();
    // The sound parameters the game's effect spawning gives before the start.
    void setSoundParameters(float parameter0, float parameter1);

    float getRemainingLife() const { return m_remainingLife; }
    int32_t getActiveChildren() const { return m_activeChildren; }
    bool isInside() const { return m_inside; }

protected:
    ~EffectBundle() override = default;

    EffectBundleTemplate* effectTemplate() const { return static_cast<EffectBundleTemplate*>(m_template); }

private:
    // The template's entry of a child this bundle made, null for others.
    const EffectBundleChildEntry* entryOf(IObject* child) const;
    void updateDepthBand();
    void sendToChildren(int32_t type, const void* data);
    void playSounds();
    // Counted by the innermost bundle that keeps no life of its own.
    void countChild(bool started);

    bool m_inside = false;
    int32_t m_activeChildren = 0;
    float m_remainingLife;
    float m_soundParameter1 = 0.0f;
    float m_soundParameter0 = 0.0f;
};

// The object as an effect bundle, null when it is none.
EffectBundle* asEffectBundle(IObject* object);

} // namespace tovi::kov2::world
