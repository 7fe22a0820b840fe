/*
 * Listens for other vehicles around a sonar and turns what it finds into pings and map contacts.
 * While the local player sits at a submarine or sonar position, each update counts down the
 * pending ping and, on an active sonar, rescans the surroundings at intervals. A scan sets the
 * ping timer that later updates run down; 0 there means that no ping is pending. Contacts are
 * gathered on request from the same search for armored roots, without touching the timers.
 */
#include "WorldObjTemplTW/SonarObject.h"

#include <algorithm>
#include <cmath>

#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

// Walks the object, its later siblings and everything below them, so a caller that wants one
// object's descendants must pass its first child, as findSonarObject does.
IObject* searchSonar(IObject* object)
{
    for (; object != nullptr; object = object->getNextSibling()) {
        if (hasTemplateClass(object, SonarObjectTemplate::c_classId))
            return object;
        if (IObject* found = searchSonar(object->getFirstChild()))
            return found;
    }
    return nullptr;
}

IPlayerControlObject* positionOf(IObject* object)
{
    return object != nullptr ? static_cast<IPlayerControlObject*>(object->queryInterface(IPlayerControlObject::c_iid))
                             : nullptr;
}

// Whether the local player sits in a submarine or sonar position.
bool localPlayerAtSonar()
{
    IPlayer* local = playerManager != nullptr ? playerManager->getLocalPlayer() : nullptr;
    IObject* vehicle = local != nullptr ? local->getVehicle() : nullptr;
    if (!hasTemplateClass(vehicle, c_templateClassPlayerControlObject))
        return false;
    IPlayerControlObject* position = positionOf(vehicle);
    return position != nullptr && (position->isSubPos() || position->isSonarPos());
}

float horizontalDistance(const Vec3& a, const Vec3& b)
{
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

IObjectTemplate* SonarObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : BundleTemplate::queryImplementation(classId);
}

IObject* SonarObjectTemplate::createObject() { return new SonarObject(this); }

IObject* findSonarObject(IObject* object) { return object != nullptr ? searchSonar(object->getFirstChild()) : nullptr; }

SonarObject::SonarObject(SonarObjectTemplate* objectTemplate) : Bundle(objectTemplate)
{
    setFlags(0, OFInUpdateList | OFVisible);
    if (SoundObject* sound = getSoundObject())
        sound->stop();
}

// Away from such a position the timers stand still: a pending ping is kept and runs on when the
// player returns.
void SonarObject::update(float dt)
{
    Bundle::update(dt);
    if (localPlayerAtSonar())
        advance(dt);
}

void SonarObject::advance(float dt)
{
    if (m_pingTimer > 0.0f) {
        m_pingTimer -= dt;
        if (m_pingTimer <= 0.0f) {
            m_pingTimer = 0.0f;
            ping();
        }
    }
    if (!sonarTemplate()->m_scanForEnemySonars)
        return;
    m_scanTimer -= dt;
    if (m_scanTimer <= 0.0f) {
        scan();
        m_scanTimer = c_scanInterval;
    }
}

// With a radius of 0 or less the list stays empty, which also keeps the callers from dividing by
// it.
void SonarObject::armoredRootsInRange(std::vector<IObject*>& out)
{
    out.clear();
    float radius = sonarTemplate()->m_detectionRadius;
    // A sonar without a positive radius hears nothing.
    if (objectManager == nullptr || radius <= 0.0f)
        return;
    ObjectList found;
    ObjectFlagFilter roots(OFIsRoot);
    objectManager->getObjectsInSphere(getAbsolutePosition(), radius, found, &roots);
    for (IObject* object : found)
        if (object->getComponent(c_iidArmor, c_iidArmor) != nullptr)
            out.push_back(object);
}

void SonarObject::scan()
{
    float radius = sonarTemplate()->m_detectionRadius;
    std::vector<IObject*> roots;
    armoredRootsInRange(roots);
    IObject* ownRoot = getRootParent(this);
    IPlayerControlObject* ownVehicle = positionOf(ownRoot);
    int32_t ownTeam = ownVehicle != nullptr ? ownVehicle->getVehicleTeam() : -1;
    for (IObject* root : roots) {
        if (root == ownRoot)
            continue;
        auto* target = dynamic_cast<SonarObject*>(findSonarObject(root));
        // Only a passive sonar that is in the update list can be heard; one that scans itself is
        // passed over.
        if (target == nullptr || (target->getFlags() & OFRemoved) != 0 || (target->getFlags() & OFInUpdateList) == 0 ||
            target->sonarTemplate()->m_scanForEnemySonars)
            continue;
        IPlayerControlObject* vehicle = positionOf(root);
        if (vehicle != nullptr && vehicle->getVehicleTeam() == ownTeam)
            continue;
        // The sphere search chose roots; this measures sonar to sonar, without height, so the
        // radius is tested again.
        float h = horizontalDistance(getAbsolutePosition(), target->getAbsolutePosition());
        if (h > radius)
            continue;
        float f = h / radius;
        // At radius 50 a target 25 away gives f = 0.5 and an interval of 1 s; at 5 away, 0.2 s is
        // raised to 0.4 s.
        float interval = std::max(c_shortestPing, 2.0f * f);
        // A target pings at once if no ping is pending or if it shortens the wait; with 1 s left,
        // one whose interval is 1.6 s changes nothing.
        if (m_pingTimer == 0.0f || interval < m_pingTimer) {
            m_pingTimer = interval;
            m_pingStrength = std::max(0.1f, f);
            if (SoundObject* sound = getSoundObject())
                sound->setParameter(0, m_pingStrength);
            ping();
        }
    }
}

void SonarObject::ping()
{
    ++m_pingCount;
    if (SoundObject* sound = getSoundObject())
        sound->start();
}

void SonarObject::collectContacts(std::vector<SonarContact>& out)
{
    out.clear();
    float radius = sonarTemplate()->m_detectionRadius;
    std::vector<IObject*> roots;
    armoredRootsInRange(roots);
    const Vec3& own = getAbsolutePosition();
    bool radar = sonarTemplate()->m_enableRadarMode;
    for (IObject* root : roots) {
        Vec3 d = root->getAbsolutePosition() - own;
        // d.y is the root's height above the sonar: radar mode keeps what lies level or below, the
        // other mode what lies level or above.
        bool kept = radar ? (d.y <= 0.0f && d.y * d.y <= radius * radius) : (d.y >= 0.0f && d.y <= radius);
        if (!kept || d.x * d.x + d.z * d.z > radius * radius)
            continue;
        // With radius 50, a root 25 above gets 0.5 and, in radar mode, one 25 below gets 1.5.
        out.push_back({root, 1.0f - d.y / radius});
    }
}

} // namespace tovi::kov2::world
