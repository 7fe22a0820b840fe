/*
 * The objects a side's force map reads, from the AI's information grids:
 * the neutral side's unit and other grids, then the side's own, whose
 * records that have faded below a value of 0.1 are taken out of the grid
 * instead of being read. A record's value is its temperature (1 for a live
 * record, fading for one known from earlier sightings).
 *
 *     AIGridMapSource source;
 *     map.update(source, owner, share);
 */
#pragma once

#include "AIStrategicMap/SAIMap.h"

namespace tovi::tw {

class Information;

class AIGridMapSource final : public ISAIMapSource {
public:
    void collectHandles(int32_t side, std::vector<int32_t>& handles) override;
    void describe(int32_t handle, int32_t side, std::vector<SAIMapObject>& objects) override;

    // What the map reads of one record; false when the record has no AI object.
    static bool describeRecord(const Information& info, int32_t handle, SAIMapObject& out);
};

} // namespace tovi::tw
