#include "Engine/Core/IModule.h"
#include "Engine/ToolBenchmark/ToolBenchmark.h"

namespace tovi::kov2 {

// The camera benchmark's class; the Tool module declares its singleton and
// console object.
IModule* createModule_Engine_ToolBenchmark() { return new ClassListModule<ToolBenchmark>("ToolBenchmark"); }

} // namespace tovi::kov2
