/*
 * The bindings of the game template classes' "ObjectTemplate" commands: each
 * acts on the active template while that template is of the class (or
 * derives from it) and is unknown otherwise. A command file names its
 * binders once, for its class and its list, and then one line a command:
 *
 *     constexpr TemplateField<SupplyDepotTemplate, supplyDepotTemplateCommands> field{};
 *     constexpr TemplateCommand<SupplyDepotTemplate, supplyDepotTemplateCommands> command{};
 *     auto s_radius = field("radius", &SupplyDepotTemplate::m_radius);
 *     auto s_addAmmoType = command("addAmmoType", &SupplyDepotTemplate::addAmmoType);
 */
#pragma once

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/WorldLookup.h"

namespace tovi::kov2 {

using world::activeTemplateOf;

// A data member of T as a read-write property.
template <class T, ConsoleMethodList& (&List)()>
struct TemplateField {
    template <class V>
    auto operator()(const char* name, V T::*member) const
    {
        return consoleInstanceVariable(List(), name, &activeTemplateOf<T>, member);
    }
};

// A data member as a read-write property of the active template of the
// member's class: for a list that serves several classes.
template <ConsoleMethodList& (&List)()>
struct TemplateMemberField {
    template <class T, class V>
    auto operator()(const char* name, V T::*member) const
    {
        return consoleInstanceVariable(List(), name, &activeTemplateOf<T>, member);
    }
};

// A method of T, or a callable that takes a T&, as a command.
template <class T, ConsoleMethodList& (&List)()>
struct TemplateCommand {
    template <class Fn>
    auto operator()(const char* name, Fn fn) const
    {
        return consoleInstanceCommand(List(), name, &activeTemplateOf<T>, fn);
    }
};

// A property of T read and written through two callables.
template <class T, ConsoleMethodList& (&List)()>
struct TemplateProperty {
    template <class Get, class Set>
    auto operator()(const char* name, Get get, Set set) const
    {
        return consoleInstanceProperty(List(), name, &activeTemplateOf<T>, get, set);
    }
};

} // namespace tovi::kov2
