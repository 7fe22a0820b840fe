// The console object "GeometryTemplate" (create, select, list, save and
// delete geometry templates) and Object.geometry.template.
#include "Engine/Geom/GeometryConsole.h"

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

// The list is built on the first call, so static registrations can use it whatever order the
// source files are initialised in.
ConsoleMethodList& geomConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

// Reads up to the first space or tab, so "tank 5" looks up "tank". An unknown name still counts as
// parsed and yields null; callers must check value, not the result.
bool ConsoleType<geom::IGeometryTemplate*>::parse(const std::string& text, geom::IGeometryTemplate*& value)
{
    std::string word = text.substr(0, text.find_first_of(" \t"));
    value = geom::geometryTemplateManager != nullptr ? geom::geometryTemplateManager->getTemplate(word) : nullptr;
    return true;
}

void ConsoleType<geom::IGeometryTemplate*>::format(std::string& out, geom::IGeometryTemplate* value)
{
    out += value != nullptr ? value->getName() : std::string("No geometry template");
}

namespace geom {

namespace {

const char* const c_geometryConsoleSource = "Engine\\Geom\\Module";
constexpr uint32_t c_classIdMemoryStream = kov2::c_classIdMemoryStream;

// Reads the global at each call, because the commands below are registered during static
// initialisation and run later, when the manager may have been set or changed.
IGeometryTemplateManager* manager() { return geometryTemplateManager; }

IGeometryTemplate* activeTemplate()
{
    return geometryTemplateManager != nullptr ? geometryTemplateManager->getActiveTemplate() : nullptr;
}

// Null when there is no object manager, no active object or no geometry component.
IGeometryInstance* activeObjectGeometry()
{
    world::IObject* object = world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
    if (object == nullptr)
        return nullptr;
    return static_cast<IGeometryInstance*>(object->getComponent(world::c_iidGeometry, world::c_iidGeometry));
}

std::string currentScript() { return io::mainConsole != nullptr ? io::mainConsole->getCurrentScript() : ""; }

// Builds the class name from prefix and type: "StandardMesh" becomes
// "tovi.kov2.geom.GeometryTemplate.StandardMesh". Returns null if that class is not registered, or
// if the manager is absent or refuses.
IGeometryTemplate* createGeometryTemplate(const std::string& type, const std::string& name)
{
    uint32_t classId = 0;
    if (classManager == nullptr || !classManager->getClassId(c_geometryTemplateClassPrefix + type, classId)) {
        std::string script = currentScript();
        // An unknown type is an error that names the file when a script is running, but only
        // information when no script is.
        if (!script.empty())
            DebugMessage(DTError, c_geometryConsoleSource, __LINE__)
                << "GeometryTemplate type:" << type << " not found. File that fails:" << script;
        else
            DebugMessage(DTInfo, c_geometryConsoleSource, __LINE__) << "GeometryTemplate type:" << type << " not found. create fails!";
        return nullptr;
    }
    IGeometryTemplate* created =
        geometryTemplateManager != nullptr ? geometryTemplateManager->createTemplate(classId, name) : nullptr;
    if (created == nullptr)
        DebugMessage(DTWarning, c_geometryConsoleSource, __LINE__)
            << "------------- GeometryTemplate:" << name << " found. create fails. " << currentScript();
    return created;
}

} // namespace

bool saveAllGeometryTemplates(const std::string& fileName)
{
    if (io::fileManager == nullptr || geometryTemplateManager == nullptr)
        return false;
    RefPtr<INonlinearStream> stream(io::fileManager->open(fileName, OMCreate, OAWrite, 0));
    // Saving goes through the manager's ObjectSaver interface; a manager without one makes the
    // call return false.
    auto* saver = queryInterfaceAs<world::ObjectSaver>(geometryTemplateManager);
    if (stream.get() == nullptr || saver == nullptr)
        return false;
    return saver->save(stream.get());
}

// Saves the active template into a memory stream with the same ObjectSaver interface that file
// saving uses, then returns the bytes as text. Without an active template, a class manager or any
// output the result is empty.
std::string printGeometryTemplateScript()
{
    auto* saver = queryInterfaceAs<world::ObjectSaver>(activeTemplate());
    if (saver == nullptr || classManager == nullptr)
        return "";
    RefPtr<IMemStream> stream(
        static_cast<IMemStream*>(classManager->createInstance(c_classIdMemoryStream, IMemStream::c_iid, nullptr)));
    if (stream.get() == nullptr)
        return "";
    saver->save(stream.get());
    uint32_t size = stream->getSize();
    if (size == 0 || stream->getBuffer() == nullptr)
        return "";
    // The size is passed because the buffer need not end in a zero, and the string copies the
    // bytes before the stream reference is dropped.
    return std::string(reinterpret_cast<const char*>(stream->getBuffer()), size);
}

namespace {

// Checks the name before anything is opened, so a refused one creates no file. The check belongs
// to the console command alone; saveAllGeometryTemplates opens whatever name it gets.
bool saveAllCommand(const std::string& fileName)
{
    // The name comes from a console line: it must stay in the working folder.
    if (!isConsoleSafePath(fileName))
        return refuseConsolePath("GeometryTemplate.saveAll", fileName, c_geometryConsoleSource, __LINE__);
    return saveAllGeometryTemplates(fileName);
}

// Statics in one file are initialised in the order they are declared, so the entries below fall
// under this scope until s_objectScope starts the next. Moving an entry across that line would
// change the console object it belongs to.
ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
// create returns the template it made, so a script sees what it got.
auto s_create = consoleCommand(geomConsoleMethods(), "create", &createGeometryTemplate);
// Setting a name that the manager cannot find passes null to setActiveTemplate, as parse accepts
// it.
auto s_active = consoleInstanceProperty(
    geomConsoleMethods(), "active", &manager, [](IGeometryTemplateManager& m) { return m.getActiveTemplate(); },
    [](IGeometryTemplateManager& m, IGeometryTemplate* t) { m.setActiveTemplate(t); });
auto s_name = consoleInstanceReadOnlyProperty(geomConsoleMethods(), "name", &activeTemplate,
                                              [](IGeometryTemplate& t) { return t.getName(); });
// Called without an argument, it writes GeometryTemplates.con.
auto s_saveAll = consoleCommand(geomConsoleMethods(), "saveAll", &saveAllCommand,
                                consoleDefaults(std::string("GeometryTemplates.con")));
auto s_printScript = consoleCommand(geomConsoleMethods(), "printScript", &printGeometryTemplateScript);
auto s_deleteAll =
    consoleInstanceCommand(geomConsoleMethods(), "deleteAll", &manager, [](IGeometryTemplateManager& m) { m.deleteAll(); });

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
// A geometry without a template prints as "No geometry template" through ConsoleType's format.
auto s_geometryTemplate = consoleInstanceReadOnlyProperty(geomConsoleMethods(), "geometry.template",
                                                          &activeObjectGeometry,
                                                          [](IGeometryInstance& g) { return g.getTemplate(); });

} // namespace

} // namespace geom

} // namespace tovi::kov2
