/*
 * How engine code outside the world finds world objects, templates and
 * players by name or id (console arguments, instance bindings of the active
 * template). The world module installs its managers' answers with
 * setWorldLookup; without one, every lookup answers none.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class WorldLookup {
public:
    virtual ~WorldLookup() = default;
    virtual IObject* findObjectById(uint32_t id) = 0;
    virtual IObject* findObjectByName(const std::string& name) = 0;
    virtual IObjectTemplate* findObjectTemplate(const std::string& name) = 0;
    virtual IPlayer* findPlayer(const std::string& name) = 0;
    // The template manager's active template when it is of the class, else null.
    virtual IObjectTemplate* getActiveTemplate(uint32_t classId) = 0;
};

// Installs the lookup (null removes it); the caller keeps it alive while installed.
void setWorldLookup(WorldLookup* lookup);

// The lookup through the world's manager singletons, which the world module
// installs: objects by name and, by id, the collidable root objects in the
// grid; templates by name and the active template; players by name.
WorldLookup& managerLookup();

IObject* findObjectById(uint32_t id);
IObject* findObjectByName(const std::string& name);
IObjectTemplate* findObjectTemplate(const std::string& name);
IPlayer* findPlayer(const std::string& name);
IObjectTemplate* getActiveTemplate(uint32_t classId);

// The active template while it is a T (or derives from it); else null. The
// binding of a template class's console fields and commands.
template <class T>
T* activeTemplateOf()
{
    return dynamic_cast<T*>(getActiveTemplate(T::c_classId));
}

} // namespace tovi::kov2::world
