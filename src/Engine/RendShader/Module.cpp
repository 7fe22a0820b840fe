#include "Engine/Core/IModule.h"
#include "Engine/RendShader/ShaderHandler.h"
#include "Engine/RendShader/ShaderManager.h"

namespace tovi::kov2 {

// The shader manager and its handler of shader files.
IModule* createModule_Engine_RendShader()
{
    return new ClassListModule<rend::ShaderManager, rend::ShaderHandler>("RendShader");
}

} // namespace tovi::kov2
