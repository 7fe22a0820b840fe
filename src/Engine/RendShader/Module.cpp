#include "Engine/Core/IModule.h"
#include "Engine/RendShader/ShaderHandler.h"
#include "Engine/RendShader/ShaderManager.h"

namespace tovi::kov2 {

namespace {

// The shader manager and its handler of shader files.
class RendShaderModule : public Module {
public:
    RendShaderModule() : Module("RendShader") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::ShaderManager::c_classId, rend::ShaderManager::c_classIdentifier,
                             &createClassInstance<rend::ShaderManager>);
        addClass<rend::ShaderHandler>(classes);
    }
};

} // namespace

IModule* createModule_Engine_RendShader() { return new RendShaderModule(); }

} // namespace tovi::kov2
