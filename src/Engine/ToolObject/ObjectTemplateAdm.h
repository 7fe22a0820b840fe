/*
 * The template and object administration: the one object through which the
 * editor tools create, select, describe, delete, place, save and load objects
 * and templates, and pack or unpack folders as archives. The console objects
 * "Object" and "ObjectTemplate" are thin bindings onto it; the program's
 * archive tools call it directly:
 *
 *     ObjectTemplateAdm& adm = objectTemplateAdm();
 *     IObject* crate = adm.createObject(adm.getTemplate("Crate"), Vec3(0, 0, 0), Vec3(0, 0, 0));
 *     adm.saveAllTemplatesAndObjects("Objects.con", "object/ObjectTemplates.con");
 *     adm.saveFolderToArchive("Objects", true, true);      // "Objects.rfa"
 *
 * The objects and templates belong to the object and template managers; the
 * administration only decides what goes to which file, in which order, as
 * console script that the console runs again to rebuild them. Every file goes
 * through io::fileManager; folders of a written path are made by path, the
 * process's working folder never changes. A template is written at most once
 * per save call (one written-name set per call).
 *
 * Paths handed in here are used as given: the console commands check the
 * names that come from console lines. Paths built from template names are
 * checked here, since template names come from scripts.
 */
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/ToolObject/EditorLayers.h"

namespace tovi::kov2 {

class IMemStream;
class INonlinearStream;

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

// Template flags and class ids the administration tells apart.
constexpr uint32_t c_classIdEngine = world::c_templateClassEngine;
constexpr uint32_t c_classIdFloatingBundle = world::c_templateClassFloatingBundle;
constexpr uint32_t c_classIdSpring = world::c_templateClassSpring;
constexpr uint32_t c_classIdWing = world::c_templateClassWing;
constexpr uint32_t c_classIdEffectBundle = world::c_templateClassEffectBundle;
constexpr uint32_t c_classIdEmitter = world::c_templateClassEmitter;
constexpr uint32_t c_classIdSpawnPoint = world::c_templateClassSpawnPoint;
constexpr uint32_t c_classIdFireArms = world::c_templateClassFireArms;
constexpr uint32_t c_classIdFireArmsBundle = world::c_templateClassFireArmsBundle;
constexpr uint32_t c_classIdGameSpawnPoint = world::c_templateClassGameSpawnPoint;
constexpr uint32_t c_classIdObjectSpawner = world::c_templateClassObjectSpawner;
constexpr uint32_t c_classIdControlPoint = world::c_templateClassControlPoint;
constexpr uint32_t c_iidVehicleTemplate = 50372;

class ObjectTemplateAdm {
public:
    ObjectTemplateAdm();
    ~ObjectTemplateAdm();
    ObjectTemplateAdm(const ObjectTemplateAdm&) = delete;
    ObjectTemplateAdm& operator=(const ObjectTemplateAdm&) = delete;

    // Template names written during one save call (exact comparison).
    class WrittenNames {
    public:
        WrittenNames() : m_names(c_buckets) {}
        // True when the name was not there yet.
        bool insert(const std::string& name) { return m_names.insert(name).second; }
        bool contains(const std::string& name) const { return m_names.count(name) != 0; }

    private:
        static constexpr size_t c_buckets = 3011;
        std::unordered_set<std::string> m_names;
    };

    // ---- Selection and description ----

    // By name; an empty name gives the active object / template.
    world::IObject* getObject(const std::string& name);
    world::IObjectTemplate* getTemplate(const std::string& name);
    // Also the editor's current template; returns the manager's active template.
    world::IObjectTemplate* setActiveTemplate(world::IObjectTemplate* objectTemplate);
    // False (nothing changed) for an object without a template. With toggle
    // set, selecting the active object again clears the selection.
    bool setActiveObject(world::IObject* object, bool toggle);
    std::string objectInfo(world::IObject* object);
    std::string templateInfo(world::IObjectTemplate* objectTemplate);
    std::string templateType(world::IObjectTemplate* objectTemplate);
    // Names beginning with the prefix, without regard to case, one a line.
    std::string listTemplates(const std::string& prefix);
    std::string listObjects();
    std::string listObjectsOfTemplate(world::IObjectTemplate* objectTemplate);
    std::string listAllVehicles();
    std::string printTemplateScript(world::IObjectTemplate* objectTemplate);
    std::string printObjectScript(world::IObject* object);
    // Object events 0 and 1.
    void start(world::IObject* object);
    void stop(world::IObject* object);

    // ---- Creation and deletion ----

    // Placed unrotated three radii in front of the camera, whatever the
    // position and rotation; saveable, initialised and active.
    world::IObject* createObject(world::IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation);
    void deleteObject(world::IObject* object);
    // Every object but the object manager's own camera.
    void deleteAllObjects();
    void deleteTemplate(world::IObjectTemplate* objectTemplate);
    // Drops the template from the template manager unless a live object
    // still uses it (then it stays, with a Warning, and the answer is false).
    bool removeUnusedTemplate(world::IObjectTemplate* objectTemplate);
    // Templates that live objects still use (the manager's camera) stay.
    void destroyAllTemplates();

    // ---- Placement ----

    Vec3 setObjectToGround(world::IObject* object);
    Vec3 getGroundPos(const Vec3& position);
    Mat4 placementInFrontOfCamera(world::IObject* object);
    void moveActiveObjectToCamera();
    void moveCameraToActiveObject();

    // ---- Updating objects from their templates ----

    void updateTemplate(world::IObjectTemplate* objectTemplate);
    void updateAll();

    // ---- Saving and loading ----

    bool saveTemplate(world::IObjectTemplate* objectTemplate);
    bool saveAllTemplates(const std::string& fileName);
    bool saveTemplateToFile(const std::string& templateName);
    bool saveAllObjects(const std::string& fileName, bool spawnPoints, bool objectSpawners, bool controlPoints);
    bool saveSpawnTemplates(const std::string& fileName, bool spawnPoints, bool objectSpawners, bool controlPoints);
    bool saveSpawners(bool soldierSpawns, bool objectSpawns, bool controlPoints);
    bool saveAllSpawners();
    bool saveAllTemplatesAndObjects(const std::string& objectsFile, const std::string& templatesFile);
    bool loadAllObjects(const std::string& fileName, const std::string& folder);
    bool loadAllTemplates(const std::string& fileName, const std::string& folder);
    bool loadAllTemplatesAndObjects(const std::string& objectsFile, const std::string& objectsFolder,
                                    const std::string& templatesFile, const std::string& templatesFolder);
    bool saveAllEffects();
    // Every script file the running level uses, includes inlined, CR LF.
    bool saveAllUsedTemplates(const std::string& fileName);
    // Copies one script into out with its includes inlined; depth counts
    // the include levels above it.
    void addFile(const std::string& path, std::string& out, int depth = 0);
    bool saveTemplateTreeStructure(const std::string& templateName, const std::string& fileName);
    bool saveAssemblyTemporary(world::IObjectTemplate* objectTemplate);
    // The names of the template's child list; without one, the levels of a
    // LOD object when lodLevels is set. In order, as the writers visit them.
    std::vector<std::string> childTemplateNames(world::IObjectTemplate* objectTemplate, bool lodLevels);

    // ---- Archives and listings ----

    // Packs every file below the folder into folder + ".rfa" (LZO when
    // compress is set), descending into sub-folders when recursive is set;
    // the number of files stored. An empty folder makes no archive.
    int saveFolderToArchive(const std::string& folder, bool recursive, bool compress);
    // Writes every file of the archive as a loose file of the same path; the
    // number of files written. Entries whose names could leave the working
    // folder are refused with a Warning.
    int restoreFolderFromArchive(const std::string& archiveName);
    std::string listMeshes();
    std::string listTextures();
    // Shows every entry point as a grown "dummySphere"; the value plays no part.
    void setShowEntryPoints(bool value);

    bool getShowEntryPoints() const { return m_showEntryPoints; }
    bool getSaveVehicles() const { return m_saveVehicles; }
    void setSaveVehicles(bool on) { m_saveVehicles = on; }

    // The folder of the running level, ending with a separator; empty
    // without a game.
    std::string getLevelFolder();

    // The editor's layer table and active layer.
    EditorLayers& layers() { return m_layers; }

private:
    // The object's or template's own console lines.
    std::string savedLines(IBase* thing);
    void writeTemplateTree(world::IObjectTemplate* objectTemplate, WrittenNames& written, std::string& out);
    void writeTemplateSplit(world::IObjectTemplate* objectTemplate, WrittenNames& written, WrittenNames& selectors,
                            std::string out[3]);
    void writeTreeStructure(world::IObjectTemplate* objectTemplate, int depth, std::string& out);
    void writeAssemblyTree(world::IObjectTemplate* objectTemplate, WrittenNames& written, std::string& out);
    // The child list's templates; without one, the levels of a LOD object
    // when lodLevels is set.
    std::vector<world::IObjectTemplate*> childTemplates(world::IObjectTemplate* objectTemplate, bool lodLevels);
    void removeDuplicates();
    // Out of the template manager and of the editor's current template.
    void forgetTemplate(world::IObjectTemplate* objectTemplate);
    void runLines(const std::string& text);
    // Runs the console lines of every object the test selects.
    void rerunObjects(bool (*select)(world::IObject*, world::IObjectTemplate*), world::IObjectTemplate* objectTemplate);

    bool m_showEntryPoints = false;
    bool m_saveVehicles = false;
    RefPtr<IMemStream> m_scriptStream;
    EditorLayers m_layers;
};

// The program's one administration object.
ObjectTemplateAdm& objectTemplateAdm();

} // namespace tovi::kov2
