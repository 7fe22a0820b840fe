/*
 * Checks the engine's module list and the walks that start and stop it. One test compares the real
 * array with the expected names, while the other passes a small array of recording modules through
 * registration and shutdown and compares the shared call log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/IModule.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/ModuleArray.h"

using namespace tovi::kov2;

namespace {

// Shared by all recorders, so it holds the order of calls across modules; a test clears it before
// use.
std::vector<std::string> g_calls;

class Recorder : public Module {
public:
    explicit Recorder(const char* name) : Module(name) {}
    bool init() override
    {
        g_calls.push_back(std::string("init ") + getName());
        // A false from A does not keep B from being initialised, nor either from being shut down.
        return false; // ignored
    }
    bool shutdown() override
    {
        g_calls.push_back(std::string("shutdown ") + getName());
        return true;
    }
};

} // namespace

TEST(EngineStart, ModuleArrayHasAllModulesInOrder)
{
    // A surplus name would not compile; a missing one leaves a null pointer, which fails the
    // comparison below.
    const char* const expected[c_moduleCount] = {
        "TWMainNewRend", "Core", "Math", "Io", "IoFile", "TWMenu", "IoInputDX8", "IoResource", "Rend", "RendPCDX8",
        "RendNullD", "RendMisc", "RendTexture", "RendTextureBink", "RendWin32", "RendShader", "Geom", "GeomBase",
        "GeomPatchTerrain", "GeomRoamTerrain", "GeomCollision", "World", "WorldObject", "WorldObjTemplBase",
        "WorldObjTemplFx", "WorldObjTemplVehicle", "WorldObjTemplNetwork", "WorldObjTemplTW", "WorldObjTemplSoundTW",
        "WorldObjTemplLod", "WorldObjTemplPortal", "WorldPhysics", "WorldPlayer", "GeomEmpty", "BoneAnimation",
        "FxVisual", "ToolObject", "ToolTerrain", "Tool", "ToolRayTracer", "ToolBenchmark", "ToolObjectAssembler",
        "ToolObjectEditor", "IoNetwork", "IoNetworkProtocolNew", "TWMaterialSystem", "TWScoreSystem", "AI", "AITools",
        "TWSpawnSystem", "GameMenu"};
    IModule** modules = getModuleArray();
    for (int i = 0; i < c_moduleCount; ++i) {
        ASSERT_NE(modules[i], nullptr) << i;
        EXPECT_STREQ(static_cast<Module*>(modules[i])->getName(), expected[i]) << i;
    }
    // The walks stop at a null entry, so the array needs one slot beyond its count.
    EXPECT_EQ(modules[c_moduleCount], nullptr);
}

TEST(EngineStart, InitInOrderShutdownInReverseNullEndsWalks)
{
    g_calls.clear();
    Recorder a("A"), b("B"), c("C");
    // C stands behind the first null, so it must never appear in the log.
    IModule* modules[] = {&a, &b, nullptr, &c, nullptr};
    // Keep the registry's references from deleting stack objects.
    a.addRef();
    b.addRef();
    registerEngineModules(modules);
    shutdownEngineModules(modules);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A", "init B", "shutdown B", "shutdown A"}));
    // The registry must let go of both before they leave the stack.
    classManager->unregisterModule(&a);
    classManager->unregisterModule(&b);
}
