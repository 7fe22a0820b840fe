#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

uint32_t templateClassId(IObject* object)
{
    return object->getTemplate() != nullptr ? object->getTemplate()->getClassId() : 0;
}

IObject* searchByTemplateType(IObject* child, uint32_t classId, uint32_t stopClassId)
{
    if (child == nullptr)
        return nullptr;
    bool removed = (child->getFlags() & OFRemoved) != 0;
    if (!removed) {
        uint32_t id = templateClassId(child);
        if (id == stopClassId)
            return nullptr;
        if (id == classId)
            return child;
    }
    IObject* found = searchByTemplateType(child->getNextSibling(), classId, stopClassId);
    if (found == nullptr && !removed)
        found = searchByTemplateType(child->getFirstChild(), classId, stopClassId);
    return found;
}

} // namespace

const std::string& templateNameOf(const IObject* object)
{
    static const std::string none;
    return object->getTemplate() != nullptr ? object->getTemplate()->getName() : none;
}

IObject* asObject(IBase* p) { return p != nullptr ? static_cast<IObject*>(p->queryInterface(IObject::c_iid)) : nullptr; }

IBase* findPlayerControlObject(IBase* p)
{
    for (IObject* object = asObject(p); object != nullptr; object = object->getParent()) {
        if (IBase* control = object->queryInterface(c_iidPlayerControlObject))
            return control;
    }
    return nullptr;
}

IObject* getRootParent(IObject* object)
{
    if (object == nullptr)
        return nullptr;
    if ((object->getFlags() & OFIsRoot) != 0) {
        object->m_cachedRoot = object;
        return object;
    }
    if (object->m_cachedRoot == nullptr)
        object->m_cachedRoot = object->getParent() != nullptr ? getRootParent(object->getParent()) : object;
    return object->m_cachedRoot;
}

IBase* getRootObject(IBase* p)
{
    IObject* object = asObject(p);
    return object != nullptr ? getRootParent(object) : p;
}

IBase* findArmor(IBase* p)
{
    for (IObject* object = asObject(p); object != nullptr; object = object->getParent()) {
        if (IBase* armor = object->getComponent(c_iidArmor, c_iidArmor))
            return armor;
    }
    return nullptr;
}

geom::IGeometryInstance* findObjectGeometry(IObject* object, IObject** holder)
{
    if (object == nullptr)
        return nullptr;
    auto* geometry = static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry));
    if (geometry != nullptr && holder != nullptr)
        *holder = object;
    return geometry;
}

IBase* findGeometryInstance(IObject* object, IObject** holder)
{
    constexpr uint32_t c_iidCollisionLods = 0xD0867DFB;
    geom::IGeometryInstance* geometry = findObjectGeometry(object);
    IBase* instance = geometry != nullptr ? geometry->queryInterface(c_iidCollisionLods) : nullptr;
    if (instance != nullptr && holder != nullptr)
        *holder = object;
    return instance;
}

IObject* findChildByTemplateType(IObject* object, uint32_t classId, uint32_t stopClassId)
{
    return object != nullptr ? searchByTemplateType(object->getFirstChild(), classId, stopClassId) : nullptr;
}

} // namespace tovi::kov2::world
