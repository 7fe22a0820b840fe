// Every binding of the ToolObject module lives in this one file: their
// construction order is the order of the module's binding list ("Object",
// then "ObjectTemplate"). The commands are thin entries into the
// administration; names of files from console lines are checked here.
#include "Engine/ToolObject/ToolObjectConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

ConsoleMethodList& toolObjectConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using namespace world;

const char* const c_toolObjectConsoleSource = "Engine\\ToolObject\\ToolObjectConsole";

// Arguments that may be left out: the command tells a left-out argument
// (the active object or template) from a given name that names nothing.
struct ObjectArgument {
    bool given = false;
    IObject* object = nullptr;
};
struct TemplateArgument {
    bool given = false;
    IObjectTemplate* objectTemplate = nullptr;
};
// A position, spelled as a vector.
struct Pos3 {
    Vec3 value{0.0f, 0.0f, 0.0f};
};

} // namespace

template <>
struct ConsoleType<ObjectArgument> {
    static const char* name() { return "world::IObject*"; }
    static bool parse(const std::string& text, ObjectArgument& value)
    {
        value.given = true;
        return ConsoleType<IObject*>::parse(text, value.object);
    }
    static void format(std::string& out, const ObjectArgument& value) { formatObject(out, value.object); }
};

template <>
struct ConsoleType<TemplateArgument> {
    static const char* name() { return "const world::IObjectTemplate*"; }
    static bool parse(const std::string& text, TemplateArgument& value)
    {
        value.given = true;
        return ConsoleType<IObjectTemplate*>::parse(text, value.objectTemplate);
    }
    static void format(std::string& out, const TemplateArgument& value)
    {
        formatObjectTemplate(out, value.objectTemplate);
    }
};


template <>
struct ConsoleType<Pos3> {
    static const char* name() { return "Pos3"; }
    static bool parse(const std::string& text, Pos3& value) { return ConsoleType<Vec3>::parse(text, value.value); }
    static void format(std::string& out, const Pos3& value) { ConsoleType<Vec3>::format(out, value.value); }
};

namespace {

ConsoleMethodList& methods() { return toolObjectConsoleMethods(); }
ObjectTemplateAdm& adm() { return objectTemplateAdm(); }

IObject* activeObject() { return objectManager != nullptr ? objectManager->getActiveObject() : nullptr; }
IObjectTemplate* activeTemplate()
{
    return objectTemplateManager != nullptr ? objectTemplateManager->getActiveTemplate() : nullptr;
}
IObject* objectOf(const ObjectArgument& argument) { return argument.given ? argument.object : activeObject(); }
IObjectTemplate* templateOf(const TemplateArgument& argument)
{
    return argument.given ? argument.objectTemplate : activeTemplate();
}

// Stands for a left-out file name: the console hands text arguments over
// unconverted, and no file name holds a control byte.
const std::string c_leftOut = "\x01";

// The files the saves write when no name is given.
std::string s_defaultObjectsFile = "level/Objects.con";
std::string s_defaultTemplatesFile = "object/ObjectTemplates.con";

// A name from a console line (or the default a line set) must stay below
// the working folder.
bool checkPath(const char* command, const std::string& path)
{
    return isConsoleSafePath(path) || refuseConsolePath(command, path, c_toolObjectConsoleSource, __LINE__);
}

// ---- Object ----

IObject* createObject(const TemplateArgument& objectTemplate, const Pos3& position, const Vec3& rotation)
{
    return adm().createObject(templateOf(objectTemplate), position.value, rotation);
}

bool saveAllObjects(const std::string& file)
{
    std::string name = file != c_leftOut ? file : s_defaultObjectsFile;
    if (!checkPath("Object.saveAll", name))
        return false;
    return adm().saveAllObjects(name, false, false, false);
}

bool loadAllObjects(const std::string& file)
{
    std::string name = file != c_leftOut ? file : std::string("Objects.con");
    if (!checkPath("Object.loadAll", "level/" + name))
        return false;
    return adm().loadAllObjects(name, "level/");
}

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_create = consoleCommand(methods(), "create", &createObject,
                               consoleDefaults(TemplateArgument{}, Pos3{}, Vec3(0.0f, 0.0f, 0.0f)));
auto s_active = consoleProperty(
    methods(), "active", [] { return activeObject(); }, [](IObject* object) { adm().setActiveObject(object, false); });
auto s_info = consoleCommand(
    methods(), "info", [](const ObjectArgument& o) { return adm().objectInfo(objectOf(o)); },
    consoleDefaults(ObjectArgument{}));
auto s_delete = consoleCommand(
    methods(), "delete", [](const ObjectArgument& o) { adm().deleteObject(objectOf(o)); },
    consoleDefaults(ObjectArgument{}));
auto s_deleteAll = consoleCommand(methods(), "deleteAll", [] { adm().deleteAllObjects(); });
auto s_list = consoleCommand(methods(), "list", [] { return adm().listObjects(); });
auto s_printScript = consoleCommand(
    methods(), "printScript", [](const ObjectArgument& o) { return adm().printObjectScript(objectOf(o)); },
    consoleDefaults(ObjectArgument{}));
auto s_listObjectsOfTemplate = consoleCommand(
    methods(), "listObjectsOfTemplate",
    [](const TemplateArgument& t) { return adm().listObjectsOfTemplate(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_start = consoleCommand(
    methods(), "start", [](const ObjectArgument& o) { adm().start(objectOf(o)); }, consoleDefaults(ObjectArgument{}));
auto s_stop = consoleCommand(
    methods(), "stop", [](const ObjectArgument& o) { adm().stop(objectOf(o)); }, consoleDefaults(ObjectArgument{}));
auto s_saveAll = consoleCommand(methods(), "saveAll", &saveAllObjects, consoleDefaults(c_leftOut));
auto s_loadAll = consoleCommand(methods(), "loadAll", &loadAllObjects, consoleDefaults(c_leftOut));
auto s_setObjectToGround =
    consoleCommand(methods(), "setObjectToGround", [](IObject* object) { return adm().setObjectToGround(object); });
auto s_getGroundPos =
    consoleCommand(methods(), "getGroundPos", [](const Vec3& position) { return adm().getGroundPos(position); });
auto s_defaultSaveFile = consoleVariable(methods(), "defaultSaveFile", &s_defaultObjectsFile);

// ---- ObjectTemplate ----

bool saveAllTemplates()
{
    if (!checkPath("ObjectTemplate.saveAll", s_defaultTemplatesFile))
        return false;
    return adm().saveAllTemplates(s_defaultTemplatesFile);
}

// Without a template there is nothing to write.
bool saveTemplate(const TemplateArgument& objectTemplate)
{
    IObjectTemplate* target = templateOf(objectTemplate);
    return target != nullptr && adm().saveTemplate(target);
}

ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
auto s_templateActive = consoleProperty(
    methods(), "active", []() -> const IObjectTemplate* { return activeTemplate(); },
    [](const IObjectTemplate* objectTemplate) {
        adm().setActiveTemplate(const_cast<IObjectTemplate*>(objectTemplate));
    });
auto s_templateInfo = consoleCommand(
    methods(), "info", [](const TemplateArgument& t) { return adm().templateInfo(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_templateDelete = consoleCommand(
    methods(), "delete", [](const TemplateArgument& t) { adm().deleteTemplate(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_update = consoleCommand(
    methods(), "update", [](const TemplateArgument& t) { adm().updateTemplate(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_updateAll = consoleCommand(methods(), "updateAll", [] { adm().updateAll(); });
auto s_templateList = consoleCommand(
    methods(), "list", [](const std::string& prefix) { return adm().listTemplates(prefix); },
    consoleDefaults(std::string()));
auto s_templatePrintScript = consoleCommand(
    methods(), "printScript", [](const TemplateArgument& t) { return adm().printTemplateScript(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_templateSaveAll = consoleCommand(methods(), "saveAll", &saveAllTemplates);
auto s_templateSave = consoleCommand(methods(), "save", &saveTemplate, consoleDefaults(TemplateArgument{}));
auto s_templateLoadAll =
    consoleCommand(methods(), "loadAll", [] { return adm().loadAllTemplates("ObjectTemplates.con", "object/"); });
auto s_type = consoleCommand(
    methods(), "type", [](const TemplateArgument& t) { return adm().templateType(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_templateDefaultSaveFile = consoleVariable(methods(), "defaultSaveFile", &s_defaultTemplatesFile);

} // namespace

const std::string& defaultObjectsFile() { return s_defaultObjectsFile; }
const std::string& defaultTemplatesFile() { return s_defaultTemplatesFile; }

} // namespace tovi::kov2
