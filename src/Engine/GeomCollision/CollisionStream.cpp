/*
 * Turns a failed count check in readMeshArray into one warning, and its false result lets the
 * caller log and return in one statement.
 */
#include "Engine/GeomCollision/CollisionStream.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::geom {

bool refuseMeshData(const char* mesh, const char* what, const char* name)
{
    DebugMessage message(DTWarning, "Engine\\GeomCollision\\CollisionStream", __LINE__);
    message << "Invalid " << mesh << " data: " << what;
    // A null name, the default, ends the message after what.
    if (name != nullptr)
        message << " " << name;
    return false;
}

} // namespace tovi::kov2::geom
