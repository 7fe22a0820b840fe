/*
 * Creates templates by class id, keeps them, and looks them up by id, name, class or object.
 * createTemplate enters a new template in the owning list, the id map and the name table together;
 * deleteTemplate and removeAllTemplates take it out of all three before giving up its reference.
 * Class names live apart in m_classNames: registerTemplateClass fills it,
 * createTemplateByClassName resolves its class through it, and removeAllTemplates leaves it alone.
 * The active template is the last one created or set, and a failed creation clears it.
 */
#include "Engine/WorldObjTemplBase/ObjectTemplateManager.h"

#include <algorithm>
#include <functional>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/WorldObjTemplBase/ScriptContext.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectTemplateManagerSource = "Engine\\WorldObjTemplBase\\ObjectTemplateManager";

// Depth first through the hierarchy below and including the object: the
// object, then each child's subtree in sibling order.
IObject* findInHierarchy(IObject* object, const std::function<bool(IObject*)>& matches)
{
    // A null start finds nothing, so both public searches accept a null object.
    if (object == nullptr)
        return nullptr;
    if (matches(object))
        return object;
    // Siblings are walked only among children, so siblings of the object the search starts from
    // are not visited.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (IObject* found = findInHierarchy(child, matches))
            return found;
    return nullptr;
}

// The object's team is narrowed to a signed byte before the comparison, so a returned 255 matches
// a team of -1.
bool isOfTeam(IObject* object, int8_t team) { return static_cast<int8_t>(object->getTeam()) == team; }

} // namespace

void ObjectTemplateManager::registerTemplateClass(uint32_t classId, const std::string& name)
{
    // A name belongs to one class id at a time, ignoring case: registering 7 as "Tank" drops an
    // entry that gave 5 the name "tank". The id's own entry is spared here and overwritten below.
    std::erase_if(m_classNames, [&](const auto& entry) { return entry.first != classId && equalsNoCase(entry.second, name); });
    m_classNames[classId] = name;
}

void ObjectTemplateManager::getTemplateClasses(std::list<std::pair<uint32_t, std::string>>& classes)
{
    for (const auto& entry : m_classNames)
        classes.emplace_back(entry.first, entry.second);
}

std::string ObjectTemplateManager::getTemplateClassName(uint32_t classId)
{
    auto it = m_classNames.find(classId);
    return it != m_classNames.end() ? it->second : std::string("UnknownTemplateClass");
}

uint32_t ObjectTemplateManager::getTemplateClassId(const std::string& name)
{
    // The match is by prefix and ignores case. The map runs in ascending class id, so the lowest
    // id wins when several names match, and 0 means that none did.
    for (const auto& [classId, className] : m_classNames)
        if (startsWithNoCase(className, name))
            return classId;
    return 0;
}

IObjectTemplate* ObjectTemplateManager::getTemplateById(int32_t id)
{
    auto it = m_byId.find(id);
    return it != m_byId.end() ? it->second : nullptr;
}

IObjectTemplate* ObjectTemplateManager::asTemplateOfClass(IObjectTemplate* objectTemplate, uint32_t classId)
{
    // The class id must be equal, and a null template passes through as null, so callers can hand
    // in a lookup result unchecked.
    return objectTemplate != nullptr && objectTemplate->getClassId() == classId ? objectTemplate : nullptr;
}

IObjectTemplate* ObjectTemplateManager::getObjectTemplateOfClass(IObject* object, uint32_t classId)
{
    return object != nullptr ? asTemplateOfClass(object->getTemplate(), classId) : nullptr;
}

IObjectTemplate* ObjectTemplateManager::getTemplateOfClass(const std::string& name, uint32_t classId)
{
    return asTemplateOfClass(getTemplateByName(name), classId);
}

IObjectTemplate* ObjectTemplateManager::getTemplateByName(const std::string& name)
{
    return name.empty() ? nullptr : m_names.find(name);
}

void ObjectTemplateManager::removeAllTemplates()
{
    std::list<IObjectTemplate*> templates;
    // The list is moved out and the tables are emptied before the first release, so code that runs
    // during a release finds no entry for a template that is already gone.
    templates.swap(m_templates);
    m_names.clear();
    m_byId.clear();
    m_sourceFiles.clear();
    m_nextId = 0;
    m_activeTemplate = nullptr;
    for (IObjectTemplate* objectTemplate : templates)
        objectTemplate->release();
}

void ObjectTemplateManager::deleteTemplate(IObjectTemplate* objectTemplate)
{
    // Only a template the manager holds has a reference of ours to give up:
    // a second delete of the same template changes nothing.
    if (objectTemplate == nullptr || std::find(m_templates.begin(), m_templates.end(), objectTemplate) == m_templates.end())
        return;
    // The name is erased only while it leads to this very template; an entry for another template
    // under the same name stays. The id below is treated the same way.
    if (m_names.find(objectTemplate->getName()) == objectTemplate)
        m_names.erase(objectTemplate->getName());
    auto id = m_byId.find(objectTemplate->getId());
    if (id != m_byId.end() && id->second == objectTemplate)
        m_byId.erase(id);
    m_templates.remove(objectTemplate);
    // m_activeTemplate holds no reference of its own, so it must not outlast the manager's.
    if (m_activeTemplate == objectTemplate)
        m_activeTemplate = nullptr;
    // Released last, because the steps above still read the template's name and id and this may be
    // its final reference.
    objectTemplate->release();
}

// An unknown or empty name becomes null, which deleteTemplate ignores.
void ObjectTemplateManager::deleteTemplateByName(const std::string& name) { deleteTemplate(getTemplateByName(name)); }

IObject* ObjectTemplateManager::findObjectWithTemplateClass(IObject* object, uint32_t classId, int8_t team)
{
    return findInHierarchy(object, [&](IObject* candidate) {
        // Objects without a template are passed over, but their children are still searched.
        IObjectTemplate* objectTemplate = candidate->getTemplate();
        return objectTemplate != nullptr && objectTemplate->getClassId() == classId && isOfTeam(candidate, team);
    });
}

IObject* ObjectTemplateManager::findObjectWithInterface(IObject* object, uint32_t iid, int8_t team)
{
    return findInHierarchy(object, [&](IObject* candidate) {
        return candidate->queryInterface(iid) != nullptr && isOfTeam(candidate, team);
    });
}

IObjectTemplate* ObjectTemplateManager::createTemplateByClassName(const std::string& className,
                                                                  const std::string& name)
{
    return createTemplate(getTemplateClassId(className), name);
}

IObjectTemplate* ObjectTemplateManager::createTemplate(uint32_t classId, const std::string& name)
{
    // Names are unique among the held templates. A taken name leaves the existing template
    // untouched and clears the active one, so getActiveTemplate does not go on returning an
    // earlier template after the failure.
    if (m_names.find(name) != nullptr) {
        DebugMessage(DTWarning, c_objectTemplateManagerSource, __LINE__)
            << "------------- objecttemplate:" << name << " found. create fails. " << currentScriptDirectory();
        m_activeTemplate = nullptr;
        return nullptr;
    }
    // The new instance's reference is the one m_templates keeps, which is why nothing is added
    // when it is stored below.
    auto* objectTemplate = static_cast<IObjectTemplate*>(classManager->createInstance(classId, IObjectTemplate::c_iid, nullptr));
    if (objectTemplate == nullptr) {
        m_activeTemplate = nullptr;
        return nullptr;
    }
    // An id is used up only once the instance exists. After templates 0 and 1, a failed creation
    // takes no number and the next success gets 2.
    int32_t id = m_nextId++;
    objectTemplate->setName(name);
    objectTemplate->setId(id);
    // Recorded only when there is a current script file; for other templates getTemplateFileName
    // returns an empty string.
    std::string file = currentScriptFile();
    if (!file.empty())
        m_sourceFiles[id] = file;
    m_byId[id] = objectTemplate;
    m_names.insert(name, objectTemplate);
    m_templates.push_back(objectTemplate);
    m_activeTemplate = objectTemplate;
    return objectTemplate;
}

std::string ObjectTemplateManager::getTemplateFileName(const std::string& name)
{
    IObjectTemplate* objectTemplate = getTemplateByName(name);
    if (objectTemplate == nullptr)
        return std::string();
    auto it = m_sourceFiles.find(objectTemplate->getId());
    return it != m_sourceFiles.end() ? it->second : std::string();
}

void ObjectTemplateManager::getUsedTemplates(std::vector<IObjectTemplate*>& templates)
{
    for (IObjectTemplate* objectTemplate : m_templates)
        if ((objectTemplate->getFlags() & OTFTemplateHasBeenUsed) != 0)
            templates.push_back(objectTemplate);
}

void ObjectTemplateManager::precacheTemplates()
{
    for (IObjectTemplate* objectTemplate : m_templates) {
        uint32_t flags = objectTemplate->getFlags();
        // Only templates that ask for precaching and have not been used yet go on.
        if ((flags & OTFPreCacheObject) == 0 || (flags & OTFTemplateHasBeenUsed) != 0)
            continue;
        DebugMessage(DTDebug, c_objectTemplateManagerSource, __LINE__) << "PreCaching template: " << objectTemplate->getName();
        objectTemplate->precache();
    }
}

} // namespace tovi::kov2::world
