#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IModule.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/RendConsole.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2 {

namespace {

// Default classes of the singletons; the classes live in the folders above
// this one, which register them.
constexpr uint32_t c_nullDRendererClassId = kov2::rend::c_classIdNullDRenderer;
constexpr uint32_t c_pcdx8RendererClassId = 510001;
constexpr uint32_t c_renderViewClassId = kov2::rend::c_classIdRenderView;
constexpr uint32_t c_textureManagerClassId = kov2::rend::c_classIdTextureManager;
constexpr uint32_t c_shaderManagerClassId = kov2::rend::c_classIdShaderManager;

class RendModule : public Module {
public:
    RendModule() : Module("Rend", &rendConsoleMethods) {}

    // The renderer's class follows the headless flag as it stands now, so
    // the flag must be set before engine start.
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        uint32_t rendererClass = rend::isHeadless() ? c_nullDRendererClassId : c_pcdx8RendererClassId;
        singletons.push_back({"Renderer", &rend::renderer, rend::IRenderer::c_iid,
                              rendererClass});
        singletons.push_back({"RenderView", &rend::renderView,
                              rend::IRenderView::c_iid, c_renderViewClassId});
        singletons.push_back({"TextureManager", &rend::textureManager,
                              rend::ITextureManager::c_iid, c_textureManagerClassId});
        singletons.push_back({"ShaderManager", &rend::shaderManager,
                              rend::IShaderManager::c_iid, c_shaderManagerClassId});
    }
};

} // namespace

IModule* createModule_Engine_Rend() { return new RendModule(); }

} // namespace tovi::kov2
