#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

// Filled by the class registry when it creates the "Renderer" singleton.
IRenderer* renderer = nullptr;

} // namespace tovi::kov2::rend
