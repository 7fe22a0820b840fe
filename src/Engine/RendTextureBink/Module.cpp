#include "Engine/Core/IModule.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"

namespace tovi::kov2 {

namespace {

class RendTextureBinkModule : public Module {
public:
    RendTextureBinkModule() : Module("RendTextureBink") {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClass<rend::TextureHandlerBink>(classes); }
};

} // namespace

IModule* createModule_Engine_RendTextureBink() { return new RendTextureBinkModule(); }

} // namespace tovi::kov2
