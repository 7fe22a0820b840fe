/*
 * Sonar objects (template class 50377, class name "SonarObject"): the
 * sonar of a submarine or ship. An active sonar (scanForEnemySonars) scans
 * ten times a second, while the local player sits in a submarine or sonar
 * position, for enemy vehicles whose passive sonar is marked occupied, and
 * pings faster the nearer the nearest one is: every 2 s at the edge of the
 * detection radius, every 0.4 s at a fifth of it or nearer. The in-game
 * map asks collectContacts for what lies around it:
 *
 *     std::vector<SonarContact> contacts;
 *     sonar->collectContacts(contacts);
 *
 * Each ping starts the sonar's sounds; a scan's ping first hands them its
 * strength as parameter 0. Pings are counted and the strength kept.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/WorldObjTemplBase/Bundle.h"

namespace tovi::kov2::world {

class SonarObjectTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = 50377;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SonarObject";
    static constexpr const char* c_className = "SonarObject";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    float m_detectionRadius = 50.0f;
    bool m_scanForEnemySonars = false;
    bool m_enableRadarMode = false;

protected:
    ~SonarObjectTemplate() override = default;
};

struct SonarContact {
    IObject* object;
    float strength;
};

// The first sonar object among the descendants, depth first; the object itself is not tested.
IObject* findSonarObject(IObject* object);

class SonarObject : public Bundle {
public:
    static constexpr float c_scanInterval = 0.1f;
    static constexpr float c_shortestPing = 0.4f;

    explicit SonarObject(SonarObjectTemplate* objectTemplate);

    void update(float dt) override;
    // The update's steps; the local player's position is not asked.
    void advance(float dt);
    void scan();
    void collectContacts(std::vector<SonarContact>& out);

    float getPingTimer() const { return m_pingTimer; }
    int32_t getPingCount() const { return m_pingCount; }
    float getPingStrength() const { return m_pingStrength; }
    SonarObjectTemplate* sonarTemplate() const { return static_cast<SonarObjectTemplate*>(m_template); }

protected:
    ~SonarObject() override = default;

private:
    void ping();
    // The roots within the detection radius that carry armor.
    void armoredRootsInRange(std::vector<IObject*>& out);

    float m_scanTimer = 0.0f;
    float m_pingTimer = 0.0f;
    int32_t m_pingCount = 0;
    float m_pingStrength = 0.0f;
};
static_assert(fitsObjectPool<SonarObject>, "SonarObject is larger than an object pool element");

} // namespace tovi::kov2::world
