/*
 * Helpers that the objects made by templates share. createNetworkable gives
 * an object the networkable its template names; object classes call it from
 * their createNetworkable hook with their networkable class:
 *
 *     void Turret::createNetworkable() { world::createNetworkable(this, c_classIdRotationalBundleNetworkable); }
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::world {

class IObject;

// Attaches a networkable of the class, bound to the info the object's
// template names. True, attaching nothing, when the template names no info;
// false, with a Warning, when the class or the info cannot be had.
bool createNetworkable(IObject* object, uint32_t classId);

} // namespace tovi::kov2::world
