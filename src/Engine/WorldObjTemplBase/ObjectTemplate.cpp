/*
 * Implements what templates share: a map of counted components, a trial creation in precache, and
 * the script lines that recreate the template. The map owns one reference per entry, taken and
 * given back in setComponent and dropped in the destructor. save gathers its lines in one string
 * and hands them to writeBlock, whose result tells derived classes whether to go on.
 */
#include "Engine/WorldObjTemplBase/ObjectTemplate.h"

#include "Engine/IoFile/IStream.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

std::string templateClassName(uint32_t classId)
{
    if (objectTemplateManager == nullptr)
        return "UnknownTemplateClass";
    return objectTemplateManager->getTemplateClassName(classId);
}

// The flags that are saved, in the order their lines are written.
struct SavedFlag {
    uint32_t bit;
    const char* line;
};
// A flag missing from this table is not written by save.
constexpr SavedFlag c_savedFlags[] = {
    {OTFSaveInSeparateFile, "ObjectTemplate.saveInSeparateFile 1\n"},
    {OTFCreateNotInGrid, "ObjectTemplate.createNotInGrid 1\n"},
    {OTFCreateInvisible, "ObjectTemplate.createInvisible 1\n"},
    {OTFCreateVisibleInEditor, "ObjectTemplate.createVisibleInEditor 1\n"},
    {OTFIsNotSaveable, "ObjectTemplate.isNotSaveable 1\n"},
};

} // namespace

ObjectTemplate::~ObjectTemplate()
{
    // The map is emptied before any release, so a component that calls back while it goes finds no
    // entry with a dead pointer.
    std::map<int32_t, IBase*> components;
    components.swap(m_components);
    for (auto& [key, component] : components)
        component->release();
}

IObjectTemplate* ObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : nullptr;
}

void ObjectTemplate::setComponent(int32_t key, IBase* component)
{
    // The new reference first, so storing what is stored already keeps it alive.
    if (component != nullptr)
        component->addRef();
    // Released only after the map has changed, because the release may destroy the component and
    // run its code.
    IBase* previous = nullptr;
    auto it = m_components.find(key);
    if (it != m_components.end()) {
        previous = it->second;
        if (component != nullptr)
            it->second = component;
        else
            m_components.erase(it);
    } else if (component != nullptr) {
        m_components.emplace(key, component);
    }
    if (previous != nullptr)
        previous->release();
}

IBase* ObjectTemplate::getComponent(int32_t key, uint32_t iid)
{
    auto it = m_components.find(key);
    // The result is whatever the component answers for the interface; no reference is added here.
    return it != m_components.end() ? it->second->queryInterface(iid) : nullptr;
}

void ObjectTemplate::precache()
{
    // A template already in use needs no trial object.
    if ((m_flags & OTFTemplateHasBeenUsed) != 0)
        return;
    // The world owns the object; it is destroyed with the removals of the tick.
    IObject* object = createObject();
    if (object == nullptr)
        return;
    // Creating and initialising one object makes the template do its first-use work now.
    object->init();
    object->removeFromWorld();
}

bool ObjectTemplate::writeBlock(IStream* stream, const std::string& text)
{
    // Nothing to write counts as success, without touching the stream.
    if (text.empty())
        return true;
    auto size = static_cast<uint32_t>(text.size());
    return stream->write(text.data(), size) == size;
}

bool ObjectTemplate::save(IStream* stream)
{
    if (stream == nullptr)
        return false;
    // getClassId is virtual, so the line names the derived class. For a class named FreeCamera and
    // a template named cam it reads "ObjectTemplate.create FreeCamera cam". It must come first, as
    // the property lines apply to the template it creates.
    std::string text = "ObjectTemplate.create " + templateClassName(getClassId()) + " " + m_name + "\n";
    if (!m_networkableInfo.empty())
        text += "ObjectTemplate.setNetworkableInfo " + m_networkableInfo + "\n";
    for (const SavedFlag& flag : c_savedFlags)
        if ((m_flags & flag.bit) != 0)
            text += flag.line;
    return writeBlock(stream, text);
}

} // namespace tovi::kov2::world
