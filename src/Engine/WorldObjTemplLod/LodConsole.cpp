// Every binding of the module lives in this one file: their construction
// order is the order of the module's binding list, and with it which of the
// commands of one name the console tries first.
#include "Engine/WorldObjTemplLod/LodConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplLod/LodObject.h"

namespace tovi::kov2 {

ConsoleMethodList& lodConsoleMethods()
{
    // A local static is built on the first call, so the list exists before the first file-scope
    // binding below is constructed with it.
    static ConsoleMethodList list;
    return list;
}

// Takes the first word and ignores the rest: for "  Tree 40" start is 2, end is 6 and the word is
// "Tree". If no blank follows the word, end is npos and substr stops at the end of the text.
bool ConsoleType<world::ILodSelectorTemplate*>::parse(const std::string& text, world::ILodSelectorTemplate*& value)
{
    // One word, as the other name arguments.
    size_t start = text.find_first_not_of(" \t");
    size_t end = start == std::string::npos ? start : text.find_first_of(" \t", start);
    std::string word = start == std::string::npos ? std::string() : text.substr(start, end - start);
    value = world::lodSelectorTemplateManager != nullptr && !word.empty()
                ? world::lodSelectorTemplateManager->getTemplate(word)
                : nullptr;
    // Success is reported even when nothing was found, so an empty text or a name the manager does
    // not resolve arrives as a null template and not as a parse failure.
    return true;
}

void ConsoleType<world::ILodSelectorTemplate*>::format(std::string& out, const world::ILodSelectorTemplate* value)
{
    // getName is no const operation of the shared table.
    out += value != nullptr ? const_cast<world::ILodSelectorTemplate*>(value)->getName()
                            : std::string("No lod selector template");
}

namespace world {

namespace {

const char* const c_lodConsoleSource = "Engine\\WorldObjTemplLod\\LodConsole";

// The bindings get this function and not the pointer, because they are constructed during static
// initialisation; the manager is looked up when a command runs.
ILodSelectorTemplateManager* manager() { return lodSelectorTemplateManager; }

ILodSelectorTemplate* activeTemplate()
{
    return lodSelectorTemplateManager != nullptr ? lodSelectorTemplateManager->getActiveSelectorTemplate() : nullptr;
}

// The active template while it answers the interface id.
template <uint32_t Iid>
ILodSelectorTemplate* activeAs()
{
    // Null stands for no manager, no active template or one of another kind alike. This is what
    // lets several bindings share one command name: each is tied to one interface id and finds a
    // target only when the active template answers that id.
    ILodSelectorTemplate* active = activeTemplate();
    return active != nullptr && active->queryInterface(Iid) != nullptr ? active : nullptr;
}

ILodObjectTemplate* activeLodObjectTemplate()
{
    // Goes by the active object template, which is separate from the active selector template used
    // above; null when that template is no LOD object template.
    IObjectTemplate* active = objectTemplateManager != nullptr ? objectTemplateManager->getActiveTemplate() : nullptr;
    return queryInterfaceAs<ILodObjectTemplate>(active);
}

// The path check belongs to the console command alone; saveAllLodSelectorTemplates takes its file
// name as given.
bool saveAllChecked(const std::string& fileName)
{
    // The name comes from a console line: it must stay below the working folder.
    if (!isConsoleSafePath(fileName))
        return refuseConsolePath("LodSelectorTemplate.saveAll", fileName, c_lodConsoleSource, __LINE__);
    return saveAllLodSelectorTemplates(fileName);
}

ILodSelectorTemplate* createTemplate(const std::string& kind, const std::string& name)
{
    // The class is found by its prefixed name: "create DistanceSelector Tree" looks up the prefix
    // followed by "DistanceSelector" and makes a template named "Tree". An unknown kind gives
    // null, and classId is used only after a successful lookup.
    uint32_t classId = 0;
    if (lodSelectorTemplateManager == nullptr || classManager == nullptr ||
        !classManager->getClassId(c_lodSelectorTemplateClassPrefix + kind, classId))
        return nullptr;
    return lodSelectorTemplateManager->createTemplate(classId, name);
}

// The threshold commands of one kind, in the order the console tries them.
template <uint32_t Iid>
struct KindCommands {
    static auto addDistance(const char* name = "addLodDistance")
    {
        return consoleInstanceCommand(lodConsoleMethods(), name, &activeAs<Iid>,
                                      [](ILodSelectorTemplate& t, float value) { t.addLodDistance(value); });
    }
    static auto getDistance()
    {
        // The index goes to the template as typed, negative or too large included, so the range
        // check is the template's business.
        return consoleInstanceCommand(lodConsoleMethods(), "getLodDistance", &activeAs<Iid>,
                                      [](ILodSelectorTemplate& t, int index) { return t.getLodDistance(index); });
    }
    static auto addComparison()
    {
        return consoleInstanceCommand(lodConsoleMethods(), "addLodComparison", &activeAs<Iid>,
                                      [](ILodSelectorTemplate& t, float value) { t.addLodComparison(value); });
    }
    static auto getComparison()
    {
        return consoleInstanceCommand(lodConsoleMethods(), "getLodComparison", &activeAs<Iid>,
                                      [](ILodSelectorTemplate& t, int index) { return t.getLodComparison(index); });
    }
    static auto levelCount()
    {
        return consoleInstanceCommand(lodConsoleMethods(), "getLodLevelCount", &activeAs<Iid>,
                                      [](ILodSelectorTemplate& t) { return static_cast<int>(t.getLodLevelCount()); });
    }
};

using Distance = KindCommands<c_iidDistanceSelectorTemplate>;
using Compare = KindCommands<c_iidCompareSelectorTemplate>;
using DistCompare = KindCommands<c_iidDistCompareSelectorTemplate>;
using DistCompare2 = KindCommands<c_iidDistCompareSelector2Template>;

// The bindings defined after a scope belong to its console object until the next scope is defined.
// Moving a binding across one of these lines therefore moves the command to another object.
ConsoleObjectScope s_renderer("Renderer", c_fullAccess);
auto s_distanceLodFactor =
    consoleVariable(lodConsoleMethods(), "lodObjectDistanceLodFactor", &lodObjectDistanceLodFactor);

ConsoleObjectScope s_selectorTemplate("LodSelectorTemplate", c_fullAccess);
auto s_saveAll =
    consoleCommand(lodConsoleMethods(), "saveAll", &saveAllChecked, consoleDefaults(std::string("LodSelectorTemplates.con")));
auto s_create = consoleCommand(lodConsoleMethods(), "create", &createTemplate);
auto s_printScript = consoleCommand(lodConsoleMethods(), "printScript", &printActiveLodSelectorScript);
auto s_deleteAll = consoleInstanceCommand(lodConsoleMethods(), "deleteAll", &manager,
                                          [](ILodSelectorTemplateManager& m) { m.deleteAllTemplates(); });
// The new value comes through ConsoleType's parse, so the setter must expect null when the name
// was not resolved.
auto s_active = consoleInstanceProperty(
    lodConsoleMethods(), "active", &manager, [](ILodSelectorTemplateManager& m) { return m.getActiveSelectorTemplate(); },
    [](ILodSelectorTemplateManager& m, ILodSelectorTemplate* t) { m.setActiveSelectorTemplate(t); });
// Asks for the interface id of ILodSelectorTemplate itself and is thus not tied to one kind, while
// path below needs a template that answers the path id.
auto s_name = consoleInstanceReadOnlyProperty(lodConsoleMethods(), "name", &activeAs<ILodSelectorTemplate::c_iid>,
                                              [](ILodSelectorTemplate& t) { return t.getName(); });
auto s_path = consoleInstanceProperty(
    lodConsoleMethods(), "path", &activeAs<ILodSelectorTemplate::c_iidPath>,
    [](ILodSelectorTemplate& t) { return t.getPath(); },
    [](ILodSelectorTemplate& t, const std::string& path) { t.setPath(path); });

// addLodDistance is bound for three kinds, addLodComparison for three and getLodLevelCount for all
// four. A new kind needs its own group here, and its place in the list decides when it is tried.
auto s_distanceAdd = Distance::addDistance();
auto s_distanceGet = Distance::getDistance();
auto s_distanceCount = Distance::levelCount();
auto s_compareAdd = Compare::addComparison();
auto s_compareGet = Compare::getComparison();
auto s_compareCount = Compare::levelCount();
// This kind takes both comparisons and distances but reads back only its comparisons; the
// DistCompare2 group reads back only its distances.
auto s_distCompareAdd = DistCompare::addComparison();
auto s_distCompareLimit = DistCompare::addDistance();
auto s_distCompareGet = DistCompare::getComparison();
auto s_distCompareCount = DistCompare::levelCount();
auto s_distCompare2Comparison = DistCompare2::addComparison();
auto s_distCompare2Add = DistCompare2::addDistance();
auto s_distCompare2Get = DistCompare2::getDistance();
auto s_distCompare2Count = DistCompare2::levelCount();
auto s_hasDestroyedLod = consoleInstanceProperty(
    lodConsoleMethods(), "hasDestroyedLod", &activeAs<c_iidDistCompareSelector2Template>,
    [](ILodSelectorTemplate& t) { return t.hasDestroyedLod(); },
    [](ILodSelectorTemplate& t, bool on) { t.setHasDestroyedLod(on); });

ConsoleObjectScope s_objectTemplate("ObjectTemplate", c_fullAccess);
// The selector is kept by name, not as a template pointer. The name is looked up when an object is
// created, so a script may set it before the selector template exists.
auto s_lodSelector = consoleInstanceProperty(
    lodConsoleMethods(), "lodSelector", &activeLodObjectTemplate,
    [](ILodObjectTemplate& t) { return t.getLodSelector(); },
    [](ILodObjectTemplate& t, const std::string& name) { t.setLodSelector(name); });

} // namespace

bool saveAllLodSelectorTemplates(const std::string& fileName)
{
    // The saver is looked up before the file is opened, so a manager that cannot save does not
    // leave a newly created file behind.
    auto* saver = queryInterfaceAs<ObjectSaver>(lodSelectorTemplateManager);
    if (saver == nullptr || io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(fileName, OMCreate, OAWrite, 0);
    if (stream == nullptr)
        return false;
    // The result is held back so that the stream is released after a failed save as well as after
    // a good one.
    bool saved = saver->save(stream);
    stream->release();
    return saved;
}

std::string printActiveLodSelectorScript()
{
    auto* saver = queryInterfaceAs<ObjectSaver>(activeTemplate());
    if (saver == nullptr)
        return {};
    RefPtr<MemStream> stream(new MemStream());
    saver->save(static_cast<IMemStream*>(stream.get()));
    if (stream->getSize() == 0)
        return {};
    // The text is built from pointer and size, so it needs no terminating zero, and it is copied
    // before the RefPtr lets the stream go.
    return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
}

} // namespace world

} // namespace tovi::kov2
