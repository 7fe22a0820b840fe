/*
 * The physics module's answer to what object templates ask of it
 * (WorldObjTemplBase/TemplateComponents.h): nodes and responses of the kind
 * a template chooses, from the module's pools, and their entries with the
 * node manager and the collision pass. The module installs it at init and
 * leaves it installed: objects take their components off the managers
 * after the module has shut down.
 */
#pragma once

#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::kov2::world {

ITemplatePhysics& templatePhysics();

} // namespace tovi::kov2::world
