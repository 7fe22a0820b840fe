#pragma once
// The fixed-function state values the mesh and tree drawing of this module
// set, from the one list every drawing module shares.
#include "Engine/Rend/StageValues.h"

namespace tovi::kov2::geom {

using namespace rend::stage;

} // namespace tovi::kov2::geom
