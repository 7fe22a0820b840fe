#include "Engine/WorldObjTemplBase/EntryPoint.h"

#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

IObjectTemplate* EntryPointTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* EntryPointTemplate::createObject() { return new EntryPoint(this); }

bool EntryPointTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    LineWriter(text).number("ObjectTemplate.setEntryRadius", m_entryRadius);
    return writeBlock(stream, text);
}

EntryPoint::EntryPoint(EntryPointTemplate* objectTemplate) : SimpleObject(objectTemplate)
{
    setFlags(OFInUpdateList, 0);
}

IBase* EntryPoint::queryInterface(uint32_t iid)
{
    if (iid == IEntryPoint::c_iid)
        return static_cast<IEntryPoint*>(this);
    return SimpleObject::queryInterface(iid);
}

void EntryPoint::updateInGroup(float, uint32_t)
{
    if (m_ownerSearched)
        return;
    // Once: the entry point is part of its vehicle by its first update.
    m_owner = static_cast<IPlayerControlObject*>(findPlayerControlObject(static_cast<IObject*>(this)));
    m_ownerSearched = true;
    setFlags(0, OFInUpdateList);
}

bool EntryPoint::enter(IPlayer*, int32_t*)
{
    return m_owner == nullptr || !m_owner->isOccupied();
}

} // namespace tovi::kov2::world
