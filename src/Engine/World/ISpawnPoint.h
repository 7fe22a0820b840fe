/*
 * Spawn points and their register.
 *
 * A spawn point (ISpawnPoint, 50300) is a marker object that places objects,
 * usually soldiers, at itself; after each spawn it stays blocked for its
 * prevention delay. Asked for IObject (50040) it gives its object. The spawn
 * point manager (world::spawnPointManager, WorldManagers.h) files spawn
 * points by spawn id; spawn points file themselves when they are initialised
 * and withdraw before they are destroyed:
 *
 *     world::spawnPointManager->addSpawnPoint(point);
 *     if (!point->isSpawnBlocked(now))
 *         point->spawn(soldier, now);
 *     world::spawnPointManager->removeSpawnPoint(point);
 *
 * The manager keeps plain pointers. The engine's manager serves until the
 * game replaces it with its own (createSpawnPointManager).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

class IObject;

class ISpawnPoint : public IBase {
public:
    static constexpr uint32_t c_iid = 50300;

    virtual uint32_t getSpawnId() = 0;
    // Places the object at the spawn point; false, and nothing changed, for
    // no object or while the spawn point is blocked.
    virtual bool spawn(IObject* object, float time) = 0;
    virtual bool isSpawnBlocked(float time) = 0;
    // A vehicle switches its own spawn points off while it is occupied;
    // kinds without the switch ignore it.
    virtual void setSpawnEnabled(bool) {}
    virtual bool isSpawnEnabled() { return true; }

protected:
    ~ISpawnPoint() = default;
};

class ISpawnPointManager : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidSpawnPointManager;

    // Files the spawn point under its spawn id, replacing an earlier one of
    // that id; false for null or a spawn point without an object.
    virtual bool addSpawnPoint(ISpawnPoint* spawnPoint) = 0;
    // The spawn point when it was filed under its id; else null, and the
    // entry stays.
    virtual ISpawnPoint* removeSpawnPoint(ISpawnPoint* spawnPoint) = 0;
    virtual void clear() = 0;
    virtual ~ISpawnPointManager() = default;
    // The editor's lines between spawn points and what they belong to, in
    // world space; a manager without them draws nothing.
    virtual void drawDebug() {}
};

} // namespace tovi::kov2::world
