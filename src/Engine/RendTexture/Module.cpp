#include "Engine/Core/IModule.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerRTX.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"

namespace tovi::kov2 {

namespace {

class RendTextureModule : public Module {
public:
    RendTextureModule() : Module("RendTexture") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<rend::TextureManager>(classes);
        addClass<rend::TextureHandlerTarga>(classes);
        addClass<rend::TextureHandlerDDS>(classes);
        addClass<rend::TextureHandlerBMP>(classes);
        addClass<rend::TextureHandlerCube>(classes);
        addClass<rend::TextureHandlerRTX>(classes);
        addClass<rend::TextureConverter>(classes);
        addClass<rend::MemTexture>(classes);
        addClass<rend::MemTexture3D>(classes);
        addClass<rend::ScaleFilterSimple>(classes);
    }
};

} // namespace

IModule* createModule_Engine_RendTexture() { return new RendTextureModule(); }

} // namespace tovi::kov2
