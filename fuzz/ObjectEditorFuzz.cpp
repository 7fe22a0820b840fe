// Object editor console lines from arbitrary bytes: scripts and key bindings
// feed the editor cursor positions, clicks and key codes. Each input runs on
// a fresh small world (four boxes with a generated ball for a geometry, one
// a child of another, on the null terrain, seen by a camera object) with a
// fresh editor switched on:
//
//   "#t"            a tick: removed objects go, the cullers take in what moved
//   "#h"            a frame's input: the editor's view placed at the camera
//   "#e <line>"     "Editor." followed by the line: the administration's
//                   selections, deletes, saves and loads, and the layer table
//   anything else   "ObjectEditor." followed by the line, with full rights
//
// No line may crash or leave a non-number position; after an "ObjectEditor"
// line the world's count of live objects may have changed only by a click in
// the Create, Delete or Replace mode or by a key (Delete, '.', '8'), and after
// an "Editor" line the layer list names only named entries, in order. Files
// live in memory: a command that would write outside the working folder
// stops the run.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/NullGeometry.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/ToolObject/EditorLayers.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObjectEditor/ObjectEditor2.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/WorldManagers.h"
#include "FuzzTarget.h"
#include "JailFileSystem.h"
#include "ToolWorldInput.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
IModule* createModule_Engine_WorldObjTemplBase();
IModule* createModule_Engine_Geom();
IModule* createModule_Engine_GeomBase();
IModule* createModule_Engine_RendMisc();
IModule* createModule_Engine_ToolObject();
IModule* createModule_Engine_ToolObjectEditor();
} // namespace tovi::kov2

using namespace tovi::kov2;
using world::IObject;

namespace {

using halvo::fuzz::require;

// Refused lines and unknown words are expected here, by the thousand.
using halvo::fuzz::quiet;

std::string run(const std::string& line)
{
    std::string result;
    io::mainConsole->executeLine(line, result, c_totalAccess);
    return result;
}

class EditorWorld {
public:
    static EditorWorld& get()
    {
        static EditorWorld world;
        return world;
    }

    // The boxes and the camera anew, the box template active.
    void reset()
    {
        world::objectManager->clearWorld();
        // An "Editor" line of an earlier input may have deleted the template.
        m_box = world::objectTemplateManager->getTemplateByName("FuzzBox");
        if (m_box == nullptr)
            makeBox();
        const Vec3 places[] = {{-4, 0, 20}, {0, 0, 20}, {4, 0, 20}, {0, 3, 25}};
        IObject* boxes[4] = {};
        for (int i = 0; i < 4; ++i) {
            boxes[i] = m_box->createObject();
            boxes[i]->setAbsolutePosition(places[i]);
            boxes[i]->setFlags(world::OFSaveable, 0);
            boxes[i]->init();
        }
        boxes[0]->addChild(boxes[3]);
        IObject* eye = m_box->createObject();
        Mat4 matrix;
        matrix.setIdentity();
        matrix.setRow(3, Vec3(0, 0, 0));
        eye->setAbsoluteMatrix(matrix);
        eye->init();
        camera = eye;
        world::objectTemplateManager->setActiveTemplate(m_box);
        world::objectManager->updateCullers();
    }

    // A box too: a line may delete it.
    world::ObjectRef camera;

private:
    EditorWorld()
    {
        halvo::fuzz::startToolWorld({createModule_Engine_World(), createModule_Engine_WorldObject(),
                                     createModule_Engine_WorldObjTemplBase(), createModule_Engine_Geom(),
                                     createModule_Engine_GeomBase(), createModule_Engine_RendMisc(),
                                     createModule_Engine_ToolObject(), createModule_Engine_ToolObjectEditor()});
        // A generated ball gives the boxes a size and a geometry scale.
        run("GeometryTemplate.create SimpleGeom FuzzBall");
    }

    void makeBox()
    {
        for (const char* line :
             {"ObjectTemplate.create SimpleObject FuzzBox", "ObjectTemplate.geometry FuzzBall",
              "ObjectTemplate.hasCollisionPhysics 1"})
            run(line);
        m_box = world::objectTemplateManager->getTemplateByName("FuzzBox");
    }

    world::IObjectTemplate* m_box = nullptr;
};

size_t liveObjects()
{
    size_t n = 0;
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        n += object->isRemoved() ? 0 : 1;
    return n;
}

// Console names are read in any letter case.
bool startsWith(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Indices of named entries only, in order; the active index in range.
void checkLayers(const std::string& line)
{
    const EditorLayers& layers = objectTemplateAdm().layers();
    const int active = layers.getActiveLayerId();
    require(active >= -1 && active < EditorLayers::c_layerCount, "the active layer index left the table", line);
    const std::string list = layers.listLayers();
    int last = -1;
    for (size_t start = 0; start < list.size();) {
        const size_t end = list.find('\n', start);
        require(end != std::string::npos, "a layer line without its end", line);
        const int index = std::atoi(list.c_str() + start);
        require(index > last && index < EditorLayers::c_layerCount && !layers.layer(index).name.empty(),
                "a layer line out of order or for a free entry", line);
        last = index;
        start = end + 1;
    }
}

void checkPositions(const std::string& line)
{
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        const Vec3& p = object->getAbsolutePosition();
        require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "a position is no number", line);
    }
}

} // namespace

HALVO_FUZZ_TARGET(object_editor)(const uint8_t* data, size_t size)
{
    for (int type : {DTDebug, DTInfo, DTWarning, DTAssert, DTError, DTLog})
        setDebugHandler(type, &quiet);
    EditorWorld& world = EditorWorld::get();
    world.reset();
    ObjectTemplateAdm& adm = objectTemplateAdm();
    adm.layers() = EditorLayers();
    adm.setSaveVehicles(false);
    RefPtr<halvo::fuzz::JailFileSystem> files(new halvo::fuzz::JailFileSystem());
    RefPtr<FileManager> manager(new FileManager());
    manager->setBaseSystem(files.get());
    IFileManager* previousFiles = io::fileManager;
    io::fileManager = manager.get();
    RefPtr<ObjectEditor2> editor(new ObjectEditor2());
    editor->setActive(true);
    io::PlayerInput playerInput;
    io::GameInput gameInput;
    editor->handleInput(0.02f, playerInput, gameInput, world.camera.get());

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line == "#t") {
            world::objectManager->processRemovalList();
            world::objectManager->updateCullers();
            continue;
        }
        if (line == "#h") {
            editor->handleInput(0.02f, playerInput, gameInput, world.camera.get());
            continue;
        }
        if (line.rfind("#e ", 0) == 0) {
            run("Editor." + line.substr(3));
            checkLayers(line);
            checkPositions(line);
            continue;
        }
        const std::string mode = editor->getModeName();
        const size_t before = liveObjects();
        run("ObjectEditor." + line);
        const bool clicks = startsWith(line, "addMouseLeft") && (mode == "Create" || mode == "Delete" || mode == "Replace");
        require(liveObjects() == before || clicks || startsWith(line, "addKeyUp"), "the object count changed", line);
        checkPositions(line);
    }
    editor->setActive(false);
    editor.reset();
    world::objectManager->clearWorld();
    io::fileManager = previousFiles;
    return 0;
}
