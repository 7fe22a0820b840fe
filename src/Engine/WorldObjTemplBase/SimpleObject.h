/*
 * SimpleObject: the object of SimpleObject templates and the base of every
 * game object (bundles, cameras, spawn points, vehicle parts, soldiers ...).
 *
 * Built by its template's createObject, it copies its template's settings
 * and lets the template attach the physics node, collision response and
 * armor it asks for; the creator places it and calls init:
 *
 *     IObject* crate = crateTemplate->createObject();
 *     crate->setAbsolutePosition(Vec3(10.0f, 50.0f, 10.0f));
 *     crate->init();
 *
 * It keeps the destroyed state its armor reports through events 19 (left
 * critical upwards), 20 (became critical) and 21 (destroyed), runs the death
 * timer that fades a destroyed object and then has the game remove it (or
 * resets it), and hands collisions to the game as damage. Without a game
 * server nothing is damaged or removed; without a game the level is no AI
 * level. The template must outlive the object.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObject/PlayerObject.h"

namespace tovi::kov2::world {

class IArmor;

class SimpleObject : public PlayerObject {
public:
    explicit SimpleObject(SimpleObjectTemplate* objectTemplate);

    void init() override;
    // The armor's step, then the death timer; nothing with update flag 0x4.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;
    // 19, 20 and 21 from the armor; every other event is ignored.
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;

    // Repairs the nearest armor up the hierarchy by a positive delta, damages it by any other.
    virtual void changeHitPoints(float delta);
    // Takes the object and its sector off the portal manager on an AI level.
    virtual void unregisterFromPortals();
    virtual void simpleObjectHook() {}

    // Makes the object's sound from the template's scripts again.
    void createSound(SimpleObjectTemplate* objectTemplate);
    // createSound with the scripts reloaded, then a restart; for a language change.
    void reloadSound();
    // Whether the sound follows the listener: the local player controls this object.
    bool isAttachedToLocalPlayer();

    bool isDestroyed() const { return m_destroyed; }
    bool isCriticallyDamaged() const { return m_criticallyDamaged; }
    float getDeathTimer() const { return m_deathTimer; }
    bool isDeathTimerArmed() const { return m_deathTimerArmed; }
    // The alpha last given to the geometry while fading out.
    uint8_t getFadeLevel() const { return m_fadeLevel; }
    int32_t getMaterial() const { return m_material; }
    // Game state of derived classes; its low two bits travel with the networkable.
    uint8_t getNetworkedByte() const { return m_networkedByte; }
    void setNetworkedByte(uint8_t value) { m_networkedByte = value; }
    SoundObject* getSoundObject() const { return m_soundObject.get(); }
    // The object's AI object, when it has one, moves to the side (a team
    // took the object).
    static void tellAiSide(IObject* object, int32_t side);

protected:
    ~SimpleObject() override;

    SimpleObjectTemplate* simpleTemplate() const { return static_cast<SimpleObjectTemplate*>(m_template); }
    // Activates the AI object the object's creation gave it, when the AI
    // runs; player control objects call it from their own init.
    void initAiObject();
    // The root's AI object runs its plug-ins' refresh (items or team changed).
    void refreshRootAiObject();

    int32_t m_material;
    bool m_hasDecalEmitter = false;
    bool m_destroyed;
    bool m_criticallyDamaged;
    uint8_t m_spareByte = 0;
    // Kept for derived classes.
    float m_valueA = 5.0f;
    float m_valueB = -1.0f;
    std::unique_ptr<SoundObject> m_soundObject;
    // Seconds left before a destroyed object goes; it runs once armed.
    float m_deathTimer;
    bool m_deathTimerArmed = false;
    uint8_t m_fadeLevel = 255;
    // Kept for derived classes and the networkable.
    uint8_t m_networkedByte = 0;

private:
    void createGeometry(const std::string& name);
    // The death timer of one group update, after the armor's step.
    void runDeathTimer(float dt, IArmor* ownArmor);
    void fade();
    // The geometry that fades: a level-of-detail child's, else a root object's own.
    IBase* fadingGeometry();
    // Tells the game of a contact that the armor has not handled yet.
    void reportDamage(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                      int32_t ownMaterial, int32_t otherMaterial);
    // The AI object or AI weapon component of the template's aiTemplate, on
    // an AI level while the AI runs.
    void createAiComponent(const std::string& name);
    void removeAiComponents();
};
static_assert(fitsObjectPool<SimpleObject>, "SimpleObject is larger than an object pool element");

} // namespace tovi::kov2::world
