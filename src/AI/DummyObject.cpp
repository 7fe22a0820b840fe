#include "AI/DummyObject.h"

namespace tovi::tw {

using kov2::world::IObject;
using kov2::world::IObjectTemplate;

IObjectTemplate* DummyObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : nullptr;
}

// From the object pool, through the object's own operator new.
IObject* DummyObjectTemplate::createObject() { return new DummyObject(this); }

kov2::IBase* DummyObject::queryInterface(uint32_t iid)
{
    if (iid == kov2::IBase::c_iid || iid == IObject::c_iid)
        return static_cast<IObject*>(this);
    return nullptr;
}

} // namespace tovi::tw
