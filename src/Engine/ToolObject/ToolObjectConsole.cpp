// The bindings of the ToolObject module: their construction order is the
// order of the module's binding list ("Object", then "ObjectTemplate", then
// "Editor": its commands, then the layer ones, then the object editor
// settings that EditorConsole.cpp declares when called at the end). The
// commands are thin entries into the administration; names of files from
// console lines are checked here.
#include "Engine/ToolObject/ToolObjectConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolObject/ConsoleArguments.h"
#include "Engine/ToolObject/EditorConsole.h"
#include "Engine/ToolObject/EditorLayers.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

// The list is a function-local static, so it is built on the first call, whichever file's start-up
// code makes it. The bindings below call this while namespace-scope objects are still being
// constructed, when a plain global list in another file might not exist yet.
ConsoleMethodList& toolObjectConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using namespace world;

const char* const c_toolObjectConsoleSource = "Engine\\ToolObject\\ToolObjectConsole";

// A position, spelled as a vector.
struct Pos3 {
    // The wrapper exists to be a type of its own: ConsoleType can then give it a separate name
    // while reading and writing it exactly like a Vec3.
    Vec3 value{0.0f, 0.0f, 0.0f};
};

} // namespace

// A specialisation has to stand in the namespace of its primary template, which is why the unnamed
// namespace closes before it and opens again after. It must also come before the "create" binding,
// the first use of Pos3 as a command argument.
template <>
struct ConsoleType<Pos3> {
    static const char* name() { return "Pos3"; }
    static bool parse(const std::string& text, Pos3& value) { return ConsoleType<Vec3>::parse(text, value.value); }
    static void format(std::string& out, const Pos3& value) { ConsoleType<Vec3>::format(out, value.value); }
};

namespace {

// The bindings, here and in the layer section, reach the list through this short name, so they all
// land in one list in the order they are written.
ConsoleMethodList& methods() { return toolObjectConsoleMethods(); }
// Fetched anew on each call, so no binding holds on to the administration from start-up.
ObjectTemplateAdm& adm() { return objectTemplateAdm(); }

// A command on one object or template that may be left out (the active
// one); the "Editor" twins bind the same operation this way.
template <auto Operation>
auto objectCommand(const char* name)
{
    // Operation is a template argument and not a captured value, so the lambda has no state and
    // each operation gets a function of its own. objectOf runs inside the lambda, so a left-out
    // object is settled when the command runs, not when it is bound.
    return consoleCommand(
        methods(), name, [](const ObjectArgument& o) { return (adm().*Operation)(objectOf(o)); },
        consoleDefaults(ObjectArgument{}));
}
template <auto Operation>
auto templateCommand(const char* name)
{
    // The same scheme as objectCommand, with templateOf settling the left-out template at the time
    // of the call.
    return consoleCommand(
        methods(), name, [](const TemplateArgument& t) { return (adm().*Operation)(templateOf(t)); },
        consoleDefaults(TemplateArgument{}));
}

// Stands for a left-out file name: the console hands text arguments over
// unconverted, and no file name holds a control byte.
const std::string c_leftOut = "\x01";

// The files the saves write when no name is given.
std::string s_defaultObjectsFile = "level/Objects.con";
// These strings and c_leftOut must stay above the bindings. Objects at namespace scope in one file
// are constructed from top to bottom, and the bindings copy c_leftOut as a default and take the
// addresses of the two file names.
std::string s_defaultTemplatesFile = "object/ObjectTemplates.con";

// A name from a console line (or the default a line set) must stay below
// the working folder.
bool checkPath(const char* command, const std::string& path)
{
    // The refusal is reached only for a path that fails the check, and its result becomes the
    // answer. The line number is the same for all callers, so the command name is what tells one
    // refusal from another.
    return isConsoleSafePath(path) || refuseConsolePath(command, path, c_toolObjectConsoleSource, __LINE__);
}

// ---- Object ----

IObject* createObject(const TemplateArgument& objectTemplate, const Pos3& position, const Vec3& rotation)
{
    // The rotation passes through as it came, while the position is unwrapped from the Pos3 that
    // the console parsed.
    return adm().createObject(templateOf(objectTemplate), position.value, rotation);
}

// Serves both "Object.saveAll" and "Editor.saveAllObjects"; a refusal names the first of them in
// either case.
bool saveAllObjects(const std::string& file)
{
    // The default is read at the time of the call, so a console line that set defaultSaveFile
    // earlier takes effect here. It goes through the same check as a typed name, since it can come
    // from a console line too.
    std::string name = file != c_leftOut ? file : s_defaultObjectsFile;
    if (!checkPath("Object.saveAll", name))
        return false;
    return adm().saveAllObjects(name, false, false, false);
}

// Serves both "Object.loadAll" and "Editor.loadAllObjects". The name is relative to "level/":
// "a.con" loads "level/a.con", whereas the saves take a path that already contains its folder.
bool loadAllObjects(const std::string& file)
{
    // A left-out name means the fixed "Objects.con" and not s_defaultObjectsFile, so setting
    // defaultSaveFile changes what is saved but not what is loaded.
    std::string name = file != c_leftOut ? file : std::string("Objects.con");
    // The administration takes name and folder separately, so they are joined here to check the
    // path as a whole.
    if (!checkPath("Object.loadAll", "level/" + name))
        return false;
    return adm().loadAllObjects(name, "level/");
}

// A scope covers the bindings declared after it, up to the next scope. Moving a binding past a
// scope line therefore puts the command under another console object, and moving it at all changes
// its place in the list.
ConsoleObjectScope s_objectScope("Object", c_fullAccess);
// All three arguments have defaults, so a bare "Object.create" makes an object of the active
// template at the origin with no rotation.
auto s_create = consoleCommand(methods(), "create", &createObject,
                               consoleDefaults(TemplateArgument{}, Pos3{}, Vec3(0.0f, 0.0f, 0.0f)));
// Setting passes the same false as second argument as "Editor.setActiveObject" does; keep the two
// alike.
auto s_active = consoleProperty(
    methods(), "active", [] { return activeObject(); }, [](IObject* object) { adm().setActiveObject(object, false); });
auto s_info = objectCommand<&ObjectTemplateAdm::objectInfo>("info");
auto s_delete = objectCommand<&ObjectTemplateAdm::deleteObject>("delete");
auto s_deleteAll = consoleCommand(methods(), "deleteAll", [] { adm().deleteAllObjects(); });
auto s_list = consoleCommand(methods(), "list", [] { return adm().listObjects(); });
auto s_printScript = objectCommand<&ObjectTemplateAdm::printObjectScript>("printScript");
auto s_listObjectsOfTemplate = templateCommand<&ObjectTemplateAdm::listObjectsOfTemplate>("listObjectsOfTemplate");
auto s_start = objectCommand<&ObjectTemplateAdm::start>("start");
auto s_stop = objectCommand<&ObjectTemplateAdm::stop>("stop");
auto s_saveAll = consoleCommand(methods(), "saveAll", &saveAllObjects, consoleDefaults(c_leftOut));
auto s_loadAll = consoleCommand(methods(), "loadAll", &loadAllObjects, consoleDefaults(c_leftOut));
// Takes a plain object and declares no default, so unlike "info" or "delete" it does not fall back
// to the active object.
auto s_setObjectToGround =
    consoleCommand(methods(), "setObjectToGround", [](IObject* object) { return adm().setObjectToGround(object); });
auto s_getGroundPos =
    consoleCommand(methods(), "getGroundPos", [](const Vec3& position) { return adm().getGroundPos(position); });
// The binding gets the string's address and no check of its own, which is why the saves call
// checkPath on the value each time they use it.
auto s_defaultSaveFile = consoleVariable(methods(), "defaultSaveFile", &s_defaultObjectsFile);

// ---- ObjectTemplate ----

bool saveAllTemplates()
{
    // Also bound as "Editor.saveAllTemplates". The command takes no file argument: the only way to
    // choose another file is to set ObjectTemplate.defaultSaveFile first.
    if (!checkPath("ObjectTemplate.saveAll", s_defaultTemplatesFile))
        return false;
    return adm().saveAllTemplates(s_defaultTemplatesFile);
}

// Without a template there is nothing to write.
bool saveTemplate(const TemplateArgument& objectTemplate)
{
    // Resolved once, so the template tested for null is the one that is saved.
    IObjectTemplate* target = templateOf(objectTemplate);
    return target != nullptr && adm().saveTemplate(target);
}

// From here on the bindings belong to "ObjectTemplate". Names such as "active", "info" and
// "saveAll" can therefore appear again without clashing with those of "Object".
ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
auto s_templateActive = consoleProperty(
    methods(), "active", []() -> const IObjectTemplate* { return activeTemplate(); },
    [](const IObjectTemplate* objectTemplate) {
        // The property's value type is a pointer to a const template, while the administration's
        // setter takes a mutable one, so the const has to come off here.
        adm().setActiveTemplate(const_cast<IObjectTemplate*>(objectTemplate));
    });
auto s_templateInfo = templateCommand<&ObjectTemplateAdm::templateInfo>("info");
auto s_templateDelete = templateCommand<&ObjectTemplateAdm::deleteTemplate>("delete");
auto s_update = templateCommand<&ObjectTemplateAdm::updateTemplate>("update");
auto s_updateAll = consoleCommand(methods(), "updateAll", [] { adm().updateAll(); });
auto s_templateList = consoleCommand(
    methods(), "list", [](const std::string& prefix) { return adm().listTemplates(prefix); },
    consoleDefaults(std::string()));
auto s_templatePrintScript = templateCommand<&ObjectTemplateAdm::printTemplateScript>("printScript");
auto s_templateSaveAll = consoleCommand(methods(), "saveAll", &saveAllTemplates);
auto s_templateSave = consoleCommand(methods(), "save", &saveTemplate, consoleDefaults(TemplateArgument{}));
// Both names are constants, so no path check is needed. As with the objects, the load does not
// follow defaultSaveFile.
auto s_templateLoadAll =
    consoleCommand(methods(), "loadAll", [] { return adm().loadAllTemplates("ObjectTemplates.con", "object/"); });
auto s_type = templateCommand<&ObjectTemplateAdm::templateType>("type");
auto s_templateDefaultSaveFile = consoleVariable(methods(), "defaultSaveFile", &s_defaultTemplatesFile);

// ---- Editor ----
// Most of these repeat an "Object" or "ObjectTemplate" command through the
// same operation, so both names always behave alike. The two quick reloads
// are the object assembler's and bound by its module.

bool saveAllUsedTemplates(const std::string& file)
{
    // The check stands on the left of the &&, so nothing is written for a refused name. There is
    // no default, so a file must be given.
    return checkPath("Editor.saveAllUsedTemplates", file) && adm().saveAllUsedTemplates(file);
}

bool saveAllTemplatesAndObjects()
{
    // Both paths are checked before anything is written; otherwise a refused objects file could
    // leave the templates saved without their objects.
    if (!checkPath("Editor.saveAllTemplatesAndObjects", s_defaultTemplatesFile) ||
        !checkPath("Editor.saveAllTemplatesAndObjects", s_defaultObjectsFile))
        return false;
    // The objects file comes first and the templates file second. Both are strings, so the
    // compiler would not notice a swap.
    return adm().saveAllTemplatesAndObjects(s_defaultObjectsFile, s_defaultTemplatesFile);
}

int saveFolderToArchive(const std::string& folder, bool recursive, bool compress)
{
    // The folder and the name formed by adding ".rfa" must both pass: for "object/a" these are
    // "object/a" and "object/a.rfa". A refusal returns 0.
    if (!checkPath("Editor.saveFolderToArchive", folder) || !checkPath("Editor.saveFolderToArchive", folder + ".rfa"))
        return 0;
    return adm().saveFolderToArchive(folder, recursive, compress);
}

int saveTemplateTreeStructure(const std::string& templateName, const std::string& file)
{
    if (!checkPath("Editor.saveTemplateTreeStructure", file))
        return 0;
    // The administration's yes or no becomes 1 or 0, and a refused file also gives 0, so a caller
    // cannot tell the two failures apart by the result. Only the file is checked as a path; the
    // template name is passed on as a name.
    return adm().saveTemplateTreeStructure(templateName, file) ? 1 : 0;
}

ConsoleObjectScope s_editorScope("Editor", c_fullAccess);
auto s_saveAllUsedTemplates = consoleCommand(methods(), "saveAllUsedTemplates", &saveAllUsedTemplates);
// Declared with a text result, but the result is never set.
auto s_deleteAllObjects = consoleCommand(methods(), "deleteAllObjects", [] { adm().deleteAllObjects(); });
auto s_listObjects = consoleCommand(methods(), "listObjects", [] { return adm().listObjects(); });
// The spelled-out return type makes the result the same const pointer that the "active" property
// of ObjectTemplate hands out.
auto s_getActiveObjectTemplate = consoleCommand(methods(), "getActiveObjectTemplate",
                                                []() -> const IObjectTemplate* { return activeTemplate(); });
auto s_getActiveObject = consoleCommand(methods(), "getActiveObject", [] { return activeObject(); });
auto s_saveAllTemplates = consoleCommand(methods(), "saveAllTemplates", &saveAllTemplates);
auto s_saveAllObjects = consoleCommand(methods(), "saveAllObjects", &saveAllObjects, consoleDefaults(c_leftOut));
auto s_saveAllSpawners = consoleCommand(methods(), "saveAllSpawners", [] { return adm().saveAllSpawners(); });
auto s_saveSpawners = consoleCommand(methods(), "saveSpawners", [](bool soldiers, bool objects, bool controlPoints) {
    adm().saveSpawners(soldiers, objects, controlPoints);
});
auto s_saveAllTemplatesAndObjects =
    consoleCommand(methods(), "saveAllTemplatesAndObjects", &saveAllTemplatesAndObjects);
auto s_loadAllObjects = consoleCommand(methods(), "loadAllObjects", &loadAllObjects, consoleDefaults(c_leftOut));
// The arguments are two pairs of name and folder, objects before templates. All four are fixed, so
// nothing needs checking.
auto s_loadAllTemplatesAndObjects = consoleCommand(methods(), "loadAllTemplatesAndObjects", [] {
    return adm().loadAllTemplatesAndObjects("Objects.con", "level/", "ObjectTemplates.con", "object/");
});
auto s_listAllVehicles = consoleCommand(methods(), "listAllVehicles", [] { return adm().listAllVehicles(); });
auto s_updateAllTemplates = consoleCommand(methods(), "updateAllTemplates", [] { adm().updateAll(); });
auto s_listTemplates = consoleCommand(
    methods(), "listTemplates", [](const std::string& prefix) { return adm().listTemplates(prefix); },
    consoleDefaults(std::string()));
// The two selections are declared with results but never set one.
auto s_setActiveObject = consoleCommand(
    methods(), "setActiveObject", [](const ObjectArgument& o) { adm().setActiveObject(objectOf(o), false); },
    consoleDefaults(ObjectArgument{}));
auto s_setActiveObjectTemplate = consoleCommand(
    methods(), "setActiveObjectTemplate", [](const TemplateArgument& t) { adm().setActiveTemplate(templateOf(t)); },
    consoleDefaults(TemplateArgument{}));
auto s_moveActiveObjectToCamera =
    consoleCommand(methods(), "moveActiveObjectToCamera", [] { adm().moveActiveObjectToCamera(); });
auto s_moveCameraToActiveObject =
    consoleCommand(methods(), "moveCameraToActiveObject", [] { adm().moveCameraToActiveObject(); });
auto s_deleteTemplate = templateCommand<&ObjectTemplateAdm::deleteTemplate>("deleteTemplate");
auto s_updateTemplate = templateCommand<&ObjectTemplateAdm::updateTemplate>("updateTemplate");
auto s_deleteObject = objectCommand<&ObjectTemplateAdm::deleteObject>("deleteObject");
auto s_printTemplateCreationScript =
    templateCommand<&ObjectTemplateAdm::printTemplateScript>("printTemplateCreationScript");
auto s_printObjectCreationScript = objectCommand<&ObjectTemplateAdm::printObjectScript>("printObjectCreationScript");
auto s_editorListObjectsOfTemplate =
    templateCommand<&ObjectTemplateAdm::listObjectsOfTemplate>("listObjectsOfTemplate");
auto s_editorStart = objectCommand<&ObjectTemplateAdm::start>("start");
auto s_editorStop = objectCommand<&ObjectTemplateAdm::stop>("stop");
// The second name is part of the command's form but plays no part; the
// result is never set.
auto s_saveTemplateToFile = consoleCommand(
    methods(), "saveTemplateToFile",
    [](const std::string& templateName, const std::string&) { adm().saveTemplateToFile(templateName); });
auto s_saveAllEffects = consoleCommand(methods(), "saveAllEffects", [] { adm().saveAllEffects(); });
auto s_saveFolderToArchive = consoleCommand(methods(), "saveFolderToArchive", &saveFolderToArchive);
auto s_saveVehicles = consoleProperty(
    methods(), "saveVehicles", [] { return adm().getSaveVehicles(); }, [](bool on) { adm().setSaveVehicles(on); });
auto s_saveTemplateTreeStructure =
    consoleCommand(methods(), "saveTemplateTreeStructure", &saveTemplateTreeStructure);
auto s_listMeshes = consoleCommand(methods(), "listMeshes", [] { return adm().listMeshes(); });
auto s_listTextures = consoleCommand(methods(), "listTextures", [] { return adm().listTextures(); });

// ---- Editor: layers ----
// Bound right after the commands above, under the same scope. A left-out
// layer name is the active layer's name at the moment of the call.

EditorLayers& layers() { return adm().layers(); }
// The result is a reference, not a copy; the callers here hand it straight on within the same
// call.
const std::string& layerOf(const std::string& name) { return name != c_leftOut ? name : layers().getActiveLayer(); }

// The parameter's type admits only operations that take one layer name and return nothing.
// renameLayer takes two names and is therefore bound by hand below.
template <void (EditorLayers::*Operation)(const std::string&)>
auto layerCommand(const char* name)
{
    return consoleCommand(
        methods(), name, [](const std::string& layer) { (layers().*Operation)(layerOf(layer)); },
        consoleDefaults(c_leftOut));
}

auto s_deleteAllLayers = consoleCommand(methods(), "deleteAllLayers", [] { layers().deleteAllLayers(); });
auto s_getActiveLayer = consoleCommand(methods(), "getActiveLayer", [] { return layers().getActiveLayer(); });
// The cast gives the console an int, the type that setActiveLayerId takes back.
auto s_getActiveLayerId =
    consoleCommand(methods(), "getActiveLayerId", [] { return static_cast<int>(layers().getActiveLayerId()); });
auto s_listLayers = consoleCommand(methods(), "listLayers", [] { return layers().listLayers(); });
// The default is "main" and not c_leftOut: falling back to the active layer would make a bare call
// select what is already selected.
auto s_setActiveLayer = consoleCommand(
    methods(), "setActiveLayer", [](const std::string& name) { layers().setActiveLayer(name); },
    consoleDefaults(std::string("main")));
auto s_setActiveLayerId = consoleCommand(
    methods(), "setActiveLayerId", [](int index) { layers().setActiveLayerId(index); }, consoleDefaults(0));
auto s_removeLayer = layerCommand<&EditorLayers::removeLayer>("removeLayer");
auto s_hideLayer = layerCommand<&EditorLayers::hideLayer>("hideLayer");
auto s_showLayer = layerCommand<&EditorLayers::showLayer>("showLayer");
// The single default belongs to the last parameter, so the new name must be given and the layer
// may be left out: "renameLayer b" renames the active layer to "b".
auto s_renameLayer = consoleCommand(
    methods(), "renameLayer",
    [](const std::string& newName, const std::string& layer) { layers().renameLayer(newName, layerOf(layer)); },
    consoleDefaults(c_leftOut));
auto s_createNewLayer =
    consoleCommand(methods(), "createNewLayer", [](const std::string& name) { layers().createLayer(name); });

// The object editor's own commands close the list.
struct EditorSettingsDeclaration {
    // A call cannot stand alone at namespace scope, so the constructor of a static object makes
    // it. Being the last such object in this file, it runs after all the bindings above and while
    // the "Editor" scope is the latest one declared.
    EditorSettingsDeclaration() { declareEditorSettingsCommands(); }
} s_editorSettingsDeclaration;

} // namespace

// Returns the live string and not a copy, so a reference that is kept shows later changes made
// from the console.
const std::string& defaultObjectsFile() { return s_defaultObjectsFile; }
const std::string& defaultTemplatesFile() { return s_defaultTemplatesFile; }

} // namespace tovi::kov2
