// The administration's saves: which templates and objects go to which
// script file, in which order, and the copy of scripts with their includes.
#include <set>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolObject/AdmFiles.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"
#include "Platform/PlatformFile.h"

namespace tovi::kov2 {

using namespace world;
using adm::c_sourcePath;

// ---- File helpers ----

namespace adm {

OutFile::OutFile(const std::string& path)
{
    if (io::fileManager == nullptr || path.empty())
        return;
    // A create-always open makes the folders of the path.
    m_stream = io::fileManager->open(path, OMCreate, OAWrite, 0);
}

// The object holds the reference that open returned and gives it back here, so the file stays open
// until the OutFile leaves its scope.
OutFile::~OutFile()
{
    if (m_stream != nullptr)
        m_stream->release();
}

// Empty text counts as written without touching the stream, so a save with nothing to say still
// succeeds once its file is open. A partial write counts as failure.
bool OutFile::write(const std::string& text)
{
    if (m_stream == nullptr)
        return false;
    auto size = static_cast<uint32_t>(text.size());
    return size == 0 || m_stream->write(text.data(), size) == size;
}

// On failure the text keeps its former content; an existing but empty file gives true and empty
// text.
bool readWholeFile(const std::string& path, std::string& text)
{
    INonlinearStream* stream = io::fileManager != nullptr ? io::fileManager->open(path, OMOpenExisting, OARead, 0)
                                                          : nullptr;
    if (stream == nullptr)
        return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        // A read of 0 bytes ends the loop. With full reads, a file of 150000 bytes arrives as
        // 65536, 65536 and 18928 bytes, followed by the 0.
        uint32_t got = stream->read(buffer, sizeof buffer);
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    stream->release();
    return true;
}

} // namespace adm

namespace {

using adm::OutFile;

bool hasFlag(IObjectTemplate* objectTemplate, uint32_t flag) { return (objectTemplate->getFlags() & flag) != 0; }

// The values index the three texts that writeTemplateSplit fills and saveTemplateToFile writes, so
// they must stay 0 to 2.
enum TemplateKind { TKObject = 0, TKPhysics = 1, TKWeapon = 2 };

// Classes not named here, plain bundles and LOD objects among them, count as objects, so a new
// template class lands in Objects.con until it gets a case.
TemplateKind templateKind(IObjectTemplate* objectTemplate)
{
    switch (objectTemplate->getClassId()) {
    case c_classIdSpring:
    case c_classIdFloatingBundle:
    case c_classIdEngine:
    case c_classIdWing:
        return TKPhysics;
    case c_classIdFireArms:
    case c_classIdFireArmsBundle:
    case c_templateClassProjectile:
        return TKWeapon;
    default:
        return TKObject;
    }
}

// Written by hand into a file of its own: assembler trees leave these out.
bool isAssemblyLeaf(uint32_t classId)
{
    // Not the same set as the physics and weapon kinds above: effect bundles, emitters and LOD
    // objects are added, and floating bundles are missing, so those stay in the assembly tree.
    switch (classId) {
    case c_classIdFireArms:
    case c_classIdFireArmsBundle:
    case c_classIdSpring:
    case c_classIdEngine:
    case c_templateClassProjectile:
    case c_classIdEffectBundle:
    case c_classIdEmitter:
    case c_classIdWing:
    case c_templateClassLodObject:
        return true;
    default:
        return false;
    }
}

bool isSpawnPointTemplate(IObjectTemplate* t)
{
    return t->getClassId() == c_classIdGameSpawnPoint || t->getClassId() == c_classIdSpawnPoint;
}

// Template names come from scripts: a path made of one must stay below the
// working folder.
bool checkBuiltPath(const char* operation, const std::string& path)
{
    if (isConsoleSafePath(path))
        return true;
    return refuseConsolePath(operation, path, c_sourcePath, __LINE__);
}

// Deep enough for any real template tree; a child list that names its own
// ancestor ends here instead of recursing without end.
constexpr int c_maxTreeDepth = 64;

} // namespace

// ---- Template trees ----

std::vector<std::string> ObjectTemplateAdm::childTemplateNames(IObjectTemplate* objectTemplate, bool lodLevels)
{
    // The child list is asked for first. LOD levels are read just for a template that has no such
    // list, and when the caller wants them.
    std::vector<std::string> names;
    if (auto* list = static_cast<BundleChildList*>(objectTemplate->queryInterface(BundleChildList::c_iid))) {
        // The list offers no count here: the first empty name marks its end.
        for (int32_t i = 0;; ++i) {
            std::string name = list->getTemplateName(i);
            if (name.empty())
                break;
            names.push_back(std::move(name));
        }
    } else if (auto* lod = queryInterfaceAs<ILodObjectTemplate>(objectTemplate); lod != nullptr && lodLevels) {
        // The levels: unlike a child list, an empty entry does not end them.
        for (int32_t i = 0; i < lod->getChildEntryCount(); ++i) {
            std::string name = lod->getChildEntryName(i);
            if (!name.empty())
                names.push_back(std::move(name));
        }
    }
    return names;
}

// Names without a loaded template are dropped. A child named twice is returned twice, so callers
// that must write it once keep a set of written names.
std::vector<IObjectTemplate*> ObjectTemplateAdm::childTemplates(IObjectTemplate* objectTemplate, bool lodLevels)
{
    std::vector<IObjectTemplate*> children;
    if (objectTemplateManager == nullptr)
        return children;
    for (const std::string& name : childTemplateNames(objectTemplate, lodLevels))
        if (IObjectTemplate* child = objectTemplateManager->getTemplateByName(name))
            children.push_back(child);
    return children;
}

// Writes a template before its children, depth first. The caller must have put the root's own name
// into the set. That set also ends cycles: if A lists B twice and B lists A, B is entered at its
// first mention, and both the second mention and the way back to A are refused.
void ObjectTemplateAdm::writeTemplateTree(IObjectTemplate* objectTemplate, WrittenNames& written, std::string& out)
{
    // A template that is not saveable adds no lines of its own, but its children are still
    // visited.
    if (!hasFlag(objectTemplate, OTFIsNotSaveable))
        out += adm::treeHeader(objectTemplate->getName()) + savedLines(objectTemplate);
    // The flag is tested before the insert on purpose: a child with a file of its own is not
    // marked as written here, so saveAllTemplates can still give it that file later. In the other
    // order it would be lost.
    for (IObjectTemplate* child : childTemplates(objectTemplate, true))
        if (!hasFlag(child, OTFSaveInSeparateFile) && written.insert(child->getName()))
            writeTemplateTree(child, written, out);
}

// The same walk as writeTemplateTree, with the same demand on the root's name, but each template's
// lines go to the text of its own kind. A bundle with an engine below it thus ends up in two
// files.
void ObjectTemplateAdm::writeTemplateSplit(IObjectTemplate* objectTemplate, WrittenNames& written,
                                           WrittenNames& selectors, std::string out[3])
{
    if (!hasFlag(objectTemplate, OTFIsNotSaveable))
        out[templateKind(objectTemplate)] += adm::treeHeader(objectTemplate->getName()) + savedLines(objectTemplate);
    for (IObjectTemplate* child : childTemplates(objectTemplate, true))
        if (!hasFlag(child, OTFSaveInSeparateFile) && written.insert(child->getName()))
            writeTemplateSplit(child, written, selectors, out);
    // Selector names have a set of their own: a selector may share its
    // LOD object's name.
    auto* lod = queryInterfaceAs<ILodObjectTemplate>(objectTemplate);
    // This part does not depend on the saveable flag: the selector of an unsaveable LOD object is
    // written too, after the lines of its levels.
    if (lod == nullptr || lod->getLodSelector().empty() || lodSelectorTemplateManager == nullptr)
        return;
    ILodSelectorTemplate* selector = lodSelectorTemplateManager->findTemplate(lod->getLodSelector());
    if (selector != nullptr && selectors.insert(selector->getName()))
        out[TKObject] += savedLines(selector);
}

// Keeps no set of written names, because a child used in two places is to be listed in both. The
// depth limit alone stops a cycle.
void ObjectTemplateAdm::writeTreeStructure(IObjectTemplate* objectTemplate, int depth, std::string& out)
{
    // Depths 0 to 64 are printed; a node at 65 is reported and its branch ends, while its siblings
    // are still handled in turn.
    if (depth > c_maxTreeDepth) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "Template tree deeper than " << c_maxTreeDepth << " levels at \"" << objectTemplate->getName()
            << "\": a child list names its own ancestor";
        return;
    }
    // Four spaces a level: a template at depth 3 is indented by 12.
    out += std::string(size_t(depth) * 4, ' ') + templateType(objectTemplate) + " : " + objectTemplate->getName() +
           "\n";
    for (IObjectTemplate* child : childTemplates(objectTemplate, true))
        writeTreeStructure(child, depth + 1, out);
}

// Like writeTemplateTree, but LOD levels are not followed and a leaf class is cut off together
// with what lies below it. The leaf test applies to children: a root of such a class is still
// written. The caller enters the root's name in the set.
void ObjectTemplateAdm::writeAssemblyTree(IObjectTemplate* objectTemplate, WrittenNames& written, std::string& out)
{
    if (!hasFlag(objectTemplate, OTFIsNotSaveable))
        out += adm::remBlockHeader(objectTemplate->getName()) + savedLines(objectTemplate);
    for (IObjectTemplate* child : childTemplates(objectTemplate, false))
        if (!hasFlag(child, OTFSaveInSeparateFile) && !isAssemblyLeaf(child->getClassId()) &&
            written.insert(child->getName()))
            writeAssemblyTree(child, written, out);
}

// ---- Template saves ----

bool ObjectTemplateAdm::saveTemplate(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return false;
    const std::string& name = objectTemplate->getName();
    // The file a template is registered with wins. Without one the path is built from class and
    // name: an effect bundle "Smoke" goes to "Objects/Effects/Smoke/Effects.con", another template
    // of that name to "Objects/Smoke.con".
    std::string file = objectTemplateManager != nullptr ? objectTemplateManager->getTemplateFileName(name) : "";
    if (file.empty())
        file = objectTemplate->getClassId() == c_classIdEffectBundle ? "Objects/Effects/" + name + "/Effects.con"
                                                                     : "Objects/" + name + ".con";
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "saveTemplate to:" << file;
    if (!checkBuiltPath("ObjectTemplate.save", file))
        return false;
    WrittenNames written;
    // The set is new, so the insert is there to enter the root before the walk. What decides is
    // the flag: a template not marked for a separate file is refused.
    if (hasFlag(objectTemplate, OTFSaveInSeparateFile) && written.insert(name)) {
        OutFile out(file);
        if (!out.isOpen()) {
            DebugMessage(DTWarning, c_sourcePath, __LINE__) << "could not write:" << file;
            return false;
        }
        std::string text;
        writeTemplateTree(objectTemplate, written, text);
        return out.write(text);
    }
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "saveTemplate fails";
    return false;
}

// Works in two rounds over the same list. Templates marked for a separate file are written first,
// each with its tree, and the main file gets a run line for them. Whatever has not been written by
// then follows in the main file itself, after the run lines.
bool ObjectTemplateAdm::saveAllTemplates(const std::string& fileName)
{
    if (objectTemplateManager == nullptr)
        return false;
    const std::list<IObjectTemplate*>& templates = objectTemplateManager->getTemplates();
    std::string text = adm::c_separateFilesHeader;
    // One set serves both rounds, so a child written within one template's file is repeated
    // neither in a later file nor in the main file.
    WrittenNames written;
    for (IObjectTemplate* objectTemplate : templates) {
        const std::string& name = objectTemplate->getName();
        if (!hasFlag(objectTemplate, OTFSaveInSeparateFile) || !written.insert(name))
            continue;
        std::string file = "object/" + name + ".con";
        if (!checkBuiltPath("ObjectTemplate.saveAll", file))
            continue;
        OutFile out(file);
        std::string tree;
        // The run line is added just when the file could be opened, so the main script does not
        // call one that could not be created.
        if (out.isOpen()) {
            writeTemplateTree(objectTemplate, written, tree);
            out.write(tree);
            text += "run " + file + "\n";
        } else {
            DebugMessage(DTWarning, c_sourcePath, __LINE__)
                << "Failed to create objecttemplate file \"" << file << "\"";
        }
    }
    // Opened after the separate files are done; a failure here leaves those in place.
    OutFile main(fileName);
    if (!main.isOpen())
        return false;
    // Templates with the separate flag were entered in the set by the first round, so this one
    // meets those without it that no tree has reached.
    for (IObjectTemplate* objectTemplate : templates)
        if (written.insert(objectTemplate->getName()) && !hasFlag(objectTemplate, OTFIsNotSaveable))
            text += adm::remBlockHeader(objectTemplate->getName()) + savedLines(objectTemplate);
    return main.write(text);
}

bool ObjectTemplateAdm::saveTemplateToFile(const std::string& templateName)
{
    IObjectTemplate* objectTemplate =
        objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(templateName) : nullptr;
    if (objectTemplate == nullptr) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Template not found: " << templateName;
        return false;
    }
    // The folder takes the name as the caller gave it, and the path check below runs before a file
    // is created in it.
    std::string folder = "SavedObjects/" + templateName + "/";
    WrittenNames written;
    if (!hasFlag(objectTemplate, OTFSaveInSeparateFile) || !written.insert(objectTemplate->getName()))
        return false;
    if (!checkBuiltPath("saveTemplateToFile", folder))
        return false;
    // The three files are opened before the tree is walked, so one that cannot be opened stops the
    // save early. They are created even when a kind has no templates and its file stays empty.
    OutFile objects(folder + "Objects.con");
    OutFile physics(folder + "Physics.con");
    OutFile weapons(folder + "Weapons.con");
    if (!objects.isOpen() || !physics.isOpen() || !weapons.isOpen()) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Not a valid filename: ";
        return false;
    }
    std::string text[3];
    WrittenNames selectors;
    writeTemplateSplit(objectTemplate, written, selectors, text);
    // The writes stop at the first failure, which leaves the files after it empty.
    return objects.write(text[TKObject]) && physics.write(text[TKPhysics]) && weapons.write(text[TKWeapon]);
}

bool ObjectTemplateAdm::saveTemplateTreeStructure(const std::string& templateName, const std::string& fileName)
{
    IObjectTemplate* objectTemplate =
        objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(templateName) : nullptr;
    if (objectTemplate == nullptr)
        return false;
    // Opened after the lookup, so an unknown template name does not overwrite an existing file.
    OutFile out(fileName);
    if (!out.isOpen())
        return false;
    std::string text;
    writeTreeStructure(objectTemplate, 0, text);
    return out.write(text);
}

bool ObjectTemplateAdm::saveAssemblyTemporary(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return false;
    WrittenNames written;
    // As in the other single saves, the template must be marked for a separate file, and its name
    // goes into the set before the walk.
    if (!hasFlag(objectTemplate, OTFSaveInSeparateFile) || !written.insert(objectTemplate->getName()))
        return false;
    std::string file = "Objects/Assembly/" + objectTemplate->getName() + "/Temporary.txt";
    if (!checkBuiltPath("saveAssemblyTemporary", file))
        return false;
    // The name comes from scripts: the file goes below the working folder
    // whatever links lie in the way.
    std::string text;
    writeAssemblyTree(objectTemplate, written, text);
    return adm::writeLooseFile(file, text.data(), text.size());
}

bool ObjectTemplateAdm::saveAllEffects()
{
    // Folder names below Objects/Effects serve as template names. A folder without a template of
    // that name is passed over, and saveTemplate itself turns down templates not marked for a
    // separate file.
    std::vector<platform::DirectoryEntry> entries;
    platform::listDirectoryEntries(platform::resolvePath("Objects/Effects"), entries);
    for (const platform::DirectoryEntry& entry : entries)
        if (entry.stat.isDirectory && !entry.name.empty() && entry.name[0] != '.')
            if (IObjectTemplate* objectTemplate = getTemplate(entry.name))
                saveTemplate(objectTemplate);
    return true;
}

// ---- Object saves ----

void ObjectTemplateAdm::removeDuplicates()
{
    // Only what the save writes: a weapon's pooled projectiles wait together
    // at the origin, and removing one would take it from its weapon.
    std::vector<IObject*> roots;
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (object->getTemplate() != nullptr && object->getParent() == nullptr && !object->isRemoved() &&
            object->hasFlags(OFSaveable))
            roots.push_back(object);
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i]->isRemoved())
            continue;
        for (size_t j = i + 1; j < roots.size(); ++j) {
            IObject* first = roots[i];
            IObject* second = roots[j];
            // Objects removed by an earlier pair are still in the list, hence the test. Without it
            // a removed object would be removed again.
            if (second->isRemoved() || first->getTemplate() != second->getTemplate())
                continue;
            Vec3 a = first->getAbsoluteMatrix().getTranslation();
            Vec3 b = second->getAbsoluteMatrix().getTranslation();
            Vec3 d = a - b;
            // The squared distance is compared, so 0.09 means 0.3 units. Offsets of 0.2, 0.2 and 0
            // give 0.08 and count as a duplicate; 0.2 on each of the three axes gives 0.12 and
            // does not.
            if (d.x * d.x + d.y * d.y + d.z * d.z >= 0.09f)
                continue;
            std::string text = "remove duplicate:" + first->getTemplate()->getName() + " Pos1:";
            ConsoleType<Vec3>::format(text, a);
            text += " Pos2:";
            ConsoleType<Vec3>::format(text, b);
            DebugMessage(DTInfo, c_sourcePath, __LINE__) << text;
            second->removeFromWorld();
        }
    }
}

bool ObjectTemplateAdm::saveAllObjects(const std::string& fileName, bool spawnPoints, bool objectSpawners,
                                       bool controlPoints)
{
    if (objectManager == nullptr)
        return false;
    // Duplicates go first, and the removal list is processed before the maps are walked below.
    removeDuplicates();
    objectManager->processRemovalList();
    std::string file = getLevelFolder() + fileName;
    Editor::getInstance().clearSelection();
    OutFile out(file);
    if (!out.isOpen())
        return false;

    // The three switches must match the object exactly; they do not merely allow a kind. With all
    // of them false, what passes is neither spawn point, object spawner nor control point. With
    // spawnPoints alone true, ordinary objects fail.
    auto passes = [&](IObject* object, bool mainPass) {
        IObjectTemplate* objectTemplate = object->getTemplate();
        if (objectTemplate == nullptr || !object->hasFlags(OFSaveable))
            return false;
        uint32_t classId = objectTemplate->getClassId();
        if ((object->queryInterface(ISpawnPoint::c_iid) != nullptr) != spawnPoints ||
            (classId == c_classIdObjectSpawner) != objectSpawners || (classId == c_classIdControlPoint) != controlPoints)
            return false;
        // Children are not written as entries of their own, and cameras are left out.
        if (object->getParent() != nullptr || object->queryInterface(ICamera::c_iid) != nullptr)
            return false;
        // Objects a player can control are held back by m_saveVehicles in the main pass alone; the
        // pass over the non-collidable ones does not ask.
        return !mainPass || m_saveVehicles || object->queryInterface(c_iidPlayerControlObject) == nullptr;
    };
    // An object may be in both maps; written twice it would come back twice.
    std::set<uint32_t> writtenIds;
    std::string text;
    auto writePass = [&](ObjectMap& map, bool mainPass) {
        for (const auto& [id, object] : map) {
            // The id is entered after the object has passed, so a rejected object is not marked as
            // written.
            if (!passes(object, mainPass) || !writtenIds.insert(object->getId()).second)
                continue;
            text += adm::remBlockHeader(object->getName()) + savedLines(object);
        }
    };
    writePass(objectManager->getNonCollidableObjects(), false);
    writePass(objectManager->getAllObjects(), true);
    return out.write(text);
}

// Here the switches add up, unlike in saveAllObjects: two of them set write both kinds, and none
// set leaves the file empty. Matching templates are written with their trees.
bool ObjectTemplateAdm::saveSpawnTemplates(const std::string& fileName, bool spawnPoints, bool objectSpawners,
                                           bool controlPoints)
{
    if (objectTemplateManager == nullptr)
        return false;
    OutFile out(getLevelFolder() + fileName);
    if (!out.isOpen())
        return false;
    WrittenNames written;
    std::string text;
    for (IObjectTemplate* objectTemplate : objectTemplateManager->getTemplates()) {
        if (!written.insert(objectTemplate->getName()))
            continue;
        uint32_t classId = objectTemplate->getClassId();
        if ((spawnPoints && isSpawnPointTemplate(objectTemplate)) ||
            (objectSpawners && classId == c_classIdObjectSpawner) || (controlPoints && classId == c_classIdControlPoint))
            writeTemplateTree(objectTemplate, written, text);
    }
    return out.write(text);
}

namespace {

struct SpawnerFiles {
    const char* objects;
    const char* templates;
};
// The row order is fixed by the loops below: 0 is soldier spawns, 1 object spawners, 2 control
// points, the same order as the three switches.
constexpr SpawnerFiles c_spawnerFiles[3] = {
    {"temp/SoldierSpawns.con", "temp/SoldierSpawnTemplates.con"},
    {"temp/ObjectSpawns.con", "temp/ObjectSpawnTemplates.con"},
    {"temp/ControlPoints.con", "temp/ControlPointTemplates.con"},
};

} // namespace

bool ObjectTemplateAdm::saveSpawners(bool soldierSpawns, bool objectSpawns, bool controlPoints)
{
    const bool wanted[3] = {soldierSpawns, objectSpawns, controlPoints};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        if (!wanted[i])
            continue;
        // The save stands left of the && so that it runs even when an earlier one has failed. With
        // "ok && save" the first failure would skip the rest.
        ok = saveAllObjects(c_spawnerFiles[i].objects, i == 0, i == 1, i == 2) && ok;
        ok = saveSpawnTemplates(c_spawnerFiles[i].templates, i == 0, i == 1, i == 2) && ok;
    }
    return ok;
}

// Writes the three object files before the three template files, where saveSpawners writes them in
// pairs. Results of the single saves are not passed on.
bool ObjectTemplateAdm::saveAllSpawners()
{
    for (int i = 0; i < 3; ++i)
        saveAllObjects(c_spawnerFiles[i].objects, i == 0, i == 1, i == 2);
    for (int i = 0; i < 3; ++i)
        saveSpawnTemplates(c_spawnerFiles[i].templates, i == 0, i == 1, i == 2);
    return true;
}

// Templates come first, and if they fail the objects are not written. The three false switches
// leave spawn points, object spawners and control points to the spawner saves.
bool ObjectTemplateAdm::saveAllTemplatesAndObjects(const std::string& objectsFile, const std::string& templatesFile)
{
    return saveAllTemplates(templatesFile) && saveAllObjects(objectsFile, false, false, false);
}

// ---- The used-scripts bundle ----

namespace {

// "objects/" in any letter case.
bool isObjectsScript(const std::string& file) { return startsWithNoCase(file, std::string("objects/"), 8); }

// Compares without regard to case and keeps the first spelling: after "Objects/a.con",
// "objects/A.con" is not added. The order of first mention is the order in which the scripts are
// copied.
void addDistinct(std::vector<std::string>& files, const std::string& file)
{
    for (const std::string& present : files)
        if (equalsNoCase(present, file))
            return;
    files.push_back(file);
}

// The folder part of a path, with its separator; empty without one.
std::string folderOf(const std::string& path)
{
    // A slash is looked for just when the path has no backslash. "Objects/Guns/a.con" gives
    // "Objects/Guns/", ready to have a file name appended.
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos)
        slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// Gathers the script files of the templates and infos in use and copies their text into one file,
// with includes expanded by addFile. Templates' files come before those of the infos, and a file
// shared by many templates is listed once.
bool ObjectTemplateAdm::saveAllUsedTemplates(const std::string& fileName)
{
    OutFile out(fileName);
    if (!out.isOpen() || objectTemplateManager == nullptr)
        return false;
    std::vector<IObjectTemplate*> used;
    used.reserve(2000);
    objectTemplateManager->getUsedTemplates(used);
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "saveAllUsedTemplates found:" << used.size();
    std::vector<std::string> files;
    for (IObjectTemplate* objectTemplate : used) {
        std::string file = objectTemplateManager->getTemplateFileName(objectTemplate->getName());
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Olvar: " << objectTemplate->getName() << ": " << file << "\n";
        // Scripts outside the objects folder are not bundled, nor are templates without a known
        // file.
        if (!file.empty() && isObjectsScript(file))
            addDistinct(files, file);
    }
    // Geometry templates and the AI's template managers join as they land.
    // The used infos: a lookup by id would mark every info as used.
    if (networkableInfoManager != nullptr) {
        for (INetworkableInfo* info : networkableInfoManager->getUsedInfos()) {
            std::string file = networkableInfoManager->getInfoFileName(info->getName());
            if (isObjectsScript(file))
                addDistinct(files, file);
        }
    }
    std::string text;
    for (const std::string& file : files)
        addFile(file, text);
    // Each copied script leaves its own folder as the working path, so the bundle ends by clearing
    // it.
    text += "console.workingPath \"\"\r\n";
    return out.write(text);
}

// Appends a script's lines to the text and puts the content of an included script where its
// include line stood, by calling itself. A script that cannot be read is logged and adds nothing.
void ObjectTemplateAdm::addFile(const std::string& path, std::string& out, int depth)
{
    if (path.empty())
        return;
    // Ends scripts that include themselves, directly or in a circle, which would otherwise recurse
    // without end.
    if (depth >= Console::c_maxScriptNesting) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "addFile: includes nested deeper than " << Console::c_maxScriptNesting << ", not copied:" << path;
        return;
    }
    std::string content;
    if (!adm::readWholeFile(path, content)) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "addFile could not open:" << path << " exists: " << (io::fileManager->exists(path) ? 1 : 0);
        return;
    }
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "addFile:" << path;
    const std::string folder = folderOf(path);
    // Relative names in the copied lines were meant for the script's own folder, so that folder is
    // set before them.
    const std::string workingPath = "console.workingPath " + folder + "\r\n";
    out += workingPath;

    size_t position = 0;
    // Counts passes of the loop, including skipped lines and misses: the text "a\nb" gives 7, two
    // lines and five misses.
    int reads = 0;
    int misses = 0;
    // Five empty reads in a row end the copy. At the end of the text each read is empty; a blank
    // line ended by a bare line feed counts too, but the next line with content sets the count
    // back to 0.
    while (misses < 5) {
        ++reads;
        // One line up to a line feed, which is dropped; nothing read is a miss.
        size_t end = content.find('\n', position);
        std::string line = content.substr(position, end == std::string::npos ? std::string::npos : end - position);
        // A last line without a line feed moves the position to the end of the text. From there
        // find fails and substr gives an empty string, which is valid at exactly that position.
        position = end == std::string::npos ? content.size() : end + 1;
        if (line.empty()) {
            ++misses;
            continue;
        }
        misses = 0;
        if (startsWithNoCase(line, std::string("rem"), 3) || line == "\r")
            continue;
        if (startsWithNoCase(line, std::string("include"), 7)) {
            // Skips the seven letters and one separator: "include guns.con" gives "guns.con".
            std::string name = line.size() > 8 ? line.substr(8) : std::string();
            // Only a carriage return is cut: a bare line feed line keeps its last letter.
            if (!name.empty() && name.back() == '\r')
                name.pop_back();
            addFile(folder + name, out, depth + 1);
            // The included script has set a working path of its own, so this one's is set again
            // for the lines that follow.
            out += workingPath;
            continue;
        }
        out += line + "\r\n";
    }
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Done: " << reads << " lines written";
}

} // namespace tovi::kov2
