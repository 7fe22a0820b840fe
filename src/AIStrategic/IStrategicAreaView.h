/*
 * What strategies, their conditions and a side's situation values ask of the
 * level's strategic objects: how many there are, which are areas, an area's
 * status and neighbours for a side, its object-type flags, and selecting an
 * area by name. The strategic object manager answers through an adapter that
 * the AI installs; with none installed every lookup finds nothing.
 *
 *     AI::setStrategicAreaView(&adapter);        // after the areas exist
 *     int32_t index = AI::getStrategicAreaView()->setActiveArea("Mid");
 */
#pragma once

#include <cstdint>
#include <string>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class IStrategicAreaView {
public:
    virtual ~IStrategicAreaView() = default;
    // Strategic objects by index, 0 to count - 1.
    virtual int32_t getObjectCount() const = 0;
    // True for an object of the area class.
    virtual bool isArea(int32_t index) const = 0;
    virtual std::string getName(int32_t index) const = 0;
    // The status of the area for the side (1 or 2).
    virtual ai::MapStatus getStatus(int32_t index, int32_t side) const = 0;
    // A neighbour the area names has the status for the side.
    virtual bool hasNeighbourWithStatus(int32_t index, ai::MapStatus status, int32_t side) const = 0;
    // An area that names this one as neighbour has the status for the side.
    virtual bool hasNeighbourOfWithStatus(int32_t index, ai::MapStatus status, int32_t side) const = 0;
    virtual bool hasObjectTypeFlag(int32_t index, int32_t flag) const = 0;
    virtual int32_t getNumberOfAssignedUnits(int32_t index, int32_t side) const = 0;
    virtual bool isAttackMode(int32_t index, int32_t side) const = 0;
    // Makes the named area the active one; its index, or -1 when there is none.
    virtual int32_t setActiveArea(const std::string& name) = 0;
};

namespace AI {

// Not owned; null uninstalls.
void setStrategicAreaView(IStrategicAreaView* view);
IStrategicAreaView* getStrategicAreaView();

} // namespace AI

} // namespace tovi::tw
