/*
 * Sends lookups by id, name or class through one installed WorldLookup and answers null while none
 * is set. The implementation here reads the manager pointers afresh on each call and keeps no
 * state of its own. On top of the lookups sit the text helpers: the parse functions look up the
 * first word of a text, and the format functions append a name, or a fixed word for null.
 */
#include "Engine/World/WorldLookup.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

WorldLookup* g_lookup = nullptr;

// Each manager is tested for null when it is asked, so the lookup can be installed before the
// managers exist and needs no new set-up when one is replaced.
class ManagerLookup : public WorldLookup {
public:
    IObject* findObjectById(uint32_t id) override
    {
        return objectManager != nullptr ? objectManager->getObjectById(id) : nullptr;
    }
    IObject* findObjectByName(const std::string& name) override
    {
        return objectManager != nullptr ? objectManager->getObjectByName(name) : nullptr;
    }
    IObjectTemplate* findObjectTemplate(const std::string& name) override
    {
        return objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(name) : nullptr;
    }
    IPlayer* findPlayer(const std::string& name) override
    {
        return playerManager != nullptr ? playerManager->getPlayerByName(name) : nullptr;
    }
    IObjectTemplate* getActiveTemplate(uint32_t classId) override
    {
        if (objectTemplateManager == nullptr)
            return nullptr;
        IObjectTemplate* active = objectTemplateManager->getActiveTemplate();
        return active != nullptr ? active->queryImplementation(classId) : nullptr;
    }
};

} // namespace

WorldLookup& managerLookup()
{
    // Constructed on the first call and kept until the program ends, which meets the lifetime that
    // setWorldLookup asks of its caller.
    static ManagerLookup lookup;
    return lookup;
}

void setWorldLookup(WorldLookup* lookup) { g_lookup = lookup; }

IObject* findObjectById(uint32_t id) { return g_lookup != nullptr ? g_lookup->findObjectById(id) : nullptr; }
IObject* findObjectByName(const std::string& name)
{
    return g_lookup != nullptr ? g_lookup->findObjectByName(name) : nullptr;
}
IObjectTemplate* findObjectTemplate(const std::string& name)
{
    return g_lookup != nullptr ? g_lookup->findObjectTemplate(name) : nullptr;
}
IPlayer* findPlayer(const std::string& name) { return g_lookup != nullptr ? g_lookup->findPlayer(name) : nullptr; }
IObjectTemplate* getActiveTemplate(uint32_t classId)
{
    return g_lookup != nullptr ? g_lookup->getActiveTemplate(classId) : nullptr;
}

IObject* parseObjectWord(const std::string& text)
{
    std::string word = firstWord(text);
    // Both letters are matched in either case, so "id17" and "ID17" ask for object 17. Any word
    // with this prefix is treated as an id and never reaches the name lookup below; a lone "i" is
    // too short and counts as a name.
    if (word.size() >= 2 && (word[0] == 'i' || word[0] == 'I') && (word[1] == 'd' || word[1] == 'D')) {
        // "Idle" and "idTank" carry no number: object id 0.
        uint32_t id = 0;
        if (!parseConsoleUnsigned(word.c_str() + 2, id))
            id = 0;
        return findObjectById(id);
    }
    return findObjectByName(word);
}

void formatObject(std::string& out, const IObject* object)
{
    if (object == nullptr) {
        out += "NoObject";
    } else if (object->getName().empty()) {
        // An unnamed object is written in the form parseObjectWord reads: id 17 becomes "id17".
        out += "id";
        formatConsoleUnsigned(out, object->getId());
    } else {
        out += object->getName();
    }
}

IObjectTemplate* parseObjectTemplateWord(const std::string& text) { return findObjectTemplate(firstWord(text)); }

void formatObjectTemplate(std::string& out, const IObjectTemplate* objectTemplate)
{
    out += objectTemplate != nullptr ? objectTemplate->getName() : std::string("NoObjectTemplate");
}

IPlayer* parsePlayerWord(const std::string& text) { return findPlayer(firstWord(text)); }

void formatPlayer(std::string& out, const IPlayer* player)
{
    out += player != nullptr ? player->getName() : std::string("NoPlayer");
}

} // namespace tovi::kov2::world
