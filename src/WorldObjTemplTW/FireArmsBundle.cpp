// The fire arms bundle: its template's lines and the turn-taking of its guns.
#include "WorldObjTemplTW/FireArmsBundle.h"

#include <algorithm>
#include <cstdint>

#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

namespace {

constexpr uint32_t c_flagShown = 0x1000;
// Flags of re-simulation: timers hold.
constexpr uint32_t c_updateResimulation = 0x4;

} // namespace

// ---- the template ----

IObjectTemplate* FireArmsBundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* FireArmsBundleTemplate::createObject() { return new FireArmsBundle(this); }

bool FireArmsBundleTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_numOfMag != 3)
        line.number("ObjectTemplate.numOfMag", m_numOfMag);
    if (m_inputFire != 8)
        writeInputLine(line, "ObjectTemplate.inputFire", m_inputFire);
    if (m_inputReload != 9)
        writeInputLine(line, "ObjectTemplate.inputReload", m_inputReload);
    if (m_reloadTime != 1.0f)
        line.number("ObjectTemplate.reloadTime", m_reloadTime);
    if (m_roundOfFire != 10.0f)
        line.number("ObjectTemplate.roundOfFire", m_roundOfFire);
    if (m_fireAllAtOnce)
        line.flag("ObjectTemplate.fireAllAtOnce");
    return writeBlock(stream, text);
}

// ---- the bundle ----

FireArmsBundle::FireArmsBundle(FireArmsBundleTemplate* objectTemplate) : Bundle(objectTemplate)
{
    setFlags(c_flagShown, 0);
}

std::vector<FireArms*> FireArmsBundle::childWeapons()
{
    std::vector<FireArms*> weapons;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getTemplate() != nullptr && child->getTemplate()->getClassId() == FireArmsTemplate::c_classId)
            if (auto* weapon = dynamic_cast<FireArms*>(child))
                weapons.push_back(weapon);
    return weapons;
}

void FireArmsBundle::handleEvent(int32_t type, const void* data)
{
    switch (type) {
    case FireArms::EFire:
    case FireArms::EAltFire:
        if (timersRunOut())
            fireNext(type, data);
        return;
    case FireArms::EReload:
        if (!timersRunOut())
            return;
        m_reloadTimer = fireArmsBundleTemplate()->m_reloadTime;
        m_nextIndex = 0;
        for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
            child->handleEvent(type, data);
        return;
    default:
        Bundle::handleEvent(type, data);
        return;
    }
}

void FireArmsBundle::fireNext(int32_t event, const void* player)
{
    FireArmsBundleTemplate* t = fireArmsBundleTemplate();
    std::vector<FireArms*> weapons = childWeapons();
    int32_t count = int32_t(weapons.size());
    int32_t k = m_nextIndex;
    m_nextIndex = k + 1 >= count ? 0 : k + 1;
    if (t->m_fireAllAtOnce) {
        for (FireArms* weapon : weapons)
            weapon->handleEvent(event, player);
    } else if (k >= 0 && k < count) {
        weapons[size_t(k)]->handleEvent(event, player);
    }
    m_fireIntervalTimer = t->m_roundOfFire > 0.0f ? 1.0f / t->m_roundOfFire : 0.0f;
}

void FireArmsBundle::updateInGroup(float dt, uint32_t updateFlags)
{
    Bundle::updateInGroup(dt, updateFlags);
    if ((updateFlags & c_updateResimulation) != 0)
        return;
    if (m_reloadTimer > 0.0f)
        m_reloadTimer -= dt;
    if (m_fireIntervalTimer > 0.0f)
        m_fireIntervalTimer -= dt;
}

// ---- the group ----

int32_t FireArmsBundle::getTotalAmmo()
{
    int64_t total = 0;
    for (FireArms* weapon : childWeapons()) {
        int32_t rounds = weapon->getTotalAmmo();
        if (rounds == -1)
            return -1;
        total += rounds;
    }
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

std::vector<int32_t>& FireArmsBundle::getMagazines()
{
    m_magazines.clear();
    return m_magazines;
}

IObjectTemplate* FireArmsBundle::getProjectileTemplate()
{
    std::vector<FireArms*> weapons = childWeapons();
    return weapons.empty() ? nullptr : weapons.front()->getProjectileTemplate();
}

void FireArmsBundle::addFireListener(const FireArms::FireListener& listener)
{
    for (FireArms* weapon : childWeapons())
        weapon->addFireListener(listener);
}

void FireArmsBundle::setSpawnSuppressed(bool on)
{
    for (FireArms* weapon : childWeapons())
        weapon->setSpawnSuppressed(on);
}

void FireArmsBundle::addDeviation(float deviation)
{
    for (FireArms* weapon : childWeapons())
        weapon->addDeviation(deviation);
}

} // namespace tovi::kov2::world
