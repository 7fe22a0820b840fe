// The renderer module's singletons, created as engine start creates them
// from the rendering modules' classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace tovi::kov2 {
// The factories are declared by hand in the namespace that defines them; a declaration outside
// tovi::kov2 would name a different function and fail to link.
IModule* createModule_Engine_Rend();
IModule* createModule_Engine_RendNullD();
IModule* createModule_Engine_RendMisc();
IModule* createModule_Engine_RendTexture();
IModule* createModule_Engine_RendShader();
} // namespace tovi::kov2

namespace {

// Reads the module's singleton declarations without creating a singleton. The headless flag is set
// before the module exists and put back to false before returning, so one call cannot affect the
// next. The expectations inside do not end the function early, so the release and the reset run
// even when one fails.
std::vector<SingletonInfo> singletonsWith(bool headless)
{
    rend::setHeadless(headless);
    IModule* module = createModule_Engine_Rend();
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    EXPECT_TRUE(classes.empty());
    EXPECT_TRUE(module->init());
    EXPECT_TRUE(module->shutdown());
    module->release();
    rend::setHeadless(false);
    return singletons;
}

// Registers the rendering modules and creates the singletons; takes them
// down again at the end of the scope.
class RenderingEngine {
public:
    // Registers all five modules before creating anything: the first declares singletons but no
    // classes, so the classes behind them have to come from the other modules. The headless flag
    // must already have its value when this object is constructed.
    RenderingEngine()
    {
        for (auto create : {createModule_Engine_Rend, createModule_Engine_RendNullD, createModule_Engine_RendMisc,
                            createModule_Engine_RendTexture, createModule_Engine_RendShader}) {
            IModule* module = create();
            classManager->registerModule(module);
            module->release(); // the registry holds it
        }
        classManager->createSingletons();
    }
    // After clear() the global singleton pointers are null again, which the headless test checks
    // once its scope has closed.
    ~RenderingEngine() { static_cast<ClassManager*>(classManager)->clear(); }
};

} // namespace

TEST(RendModule, DeclaresFourSingletonsAndTheRendererFollowsTheHeadlessFlag)
{
    // Only the renderer's class id depends on the flag: 47519321 when headless, 510001 otherwise.
    // The other three rows hold for both passes.
    for (bool headless : {false, true}) {
        std::vector<SingletonInfo> singletons = singletonsWith(headless);
        ASSERT_EQ(singletons.size(), 4u);
        struct Expected {
            const char* name;
            const void* target;
            uint32_t iid;
            uint32_t classId;
        } expected[] = {
            {"Renderer", &rend::renderer, 500000, headless ? 47519321u : 510001u},
            {"RenderView", &rend::renderView, 500030, 184730624},
            {"TextureManager", &rend::textureManager, 500018, 510003},
            {"ShaderManager", &rend::shaderManager, 500039, 1182517246},
        };
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(singletons[i].name, expected[i].name);
            // Compares the address of the global pointer the singleton will be stored in, not its
            // value, so no singleton has to exist here.
            EXPECT_EQ(singletons[i].target.global(), expected[i].target);
            EXPECT_EQ(singletons[i].iid, expected[i].iid);
            EXPECT_EQ(singletons[i].defaultClassId, expected[i].classId) << expected[i].name << " " << headless;
        }
    }
}

TEST(RendModule, HeadlessEngineStartMakesTheNullRendererAndTheFlagThenNoLongerCounts)
{
    rend::setHeadless(true);
    {
        // The inner scope ends the engine before the null checks that follow it.
        RenderingEngine engine;
        ASSERT_NE(rend::renderer, nullptr);
        EXPECT_NE(rend::renderer->queryInterface(rend::IRenderer::c_iidNullDevice), nullptr);
        EXPECT_EQ(rend::renderer->queryInterface(rend::IRenderer::c_iidHardware), nullptr);
        ASSERT_NE(rend::renderView, nullptr);
        EXPECT_EQ(rend::renderView->getProjectionType(), 0);
        ASSERT_NE(rend::textureManager, nullptr);
        EXPECT_FALSE(rend::textureManager->getDisabled());
        ASSERT_NE(rend::shaderManager, nullptr);
        EXPECT_EQ(rend::shaderManager->getIntegerOption(), 2);

        rend::IRenderer* renderer = rend::renderer;
        // The choice was made at creation, so clearing the flag now must leave the same object
        // installed and usable.
        rend::setHeadless(false);
        EXPECT_EQ(rend::renderer, renderer);
        EXPECT_TRUE(renderer->init(nullptr, nullptr));
        EXPECT_TRUE(renderer->shutdown());
    }
    EXPECT_EQ(rend::renderer, nullptr);
    EXPECT_EQ(rend::shaderManager, nullptr);
}

TEST(RendModule, WithoutTheFlagTheDeviceRendererIsNotThereYet)
{
    rend::setHeadless(false);
    // The capture has to exist before the engine, because the warning is raised while the
    // singletons are created.
    halvo::test::MessageCapture capture;
    RenderingEngine engine;
    // Without the flag the renderer's class is 510001, which none of the five registered modules
    // supplies. The pointer stays null, yet the other singletons are still made.
    EXPECT_EQ(rend::renderer, nullptr);
    EXPECT_NE(rend::renderView, nullptr);
    bool reported = false;
    // Looks only for the quoted singleton name, so the rest of the warning may be reworded freely.
    for (const std::string& text : capture.texts(DTWarning))
        reported |= text.find("\"Renderer\"") != std::string::npos;
    EXPECT_TRUE(reported);
}
