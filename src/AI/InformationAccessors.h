/*
 * Plug-in values read straight from an information record: the record's AI
 * object's plug-in of the kind named answers. Callers that hold a record
 * (behaviours, plans, pathfinding) use these rather than asking the AI
 * object for its plug-ins. A missing plug-in is reported and reads as the
 * neutral value.
 *
 *     int32_t iterator = -1;
 *     for (int32_t h = AI::getFirstSecondaryInfo(info, iterator, side); h != -1;
 *          h = AI::getNextSecondaryInfo(info, iterator, side)) ...
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Information;

namespace AI {

// The ControlInfo template's camera minimum (1) and maximum (2) rotation, radians.
kov2::Vec3 getControlVector1(const Information& info);
kov2::Vec3 getControlVector2(const Information& info);
// The first secondary of the record's object and its handle for the side;
// -1, with the iterator -1, when there is none.
int32_t getFirstSecondaryInfo(const Information& info, int32_t& iterator, int32_t side);
// The next one; -1, with the iterator -1, once the secondaries are over.
int32_t getNextSecondaryInfo(const Information& info, int32_t& iterator, int32_t side);
// The Unit template's equipment type.
int32_t getUnitVehicleType(const Information& info);
// Whether a player occupies the unit's object (its Unit plug-in must exist).
bool getUnitValue(const Information& info);
// The record's object, its primary (for the side) or one of the primary's
// secondaries is a unit a player occupies; false for a stale handle.
bool findVehicle(uint32_t information, int32_t side);
// The Mobile template's vehicle number.
int32_t getMobileVehicleNumber(const Information& info);

} // namespace AI

} // namespace tovi::tw
