/*
 * Feeds a strategic map from the information grids in two steps. collectHandles gathers the record
 * handles a side may read and purges that side's faded records on the way. describe then turns one
 * handle into map objects, the record itself first and its secondary records after it. Handles are
 * looked up again at that point, so a record that has gone in between yields nothing.
 */
#include "AI/AIGridMapSource.h"

#include <algorithm>

#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/AITemplatePlugIn.h"

namespace tovi::tw {

namespace {

// Faded records of the side's own grids leave them as the map reads them.
class FadedRecordFilter final : public AIInformationFilter {
public:
    // Accepting means removal here, because the filter is passed as the purge filter. A record at
    // exactly 0.1 stays.
    bool accept(const Information& info) const override { return info.getTemperature() < 0.1f; }
};

void appendGrid(AIInformationGrid* grid, std::vector<int32_t>& handles, const AIInformationFilter* purge)
{
    if (grid == nullptr)
        return;
    std::vector<uint32_t> found;
    // With no purge filter collectAll returns handles without looking at their records, so some
    // may be stale. recordOf and its callers deal with those.
    grid->collectAll(found, nullptr, purge);
    for (uint32_t handle : found)
        handles.push_back(int32_t(handle));
}

Information* recordOf(int32_t handle)
{
    // Map handles are signed, and a negative one means no record.
    return handle >= 0 && informationManager != nullptr ? informationManager->getInformation(uint32_t(handle))
                                                        : nullptr;
}

} // namespace

void AIGridMapSource::collectHandles(int32_t side, std::vector<int32_t>& handles)
{
    appendGrid(AI::informationGrid(0, true), handles, nullptr);
    appendGrid(AI::informationGrid(0, false), handles, nullptr);
    // Side 0 is the neutral side, whose grids were just read; going on would list each of its
    // handles twice.
    if (side == 0)
        return;
    const FadedRecordFilter faded;
    appendGrid(AI::informationGrid(side, true), handles, &faded);
    appendGrid(AI::informationGrid(side, false), handles, &faded);
}

void AIGridMapSource::describe(int32_t handle, int32_t side, std::vector<SAIMapObject>& objects)
{
    // Cleared before any test, so a handle that can't be described leaves an empty list and not
    // the previous result.
    objects.clear();
    Information* info = recordOf(handle);
    SAIMapObject object;
    if (info == nullptr || !describeRecord(*info, handle, object))
        return;
    objects.push_back(object);
    int32_t iterator = -1;
    // The iterator ends the walk, not the handle: -1 in it means there are no more secondary
    // records. A secondary record that is gone or has no AI object is skipped and the walk goes
    // on.
    for (int32_t h = AI::getFirstSecondaryInfo(*info, iterator, side); iterator != -1;
         h = AI::getNextSecondaryInfo(*info, iterator, side)) {
        Information* secondary = recordOf(h);
        if (secondary != nullptr && describeRecord(*secondary, h, object))
            objects.push_back(object);
    }
}

bool AIGridMapSource::describeRecord(const Information& info, int32_t handle, SAIMapObject& out)
{
    AIObject* object = info.getAIObject();
    if (object == nullptr)
        return false;
    // Starts from defaults because describe reuses one object for several records. Otherwise the
    // speed or strengths of one record would show up in the next that lacks them.
    out = SAIMapObject();
    const kov2::Vec3 position = info.getPosition();
    out.x = position.x;
    out.z = position.z;
    out.side = info.getOwnerSide();
    out.types = uint32_t(info.getTypes());
    out.value = info.getTemperature();
    out.basicTemperature = info.getBasicTemp();
    out.handle = handle;
    if (const AITemplate* t = object->getAITemplate())
        out.name = t->getName();
    // The cast relies on the plug-in index matching the type; the same holds for the physical and
    // unit plug-ins below.
    if (const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile))) {
        out.mobile = true;
        out.speed = mobile->getSpeed();
    }
    if (const auto* physical = static_cast<const AIObjectPhysical*>(object->getPlugIn(PKPhysical)))
        if (physical->getTemplate() != nullptr)
            out.strengthType = physical->getTemplate()->getStrType();
    if (const auto* unit = static_cast<const UnitInformation*>(info.getPlugIn(IPIIndexUnit))) {
        out.hasUnit = true;
        out.unitCheck = AI::getUnitValue(info);
        const std::vector<float>& battle = unit->getBattleStrengths();
        // Copies no more than the shorter of the two holds. Surplus strengths are dropped, and
        // places without one keep their defaults.
        std::copy_n(battle.begin(), std::min(battle.size(), out.battle.size()), out.battle.begin());
        const std::vector<float>& strategic = unit->getStrategicStrengths();
        std::copy_n(strategic.begin(), std::min(strategic.size(), out.strategic.size()), out.strategic.begin());
    }
    return true;
}

} // namespace tovi::tw
