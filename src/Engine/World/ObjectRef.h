/*
 * A reference to a world object that may outlive the object: its id and the
 * world generation it was made in, looked up at each use. The object manager
 * restarts ids when it clears the world, so the generation tells an old id
 * from a new object's. get() is null once the object is freed or destroyed:
 *
 *     world::ObjectRef m_target;                // a member kept across frames
 *     m_target = vehicle;
 *     if (world::IObject* target = m_target.get())
 *         target->handleEvent(5, nullptr);
 *
 * The lifetime rule this serves is in IObjectManager.h.
 */
#pragma once

#include <cstdint>

#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(IObject* object) { *this = object; }

    ObjectRef& operator=(IObject* object)
    {
        if (object == nullptr || objectManager == nullptr) {
            m_id = 0;
            m_generation = 0;
        } else {
            m_id = object->getId();
            m_generation = objectManager->getWorldGeneration();
        }
        return *this;
    }

    // The live object, or null.
    IObject* get() const
    {
        if (m_id == 0 || objectManager == nullptr || objectManager->getWorldGeneration() != m_generation)
            return nullptr;
        IObject* object = objectManager->getRegisteredObject(m_id);
        return object != nullptr && (object->getFlags() & OFIsActive) != 0 ? object : nullptr;
    }

    // The interface of the live object, or null.
    template <class T>
    T* as() const
    {
        IObject* object = get();
        return object != nullptr ? static_cast<T*>(object->queryInterface(T::c_iid)) : nullptr;
    }

    void reset() { *this = nullptr; }
    // The id it was set to, live or not; 0 when unset.
    uint32_t id() const { return m_id; }
    // True when it names this object (null matches an unset or a dead reference).
    bool refersTo(IObject* object) const { return get() == object; }

private:
    uint32_t m_id = 0;
    uint32_t m_generation = 0;
};

} // namespace tovi::kov2::world
