/*
 * Keeps a register of spawn points and chooses among those that are not blocked at a given time.
 * The map holds plain pointers and takes no reference, so a point has to be removed before it is
 * destroyed. Both ways of choosing scan the whole map, in rising id order.
 */
#include "Engine/WorldObject/SpawnPointManager.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

namespace {

// Gives null for a spawn point without the object interface; addSpawnPoint refuses such a point,
// as it has no position to measure from.
IObject* objectOf(ISpawnPoint* spawnPoint) { return static_cast<IObject*>(spawnPoint->queryInterface(IObject::c_iid)); }

} // namespace

bool SpawnPointManager::addSpawnPoint(ISpawnPoint* spawnPoint)
{
    if (spawnPoint == nullptr || objectOf(spawnPoint) == nullptr)
        return false;
    // A point with an id already in use takes the place of the earlier one.
    m_spawnPoints[spawnPoint->getSpawnId()] = spawnPoint;
    return true;
}

ISpawnPoint* SpawnPointManager::removeSpawnPoint(ISpawnPoint* spawnPoint)
{
    if (spawnPoint == nullptr)
        return nullptr;
    auto it = m_spawnPoints.find(spawnPoint->getSpawnId());
    // The id alone is not enough: if B replaced A under id 7, removing A returns null and B stays.
    if (it == m_spawnPoints.end() || it->second != spawnPoint)
        return nullptr;
    m_spawnPoints.erase(it);
    return spawnPoint;
}

ISpawnPoint* SpawnPointManager::findSpawnPoint(uint32_t spawnId)
{
    auto it = m_spawnPoints.find(spawnId);
    return it != m_spawnPoints.end() ? it->second : nullptr;
}

ISpawnPoint* SpawnPointManager::removeSpawnPointById(uint32_t spawnId)
{
    auto it = m_spawnPoints.find(spawnId);
    if (it == m_spawnPoints.end())
        return nullptr;
    ISpawnPoint* spawnPoint = it->second;
    m_spawnPoints.erase(it);
    return spawnPoint;
}

ISpawnPoint* SpawnPointManager::pickRandomFreeSpawnPoint(float time)
{
    std::vector<ISpawnPoint*> free;
    free.reserve(m_spawnPoints.size());
    for (auto& [id, spawnPoint] : m_spawnPoints)
        if (!spawnPoint->isSpawnBlocked(time))
            free.push_back(spawnPoint);
    if (free.empty())
        return nullptr;
    // The list must not be empty here, or the modulo divides by zero. With 5 free points, a rand
    // of 17 picks index 2.
    return free[static_cast<size_t>(std::rand()) % free.size()];
}

ISpawnPoint* SpawnPointManager::findNearestFreeSpawnPoint(const Vec3& position, float time)
{
    ISpawnPoint* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto& [id, spawnPoint] : m_spawnPoints) {
        if (spawnPoint->isSpawnBlocked(time))
            continue;
        IObject* object = objectOf(spawnPoint);
        if (object == nullptr)
            continue;
        float d = distanceSquared(object->getAbsolutePosition(), position);
        // Strictly nearer: of equal ones the lowest spawn id stays.
        if (d < best) {
            best = d;
            nearest = spawnPoint;
        }
    }
    return nearest;
}

ISpawnPoint* SpawnPointManager::findNearestFreeSpawnPoint(IObject* object, float time)
{
    return object != nullptr ? findNearestFreeSpawnPoint(object->getAbsolutePosition(), time) : nullptr;
}

} // namespace tovi::kov2::world
