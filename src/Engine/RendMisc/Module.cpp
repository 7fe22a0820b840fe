#include "Engine/Core/IModule.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"

namespace tovi::kov2 {

namespace {

class RendMiscModule : public Module {
public:
    RendMiscModule() : Module("RendMisc") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::RenderView::c_classId, rend::RenderView::c_classIdentifier,
                             &createClassInstance<rend::RenderView>);
        classes.emplace_back(rend::MemIndexBlock::c_classId, rend::MemIndexBlock::c_classIdentifier,
                             &createClassInstance<rend::MemIndexBlock>);
        classes.emplace_back(rend::MemVertexBlock::c_classId, rend::MemVertexBlock::c_classIdentifier,
                             &createClassInstance<rend::MemVertexBlock>);
    }
};

} // namespace

IModule* createModule_Engine_RendMisc() { return new RendMiscModule(); }

} // namespace tovi::kov2
