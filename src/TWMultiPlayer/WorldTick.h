// The object-tree walks of the world tick (WorldTick.cpp), shared by the
// game server and the client's prediction.
#pragma once

#include <cstdint>

namespace tovi::kov2::world {
class IObject;
}

namespace tovi::tw {

// The object-tree walks: an object, then depth first its children. The
// update, physics and collision walks never enter a child with flag
// OFRemoved and, unless all is set, no soldier or vehicle below; the mode,
// marker and reset walks, unless all is set, no player control object below.
constexpr int32_t c_playerTreeMode = 10;
// Each object in the update list gets its handle update, and a vehicle's seated soldier too.
void handleUpdateTree(kov2::world::IObject* object, uint32_t updateFlags, float dt, bool all);
// Children first, then the object's own physics node.
void physicsTree(kov2::world::IObject* object, float dt, bool all);
// The collision test of each collidable object with a response.
void collisionTree(kov2::world::IObject* object, float dt, bool all);
// Mode 10: the object manager's pass leaves the tree to the player's tick.
void setObjectTreeMode(kov2::world::IObject* object, bool all);
void clearObjectTreeMode(kov2::world::IObject* object, bool all);
void resetObjectTreePhysics(kov2::world::IObject* object, bool all);
// Every networkable of the tree takes what its reads bring (hit points, rest
// state) instead of keeping its object's own values: the client's ghosts.
void clearObjectTreeMarker(kov2::world::IObject* object, bool all);
bool isObjectTreeModeSet(kov2::world::IObject* object);
// A root or player control object leaves (or rejoins) the walks and the object manager's pass.
void markSeparateObject(kov2::world::IObject* object);
void unmarkSeparateObject(kov2::world::IObject* object);

} // namespace tovi::tw
