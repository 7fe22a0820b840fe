/*
 * Operations on an object and its hierarchy that need nothing but IObject:
 * the matrix in the parent's frame, the rotation set on it, and flags set on
 * a whole subtree, the owner of its geometry. The console's Object commands and the physics use them.
 *
 *     setFlagsRecursive(parent, 0, OFVisible);        // hides the whole hierarchy
 *     setObjectRotation(object, Vec3(90, 0, 0));      // yaw 90 degrees, position kept
 */
#pragma once

#include <cstdint>

#include "Engine/World/IObject.h"

namespace tovi::kov2::geom {
class IGeometryInstance;
}

namespace tovi::kov2::world {

// The matrix in the parent's frame: relative with a parent, else absolute.
const Mat4& getWorldMatrix(IObject* object);
void setWorldMatrix(IObject* object, const Mat4& matrix);
// Replaces the rotation of the world matrix; yaw, pitch and roll in degrees.
void setObjectRotation(IObject* object, const Vec3& yawPitchRoll);
// Turns the absolute matrix about one of the object's own axes (row 0, 1 or
// 2 of that matrix), in place; degrees.
void turnAboutOwnAxis(IObject* object, int row, float degrees);
// setFlags on the object and, depth first, on everything below it.
void setFlagsRecursive(IObject* object, uint32_t set, uint32_t clear);
// The geometry that carries the object: its own, else that of the nearest
// object above it whose template is a LOD object, class 38065 or a player
// control object; null when none. Its box is in that owner's own frame.
// holder, when given, receives the object whose geometry it is.
geom::IGeometryInstance* findOwnerLodObject(IObject* object, IObject** holder = nullptr);

} // namespace tovi::kov2::world
