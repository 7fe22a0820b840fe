/*
 * The engine's spawn point manager (class 50311), the "SpawnPointManager"
 * singleton until the game puts its own in its place: a flat register of
 * spawn points by spawn id (World/ISpawnPoint.h), one per id, with two ways
 * to choose a free one (not blocked at the given time): at random, or the
 * nearest to a position, the lowest spawn id winning a tie.
 */
#pragma once

#include <cstdint>
#include <map>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ISpawnPoint.h"

namespace tovi::kov2::world {

class SpawnPointManager : public RefCounted<ISpawnPointManager> {
public:
    static constexpr uint32_t c_classId = c_classIdSpawnPointManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.SpawnPointManager.Standard";

    bool addSpawnPoint(ISpawnPoint* spawnPoint) override;
    ISpawnPoint* removeSpawnPoint(ISpawnPoint* spawnPoint) override;
    void clear() override { m_spawnPoints.clear(); }

    ISpawnPoint* findSpawnPoint(uint32_t spawnId);
    ISpawnPoint* removeSpawnPointById(uint32_t spawnId);
    // One of the free spawn points, by the C library's rand; null when none is free.
    ISpawnPoint* pickRandomFreeSpawnPoint(float time);
    ISpawnPoint* findNearestFreeSpawnPoint(const Vec3& position, float time);
    // Null for no object.
    ISpawnPoint* findNearestFreeSpawnPoint(IObject* object, float time);

private:
    std::map<uint32_t, ISpawnPoint*> m_spawnPoints;
};

} // namespace tovi::kov2::world
