/*
 * The four managers of the AI's script-defined templates: AI templates,
 * template plug-ins, weapon templates and kit templates. Each is a
 * singleton (getInstance, null after AI.kill), holds its templates by name
 * and one active template, the target of the property commands that follow
 * a create or active command in a script:
 *
 *     AITemplatePlugIn.create Mobile TankMobile
 *     AITemplate.create TankAI          // active: TankAI
 *     AITemplate.addPlugIn TankMobile
 *
 * create answers the console's text ("AITemplate 'TankAI' successfully
 * created", or an "Error: ..." text); a create with a name in use leaves no
 * template active, so the property commands after it change nothing.
 * The plug-in manager owns the plug-ins; AI templates refer to them, and
 * one plug-in may serve several templates.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AI/TemplateRegistry.h"
#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/KitTemplate.h"
#include "AIKnowledge/WeaponTemplate.h"

namespace tovi::tw {

// The operations every manager has; T is its template class.
template <class T>
class AITemplateManagerBase {
public:
    virtual ~AITemplateManagerBase() = default;
    // Deletes every template; none active.
    virtual bool clearAll()
    {
        m_templates.clear();
        return true;
    }

    T* getActiveTemplate() const { return m_templates.getActive(); }
    std::string getActiveTemplateName() const { return m_templates.getActiveName(); }
    T* getTemplate(const std::string& name) const { return m_templates.find(name); }
    // Every distinct script file that made a template, sorted, once each.
    void getTemplateFiles(std::vector<std::string>& list) const { m_templates.getFiles(list); }

protected:
    AI::TemplateRegistry<T> m_templates;
};

class AITemplateManager final : public AITemplateManagerBase<AITemplate> {
public:
    AITemplateManager();
    ~AITemplateManager() override;
    static AITemplateManager* getInstance() { return s_instance; }

    std::string createTemplate(const std::string& name);
    void setActiveTemplate(const std::string& name);
    // Refers the active template to the plug-in of that name.
    std::string addPlugIn(const std::string& plugInName);

private:
    static AITemplateManager* s_instance;
};

class AITemplatePlugInManager final : public AITemplateManagerBase<AITemplatePlugIn> {
public:
    AITemplatePlugInManager();
    ~AITemplatePlugInManager() override;
    static AITemplatePlugInManager* getInstance() { return s_instance; }

    // kindName: "Cover", "Physical", "Mobile", "Unit", "Armament",
    // "ControlInfo" or "ControlInfo3d", compared exactly.
    std::string createPlugIn(const std::string& kindName, const std::string& name);
    void setActivePlugIn(const std::string& name);

private:
    static AITemplatePlugInManager* s_instance;
};

class WeaponTemplateManager final : public AITemplateManagerBase<WeaponTemplate> {
public:
    // strengthCount sizes each weapon template's strength table.
    explicit WeaponTemplateManager(int32_t strengthCount);
    ~WeaponTemplateManager() override;
    static WeaponTemplateManager* getInstance() { return s_instance; }

    std::string createTemplate(const std::string& name);
    void setActiveTemplate(const std::string& name);

private:
    static WeaponTemplateManager* s_instance;
    int32_t m_strengthCount;
};

class KitTemplateManager final : public AITemplateManagerBase<KitTemplate> {
public:
    KitTemplateManager();
    ~KitTemplateManager() override;
    static KitTemplateManager* getInstance() { return s_instance; }

    // Also empties the table by kit type.
    bool clearAll() override;
    // A type outside KTScout to KTRocketPack makes nothing.
    std::string createTemplate(const std::string& name, ai::KitType type);
    void setActiveTemplate(const std::string& name);
    // The kit template made last for the type; null for none or KTNoKit.
    KitTemplate* getTemplateByType(ai::KitType type) const;

private:
    static KitTemplateManager* s_instance;
    std::array<KitTemplate*, ai::c_kitTypeCount> m_byType{};
};

} // namespace tovi::tw
