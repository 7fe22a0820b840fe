/*
 * Makes the module object through which the render view and both memory block classes are offered.
 */
#include "Engine/Core/IModule.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"

namespace tovi::kov2 {

IModule* createModule_Engine_RendMisc()
{
    return new ClassListModule<rend::RenderView, rend::MemIndexBlock, rend::MemVertexBlock>("RendMisc");
}

} // namespace tovi::kov2
