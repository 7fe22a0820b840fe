#include "Engine/Core/IModule.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/ToolRayTracer/RayTracerConsole.h"

namespace tovi::kov2 {

namespace {

// The tracer's class, its singleton "RayTracer" (made at engine start) and
// the console object of the same name.
class ToolRayTracerModule : public Module {
public:
    ToolRayTracerModule() : Module("ToolRayTracer", &rayTracerConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClasses<RayTracer>(classes); }
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"RayTracer", &rayTracer, IBase::c_iid, RayTracer::c_classId});
    }
};

} // namespace

IModule* createModule_Engine_ToolRayTracer() { return new ToolRayTracerModule(); }

} // namespace tovi::kov2
