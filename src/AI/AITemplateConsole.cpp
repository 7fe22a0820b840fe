// The commands of the console objects AITemplate and AITemplatePlugIn
// (create and active; the plug-in kinds' commands follow with their fields).
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/AITemplateManagers.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

AITemplateManager* templates() { return AITemplateManager::getInstance(); }
AITemplate* activeTemplate()
{
    AITemplateManager* manager = templates();
    return manager != nullptr ? manager->getActiveTemplate() : nullptr;
}
AITemplatePlugInManager* plugIns() { return AITemplatePlugInManager::getInstance(); }

// ---- AITemplate ----

ConsoleMethodList& templateMethods() { return aiConsoleMethods(ACOTemplate); }

ConsoleObjectScope s_templateScope(c_aiConsoleObjects[ACOTemplate].name, c_aiConsoleObjects[ACOTemplate].access);

auto s_create = consoleInstanceCommand(templateMethods(), "create", &templates, &AITemplateManager::createTemplate);
auto s_active = consoleInstanceProperty(templateMethods(), "active", &templates,
                                        &AITemplateManager::getActiveTemplateName,
                                        &AITemplateManager::setActiveTemplate);
auto s_types = consoleInstanceVariable(templateMethods(), "types", &activeTemplate, &AITemplate::m_types);
auto s_degeneration = consoleInstanceVariable(templateMethods(), "degeneration", &activeTemplate,
                                              &AITemplate::m_degeneration);
auto s_allowedTimeDiff = consoleInstanceVariable(templateMethods(), "allowedTimeDiff", &activeTemplate,
                                                 &AITemplate::m_allowedTimeDiff);
auto s_basicTemp = consoleInstanceVariable(templateMethods(), "basicTemp", &activeTemplate, &AITemplate::m_basicTemp);
auto s_commonKnowledge = consoleInstanceVariable(templateMethods(), "commonKnowledge", &activeTemplate,
                                                 &AITemplate::m_commonKnowledge);
auto s_secondary = consoleInstanceVariable(templateMethods(), "secondary", &activeTemplate, &AITemplate::m_secondary);
auto s_addType = consoleInstanceCommand(templateMethods(), "addType", &activeTemplate,
                                        [](AITemplate& t, ai::InformationType type) { t.addType(type); });
auto s_addPlugIn = consoleInstanceCommand(templateMethods(), "addPlugIn", &templates, &AITemplateManager::addPlugIn);

// ---- AITemplatePlugIn ----

ConsoleMethodList& plugInMethods() { return aiConsoleMethods(ACOTemplatePlugIn); }

ConsoleObjectScope s_plugInScope(c_aiConsoleObjects[ACOTemplatePlugIn].name,
                                 c_aiConsoleObjects[ACOTemplatePlugIn].access);

auto s_createPlugIn = consoleInstanceCommand(plugInMethods(), "create", &plugIns,
                                             &AITemplatePlugInManager::createPlugIn);
auto s_activePlugIn = consoleInstanceProperty(plugInMethods(), "active", &plugIns,
                                              &AITemplatePlugInManager::getActiveTemplateName,
                                              &AITemplatePlugInManager::setActivePlugIn);

} // namespace

} // namespace tovi::tw::AI
