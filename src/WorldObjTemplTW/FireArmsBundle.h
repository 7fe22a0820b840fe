/*
 * Fire arms bundles (template class 38041, class name "FireArmsBundle"):
 * the guns of a vehicle position as one weapon. The bundle's children
 * include fire arms; a fire event (6 or 7) fires the next of them in turn,
 * or all at once, at the bundle's own rate, and a reload (9) reloads them
 * together. A script sets the bundle's own properties:
 *
 *     ObjectTemplate.create FireArmsBundle TwinGuns
 *     ObjectTemplate.addTemplate LeftGun
 *     ObjectTemplate.addTemplate RightGun
 *     ObjectTemplate.roundOfFire 8
 *     ObjectTemplate.fireAllAtOnce 0
 *
 * The bundle is not a fire arm: the FireArms commands do not act on its
 * template, and its numOfMag, inputFire, inputReload, reloadTime and
 * roundOfFire are properties of its own.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "WorldObjTemplTW/FireArms.h"

namespace tovi::kov2::world {

class FireArmsBundleTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassFireArmsBundle;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.FireArmsBundle";
    static constexpr const char* c_className = "FireArmsBundle";

    FireArmsBundleTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, then its own where they differ from the defaults.
    bool save(IStream* stream) override;

    // Stored and saved only.
    int32_t m_numOfMag = 3;
    int32_t m_inputFire = 8;
    int32_t m_inputReload = 9;
    float m_reloadTime = 1.0f;
    float m_roundOfFire = 10.0f;
    bool m_fireAllAtOnce = false;

protected:
    ~FireArmsBundleTemplate() override = default;
};

class FireArmsBundle : public Bundle {
public:
    explicit FireArmsBundle(FireArmsBundleTemplate* objectTemplate);

    // Fire (6, 7) and reload (9) wait for both timers; the rest go to the children.
    void handleEvent(int32_t type, const void* data) override;
    void updateInGroup(float dt, uint32_t updateFlags) override;

    // -1 as soon as one child fire arm counts endless rounds, else their sum.
    int32_t getTotalAmmo();
    // Always empty: the rounds are the children's.
    std::vector<int32_t>& getMagazines();
    // That of the first child fire arm; null without one.
    IObjectTemplate* getProjectileTemplate();
    const Mat4& getFireMatrix() { return getAbsoluteMatrix(); }
    const Vec3& getFirePosition() { return getAbsolutePosition(); }
    // Each on every child fire arm.
    void addFireListener(const FireArms::FireListener& listener);
    void setSpawnSuppressed(bool on);
    void addDeviation(float deviation);

    int32_t getNextIndex() const { return m_nextIndex; }
    float getReloadTimer() const { return m_reloadTimer; }
    float getFireIntervalTimer() const { return m_fireIntervalTimer; }

    FireArmsBundleTemplate* fireArmsBundleTemplate() const
    {
        return static_cast<FireArmsBundleTemplate*>(m_template);
    }

protected:
    ~FireArmsBundle() override = default;

private:
    // The children that are plain fire arms, in child order.
    std::vector<FireArms*> childWeapons();
    void fireNext(int32_t event, const void* player);
    bool timersRunOut() const { return m_reloadTimer <= 0.0f && m_fireIntervalTimer <= 0.0f; }

    int32_t m_nextIndex = 0;
    float m_reloadTimer = 0.0f;
    float m_fireIntervalTimer = 0.0f;
    std::vector<int32_t> m_magazines;
};
static_assert(fitsObjectPool<FireArmsBundle>, "FireArmsBundle is larger than an object pool element");

} // namespace tovi::kov2::world
