/*
 * Saves spawn point templates and places objects at their spawn points, subject to a delay between
 * spawns. A SpawnPoint copies the template's spawn values when it is built, so later template
 * changes do not reach existing points.
 */
#include "Engine/WorldObjTemplBase/SpawnPoint.h"

#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

IObjectTemplate* SpawnPointTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* SpawnPointTemplate::createObject() { return new SpawnPoint(this); }

bool SpawnPointTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    // These are written even at their defaults, unlike most SimpleObject properties.
    appendSpawnLines(text, m_spawnRotation, m_spawnPositionOffset, m_spawnPreventionDelay, m_spawnId);
    return writeBlock(stream, text);
}

void SpawnPointTemplate::appendSpawnLines(std::string& text, const Vec3& rotation, const Vec3& positionOffset,
                                          float preventionDelay, uint32_t spawnId)
{
    LineWriter line(text);
    line.vector("ObjectTemplate.setSpawnRotation", rotation);
    line.vector("ObjectTemplate.setSpawnPositionOffset", positionOffset);
    line.number("ObjectTemplate.setSpawnPreventionDelay", preventionDelay);
    line.number("ObjectTemplate.setSpawnId", spawnId);
}

SpawnPoint::SpawnPoint(SpawnPointTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_spawnRotation(objectTemplate->m_spawnRotation),
      m_spawnPositionOffset(objectTemplate->m_spawnPositionOffset),
      m_spawnPreventionDelay(objectTemplate->m_spawnPreventionDelay), m_spawnId(objectTemplate->m_spawnId),
      m_lastSpawnTime(-objectTemplate->m_spawnPreventionDelay)
{
    setFlags(0, OFVisible);
}

IBase* SpawnPoint::queryInterface(uint32_t iid)
{
    // ISpawnPoint is a second base with its own address, so it needs its own cast.
    if (iid == ISpawnPoint::c_iid)
        return static_cast<ISpawnPoint*>(this);
    return SimpleObject::queryInterface(iid);
}

bool SpawnPoint::spawn(IObject* object, float time)
{
    // With a delay of 5 and a spawn at 10, time 14 is refused and 15 accepted, the same limit as
    // in isSpawnBlocked.
    if (object == nullptr || time - m_lastSpawnTime < m_spawnPreventionDelay)
        return false;
    // Only a successful spawn restarts the delay; refused calls do not extend it.
    m_lastSpawnTime = time;
    object->setAbsolutePosition(getAbsolutePosition());
    setObjectRotation(object, m_spawnRotation);
    return true;
}

} // namespace tovi::kov2::world
