/*
 * The strategies' and situation values' view of the level's strategic
 * areas: it reads the strategic object manager's areas at each call, so it
 * follows areas as levels make and clear them. Linking this library
 * installs it; an index is the area's place in the manager's list.
 */
#pragma once

#include "AIStrategic/IStrategicAreaView.h"

namespace tovi::tw {

class AIStrategicArea;

class StrategicAreaView final : public IStrategicAreaView {
public:
    int32_t getObjectCount() const override;
    bool isArea(int32_t index) const override;
    std::string getName(int32_t index) const override;
    ai::MapStatus getStatus(int32_t index, int32_t side) const override;
    bool hasNeighbourWithStatus(int32_t index, ai::MapStatus status, int32_t side) const override;
    bool hasNeighbourOfWithStatus(int32_t index, ai::MapStatus status, int32_t side) const override;
    bool hasObjectTypeFlag(int32_t index, int32_t flag) const override;
    int32_t getNumberOfAssignedUnits(int32_t index, int32_t side) const override;
    bool isAttackMode(int32_t index, int32_t side) const override;
    int32_t setActiveArea(const std::string& name) override;

private:
    static AIStrategicArea* area(int32_t index);
};

namespace AI {
// The view the library installs.
StrategicAreaView& strategicAreaView();
} // namespace AI

} // namespace tovi::tw
