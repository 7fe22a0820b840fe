/*
 * The object template manager: owns every object template of the running
 * world, reached through world::objectTemplateManager (WorldManagers.h).
 *
 * Template modules register their class names with it; scripts create
 * templates by class name and template name, which makes the new template
 * the active one that the ObjectTemplate console commands act on:
 *
 *     IObjectTemplate* t = world::objectTemplateManager->createTemplateByClassName("Bundle", "Jeep");
 *     IObjectTemplate* same = world::objectTemplateManager->getTemplateByName("jeep");
 *
 * Names are looked up without regard to letter case. The manager keeps the
 * one reference to each template it created.
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class IObjectTemplateManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50030;

    // A name registered under another class id moves to this one.
    virtual void registerTemplateClass(uint32_t classId, const std::string& name) = 0;
    // Appends every registered class in ascending class id.
    virtual void getTemplateClasses(std::list<std::pair<uint32_t, std::string>>& classes) = 0;
    // "UnknownTemplateClass" for an unregistered id.
    virtual std::string getTemplateClassName(uint32_t classId) = 0;
    // The first class, by ascending id, whose name begins with the text; 0 for none.
    virtual uint32_t getTemplateClassId(const std::string& name) = 0;
    virtual IObjectTemplate* getTemplateById(int32_t id) = 0;
    // The template when its class id is exactly the one given.
    virtual IObjectTemplate* asTemplateOfClass(IObjectTemplate* objectTemplate, uint32_t classId) = 0;
    virtual IObjectTemplate* getObjectTemplateOfClass(IObject* object, uint32_t classId) = 0;
    virtual IObjectTemplate* getTemplateOfClass(const std::string& name, uint32_t classId) = 0;
    virtual IObjectTemplate* getTemplateByName(const std::string& name) = 0;
    // Releases every template; the next one created gets id 0 again.
    virtual void removeAllTemplates() = 0;
    virtual void deleteTemplate(IObjectTemplate* objectTemplate) = 0;
    virtual void deleteTemplateByName(const std::string& name) = 0;
    // Depth-first search of the hierarchy for an object of the template class and team.
    virtual IObject* findObjectWithTemplateClass(IObject* object, uint32_t classId, int8_t team) = 0;
    // Depth-first search for an object answering the interface, of the team.
    virtual IObject* findObjectWithInterface(IObject* object, uint32_t iid, int8_t team) = 0;
    virtual IObjectTemplate* getActiveTemplate() = 0;
    virtual void setActiveTemplate(IObjectTemplate* objectTemplate) = 0;
    virtual IObjectTemplate* createTemplateByClassName(const std::string& className, const std::string& name) = 0;
    // Null, and no active template, when the name exists or the class is unknown.
    virtual IObjectTemplate* createTemplate(uint32_t classId, const std::string& name) = 0;
    // The script file that created the named template; empty when unknown.
    virtual std::string getTemplateFileName(const std::string& name) = 0;
    // Appends every template of which an object has been initialised.
    virtual void getUsedTemplates(std::vector<IObjectTemplate*>& templates) = 0;
    virtual void precacheTemplates() = 0;
    // Every template in creation order.
    virtual const std::list<IObjectTemplate*>& getTemplates() = 0;
    virtual uint32_t getClassId() = 0;
    virtual ~IObjectTemplateManager() = default;
};

} // namespace tovi::kov2::world
