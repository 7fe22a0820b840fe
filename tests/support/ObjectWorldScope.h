/*
 * An object manager for a test while the program has none, so that the
 * objects the test makes can be named by id (ObjectRef) and their deletion
 * read as such; a manager already running is used as it is:
 *
 *     ObjectWorldScope objects;
 *     VehicleDouble jeep;                  // enters the manager
 */
#pragma once

#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectManager.h"

namespace halvo::test {

class ObjectWorldScope {
public:
    ObjectWorldScope()
    {
        if (tovi::kov2::world::objectManager == nullptr) {
            m_own = new tovi::kov2::world::ObjectManager();
            tovi::kov2::world::objectManager = m_own;
        }
    }
    ~ObjectWorldScope()
    {
        if (m_own != nullptr) {
            tovi::kov2::world::objectManager = nullptr;
            m_own->release();
        }
    }
    ObjectWorldScope(const ObjectWorldScope&) = delete;
    ObjectWorldScope& operator=(const ObjectWorldScope&) = delete;

private:
    tovi::kov2::world::ObjectManager* m_own = nullptr;
};

} // namespace halvo::test
