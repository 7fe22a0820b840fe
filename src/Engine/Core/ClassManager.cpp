/*
 * Keeps the table of creatable classes and the global singleton pointers filled from it.
 * Registering a module copies its class entries and singleton declarations into the registry but
 * creates nothing. Creation by id, by identifier or by default class ends in a lookup in that one
 * table and a call of the entry's factory, and gives null when nothing matches. Singletons take
 * the same path once createSingletons runs, so the modules and any changes of singleton class
 * should come before it.
 */
#include "Engine/Core/ClassManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2 {

namespace {
constexpr const char* c_classManagerSource = "Engine\\Core\\ClassManager";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

ClassManager& theClassManager()
{
    // Never destroyed: objects may still be released through it during exit.
    static ClassManager* manager = new ClassManager();
    return *manager;
}
} // namespace

IClassManager* classManager = &theClassManager();

IBase* createInstanceThroughRegistry(uint32_t classId, uint32_t iid)
{
    return classManager->createInstance(classId, iid, nullptr);
}

ClassManager::~ClassManager() { clear(); }

void ClassManager::clear()
{
    // Singletons go first, while the module references are still held. Each global is nulled
    // before its object is released, so code that runs during the release finds null and not a
    // dying object.
    for (auto& [name, entry] : m_singletons) {
        if (IBase* old = entry.target.get()) {
            entry.target.set(nullptr);
            old->release();
        }
    }
    m_singletons.clear();
    for (IModule* module : m_modules)
        module->release();
    m_modules.clear();
    m_classes.clear();
    m_defaultClasses.clear();
    m_singletonsCreated = false;
}

// The pointer leads into m_classes, so it is good only until the next registration or clear.
const ClassManager::ClassEntry* ClassManager::findById(uint32_t classId) const
{
    for (const ClassEntry& e : m_classes)
        if (e.classId == classId)
            return &e;
    return nullptr;
}

const ClassManager::ClassEntry* ClassManager::findByName(const std::string& identifier) const
{
    for (const ClassEntry& e : m_classes)
        if (equalsNoCase(e.classIdentifier, identifier))
            return &e;
    return nullptr;
}

std::string ClassManager::describeClass(uint32_t classId)
{
    std::string identifier;
    // The id is printed as signed: an unregistered 0xFFFFFFFF reads "Unknown ID -1".
    if (!getClassName(classId, identifier))
        identifier = formatString("Unknown ID %d", static_cast<int32_t>(classId));
    return identifier;
}

void ClassManager::registerModule(IModule* module)
{
    if (module == nullptr)
        return;
    m_modules.push_back(module);
    module->addRef();

    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    for (const ClassInfo& info : classes) {
        // Id and identifier are tested separately, so one entry can log two errors. Either clash
        // drops the whole entry: a new id under a taken identifier is not reachable by that id.
        bool collides = false;
        if (findById(info.classId) != nullptr) {
            DebugMessage(DTError, c_classManagerSource, __LINE__) << "Duplicate registration of class id " << info.classId;
            collides = true;
        }
        if (findByName(info.classIdentifier) != nullptr) {
            DebugMessage(DTError, c_classManagerSource, __LINE__)
                << "Duplicate registration of class name " << quoted(info.classIdentifier);
            collides = true;
        }
        if (!collides)
            m_classes.push_back(ClassEntry{info.factory, info.classId, info.classIdentifier});
    }

    // Read after the classes, so that the message below can name a default class that this same
    // module brings.
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    for (const SingletonInfo& info : singletons) {
        if (m_singletons.count(info.name) != 0)
            DebugMessage(DTError, c_classManagerSource, __LINE__)
                << "Singleton " << quoted(info.name) << " allready exists in another module!";
        m_singletons[info.name] = SingletonEntry{info.target, info.iid, info.defaultClassId};
        DebugMessage(DTDebug, c_classManagerSource, __LINE__) << "Singleton " << quoted(info.name) << " in added (default class: "
                                                  << quoted(describeClass(info.defaultClassId)) << ")";
    }
}

// Gives back one reference per call, so a module registered twice must be unregistered twice.
// Returning right after the erase matters, because the loop's iterator is no longer valid.
void ClassManager::unregisterModule(IModule* module)
{
    for (auto it = m_modules.begin(); it != m_modules.end(); ++it) {
        if (*it == module) {
            m_modules.erase(it);
            module->release();
            return;
        }
    }
}

// The class id is not checked here but looked up on creation, so a default may be set before its
// class is registered. A later call for the same interface replaces it.
void ClassManager::setDefaultClass(uint32_t iid, uint32_t classId) { m_defaultClasses[iid] = classId; }

bool ClassManager::getDefaultClass(uint32_t iid, uint32_t& classId)
{
    auto it = m_defaultClasses.find(iid);
    if (it == m_defaultClasses.end())
        return false;
    classId = it->second;
    return true;
}

bool ClassManager::getClassName(uint32_t classId, std::string& identifier)
{
    const ClassEntry* e = findById(classId);
    if (e == nullptr)
        return false;
    identifier = e->classIdentifier;
    return true;
}

bool ClassManager::getClassId(const std::string& identifier, uint32_t& classId)
{
    const ClassEntry* e = findByName(identifier);
    if (e == nullptr)
        return false;
    classId = e->classId;
    return true;
}

IBase* ClassManager::createInstanceByName(const std::string& identifier, uint32_t iid, IBase* outer)
{
    const ClassEntry* e = findByName(identifier);
    return e != nullptr ? e->factory(iid, outer) : nullptr;
}

IBase* ClassManager::createInstance(uint32_t classId, uint32_t iid, IBase* outer)
{
    const ClassEntry* e = findById(classId);
    return e != nullptr ? e->factory(iid, outer) : nullptr;
}

IBase* ClassManager::createDefaultInstance(uint32_t iid, IBase* outer)
{
    uint32_t classId = 0;
    if (!getDefaultClass(iid, classId))
        return nullptr;
    return createInstance(classId, iid, outer);
}

// Before createSingletons this only records the class. Afterwards true means the name was found,
// even if creating the new object failed.
bool ClassManager::setSingletonClass(const std::string& name, uint32_t classId)
{
    auto it = m_singletons.find(name);
    if (it == m_singletons.end())
        return false;
    it->second.classId = classId;
    if (m_singletonsCreated)
        createSingleton(it->first, it->second);
    return true;
}

void ClassManager::createSingleton(const std::string& name, SingletonEntry& entry)
{
    if (!entry.target)
        return;
    // The old object is let go before the new one is made, so a failed creation leaves the global
    // null rather than restoring the old object.
    if (IBase* old = entry.target.get()) {
        entry.target.set(nullptr);
        old->release();
    }
    // The slot casts the result statically to the pointer's own type, so entry.iid must be the
    // interface that the global points to.
    entry.target.set(createInstance(entry.classId, entry.iid, nullptr));
    std::string identifier = describeClass(entry.classId);
    if (entry.target.get() != nullptr)
        DebugMessage(DTDebug, c_classManagerSource, __LINE__)
            << "Singleton " << quoted(name) << " was created using class: " << quoted(identifier) << ")";
    else
        DebugMessage(DTWarning, c_classManagerSource, __LINE__)
            << "Error creating singleton " << quoted(name) << " using class " << quoted(identifier);
}

void ClassManager::createSingletons()
{
    // The map runs in name order, not registration order: on the first run, a constructor for "A"
    // still finds the global of "B" unfilled. Calling this again replaces every singleton.
    for (auto& [name, entry] : m_singletons)
        createSingleton(name, entry);
    m_singletonsCreated = true;
}

} // namespace tovi::kov2
