/*
 * Answers questions about an information record by going through its AI object to the object's
 * plug-ins and their templates. Secondary objects are walked with a first and next pair that share
 * the caller's iterator, where -1 marks the end. findVehicle joins both: it moves from any part to
 * the primary's record, then tests that and each secondary for an occupied vehicle.
 */
#include "AI/InformationAccessors.h"

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPlayerControlObject.h"

namespace tovi::tw::AI {

namespace {

constexpr const char* c_accessorSource = "AI\\Information";

// The record's AI object's plug-in of the kind, reported when missing. Each
// plug-in class makes itself of one kind and the object keeps it in that
// kind's slot, so the slot's type is known.
template <class PlugIn>
const PlugIn* plugInOf(const Information& info, int32_t kind, const char* expression)
{
    AIObject* object = info.getAIObject();
    const auto* plugIn = object != nullptr ? static_cast<const PlugIn*>(object->getPlugIn(kind)) : nullptr;
    // A record without an AI object ends here too and is reported in the same way as a missing
    // plug-in.
    if (plugIn == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_accessorSource, __LINE__, expression) << "Missing plug-in " << kind;
    return plugIn;
}

int32_t handleOf(AIObject* secondary, int32_t side, int32_t& iterator)
{
    if (secondary == nullptr) {
        // The end shows in the iterator, so loops must test that and not the returned handle.
        iterator = -1;
        return -1;
    }
    return int32_t(secondary->getInformation(side));
}

} // namespace

kov2::Vec3 getControlVector1(const Information& info)
{
    const auto* plugIn = plugInOf<AIObjectControlInfo>(info, PKControlInfo, "controlInfo");
    return plugIn != nullptr && plugIn->getTemplate() != nullptr ? plugIn->getTemplate()->m_cameraMinRotation
                                                                 : kov2::Vec3();
}

kov2::Vec3 getControlVector2(const Information& info)
{
    const auto* plugIn = plugInOf<AIObjectControlInfo>(info, PKControlInfo, "controlInfo");
    return plugIn != nullptr && plugIn->getTemplate() != nullptr ? plugIn->getTemplate()->m_cameraMaxRotation
                                                                 : kov2::Vec3();
}

int32_t getFirstSecondaryInfo(const Information& info, int32_t& iterator, int32_t side)
{
    AIObject* object = info.getAIObject();
    if (object == nullptr) {
        iterator = -1;
        return -1;
    }
    // The iterator goes by reference, so handleOf works on the value getFirstSecondary has left in
    // it.
    return handleOf(object->getFirstSecondary(iterator), side, iterator);
}

int32_t getNextSecondaryInfo(const Information& info, int32_t& iterator, int32_t side)
{
    AIObject* object = info.getAIObject();
    if (object == nullptr) {
        iterator = -1;
        return -1;
    }
    return handleOf(object->getNextSecondary(iterator), side, iterator);
}

int32_t getUnitVehicleType(const Information& info)
{
    const auto* plugIn = plugInOf<AIObjectUnit>(info, PKUnit, "unit");
    return plugIn != nullptr && plugIn->getTemplate() != nullptr ? plugIn->getTemplate()->m_equipmentType : -1;
}

bool getUnitValue(const Information& info)
{
    if (plugInOf<AIObjectUnit>(info, PKUnit, "unit") == nullptr)
        return false;
    // The AI object needs no null test here, because plugInOf returns null without one. The world
    // object may still be null, which reads as unoccupied.
    kov2::world::IObject* object = info.getAIObject()->getObject();
    auto* vehicle = object != nullptr ? static_cast<kov2::world::IPlayerControlObject*>(
                                                 object->queryInterface(kov2::world::IPlayerControlObject::c_iid))
                                           : nullptr;
    return vehicle != nullptr && vehicle->isOccupied();
}

bool findVehicle(uint32_t information, int32_t side)
{
    // A missing manager also gives a null record and returns below, so later lines use the manager
    // untested.
    Information* info = informationManager != nullptr ? informationManager->getInformation(information) : nullptr;
    if (info == nullptr)
        return false;
    AIObject* object = info->getAIObject();
    // Occupancy is searched from the primary, so asking about a secondary covers its siblings as
    // well. If the primary's handle yields no record for this side, the answer is false.
    if (object != nullptr && !object->isPrimary() && object->getPrimary() != nullptr)
        info = informationManager->getInformation(object->getPrimary()->getInformation(side));
    if (info == nullptr || info->getPlugIn(IPIIndexUnit) == nullptr)
        return false;
    if (getUnitValue(*info))
        return true;
    int32_t iterator = -1;
    for (int32_t handle = getFirstSecondaryInfo(*info, iterator, side); iterator != -1;
         handle = getNextSecondaryInfo(*info, iterator, side)) {
        // A handle of -1 with a live iterator skips this secondary and the walk goes on.
        Information* secondary = handle != -1 ? informationManager->getInformation(uint32_t(handle)) : nullptr;
        // The unit slot is tested first to keep parts without a unit away from getUnitValue, which
        // reports a missing plug-in.
        if (secondary != nullptr && secondary->getPlugIn(IPIIndexUnit) != nullptr && getUnitValue(*secondary))
            return true;
    }
    return false;
}

int32_t getMobileVehicleNumber(const Information& info)
{
    // Both a missing plug-in and a missing template give -1, but only the missing plug-in is
    // reported.
    const auto* plugIn = plugInOf<AIObjectMobile>(info, PKMobile, "mobile");
    return plugIn != nullptr && plugIn->getTemplate() != nullptr ? plugIn->getTemplate()->m_vehicleNumber : -1;
}

} // namespace tovi::tw::AI
