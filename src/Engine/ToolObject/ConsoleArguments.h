/*
 * Arguments of the ToolObject module's console commands that may be left
 * out: a left-out object or template means the active one, while a given
 * name that names nothing stays null. Bind them with a default:
 *
 *     consoleCommand(list, "info", [](const ObjectArgument& o) { return info(objectOf(o)); },
 *                    consoleDefaults(ObjectArgument{}));
 */
#pragma once

#include <string>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

struct ObjectArgument {
    bool given = false;
    world::IObject* object = nullptr;
};
struct TemplateArgument {
    bool given = false;
    world::IObjectTemplate* objectTemplate = nullptr;
};

template <>
struct ConsoleType<ObjectArgument> {
    static const char* name() { return "world::IObject*"; }
    static bool parse(const std::string& text, ObjectArgument& value)
    {
        value.given = true;
        return ConsoleType<world::IObject*>::parse(text, value.object);
    }
    static void format(std::string& out, const ObjectArgument& value) { world::formatObject(out, value.object); }
};

template <>
struct ConsoleType<TemplateArgument> {
    static const char* name() { return "const world::IObjectTemplate*"; }
    static bool parse(const std::string& text, TemplateArgument& value)
    {
        value.given = true;
        return ConsoleType<world::IObjectTemplate*>::parse(text, value.objectTemplate);
    }
    static void format(std::string& out, const TemplateArgument& value)
    {
        world::formatObjectTemplate(out, value.objectTemplate);
    }
};

inline world::IObject* activeObject()
{
    return world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
}
inline world::IObjectTemplate* activeTemplate()
{
    return world::objectTemplateManager != nullptr ? world::objectTemplateManager->getActiveTemplate() : nullptr;
}
inline world::IObject* objectOf(const ObjectArgument& argument)
{
    return argument.given ? argument.object : activeObject();
}
inline world::IObjectTemplate* templateOf(const TemplateArgument& argument)
{
    return argument.given ? argument.objectTemplate : activeTemplate();
}

} // namespace tovi::kov2
