/*
 * How the part templates give their objects their own physics nodes: the
 * node is stored on the object, which keeps the creation reference, and
 * listed with the physics node manager; removal undoes both.
 */
#pragma once

#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"

namespace tovi::kov2::world {

// Takes the node's creation reference; a null node (empty pool) does nothing.
void attachPartNode(IObject* object, IPhysicsNode* node);
void detachPartNode(IObject* object);

} // namespace tovi::kov2::world
