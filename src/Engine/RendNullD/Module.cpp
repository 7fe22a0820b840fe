#include "Engine/Core/IModule.h"
#include "Engine/RendNullD/NullDRenderer.h"

namespace tovi::kov2 {

namespace {

class RendNullDModule : public Module {
public:
    RendNullDModule() : Module("RendNullD") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::NullDRenderer::c_classId, rend::NullDRenderer::c_classIdentifier,
                             &createClassInstance<rend::NullDRenderer>);
    }
};

} // namespace

IModule* createModule_Engine_RendNullD() { return new RendNullDModule(); }

} // namespace tovi::kov2
