/*
 * Builds the AI's script-made templates and keeps them by name in four managers that follow one
 * pattern. A create method refuses a name already in use, allocates the object, hands ownership to
 * m_templates and answers with text for the console. A refused duplicate or a failed allocation
 * also clears the active template. The managers meet in AITemplateManager::addPlugIn, which
 * fetches a plug-in from the plug-in manager, so a script must create the plug-in first. The kit
 * manager keeps a second table of plain pointers into its registry, and the two must be emptied
 * together.
 */
#include "AI/AITemplateManagers.h"

#include <new>

#include "AI/AISingleton.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Io/Console.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::DTDebug;
using kov2::DTError;
using kov2::DTWarning;

namespace AI {

// Answers the empty text while there is no main console, so callers need no null check of their
// own.
std::string currentScriptFile()
{
    return kov2::io::mainConsole != nullptr ? kov2::io::mainConsole->getCurrentScript() : std::string();
}

} // namespace AI

namespace {

const char* const c_aiTemplates = "AI\\AITemplateManager";
const char* const c_plugIns = "AI\\AITemplatePlugInManager";
const char* const c_weapons = "AI\\WeaponTemplateManager";
const char* const c_kits = "AI\\KitTemplateManager";
const char* const c_singletonExpression = "m_instance == 0";
const char* const c_singletonText = "Singleton can't be initialied more than one time";

// Puts the name in single quotes between the two parts: "Template ", TankAI and " already exists"
// give "Template 'TankAI' already exists". The parts bring their own spaces. The first operand has
// to be a std::string, since two character pointers cannot be added.
std::string quoted(const char* before, const std::string& name, const char* after)
{
    return std::string(before) + "'" + name + "'" + after;
}

} // namespace

// ---- AI templates ----

AITemplateManager* AITemplateManager::s_instance = nullptr;

AITemplateManager::AITemplateManager()
{
    AI::becomeInstance(s_instance, this, c_aiTemplates, c_singletonExpression, c_singletonText);
}

AITemplateManager::~AITemplateManager() { AI::leaveInstance(s_instance, this); }

// The name is tested before anything is allocated, so a refused duplicate leaves the registered
// template untouched.
std::string AITemplateManager::createTemplate(const std::string& name)
{
    if (m_templates.find(name) != nullptr) {
        std::string text = quoted("Template ", name, " already exists");
        DebugMessage(DTAssert, c_aiTemplates, __LINE__, "0") << text;
        DebugMessage(DTError, c_aiTemplates, __LINE__) << text;
        // With TankAI active, a second create of TankAI ends with no active template, and an
        // addPlugIn straight after it answers "Error: No active template" instead of changing the
        // first TankAI.
        m_templates.clearActive();
        return "Error: " + text;
    }
    // The nothrow form yields null when memory runs out instead of throwing, which is what makes
    // the null branch below reachable.
    auto* created = AI::checkPointer(new (std::nothrow) AITemplate(name));
    if (created == nullptr) {
        m_templates.clearActive();
        return quoted("Error: Template ", name, " could not be created");
    }
    // From here the registry owns the template; the raw pointer must not be deleted here.
    m_templates.insert(name, std::unique_ptr<AITemplate>(created));
    std::string text = quoted("AITemplate ", name, " successfully created");
    DebugMessage(DTDebug, c_aiTemplates, __LINE__) << text;
    return text;
}

void AITemplateManager::setActiveTemplate(const std::string& name) { m_templates.setActive(name, c_aiTemplates, "Template"); }

// Needs two things in turn: an active template, then a plug-in registered under the name. Either
// one missing is logged and answered as text, and no template changes.
std::string AITemplateManager::addPlugIn(const std::string& plugInName)
{
    AITemplate* active = m_templates.getActive();
    if (active == nullptr) {
        DebugMessage(DTWarning, c_aiTemplates, __LINE__) << "No active template";
        return "Error: No active template";
    }
    // A missing plug-in manager is handled like an unknown name: both leave plugIn null and give
    // the "doesn't exist" answer.
    AITemplatePlugInManager* plugIns = AITemplatePlugInManager::getInstance();
    AITemplatePlugIn* plugIn = plugIns != nullptr ? plugIns->getTemplate(plugInName) : nullptr;
    if (plugIn == nullptr) {
        std::string text = quoted("AITemplatePlugIn ", plugInName, " doesn't exist");
        DebugMessage(DTAssert, c_aiTemplates, __LINE__, "0") << text;
        DebugMessage(DTWarning, c_aiTemplates, __LINE__) << text;
        return text;
    }
    // Only a pointer is passed on. The plug-in manager still owns the plug-in, so the plug-in has
    // to live as long as the templates that use it.
    active->addPlugIn(plugIn);
    return "Successfully added plugin " + plugInName;
}

// ---- template plug-ins ----

AITemplatePlugInManager* AITemplatePlugInManager::s_instance = nullptr;

AITemplatePlugInManager::AITemplatePlugInManager()
{
    AI::becomeInstance(s_instance, this, c_plugIns, c_singletonExpression, c_singletonText);
}

AITemplatePlugInManager::~AITemplatePlugInManager() { AI::leaveInstance(s_instance, this); }

// Two names come in: kindName selects the class to build, while name is the registry key that
// addPlugIn looks up later. The key is checked first, so a name in use is reported even when the
// kind is unknown too.
std::string AITemplatePlugInManager::createPlugIn(const std::string& kindName, const std::string& name)
{
    if (m_templates.find(name) != nullptr) {
        std::string text = quoted("TemplatePlugIn ", name, " already exists");
        DebugMessage(DTError, c_plugIns, __LINE__) << text;
        m_templates.clearActive();
        return "Error: " + text;
    }
    // Null here means the kind was not made; nothing is registered then, and the active plug-in is
    // cleared as for a duplicate.
    std::unique_ptr<AITemplatePlugIn> plugIn = AITemplatePlugIn::create(kindName);
    if (plugIn == nullptr) {
        m_templates.clearActive();
        std::string text = quoted("TemplatePlugIn type ", kindName, " doesn't exist");
        DebugMessage(DTWarning, c_plugIns, __LINE__) << text;
        return text;
    }
    m_templates.insert(name, std::move(plugIn));
    std::string text = quoted("AITemplatePlugIn ", name, " successfully created");
    DebugMessage(DTDebug, c_plugIns, __LINE__) << text;
    return text;
}

void AITemplatePlugInManager::setActivePlugIn(const std::string& name)
{
    m_templates.setActive(name, c_plugIns, "TemplatePlugIn");
}

// ---- weapon templates ----

WeaponTemplateManager* WeaponTemplateManager::s_instance = nullptr;

// The count is kept because createTemplate passes it to each weapon template made later; it is not
// checked here.
WeaponTemplateManager::WeaponTemplateManager(int32_t strengthCount) : m_strengthCount(strengthCount)
{
    AI::becomeInstance(s_instance, this, c_weapons, c_singletonExpression, c_singletonText);
}

WeaponTemplateManager::~WeaponTemplateManager() { AI::leaveInstance(s_instance, this); }

std::string WeaponTemplateManager::createTemplate(const std::string& name)
{
    if (m_templates.find(name) != nullptr) {
        std::string text = quoted("Template ", name, " already exists");
        DebugMessage(DTWarning, c_weapons, __LINE__) << text;
        m_templates.clearActive();
        return "Error: " + text;
    }
    auto* created = AI::checkPointer(new (std::nothrow) WeaponTemplate(name, m_strengthCount));
    if (created == nullptr) {
        m_templates.clearActive();
        return quoted("Error: Template ", name, " could not be created");
    }
    m_templates.insert(name, std::unique_ptr<WeaponTemplate>(created));
    std::string text = quoted("WeaponTemplate ", name, " successfully created");
    DebugMessage(DTDebug, c_weapons, __LINE__) << text;
    return text;
}

void WeaponTemplateManager::setActiveTemplate(const std::string& name)
{
    m_templates.setActive(name, c_weapons, "Template");
}

// ---- kit templates ----

KitTemplateManager* KitTemplateManager::s_instance = nullptr;

KitTemplateManager::KitTemplateManager()
{
    AI::becomeInstance(s_instance, this, c_kits, c_singletonExpression, c_singletonText);
}

KitTemplateManager::~KitTemplateManager() { AI::leaveInstance(s_instance, this); }

bool KitTemplateManager::clearAll()
{
    // The table holds plain pointers to templates the registry owns. Without this,
    // getTemplateByType would hand out deleted kits after the base class has cleared the registry.
    m_byType.fill(nullptr);
    return AITemplateManagerBase<KitTemplate>::clearAll();
}

std::string KitTemplateManager::createTemplate(const std::string& name, ai::KitType type)
{
    // The type becomes an array index further down, so values below 0 or from c_kitTypeCount
    // upwards must be turned away before that.
    if (type < 0 || type >= ai::c_kitTypeCount)
        return quoted("Error: Template ", name, " is of type 'KTNoKit'");
    if (m_templates.find(name) != nullptr) {
        std::string text = quoted("Template ", name, " already exists");
        DebugMessage(DTWarning, c_kits, __LINE__) << text;
        m_templates.clearActive();
        return "Error: " + text;
    }
    auto* created = new (std::nothrow) KitTemplate(name, type);
    if (created == nullptr) {
        DebugMessage(DTAssert, c_kits, __LINE__, "newTemplate != 0") << "Failed to create kit " << name;
        m_templates.clearActive();
        return quoted("Error: Template ", name, " could not be created");
    }
    // The slot keeps the newest kit of its type. If kits A and B are created with the same type,
    // getTemplateByType answers B, while A stays registered and can still be found by name.
    m_byType[size_t(type)] = m_templates.insert(name, std::unique_ptr<KitTemplate>(created));
    return quoted("KitTemplate ", name, " successfully created");
}

void KitTemplateManager::setActiveTemplate(const std::string& name) { m_templates.setActive(name, c_kits, "Template"); }

KitTemplate* KitTemplateManager::getTemplateByType(ai::KitType type) const
{
    // The range test comes before the index is used, so a type without a slot gives null, as does
    // a slot not yet filled.
    return type >= 0 && type < ai::c_kitTypeCount ? m_byType[size_t(type)] : nullptr;
}

} // namespace tovi::tw
