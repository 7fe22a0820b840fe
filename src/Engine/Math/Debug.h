/*
 * Debug checks on math values.
 */
#pragma once

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// True, after a Warning message "checkVec3ForNan", when any component of v is
// infinite or not a number. Callers guard stored positions with it.
bool checkVec3ForNan(const Vec3& v);

} // namespace tovi::kov2
