/*
 * Constructs the static response; its other behaviour is inline or inherited.
 */
#include "Engine/WorldPhysics/StaticResponse.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::world {

StaticResponse::StaticResponse() : ContactlessResponse(DTError) {}

} // namespace tovi::kov2::world
