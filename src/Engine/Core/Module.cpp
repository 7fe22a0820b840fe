#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/MemoryTracking.h"
#include "Engine/Core/Profiler.h"

namespace tovi::kov2 {

ConsoleMethodList& coreConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

class CoreModule : public Module {
public:
    CoreModule() : Module("Core", &coreConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdMemoryPoolStandard, "tovi.kov2.MemoryPool.Standard",
                             createClassInstance<MemoryPool>);
        classes.emplace_back(c_classIdMemoryPoolIndexable, "tovi.kov2.MemoryPool.Indexable",
                             createClassInstance<MemoryPoolIndexable>);
        classes.emplace_back(c_classIdMemoryPoolNull, "tovi.kov2.MemoryPool.Null", createClassInstance<NullMemoryPool>);
    }

    bool init() override
    {
        // The memory in use before the engine starts is the summary's static part.
        initSystemMemoryStats();
        registerConsoleMethods();
        // From here on the main thread's small allocations come from the pools.
        setMainThread();
        createSmallObjectPools();
        createTheProfiler();
        return true;
    }

    bool shutdown() override
    {
        destroyTheProfiler();
        unregisterConsoleMethods();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_Core() { return new CoreModule(); }

} // namespace tovi::kov2
