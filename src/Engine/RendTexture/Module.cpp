#include "Engine/Core/IModule.h"
#include "Engine/RendTexture/TextureManager.h"

namespace tovi::kov2 {

namespace {

// The texture handlers, converter, memory textures and scale filter come
// with the texture readers.
class RendTextureModule : public Module {
public:
    RendTextureModule() : Module("RendTexture") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::TextureManager::c_classId, rend::TextureManager::c_classIdentifier,
                             &createClassInstance<rend::TextureManager>);
    }
};

} // namespace

IModule* createModule_Engine_RendTexture() { return new RendTextureModule(); }

} // namespace tovi::kov2
