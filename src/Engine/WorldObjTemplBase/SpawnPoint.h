/*
 * Spawn points (template class 38026, class name "SpawnPoint"): marker
 * objects that place objects at themselves with their rotation and refuse
 * for their prevention delay after each spawn. The spawn point manager
 * (World/ISpawnPoint.h) files them by spawn id.
 *
 *     ObjectTemplate.create SpawnPoint Base1
 *     ObjectTemplate.setSpawnPreventionDelay 5
 *     ObjectTemplate.setSpawnId 7
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"

namespace tovi::kov2::world {

class SpawnPointTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassSpawnPoint;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SpawnPoint";
    static constexpr const char* c_className = "SpawnPoint";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The SimpleObject lines, then all four spawn lines.
    bool save(IStream* stream) override;
    // The four spawn lines every spawn point template writes, appended to text.
    static void appendSpawnLines(std::string& text, const Vec3& rotation, const Vec3& positionOffset,
                                 float preventionDelay, uint32_t spawnId);

    // Yaw, pitch and roll in degrees.
    Vec3 m_spawnRotation;
    // Not applied by spawn.
    Vec3 m_spawnPositionOffset;
    float m_spawnPreventionDelay = 0.0f;
    uint32_t m_spawnId = 0;

protected:
    ~SpawnPointTemplate() override = default;
};

class SpawnPoint : public SimpleObject, public ISpawnPoint {
public:
    explicit SpawnPoint(SpawnPointTemplate* objectTemplate);

    int addRef() override { return SimpleObject::addRef(); }
    int release() override { return SimpleObject::release(); }
    IBase* queryInterface(uint32_t iid) override;

    uint32_t getSpawnId() override { return m_spawnId; }
    // Moves the object to the spawn point and gives it the spawn rotation.
    bool spawn(IObject* object, float time) override;
    bool isSpawnBlocked(float time) override { return m_lastSpawnTime + m_spawnPreventionDelay > time; }

    const Vec3& getSpawnPositionOffset() const { return m_spawnPositionOffset; }

protected:
    ~SpawnPoint() override = default;

private:
    Vec3 m_spawnRotation;
    Vec3 m_spawnPositionOffset;
    float m_spawnPreventionDelay;
    uint32_t m_spawnId;
    // The first spawn is allowed at time 0.
    float m_lastSpawnTime;
};
static_assert(fitsObjectPool<SpawnPoint>, "SpawnPoint is larger than an object pool element");

} // namespace tovi::kov2::world
