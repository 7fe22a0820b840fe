// A mod's animation cache ("cache/animationCache.dat") from arbitrary bytes:
// the machine reads the names it can and stops at the first bad count or
// length, never reading past the file; the names it kept serve as empty
// clips, are found again, and write back as a cache of their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

HALVO_FUZZ_TARGET(animation_cache)(const uint8_t* data, size_t size)
{
    halvo::fuzz::registerStreamClasses();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes(AnimationStateMachine::c_cacheFile, data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    resetAnimationCacheRead();
    AnimationStateMachine::recreate();
    AnimationStateMachine* machine = getAnimationStateMachine();
    machine->loadAnimation("Animations/demo/stand.baf");
    std::vector<std::string> names;
    for (const auto& loaded : machine->getLoadedAnimations())
        names.push_back(loaded->fileName);
    for (const std::string& name : names)
        if (machine->loadAnimation(name) == nullptr || machine->getLoadedAnimations().size() != names.size())
            __builtin_trap();

    // What it kept writes back and reads again as the same names.
    machine->saveAnimationCache();
    AnimationStateMachine::recreate();
    machine = getAnimationStateMachine();
    machine->loadAnimation("");
    if (machine->getLoadedAnimations().size() != names.size())
        __builtin_trap();

    AnimationStateMachine::destroy();
    io::fileManager = nullptr;
    return 0;
}
