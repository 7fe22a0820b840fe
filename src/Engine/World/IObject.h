/*
 * World object interfaces as the console sees them: a world object has a
 * name and an id, an object template and a player have a name. The world
 * module extends these when it is built; until then they are only what the
 * console's text forms need. Objects, templates and players are found by
 * name or id through WorldLookup.h.
 *
 * Console text forms: an object argument is one word, an object id when it
 * begins with "id" in any letter case (the number after it, 0 when there is
 * none), else an object name; results write the name, "id<n>" for a nameless
 * object and "NoObject" for none. Templates and players are read by name and
 * written as their name, "NoObjectTemplate" or "NoPlayer".
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

class IObject : public IBase {
public:
    virtual const std::string& getName() const = 0;
    virtual uint32_t getId() const = 0;

protected:
    ~IObject() = default;
};

class IObjectTemplate : public IBase {
public:
    virtual const std::string& getName() const = 0;

protected:
    ~IObjectTemplate() = default;
};

class IPlayer : public IBase {
public:
    virtual const std::string& getName() const = 0;

protected:
    ~IPlayer() = default;
};

// Console text forms (one word in, name out).
IObject* parseObjectWord(const std::string& text);
void formatObject(std::string& out, const IObject* object);
IObjectTemplate* parseObjectTemplateWord(const std::string& text);
void formatObjectTemplate(std::string& out, const IObjectTemplate* objectTemplate);
IPlayer* parsePlayerWord(const std::string& text);
void formatPlayer(std::string& out, const IPlayer* player);

} // namespace tovi::kov2::world

namespace tovi::kov2 {

template <>
struct ConsoleType<world::IObject*> {
    static const char* name() { return "world::IObject*"; }
    static bool parse(const std::string& text, world::IObject*& value)
    {
        value = world::parseObjectWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObject* value) { world::formatObject(out, value); }
};

template <>
struct ConsoleType<world::IObjectTemplate*> {
    static const char* name() { return "world::IObjectTemplate*"; }
    static bool parse(const std::string& text, world::IObjectTemplate*& value)
    {
        value = world::parseObjectTemplateWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObjectTemplate* value) { world::formatObjectTemplate(out, value); }
};

template <>
struct ConsoleType<const world::IObjectTemplate*> {
    static const char* name() { return "const world::IObjectTemplate*"; }
    static bool parse(const std::string& text, const world::IObjectTemplate*& value)
    {
        value = world::parseObjectTemplateWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObjectTemplate* value) { world::formatObjectTemplate(out, value); }
};

template <>
struct ConsoleType<world::IPlayer*> {
    static const char* name() { return "IPlayer*"; }
    static bool parse(const std::string& text, world::IPlayer*& value)
    {
        value = world::parsePlayerWord(text);
        return true;
    }
    static void format(std::string& out, const world::IPlayer* value) { world::formatPlayer(out, value); }
};

} // namespace tovi::kov2
