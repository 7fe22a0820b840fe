#include <new>

#include "AI/AIConsoleMethods.h"
#include "AI/AIManagers.h"
#include "AI/DummyObject.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

namespace {

// The refusals of a class factory; null also when allocation fails.
IBase* createDummyObjectTemplate(uint32_t iid, IBase* outer)
{
    if (outer != nullptr)
        return nullptr;
    auto* created = new (std::nothrow) tw::DummyObjectTemplate();
    if (created == nullptr)
        return nullptr;
    IBase* result = created->queryInterface(iid);
    if (result == nullptr)
        created->release();
    return result;
}

// The AI: its managers exist from the module's construction (the module
// array is built before any module registers), its console commands from
// init; the class DummyObject is its one class.
class AIModule : public Module {
public:
    AIModule() : Module("AI") { tw::AI::createStartupManagers(); }

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(tw::DummyObjectTemplate::c_classId, tw::DummyObjectTemplate::c_classIdentifier,
                             &createDummyObjectTemplate);
    }

    bool init() override
    {
        tw::AI::registerAIConsoleMethods();
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->registerTemplateClass(tw::DummyObjectTemplate::c_classId,
                                                                tw::DummyObjectTemplate::c_className);
        return true;
    }
};

} // namespace

IModule* createModule_AI() { return new AIModule(); }

} // namespace tovi::kov2
