#include "Engine/Math/Debug.h"

#include "Engine/Core/DebugMessage.h"

#include <cmath>

namespace tovi::kov2 {

bool checkVec3ForNan(const Vec3& v)
{
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
        return false;
    // The fixed line keeps the message key stable for log filters.
    DebugMessage(DTWarning, "Engine\\Math\\Debug", 15) << "checkVec3ForNan";
    return true;
}

} // namespace tovi::kov2
