#include "Engine/Core/IModule.h"
#include "Engine/ToolBenchmark/ToolBenchmark.h"

namespace tovi::kov2 {

namespace {

// The camera benchmark's class; the Tool module declares its singleton and
// console object.
class ToolBenchmarkModule : public Module {
public:
    ToolBenchmarkModule() : Module("ToolBenchmark") {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClass<ToolBenchmark>(classes); }
};

} // namespace

IModule* createModule_Engine_ToolBenchmark() { return new ToolBenchmarkModule(); }

} // namespace tovi::kov2
