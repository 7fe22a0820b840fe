/*
 * The standard object template manager (class 50031), the class behind the
 * "ObjectTemplateManager" singleton (IObjectTemplateManager.h). Template ids
 * count up from 0; removeAllTemplates starts them at 0 again, so every level
 * load numbers its templates as a fresh process does (peers name templates
 * by these ids).
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/NameTable.h"

namespace tovi::kov2::world {

class ObjectTemplateManager final : public RefCounted<IObjectTemplateManager> {
public:
    static constexpr uint32_t c_classId = 50031;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplateManager.Standard";

    ObjectTemplateManager() = default;
    ObjectTemplateManager(const ObjectTemplateManager&) = delete;
    ObjectTemplateManager& operator=(const ObjectTemplateManager&) = delete;

    void registerTemplateClass(uint32_t classId, const std::string& name) override;
    void getTemplateClasses(std::list<std::pair<uint32_t, std::string>>& classes) override;
    std::string getTemplateClassName(uint32_t classId) override;
    uint32_t getTemplateClassId(const std::string& name) override;
    IObjectTemplate* getTemplateById(int32_t id) override;
    IObjectTemplate* asTemplateOfClass(IObjectTemplate* objectTemplate, uint32_t classId) override;
    IObjectTemplate* getObjectTemplateOfClass(IObject* object, uint32_t classId) override;
    IObjectTemplate* getTemplateOfClass(const std::string& name, uint32_t classId) override;
    IObjectTemplate* getTemplateByName(const std::string& name) override;
    void removeAllTemplates() override;
    void deleteTemplate(IObjectTemplate* objectTemplate) override;
    void deleteTemplateByName(const std::string& name) override;
    IObject* findObjectWithTemplateClass(IObject* object, uint32_t classId, int8_t team) override;
    IObject* findObjectWithInterface(IObject* object, uint32_t iid, int8_t team) override;
    IObjectTemplate* getActiveTemplate() override { return m_activeTemplate; }
    void setActiveTemplate(IObjectTemplate* objectTemplate) override { m_activeTemplate = objectTemplate; }
    IObjectTemplate* createTemplateByClassName(const std::string& className, const std::string& name) override;
    IObjectTemplate* createTemplate(uint32_t classId, const std::string& name) override;
    std::string getTemplateFileName(const std::string& name) override;
    void getUsedTemplates(std::vector<IObjectTemplate*>& templates) override;
    void precacheTemplates() override;
    const std::list<IObjectTemplate*>& getTemplates() override { return m_templates; }
    uint32_t getClassId() override { return c_classId; }

protected:
    // Empties the tables; the templates are the game's to remove first.
    ~ObjectTemplateManager() override = default;

private:
    std::map<int32_t, IObjectTemplate*> m_byId;
    std::map<int32_t, std::string> m_sourceFiles;
    int32_t m_nextId = 0;
    // Holds the manager's one reference to each template, in creation order.
    std::list<IObjectTemplate*> m_templates;
    std::map<uint32_t, std::string> m_classNames;
    NameTable<IObjectTemplate> m_names;
    IObjectTemplate* m_activeTemplate = nullptr;
};

} // namespace tovi::kov2::world
