/*
 * The template of SimpleObject (class 38014, class name "SimpleObject") and
 * the base of every concrete template class: bundles, cameras, entry and
 * spawn points, vehicle parts and the game's templates.
 *
 * Its fields are the properties that the ObjectTemplate console commands set
 * (names without the m_ prefix) and that its objects read when they are
 * built. Besides, it makes and removes its objects' physics node, collision
 * response and armor (from the makers of TemplateComponents.h), loads its
 * sound scripts and saves itself:
 *
 *     t->m_featureFlags |= SOFHasMobilePhysics;
 *     t->createPhysicsNodeComponent(object);    // a moving rigid body
 *     t->createArmorComponent(object);          // hit points, damage levels
 *
 * Only the values that differ from their defaults are saved; armor values
 * only with hasArmor.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/World/IArmor.h"
#include "Engine/WorldObjTemplBase/ObjectTemplate.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::kov2::world {

// World and physics ticks a second.
constexpr float c_tickRate = 30.0f;

// Bits of SimpleObjectTemplate::m_featureFlags.
enum SimpleObjectFeatures : uint8_t {
    SOFHasMobilePhysics = 0x01,
    SOFHasCollisionPhysics = 0x02,
    SOFHasResponsePhysics = 0x04,
    SOFHasPointPhysics = 0x08,
    SOFIsBundable = 0x10,
    SOFHasDynamicShadow = 0x20,
    SOFHasDecalEmitter = 0x40,
};

// The sound scripts of a template, in load order: one entry per loaded file
// (null where loading failed) and the paths they came from.
struct TemplateSoundSettings {
    std::vector<std::unique_ptr<SoundScript>> scripts;
    bool attachToListener = false;
    std::vector<std::string> paths;
};

class SimpleObjectTemplate : public ObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38014;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SimpleObject";
    static constexpr const char* c_className = "SimpleObject";
    static constexpr uint8_t c_defaultGrip = 1; // contact grip
    static constexpr uint32_t c_defaultHitPoints = 10;

    SimpleObjectTemplate() = default;

    int addRef() override { return ++m_refCount; }
    int release() override;
    // 1 and 50020: the template; ObjectSaver: its saver.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new object of the template; null until objects of this class can be built.
    IObject* createObject() override;
    // The sound scripts and the SimpleObject properties after the base's lines.
    bool save(IStream* stream) override;

    virtual void setGeometry(const std::string& name) { m_geometry = name; }
    // Refused: objects take a physics node instead.
    virtual void setPhysicsComponent(IObject* object);
    virtual void removePhysicsComponent(IObject* object);
    virtual void createPhysicsNodeComponent(IObject* object);
    virtual void removePhysicsNodeComponent(IObject* object);
    virtual void createResponseComponent(IObject* object);
    virtual void removeResponseComponent(IObject* object);
    virtual void createArmorComponent(IObject* object);
    virtual void removeArmorComponent(IObject* object);

    // Appends the script at the console's current directory (nothing while
    // sound scripts are disabled); one that does not load leaves a null entry.
    void loadSoundScript(const std::string& fileName);
    // Loads every stored path again, in order.
    void reloadSoundScripts();
    // Drops the loaded scripts; the paths stay.
    void clearSoundScripts();

    bool hasFeature(uint8_t bit) const { return (m_featureFlags & bit) != 0; }
    void setFeature(uint8_t bit, bool on);
    // Hit points as the console gives them: the ceiling, held between 0 and
    // the largest u32 (NaN counts as 0).
    static uint32_t hitPointsFromFloat(float value);

    // The properties, in the order of the design.
    TemplateSoundSettings m_soundSettings;
    std::string m_meshName;
    std::string m_geometry;
    std::string m_aiTemplate;
    float m_drag = 0.0f;
    Vec3 m_dragOffset;
    float m_mass = 1.0f;
    Vec3 m_centerOfMassOffset;
    Vec3 m_inertiaModifier{1.0f, 1.0f, 1.0f};
    uint8_t m_featureFlags = SOFIsBundable;
    uint8_t m_grip = c_defaultGrip;
    int32_t m_physicsFrequency = 0;
    uint32_t m_collisionGroups = 0;
    bool m_hasArmor = false;
    uint32_t m_hitPoints = c_defaultHitPoints;
    uint32_t m_maxHitPoints = c_defaultHitPoints;
    int32_t m_material = -1;
    float m_damageMod = 1.0f;
    float m_angleMod = 0.0f;
    float m_speedMod = 0.05f;
    // Three parallel lists, one entry per addArmorEffect.
    std::vector<std::string> m_armorEffectNames;
    std::vector<Vec3> m_armorEffectOffsets;
    std::vector<int32_t> m_armorEffectLevels;
    bool m_damageFromWater = false;
    float m_waterDamageDelay = 0.0f;
    float m_timeToLiveAfterDeath = 10.0f;
    bool m_fadeAtTimeToLiveAfterDeath = true;
    float m_timeToStartFadeAfterDeath = 8.0f;
    bool m_resetWhenRemoved = false;
    float m_criticalDamage = 0.0f;
    // Per tick; the console shows it per second.
    float m_sinkInToLandAfterDeathSpeed = 0.0f;
    float m_explosionRadius = 15.0f;
    float m_explosionDamage = 10.0f;
    int32_t m_explosionMaterial = 204;
    float m_explosionForce = 150.0f;
    float m_explosionForceMod = 1.0f;
    float m_explosionForceMax = 300.0f;
    float m_hpLostWhileCriticalDamage = 1.0f;
    float m_hpLostWhileUpSideDown = 1.0f;
    float m_hpLostWhileDamageFromWater = 1.0f;
    bool m_noCollisionAsDestroyed = false;
    bool m_destroyed = false;
    bool m_canBeRepairedAndDestroyed = false;
    bool m_stayAsDestroyed = false;
    bool m_isPortalPassing = false;
    Vec3 m_portalPassingPosition;
    float m_hpLostWhileDamageFromDeepWater = 1.0f;
    bool m_damageFromDeepWater = false;
    float m_deepWaterLevel = 0.0f;
    float m_deepWaterDamageDelay = 1.0f;
    // Built from the three lists at the first armor; effects added later are not resolved.
    ArmorDamageLevels m_armorEffectsResolved;
    bool m_armorEffectsDirty = true;

protected:
    ~SimpleObjectTemplate() override = default;

private:
    void resolveArmorEffects();
    std::string soundBlock();
    std::string propertyBlock();

    int32_t m_refCount = 1;
};

} // namespace tovi::kov2::world
