/*
 * Reloads a template from its script files and puts new objects where the old ones stood.
 * quickReload drives the sequence: find the folder, note the positions, destroy the objects,
 * remove the template and its child templates, run the scripts, then create the replacements.
 * Template pointers do not outlive the removal, so the name carries the identity across and is
 * looked up again after each such step. Script and edit lines go to the console through
 * executeTypedLine, which does nothing when there is no console.
 */
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObjectEditor/EditorRoutines.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

using world::IObject;
using world::IObjectTemplate;

namespace {

const char* const c_assemblerRoutinesSource = "Engine\\ToolObjectAssembler\\AssemblerRoutines";

// The folder search also tries the name less this many characters.
constexpr size_t c_shortenedBy = 3;
// The longest name one path component can take.
constexpr size_t c_longestName = 255;
// A reloaded object with physics is dropped from this high onto the ground
// and comes to rest this far above it.
constexpr float c_dropHeight = 1000.0f;
constexpr float c_restAboveGround = 4.0f;
// Deep enough for any real template tree; a level-of-detail list that names
// an ancestor ends here.
constexpr int c_maxTreeDepth = 64;

// The line is a parameter so that a message carries the place of the caller and not of this
// helper.
DebugMessage debug(int line) { return DebugMessage(DTDebug, c_assemblerRoutinesSource, line); }

// The "run" lines carry the name as one word, and a path component holds
// at most 255 characters.
bool isOneWord(const std::string& name)
{
    if (name.empty() || name.size() > c_longestName)
        return false;
    // Rejects control bytes, the space, the quote and 0x7f; bytes from 0x80 up pass. Without the
    // cast to unsigned char those would be negative where char is signed, and would count as below
    // the space.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == '"' || byte == 0x7f;
    });
}

bool opensForReading(const std::string& path)
{
    if (io::fileManager == nullptr)
        return false;
    // The stream is opened only to see whether the file is there, and is released at once.
    INonlinearStream* stream = io::fileManager->open(path, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    stream->release();
    return true;
}

// Whether folder + name holds the template's "Objects.con"; a path that
// would leave the working folder is refused, not tried.
bool holdsTemplate(const std::string& folder, const std::string& name)
{
    debug(__LINE__) << "Testing path " << printableText(folder + name + "/");
    // Element 5 of the script list marks a folder as a template's, so reordering that list changes
    // which file the search looks for.
    const std::string file = folder + name + "/" + c_templateScripts[5];
    if (!isConsoleSafePath(file))
        return refuseConsolePath("quickReload", file, c_assemblerRoutinesSource, __LINE__);
    return opensForReading(file);
}

// Spared templates survive the removal of the tree above them, but removeChildren still goes
// through their own children first.
bool isSpared(IObjectTemplate* objectTemplate)
{
    const uint32_t classId = objectTemplate->getClassId();
    return classId == world::SimpleObjectTemplate::c_classId || classId == world::c_templateClassEmitter ||
           (objectTemplate->getFlags() & world::OTFSaveInSeparateFile) != 0;
}

bool hasMobilePhysics(IObjectTemplate* objectTemplate)
{
    // A template without this implementation gives a null pointer and so counts as not mobile.
    auto* simple = dynamic_cast<world::SimpleObjectTemplate*>(
        objectTemplate->queryImplementation(world::SimpleObjectTemplate::c_classId));
    return simple != nullptr && simple->hasFeature(world::SOFHasMobilePhysics);
}

void setTreePhysics(IObject* object, bool on)
{
    // An object without a physics node is passed over, but its children are still visited.
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->setDisabled(!on);
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        setTreePhysics(child, on);
}

// The game's removal (a server tells its clients); without a game the
// object leaves the world at the next removal pass.
void destroyThroughGame(IObject* object)
{
    // A game that does not offer the removal interface is handled like having no game at all.
    if (auto* removal = queryInterfaceAs<world::IObjectRemoval>(world::getCurrentGame()))
        removal->destroyObjects(object);
    else
        object->removeFromWorld();
}

IObject* createThroughGame(IObjectTemplate* objectTemplate)
{
    // Zero serves as both position and rotation; quickReload sets the position afterwards.
    const Vec3 origin(0.0f, 0.0f, 0.0f);
    if (world::IGame* game = world::getCurrentGame())
        return game->createObject(objectTemplate, origin, origin);
    return world::createObjectAt(objectTemplate, origin, origin);
}

// path holds the chain of ancestors from the root down to this template, not all the templates
// seen so far. A child shared by two branches is therefore visited in both, while one that names
// its own ancestor is stopped.
void removeChildren(IObjectTemplate* objectTemplate, std::vector<IObjectTemplate*>& path)
{
    debug(__LINE__) << printableText(objectTemplate->getName());
    // Children are listed through one of these two interfaces, so a template with neither is a
    // leaf and ends the recursion.
    const bool childList = objectTemplate->queryInterface(world::BundleChildList::c_iid) != nullptr;
    const bool lod = queryInterfaceAs<world::ILodObjectTemplate>(objectTemplate) != nullptr;
    if (!childList && !lod) {
        debug(__LINE__) << printableText(objectTemplate->getName()) << " didn't pass";
        return;
    }
    if (path.size() >= size_t(c_maxTreeDepth))
        return;
    path.push_back(objectTemplate);
    for (const std::string& name : objectTemplateAdm().childTemplateNames(objectTemplate, true)) {
        // Children are looked up by name at each turn, because removing one may already have freed
        // another. A name that is gone gives null and is skipped.
        IObjectTemplate* child = world::objectTemplateManager->getTemplateByName(name);
        // A child that is one of its own ancestors goes with that one.
        if (child == nullptr || std::find(path.begin(), path.end(), child) != path.end())
            continue;
        // The child's own children go first, since their names can be read only while the child
        // still exists.
        removeChildren(child, path);
        // The template the walk started from is not removed here; quickReload does that once the
        // walk is over.
        if (!isSpared(child) && objectTemplateAdm().removeUnusedTemplate(child))
            debug(__LINE__) << "Removed template: " << printableText(name);
    }
    path.pop_back();
}

// Where each object of the template stands, in the object map's order;
// with physics, a mobile one's place on the ground.
std::vector<Vec3> replaceablePositions(IObjectTemplate* objectTemplate, bool dropToGround, std::vector<uint32_t>& ids)
{
    // positions and ids grow together, so the same index in both means the same object.
    std::vector<Vec3> positions;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        // Matches only objects made directly from this template, and leaves out those already
        // marked as removed.
        if (object->getTemplate() != objectTemplate || object->isRemoved())
            continue;
        Vec3 position = object->getAbsolutePosition();
        Vec3 ground;
        // For an object at height 50 the ray runs from 1050 down to -950; terrain at 20 puts the
        // replacement at 24. Where the ray meets no terrain, the object's own position is kept.
        if (dropToGround && intersectRayTerrain(position + Vec3(0.0f, c_dropHeight, 0.0f),
                                                Vec3(0.0f, -2.0f * c_dropHeight, 0.0f), ground))
            position = ground + Vec3(0.0f, c_restAboveGround, 0.0f);
        positions.push_back(position);
        ids.push_back(id);
    }
    return positions;
}

} // namespace

bool findTemplateFolder(IObjectTemplate* objectTemplate, std::string& folder)
{
    if (objectTemplate == nullptr)
        return false;
    const std::string& name = objectTemplate->getName();
    // Checked before the name is joined to a folder, because it ends up both in a file path and in
    // a "run" line.
    if (!isOneWord(name) || !isConsoleSafePathText(name)) {
        refuseConsolePath("quickReload", name, c_assemblerRoutinesSource, __LINE__);
        debug(__LINE__) << "Didn't find path";
        return false;
    }
    // An empty short name would name the content folder itself.
    const bool shortened = name.size() > c_shortenedBy;
    // "Jeep_m1" has 7 characters and also gives "Jeep". A name of 3 characters or fewer has no
    // short form.
    const std::string shortName = shortened ? name.substr(0, name.size() - c_shortenedBy) : std::string();
    // The first hit wins, folder by folder, with the full name before the short one inside each. A
    // short name in an earlier folder therefore beats the full name in a later one.
    for (const char* contentFolder : c_assemblyContentFolders) {
        for (const std::string* candidate : {&name, &shortName}) {
            if (candidate == &shortName && !shortened)
                continue;
            if (holdsTemplate(contentFolder, *candidate)) {
                // The closing slash is needed, since runTemplateScripts puts the script's name
                // directly after it. On failure the caller's string is left untouched.
                folder = contentFolder + *candidate + "/";
                debug(__LINE__) << "Found coresponding Object-file";
                return true;
            }
        }
    }
    debug(__LINE__) << "Didn't find path";
    return false;
}

void runTemplateScripts(const std::string& folder)
{
    if (io::mainConsole == nullptr)
        return;
    // The scripts run in the order of the list, one console line each, whether or not an earlier
    // one succeeded.
    for (const char* script : c_templateScripts) {
        const std::string line = "run " + folder + script;
        debug(__LINE__) << "Running: " << printableText(line);
        executeTypedLine(line + "\n");
    }
}

void removeTemplateTree(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr || world::objectTemplateManager == nullptr)
        return;
    // Starts empty; each level adds its template and takes it off again when it returns.
    std::vector<IObjectTemplate*> path;
    removeChildren(objectTemplate, path);
}

void quickReload(IObjectTemplate* objectTemplate, bool noPhysics)
{
    if (objectTemplate == nullptr) {
        debug(__LINE__) << "Quick reload failed: no active objecttemplate";
        debug(__LINE__) << "Failed reload";
        return;
    }
    // A copy, not a reference: the template that owns the string is removed below, while the name
    // is still needed to find its successor.
    const std::string name = objectTemplate->getName();
    debug(__LINE__) << "Quick reload: " << printableText(name);
    std::string folder;
    // The folder is looked for before anything is destroyed, so a template without one keeps its
    // objects and its definition.
    if (world::objectManager == nullptr || world::objectTemplateManager == nullptr ||
        !findTemplateFolder(objectTemplate, folder))
        return;

    // Has to be asked of the old template while it still exists; it decides whether the noted
    // positions are moved to the ground.
    const bool withPhysics = !noPhysics && hasMobilePhysics(objectTemplate);
    std::vector<uint32_t> ids;
    const std::vector<Vec3> positions = replaceablePositions(objectTemplate, withPhysics, ids);
    for (uint32_t id : ids) {
        // The game's removal of one object may take others with it.
        IObject* object = world::objectManager->getRegisteredObject(id);
        if (object == nullptr || object->isRemoved())
            continue;
        debug(__LINE__) << "Deleted object";
        destroyThroughGame(object);
    }
    // Carries out the pending removals now, before the templates those objects came from are
    // offered to removeUnusedTemplate.
    world::objectManager->processRemovalList();

    removeTemplateTree(objectTemplate);
    // Clears the selection, so that the manager does not keep a pointer to the template about to
    // be removed.
    world::objectTemplateManager->setActiveTemplate(nullptr);
    // The tree's removal frees templates by name: the pointer is looked up again.
    if (IObjectTemplate* old = world::objectTemplateManager->getTemplateByName(name))
        objectTemplateAdm().removeUnusedTemplate(old);

    runTemplateScripts(folder);

    // The scripts create a new template, so only a fresh lookup by name finds it. If it fails
    // there is nothing to build from and the function ends without replacements.
    IObjectTemplate* reloaded = world::objectTemplateManager->getTemplateByName(name);
    if (reloaded == nullptr) {
        DebugMessage(DTError, c_assemblerRoutinesSource, __LINE__)
            << "Quick reload: the scripts of " << printableText(folder) << " did not define \"" << printableText(name)
            << "\" again; its " << positions.size() << " objects are gone";
        return;
    }
    // Asked again of the new template, because the scripts may have changed whether it is mobile.
    const bool physicsOn = !noPhysics && hasMobilePhysics(reloaded);
    for (const Vec3& position : positions) {
        IObject* object = createThroughGame(reloaded);
        if (object == nullptr) {
            debug(__LINE__) << "Couldn't create replacement";
            // One failed creation does not stop the remaining positions from being filled.
            continue;
        }
        object->setAbsolutePosition(position);
        // Without physics the objects stand where they were put.
        if (hasMobilePhysics(reloaded))
            setTreePhysics(object, physicsOn);
        // Happens once for each replacement. When there were no objects to replace, the active
        // template stays as the scripts left it.
        world::objectTemplateManager->setActiveTemplate(object->getTemplate());
    }
}

void executeTypedLine(const std::string& line)
{
    if (io::mainConsole == nullptr)
        return;
    // The console needs somewhere to put its result; the text is dropped on return, so callers
    // cannot see whether a line worked.
    std::string result;
    io::mainConsole->execute(line, result, EFEchoInput | EFPrintResults | EFAddToHistory);
}

void saveTemporary()
{
    debug(__LINE__) << "Saving template to temporary file";
    // Without a manager or an active template nothing is saved, although the message above has
    // already been written.
    IObjectTemplate* active =
        world::objectTemplateManager != nullptr ? world::objectTemplateManager->getActiveTemplate() : nullptr;
    if (active != nullptr)
        objectTemplateAdm().saveAssemblyTemporary(active);
}

} // namespace tovi::kov2
