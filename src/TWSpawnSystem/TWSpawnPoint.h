/*
 * The game's spawn points: template class "SpawnPoint" (class id 38045) and
 * its objects. An object files itself into its template's spawn group when
 * it is initialised (creating the group when needed) and leaves it when it
 * is destroyed; every move or flag change marks the group's position stale.
 * The spawn groups ask each point whether a player may enter the world
 * there now (canSpawn):
 *
 *     ObjectTemplate.create SpawnPoint Base1
 *     ObjectTemplate.setGroup 3
 *     ObjectTemplate.setEnterOnSpawn 1
 *
 * Spawn points are filed only while world::spawnPointManager holds the
 * game's manager (TWSpawnPointManager.h); with any other they log a warning
 * and stay out of every group.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"

namespace tovi::kov2::world {

class TWSpawnPointTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassGameSpawnPoint;
    static constexpr const char* c_classIdentifier = "tovi.tw.TWSpawnPoint";
    static constexpr const char* c_className = "SpawnPoint";
    static constexpr float c_noMinSpawnHeight = -1.0f;

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // Reports a missing or too large group, then makes the object in any case.
    IObject* createObject() override;
    // The SimpleObject lines, then all eight spawn lines; never the minimum height.
    bool save(IStream* stream) override;

    Vec3 m_spawnRotation;
    Vec3 m_spawnPositionOffset;
    float m_spawnPreventionDelay = 0.0f;
    uint32_t m_spawnId = 0;
    int32_t m_group = -1;
    bool m_enterOnSpawn = false;
    bool m_aiEnterOnSpawn = false;
    bool m_spawnAsParaTroper = false;
    float m_minSpawnHeight = c_noMinSpawnHeight;

protected:
    ~TWSpawnPointTemplate() override = default;
};

class TWSpawnPoint : public SimpleObject, public ISpawnPoint {
public:
    explicit TWSpawnPoint(TWSpawnPointTemplate* objectTemplate);

    int addRef() override { return SimpleObject::addRef(); }
    int release() override { return SimpleObject::release(); }
    IBase* queryInterface(uint32_t iid) override;

    void init() override;
    void destroy() override;
    void setFlags(uint32_t set, uint32_t clear) override;
    void setAbsolutePosition(const Vec3& position) override;

    uint32_t getSpawnId() override { return m_spawnId; }
    // placeObject; the time is not read.
    bool spawn(IObject* object, float) override { return placeObject(object); }
    // isSpawnPrevented; the game clock counts, not the time given.
    bool isSpawnBlocked(float) override { return isSpawnPrevented(); }
    void setSpawnEnabled(bool on) override { m_enabled = on; }
    bool isSpawnEnabled() override { return m_enabled; }

    // Moves the object to the spawn point; false for no object.
    bool placeObject(IObject* object);
    // While the prevention delay since the last spawn has not passed on the game clock.
    bool isSpawnPrevented();
    // Whether a player of the kind may enter here for the group's team.
    bool canSpawn(bool isAI, int32_t team);
    // The vehicle whose free entry point a spawning player would take; null for none.
    IObject* findVehicleToEnter(bool isAI, int32_t team);

    TWSpawnPointTemplate* spawnTemplate() const { return static_cast<TWSpawnPointTemplate*>(m_template); }
    int32_t getGroupNumber() const { return spawnTemplate()->m_group; }

protected:
    ~TWSpawnPoint() override = default;

private:
    void touchOwnGroup();
    // The radius of the vehicle search, or a negative value when none is made.
    float vehicleSearchRadius(bool isAI) const;

    uint32_t m_spawnId;
    float m_spawnPreventionDelay;
    double m_lastSpawnTime;
    bool m_enabled = true;
};
static_assert(fitsObjectPool<TWSpawnPoint>, "TWSpawnPoint is larger than an object pool element");

} // namespace tovi::kov2::world
