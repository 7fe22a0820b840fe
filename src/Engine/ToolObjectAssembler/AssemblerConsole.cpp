#include "Engine/ToolObjectAssembler/AssemblerConsole.h"

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"
#include "Engine/ToolObjectAssembler/ObjectAssembler.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

ConsoleMethodList& objectAssemblerConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

ObjectAssembler* activeObjectAssembler() { return dynamic_cast<ObjectAssembler*>(getObjectAssemblerTool()); }

namespace {

ConsoleMethodList& methods() { return objectAssemblerConsoleMethods(); }

// Through the assembler when there is one, so that it lets go of the
// objects the reload replaces; without physics either way.
void reloadWithoutPhysics(world::IObjectTemplate* objectTemplate)
{
    if (ObjectAssembler* assembler = activeObjectAssembler())
        assembler->reload(objectTemplate, true);
    else
        quickReload(objectTemplate, true);
}

ConsoleObjectScope s_objectAssemblerScope("ObjectAssembler", c_fullAccess);
auto s_addModifiedTemplate =
    consoleInstanceCommand(methods(), "addModifiedTemplate", &activeObjectAssembler,
                           [](ObjectAssembler& a, const std::string& name) { a.addModifiedTemplate(name); });

ConsoleObjectScope s_editorScope("Editor", c_fullAccess);
auto s_quickReloadTemplate =
    consoleCommand(methods(), "quickReloadTemplate", [](const world::IObjectTemplate* objectTemplate) {
        // The console hands templates out as const; the reload replaces this one.
        reloadWithoutPhysics(const_cast<world::IObjectTemplate*>(objectTemplate));
    });
auto s_quickReloadActiveTemplate = consoleCommand(methods(), "quickReloadActiveTemplate", [] {
    reloadWithoutPhysics(world::objectTemplateManager != nullptr ? world::objectTemplateManager->getActiveTemplate()
                                                                 : nullptr);
});

} // namespace

} // namespace tovi::kov2
