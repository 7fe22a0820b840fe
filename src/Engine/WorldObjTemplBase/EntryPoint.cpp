/*
 * Lets a player take a place in a vehicle: the first update looks for the owner among the entry
 * point and its parents, and enter and exit keep a single occupant, whose reference is held until
 * he leaves or the entry point is destroyed.
 */
#include "Engine/WorldObjTemplBase/EntryPoint.h"

#include "Engine/WorldObjTemplBase/TemplateLines.h"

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
    for (IObject* object = this; object != nullptr; object = object->getParent())
        if (object->queryInterface(IPlayerControlObject::c_iid) != nullptr) {
            m_owner = object;
            break;
        }
    // Set even when no owner was found, so the search is not repeated and the entry point can
    // leave the update list it joined in the constructor.
    m_ownerSearched = true;
    setFlags(0, OFInUpdateList);
}

bool EntryPoint::enter(IPlayer* player, int32_t*)
{
    if (IPlayerControlObject* owner = getOwner(); owner != nullptr && owner->isOccupied())
        return false;
    if (m_occupant && m_occupant.get() != player)
        return false;
    // Added before reset lets go of the old reference, so an occupant who enters again cannot lose
    // his last one.
    if (player != nullptr)
        player->addRef();
    m_occupant.reset(player);
    return true;
}

bool EntryPoint::exit(IPlayer* player)
{
    // A player who is not the occupant changes nothing, yet the answer is still true.
    if (player == m_occupant.get())
        m_occupant.reset();
    return true;
}

void EntryPoint::destroy()
{
    // The player's leaving calls exit; the reference is kept until he is out.
    RefPtr<IPlayer> occupant = m_occupant;
    if (occupant)
        occupant->setVehicle(nullptr, -1);
    m_occupant.reset();
    SimpleObject::destroy();
}

} // namespace tovi::kov2::world
