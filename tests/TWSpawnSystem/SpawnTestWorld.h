/*
 * A template test world with the material and spawn systems and the game's
 * spawn point manager in world::spawnPointManager, as start-up leaves it.
 * Stand-ins: entry points are the objects of entries() (the nearest one in
 * radius is found, whatever the team); control points name the group
 * controlPointGroup() holds for their object id.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/World/WorldManagers.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"

namespace tovi::kov2 {
IModule* createModule_TWMaterialSystem();
IModule* createModule_TWSpawnSystem();
} // namespace tovi::kov2

namespace halvo::test {

inline std::vector<IObject*>& entries()
{
    static std::vector<IObject*> list;
    return list;
}

inline std::map<uint32_t, int32_t>& controlPointGroup()
{
    static std::map<uint32_t, int32_t> groups;
    return groups;
}

inline IObject* nearestEntry(const Vec3& position, int32_t, float radius, int32_t)
{
    IObject* best = nullptr;
    float bestDistance = radius;
    for (IObject* entry : entries()) {
        float d = (entry->getAbsolutePosition() - position).length();
        if (d <= bestDistance) {
            bestDistance = d;
            best = entry;
        }
    }
    return best;
}

inline int32_t controlPointGroupOf(IObject* controlPoint)
{
    auto it = controlPointGroup().find(controlPoint->getId());
    return it != controlPointGroup().end() ? it->second : -1;
}

class SpawnTestWorld {
public:
    explicit SpawnTestWorld(bool gameManager = true)
    {
        if (gameManager)
            createSpawnPointManager(TWSpawnPointManager::c_classId);
        setEntryPointFinder(&nearestEntry);
        setControlPointGroupReader(&controlPointGroupOf);
    }
    ~SpawnTestWorld()
    {
        setEntryPointFinder(nullptr);
        setControlPointGroupReader(nullptr);
        entries().clear();
        controlPointGroup().clear();
    }
    SpawnTestWorld(const SpawnTestWorld&) = delete;
    SpawnTestWorld& operator=(const SpawnTestWorld&) = delete;

    static TWSpawnPointManager& manager() { return *getSpawnPointManager(); }

    static TWSpawnPointTemplate* spawnTemplate(const std::string& name, int32_t group)
    {
        auto* t = dynamic_cast<TWSpawnPointTemplate*>(
            objectTemplateManager->createTemplateByClassName("SpawnPoint", name));
        if (t != nullptr)
            t->m_group = group;
        return t;
    }

    // An object of the template placed at the position and initialised.
    static IObject* place(IObjectTemplate* t, const Vec3& position)
    {
        IObject* object = t->createObject();
        object->setAbsolutePosition(position);
        object->init();
        return object;
    }
    static TWSpawnPoint* placePoint(TWSpawnPointTemplate* t, const Vec3& position)
    {
        return dynamic_cast<TWSpawnPoint*>(place(t, position));
    }

    TemplateTestWorld world{{createModule_TWMaterialSystem(), createModule_TWSpawnSystem()}};
};

} // namespace halvo::test
