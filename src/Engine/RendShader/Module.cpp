#include "Engine/Core/IModule.h"
#include "Engine/RendShader/ShaderManager.h"

namespace tovi::kov2 {

namespace {

// The shader file handler comes with the shader file reader.
class RendShaderModule : public Module {
public:
    RendShaderModule() : Module("RendShader") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::ShaderManager::c_classId, rend::ShaderManager::c_classIdentifier,
                             &createClassInstance<rend::ShaderManager>);
    }
};

} // namespace

IModule* createModule_Engine_RendShader() { return new RendShaderModule(); }

} // namespace tovi::kov2
