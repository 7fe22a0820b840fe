// Selection, description, creation, deletion, placement, updates, loads and
// listings of the administration; the saves are in ObjectTemplateAdmSave.cpp,
// the archives in ObjectTemplateAdmArchive.cpp.
#include "Engine/ToolObject/ObjectTemplateAdm.h"

#include <algorithm>
#include <array>
#include <set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/ToolObject/AdmFiles.h"
#include "Engine/ToolObject/Editor.h"

namespace tovi::kov2 {

using namespace world;
using adm::c_sourcePath;

namespace {

// Ids, not pointers: running console lines may destroy objects on the way.
std::vector<uint32_t> objectIds(const ObjectMap& map)
{
    std::vector<uint32_t> ids;
    ids.reserve(map.size());
    // Only the keys are copied, so a caller can go through the list while its own work shrinks or
    // grows the manager's map. An id may be stale by the time it is reached, which is why the
    // callers look each one up again.
    for (const auto& entry : map)
        ids.push_back(entry.first);
    return ids;
}

// Keeps x and z and replaces the height: (10, 50, 20) over ground 7 high becomes (10, 7, 20). The
// terrain is used unchecked, so callers must have tested geom::terrainBase for null first.
Vec3 withGroundHeight(const Vec3& position)
{
    return Vec3(position.x, geom::terrainBase->getHeight(position.x, position.z), position.z);
}

} // namespace

// Defined here and not in the header because the header only forward-declares IMemStream, while
// handling the RefPtr member can need the full type.
ObjectTemplateAdm::ObjectTemplateAdm() = default;
ObjectTemplateAdm::~ObjectTemplateAdm() = default;

// ---- Selection and description ----

IObject* ObjectTemplateAdm::getObject(const std::string& name)
{
    if (objectManager == nullptr)
        return nullptr;
    // The active object can be null, so an empty name does not guarantee a result and callers have
    // to check it.
    return name.empty() ? objectManager->getActiveObject() : objectManager->getObjectByName(name);
}

IObjectTemplate* ObjectTemplateAdm::getTemplate(const std::string& name)
{
    if (objectTemplateManager == nullptr)
        return nullptr;
    return name.empty() ? objectTemplateManager->getActiveTemplate() : objectTemplateManager->getTemplateByName(name);
}

// Sets the template in two places, the manager and the editor, so that both agree. The answer is
// read back from the manager instead of repeating the argument.
IObjectTemplate* ObjectTemplateAdm::setActiveTemplate(IObjectTemplate* objectTemplate)
{
    if (objectTemplateManager == nullptr)
        return nullptr;
    objectTemplateManager->setActiveTemplate(objectTemplate);
    Editor::getInstance().setCurrentTemplate(objectTemplate);
    return objectTemplateManager->getActiveTemplate();
}

bool ObjectTemplateAdm::setActiveObject(IObject* object, bool toggle)
{
    if (objectManager == nullptr)
        return false;
    // A null object passes this test on purpose: it is the way to clear the selection.
    if (object != nullptr && object->getTemplate() == nullptr)
        return false;
    // Toggling the selected object off returns before the template step, so the active template
    // stays what it was.
    if (toggle && object == objectManager->getActiveObject()) {
        objectManager->setActiveObject(nullptr);
        return true;
    }
    objectManager->setActiveObject(object);
    // The template follows the selected object, but only in the manager; the editor's current
    // template is changed by setActiveTemplate alone. Clearing the selection leaves the active
    // template untouched.
    if (object != nullptr && objectTemplateManager != nullptr)
        objectTemplateManager->setActiveTemplate(object->getTemplate());
    return true;
}

std::string ObjectTemplateAdm::objectInfo(IObject* object)
{
    if (object == nullptr)
        return "No object";
    const std::string& name = object->getName();
    // Gives for example: "Untitled" with ID 7 of template "Crate" of primitive, followed by the
    // class name. An object without a template ends in "No object template" instead, since
    // templateInfo accepts null.
    return "\"" + (name.empty() ? std::string("Untitled") : name) + "\" with ID " + std::to_string(object->getId()) +
           " of template " + templateInfo(object->getTemplate());
}

std::string ObjectTemplateAdm::templateInfo(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return "No object template";
    return "\"" + objectTemplate->getName() + "\" of primitive " + templateType(objectTemplate);
}

std::string ObjectTemplateAdm::templateType(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return "No object template";
    // The class name comes from the manager's table, so without a manager a fixed text stands in
    // for it.
    if (objectTemplateManager == nullptr)
        return "UnknownTemplateClass";
    return objectTemplateManager->getTemplateClassName(objectTemplate->getClassId());
}

std::string ObjectTemplateAdm::listTemplates(const std::string& prefix)
{
    std::string text;
    if (objectTemplateManager == nullptr)
        return text;
    for (IObjectTemplate* objectTemplate : objectTemplateManager->getTemplates())
        if (startsWithNoCase(objectTemplate->getName(), prefix))
            text += objectTemplate->getName() + "\n";
    return text;
}

std::string ObjectTemplateAdm::listObjects()
{
    std::string text;
    if (objectManager == nullptr)
        return text;
    for (const auto& [id, object] : objectManager->getAllObjects()) {
        // Leaves out the same objects that setActiveObject refuses to select.
        if (object->getTemplate() == nullptr)
            continue;
        formatObject(text, object);
        text += "\n";
    }
    return text;
}

std::string ObjectTemplateAdm::listObjectsOfTemplate(IObjectTemplate* objectTemplate)
{
    std::string text;
    // The null test matters for the meaning too: without it, a null template would match every
    // object that has no template.
    if (objectTemplate == nullptr || objectManager == nullptr)
        return text;
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (object->getTemplate() == objectTemplate)
            text += objectInfo(object) + "\n";
    return text;
}

std::string ObjectTemplateAdm::listAllVehicles()
{
    std::string text;
    if (objectTemplateManager == nullptr)
        return text;
    for (IObjectTemplate* objectTemplate : objectTemplateManager->getTemplates())
        if (objectTemplate->queryInterface(c_iidVehicleTemplate) != nullptr)
            text += objectTemplate->getName() + "\n";
    return text;
}

std::string ObjectTemplateAdm::savedLines(IBase* thing)
{
    // Null and things that offer no ObjectSaver both end as an empty text, so callers can pass on
    // whatever a lookup gave them.
    auto* saver = thing != nullptr ? static_cast<ObjectSaver*>(thing->queryInterface(ObjectSaver::c_iid)) : nullptr;
    if (saver == nullptr)
        return std::string();
    // Made on the first use and then kept, one stream serving both templates and objects.
    if (!m_scriptStream)
        m_scriptStream = RefPtr<IMemStream>(new MemStream());
    // The stream is shared between calls, so what an earlier call wrote must go before the new
    // lines are saved.
    m_scriptStream->clear();
    saver->save(m_scriptStream.get());
    // The size is passed explicitly, so the buffer needs no closing zero. The returned text is a
    // copy: rerunObjects can run it even if those lines cause another script to be printed into
    // the same stream.
    return std::string(reinterpret_cast<const char*>(m_scriptStream->getBuffer()), m_scriptStream->getSize());
}

std::string ObjectTemplateAdm::printTemplateScript(IObjectTemplate* objectTemplate) { return savedLines(objectTemplate); }

std::string ObjectTemplateAdm::printObjectScript(IObject* object) { return savedLines(object); }

void ObjectTemplateAdm::start(IObject* object)
{
    if (object != nullptr)
        object->handleEvent(0, nullptr);
}

void ObjectTemplateAdm::stop(IObject* object)
{
    if (object != nullptr)
        object->handleEvent(1, nullptr);
}

// ---- Creation and deletion ----

IObject* ObjectTemplateAdm::createObject(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation)
{
    KOV2_PROFILE_SCOPE("createObject");
    if (objectTemplate == nullptr) {
        DebugMessage(DTInfo, c_sourcePath, __LINE__) << "createObject failed, objectTemplate NULL";
        // A failed creation clears the selection, so that later commands on the active object do
        // not hit the one selected before.
        setActiveObject(nullptr, false);
        return nullptr;
    }
    // Happens before the creation itself, so the template stays active even when createObject
    // returns null.
    if (objectTemplateManager != nullptr)
        objectTemplateManager->setActiveTemplate(objectTemplate);
    IObject* object = objectTemplate->createObject();
    if (object == nullptr) {
        setActiveObject(nullptr, false);
        return nullptr;
    }
    object->setAbsolutePosition(position);
    setObjectRotation(object, rotation);
    // Replaces what was just set: editors place every new object in view.
    object->setAbsoluteMatrix(placementInFrontOfCamera(object));
    object->setFlags(OFSaveable, 0);
    // Comes after the placement and the flag, so initialisation already sees the object at its
    // final place and marked saveable.
    object->init();
    setActiveObject(object, false);
    return object;
}

namespace {

// The manager hands its camera out for the rest of the run: it must never
// be removed by the editor.
bool isManagerCamera(IObject* object)
{
    // Being a camera is not enough: only the very object the manager hands out is protected, and
    // other cameras can be deleted.
    return object != nullptr && objectManager != nullptr && object->queryInterface(ICamera::c_iid) != nullptr &&
           object == objectManager->getCamera();
}

} // namespace

void ObjectTemplateAdm::deleteObject(IObject* object)
{
    KOV2_PROFILE_SCOPE("deleteObject");
    if (object == nullptr || objectManager == nullptr)
        return;
    // Tested before anything is touched, so a refused deletion leaves the selection and the
    // editor's state alone.
    if (isManagerCamera(object)) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "The object manager's camera is not deleted";
        return;
    }
    Editor& editor = Editor::getInstance();
    // The editor's selection is cleared only when it concerns this object, while its source object
    // is forgotten with every deletion, whichever object that was.
    if (object == objectManager->getActiveObject())
        editor.clearSelection();
    editor.forgetSourceObject();
    object->removeFromWorld();
    // Asked again after the removal so that the manager does not keep a removed object active.
    // Only the addresses are compared; the object itself is not read any more.
    if (object == objectManager->getActiveObject())
        objectManager->setActiveObject(nullptr);
}

void ObjectTemplateAdm::deleteAllObjects()
{
    if (objectManager == nullptr)
        return;
    // Dropped once for all objects up front, so the loop below needs no check of the selection for
    // each one.
    setActiveObject(nullptr, false);
    Editor& editor = Editor::getInstance();
    editor.clearSelection();
    editor.forgetSourceObject();
    for (uint32_t id : objectIds(objectManager->getAllObjects())) {
        // Looked up afresh because an earlier removal may have taken this object along; such an id
        // gives null and is skipped.
        IObject* object = liveObject(id);
        if (object != nullptr && !isManagerCamera(object))
            object->removeFromWorld();
    }
}

// Works in a fixed order: remove the template's objects, have them destroyed, check that no user
// is left, then drop the template. Dropping it earlier would leave objects pointing at a freed
// template.
void ObjectTemplateAdm::deleteTemplate(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr || objectManager == nullptr || objectTemplateManager == nullptr)
        return;
    for (uint32_t id : objectIds(objectManager->getAllObjects())) {
        IObject* object = liveObject(id);
        if (object != nullptr && object->getTemplate() == objectTemplate && !isManagerCamera(object))
            object->removeFromWorld();
    }
    // Removed objects still point at their template until they are destroyed.
    objectManager->processRemovalList();
    // Searches again instead of relying on the loop above, because the manager's camera was
    // skipped there. When it uses the template, the template stays, but its other objects are
    // already gone.
    for (const auto& [id, object] : objectManager->getAllObjects()) {
        if (object->getTemplate() == objectTemplate) {
            DebugMessage(DTWarning, c_sourcePath, __LINE__)
                << "Template \"" << objectTemplate->getName() << "\" is kept: the object manager's camera uses it";
            return;
        }
    }
    forgetTemplate(objectTemplate);
}

// Unlike deleteTemplate, this removes no object to get its way. It does not process the removal
// list either, so an object still listed while it waits for removal keeps the template as well.
bool ObjectTemplateAdm::removeUnusedTemplate(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr || objectTemplateManager == nullptr)
        return false;
    // Objects never hold their template alive: one still used would leave
    // them pointing at a freed template.
    if (objectManager != nullptr)
        for (const auto& [id, object] : objectManager->getAllObjects())
            if (object->getTemplate() == objectTemplate) {
                DebugMessage(DTWarning, c_sourcePath, __LINE__)
                    << "Template \"" << objectTemplate->getName() << "\" is kept: live objects use it";
                return false;
            }
    forgetTemplate(objectTemplate);
    return true;
}

// The last step of deleteTemplate and removeUnusedTemplate, which have already checked the
// template manager for null and made sure that no listed object uses the template.
void ObjectTemplateAdm::forgetTemplate(IObjectTemplate* objectTemplate)
{
    Editor& editor = Editor::getInstance();
    // Must come before the deletion, or the editor would go on holding a pointer to a template
    // that is gone.
    if (editor.getCurrentTemplate() == objectTemplate)
        editor.setCurrentTemplate(nullptr);
    objectTemplateManager->deleteTemplate(objectTemplate);
}

void ObjectTemplateAdm::destroyAllTemplates()
{
    if (objectTemplateManager == nullptr)
        return;
    // Objects never hold their template alive: a template that a live object
    // (the manager's camera, or objects not deleted first) still uses stays.
    std::set<IObjectTemplate*> inUse;
    if (objectManager != nullptr) {
        // Objects already removed but not yet destroyed would otherwise count as users and keep
        // their templates.
        objectManager->processRemovalList();
        for (const auto& [id, object] : objectManager->getAllObjects())
            inUse.insert(object->getTemplate());
    }
    // Collected first and deleted later, since deleting while going through the manager's own list
    // would change that list under the loop.
    std::vector<IObjectTemplate*> dropped;
    for (IObjectTemplate* objectTemplate : objectTemplateManager->getTemplates()) {
        if (inUse.count(objectTemplate) == 0)
            dropped.push_back(objectTemplate);
    }
    Editor& editor = Editor::getInstance();
    if (inUse.count(editor.getCurrentTemplate()) == 0)
        editor.setCurrentTemplate(nullptr);
    // One call suffices when nothing has to stay, an empty list included. With five templates of
    // which the camera uses one, four are dropped, 4 differs from 5, and the four are deleted one
    // by one.
    if (dropped.size() == objectTemplateManager->getTemplates().size()) {
        objectTemplateManager->removeAllTemplates();
        return;
    }
    for (IObjectTemplate* objectTemplate : dropped)
        objectTemplateManager->deleteTemplate(objectTemplate);
}

// ---- Placement ----

Vec3 ObjectTemplateAdm::setObjectToGround(IObject* object)
{
    // Null gives the origin, whereas missing terrain further down gives the object's own position
    // unchanged. In both cases nothing is moved.
    if (object == nullptr)
        return Vec3(0.0f, 0.0f, 0.0f);
    Vec3 position = object->getAbsolutePosition();
    if (geom::terrainBase == nullptr) {
        DebugMessage(DTDebug, c_sourcePath, __LINE__) << "No terrain found";
        return position;
    }
    position = withGroundHeight(position);
    object->setAbsolutePosition(position);
    return position;
}

Vec3 ObjectTemplateAdm::getGroundPos(const Vec3& position)
{
    if (geom::terrainBase == nullptr) {
        DebugMessage(DTDebug, c_sourcePath, __LINE__) << "No collision agaist ground found";
        return position;
    }
    return withGroundHeight(position);
}

namespace {

// The radius that keeps a placed object off the camera: its own, or, for an
// object without geometry of its own, that of the full-detail level of its
// LOD object (itself or its first child) when that level has geometry.
float placementRadius(IObject* object)
{
    if (object->getComponent(c_iidGeometry, c_iidGeometry) == nullptr) {
        // An object that is no LOD object itself may be a mere holder, so its first child is
        // tried; other children are not looked at.
        IObject* holder = object->queryInterface(c_iidLodObject) != nullptr ? object : object->getFirstChild();
        if (holder != nullptr && holder->queryInterface(c_iidLodObject) != nullptr) {
            IObject* level = firstLodLevel(holder);
            if (level != nullptr && level->getComponent(c_iidGeometry, c_iidGeometry) != nullptr)
                return level->getBoundingRadius();
        }
    }
    // Reached by objects with geometry of their own and also as the fallback when no level with
    // geometry was found.
    return object->getBoundingRadius();
}

} // namespace

Mat4 ObjectTemplateAdm::placementInFrontOfCamera(IObject* object)
{
    Mat4 placement;
    placement.setIdentity();
    IObject* camera = objectManager != nullptr ? objectManager->getCamera() : nullptr;
    // Without a camera the identity stands, which puts the object unrotated at the world's origin.
    if (camera == nullptr)
        return placement;
    const Mat4& view = camera->getAbsoluteMatrix();
    float radius = object != nullptr ? placementRadius(object) : 0.0f;
    // Row 3 is the translation and row 2 the camera's viewing direction. With the camera at (0,
    // 10, 0) looking along +z and a radius of 2, the object lands at (0, 10, 6). A radius of 0,
    // also used for a null object, gives the camera's own position.
    placement.setRow(3, view.getTranslation() + view.getRow(2) * (3.0f * radius));
    return placement;
}

void ObjectTemplateAdm::moveActiveObjectToCamera()
{
    IObject* object = objectManager != nullptr ? objectManager->getActiveObject() : nullptr;
    // The whole matrix is replaced, so the object loses its rotation along with its old position.
    if (object != nullptr)
        object->setAbsoluteMatrix(placementInFrontOfCamera(object));
}

void ObjectTemplateAdm::moveCameraToActiveObject()
{
    IObject* object = objectManager != nullptr ? objectManager->getActiveObject() : nullptr;
    IObject* camera = objectManager != nullptr ? objectManager->getCamera() : nullptr;
    if (object == nullptr || camera == nullptr)
        return;
    Vec3 view = camera->getAbsoluteMatrix().transformVector(Vec3(0.0f, 0.0f, 1.0f));
    // Unit length makes the distance below depend on the radius alone, even if the camera's matrix
    // carries a scale.
    view.normalize();
    // Steps back against the view and keeps the camera's rotation: an object at the origin with
    // radius 2, seen along +z, puts the camera at (0, 0, -6). The radius here is the object's own,
    // without the LOD search of placementRadius.
    camera->setAbsolutePosition(object->getAbsolutePosition() - view * (3.0f * object->getBoundingRadius()));
}

// ---- Updating objects from their templates ----

void ObjectTemplateAdm::runLines(const std::string& text)
{
    std::string result;
    // The lines are the object's own, run with the rights of a script.
    io::mainConsole->execute(text, result, EFFromFile);
}

void ObjectTemplateAdm::rerunObjects(bool (*select)(IObject*, IObjectTemplate*), IObjectTemplate* objectTemplate)
{
    if (objectManager == nullptr)
        return;
    // Only the objects there now: the runs create further ones.
    std::vector<uint32_t> ids;
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (select(object, objectTemplate))
            ids.push_back(id);
    // Each script is printed just before it runs, so it shows the object as the earlier runs left
    // it. An object that one of those runs destroyed is skipped.
    for (uint32_t id : ids)
        if (IObject* object = liveObject(id))
            runLines(printObjectScript(object));
    // The lines that ran may have selected objects of their own; none of them stays active.
    objectManager->setActiveObject(nullptr);
}

void ObjectTemplateAdm::updateTemplate(IObjectTemplate* objectTemplate)
{
    if (objectTemplate != nullptr)
        rerunObjects([](IObject* o, IObjectTemplate* t) { return o->getTemplate() == t; }, objectTemplate);
}

void ObjectTemplateAdm::updateAll()
{
    // Only objects with a parent are rerun here, so top-level objects are left out, as are those
    // without a template. The test captures nothing, which lets it convert to the plain function
    // pointer rerunObjects takes.
    rerunObjects([](IObject* o, IObjectTemplate*) { return o->getTemplate() != nullptr && o->getParent() != nullptr; },
                 nullptr);
}

// ---- Loading ----

bool ObjectTemplateAdm::loadAllObjects(const std::string& fileName, const std::string& folder)
{
    deleteAllObjects();
    // Gone before the script runs: an object waiting for removal still holds
    // its name, so its successor of that name would not be entered, and the
    // removal would then take the name from both.
    if (objectManager != nullptr)
        objectManager->processRemovalList();
    std::string result;
    // The console's run takes eight script arguments; all are left empty here.
    io::mainConsole->run(folder + fileName, std::array<std::string, 8>{}, result);
    if (objectManager != nullptr)
        objectManager->setActiveObject(nullptr);
    return true;
}

bool ObjectTemplateAdm::loadAllTemplates(const std::string& fileName, const std::string& folder)
{
    // Templates that live objects still use survive this, so the script may run with some of the
    // old ones present.
    destroyAllTemplates();
    std::string result;
    // The file's run lines name the separate template files from the working
    // folder ("run object/<name>.con"); resolved against the script's own
    // folder they would miss, and those templates would not come back.
    bool relative = io::mainConsole->getUseRelativePaths();
    io::mainConsole->setUseRelativePaths(false);
    io::mainConsole->run(folder + fileName, std::array<std::string, 8>{}, result);
    // Puts back the caller's setting instead of a fixed value, since the switch belongs to the
    // shared console and affects every later run.
    io::mainConsole->setUseRelativePaths(relative);
    if (objectTemplateManager != nullptr)
        objectTemplateManager->setActiveTemplate(nullptr);
    return true;
}

bool ObjectTemplateAdm::loadAllTemplatesAndObjects(const std::string& objectsFile, const std::string& objectsFolder,
                                                   const std::string& templatesFile,
                                                   const std::string& templatesFolder)
{
    // Templates come first because the objects' lines need the templates they are created from.
    loadAllTemplates(templatesFile, templatesFolder);
    loadAllObjects(objectsFile, objectsFolder);
    return true;
}

// ---- Listings ----

namespace {

std::vector<FileInfo> listFiles(const std::string& folder)
{
    // Stays empty when there is no file manager, so the listings built on it become empty texts.
    std::vector<FileInfo> files;
    if (io::fileManager != nullptr)
        io::fileManager->listDirectory(folder, true, files);
    return files;
}

// The name as listed, separators kept, up to the last dot of its file name.
std::string withoutExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    size_t separator = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/tree" stays whole, while
    // "house/wall.sm" gives "house/wall". Only the last dot counts, so "tree.lod.sm" gives
    // "tree.lod".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return name;
    return name.substr(0, dot);
}

} // namespace

// Mesh names as templates give them: without the extension, whatever its
// length (".sm" has two letters).
std::string ObjectTemplateAdm::listMeshes()
{
    std::string text;
    for (const FileInfo& file : listFiles("mesh/"))
        if (!file.isDirectory)
            text += withoutExtension(file.name) + "\n";
    return text;
}

std::string ObjectTemplateAdm::listTextures()
{
    std::string text;
    for (const FileInfo& file : listFiles("texture/"))
        if (!file.isDirectory)
            text += file.name + "\n";
    return text;
}

void ObjectTemplateAdm::setShowEntryPoints(bool)
{
    if (objectManager == nullptr)
        return;
    for (const auto& [id, object] : objectManager->getAllObjects()) {
        if (object->queryInterface(IEntryPoint::c_iid) == nullptr)
            continue;
        // Used when the object has no template or its template is not an EntryPointTemplate.
        float entryRadius = 3.0f;
        if (IObjectTemplate* objectTemplate = object->getTemplate())
            if (auto* entry = dynamic_cast<EntryPointTemplate*>(
                    objectTemplate->queryImplementation(EntryPointTemplate::c_classId)))
                entryRadius = entry->m_entryRadius;
        // The amount added to each axis of the scale: the default radius of 3 gives 2 * 3 - 0.6 =
        // 5.4. A radius below 0.3 makes it negative, so the shape shrinks.
        float grow = 2.0f * entryRadius - 0.6f;
        if (auto* scalable = static_cast<geom::IScalable*>(object->getComponent(c_iidGeometry, geom::IScalable::c_iid))) {
            Vec3 scale = scalable->getScale();
            float* axes[] = {&scale.x, &scale.y, &scale.z};
            for (float* axis : axes)
                if (*axis != 0.0f)
                    *axis *= std::max((*axis + grow) / *axis, 0.05f);
            scalable->setScale(scale);
        }
        // Set for every entry point, also for one whose geometry cannot be scaled.
        object->setFlags(OFVisible, 0);
    }
}

std::string ObjectTemplateAdm::getLevelFolder()
{
    // The game does not tell its level folder yet: files go below the working folder.
    return std::string();
}

ObjectTemplateAdm& objectTemplateAdm()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference and need not care about the start-up order of other static objects.
    static ObjectTemplateAdm administration;
    return administration;
}

} // namespace tovi::kov2
