/*
 * Provides the engine module for bone animation: createModule_Engine_BoneAnimation makes it, init
 * registers its console methods, creates the memory pools and defines four integer console
 * constants, and shutdown unregisters the methods and releases the pools.
 */
#include "Engine/BoneAnimation/BoneAnimationConsoleMethods.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"

namespace tovi::kov2 {

// The animation state machine's console commands declare themselves here.
ConsoleMethodList& boneAnimationConsoleMethods()
{
    // Built on the first call, so a command that declares itself during static initialisation
    // finds a list whatever order the source files are initialised in.
    static ConsoleMethodList list;
    return list;
}

namespace {

class BoneAnimationModule : public Module {
public:
    BoneAnimationModule() : Module("BoneAnimation", &boneAnimationConsoleMethods) {}

    bool init() override
    {
        registerConsoleMethods();
        // Skeletons and their bone arrays live in these pools.
        geom::createBoneAnimationPools();
        Console::defineIntConstant("c_True", 1);
        Console::defineIntConstant("c_False", 0);
        Console::defineIntConstant("c_AsmLooping", 1);
        Console::defineIntConstant("c_AsmPlayOnce", 0);
        return true;
    }

    bool shutdown() override
    {
        unregisterConsoleMethods();
        geom::releaseBoneAnimationPools();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_BoneAnimation() { return new BoneAnimationModule(); }

} // namespace tovi::kov2
