// The object assembler's quick reload over a folder of arbitrary scripts.
// Each input runs on a fresh small world: the template Fuzzer (a bundle of a
// SimpleObject seat, an arm saved in a file of its own and a mast) with
// three objects of it and a mast standing alone, its six scripts in memory
// below "Objects/Vehicles/Land/Fuzzer/". The input, after a flags byte
// (bit 0: the first reload with physics, bit 1: reload a second time), is
// the scripts' text:
//
//   "#0" .. "#5"    the lines that follow go to Geometries.con .. Objects.con
//   "#name <word>"  the template reloaded is <word> (made when missing)
//   anything else   a line of the current script (Objects.con at first)
//
// No input may crash, and afterwards no live object, no active template and
// no editor's current template may name a template the manager no longer
// holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/NullGeometry.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "ToolWorldInput.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
IModule* createModule_Engine_WorldObjTemplBase();
IModule* createModule_Engine_WorldObjTemplLod();
IModule* createModule_Engine_Geom();
IModule* createModule_Engine_GeomBase();
IModule* createModule_Engine_RendMisc();
IModule* createModule_Engine_ToolObject();
IModule* createModule_Engine_ToolObjectEditor();
IModule* createModule_Engine_ToolObjectAssembler();
} // namespace tovi::kov2

using namespace tovi::kov2;
using world::IObjectTemplate;

namespace {

const char* const c_assemblerFolder = "Objects/Vehicles/Land/Fuzzer/";

// Refused lines, missing scripts and lost templates are expected here.
using halvo::fuzz::quiet;

void runAssemblerLine(const std::string& line)
{
    std::string result;
    io::mainConsole->executeLine(line, result, c_totalAccess);
}

void startAssemblerWorld()
{
    static bool done = [] {
        halvo::fuzz::startToolWorld({createModule_Engine_World(), createModule_Engine_WorldObject(),
                                     createModule_Engine_WorldObjTemplBase(), createModule_Engine_WorldObjTemplLod(),
                                     createModule_Engine_Geom(), createModule_Engine_GeomBase(),
                                     createModule_Engine_RendMisc(), createModule_Engine_ToolObject(),
                                     createModule_Engine_ToolObjectEditor(), createModule_Engine_ToolObjectAssembler()});
        return true;
    }();
    (void)done;
}

// The templates and objects every input starts from.
void buildWorld()
{
    world::objectManager->clearWorld();
    Editor::getInstance().setCurrentTemplate(nullptr);
    world::objectTemplateManager->removeAllTemplates();
    for (const char* line : {"ObjectTemplate.create SimpleObject FuzzSeat", "ObjectTemplate.create Bundle FuzzArm",
                             "ObjectTemplate.saveInSeparateFile 1", "ObjectTemplate.create Bundle FuzzMast",
                             "ObjectTemplate.create Bundle Fuzzer", "ObjectTemplate.hasMobilePhysics 1",
                             "ObjectTemplate.addTemplate FuzzSeat", "ObjectTemplate.addTemplate FuzzArm",
                             "ObjectTemplate.addTemplate FuzzMast", "ObjectTemplate.setPosition 0/1/0"})
        runAssemblerLine(line);
    IObjectTemplate* fuzzer = world::objectTemplateManager->getTemplateByName("Fuzzer");
    for (float x : {-4.0f, 0.0f, 4.0f})
        world::createObjectAt(fuzzer, Vec3(x, 0.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f));
    world::createObjectAt(world::objectTemplateManager->getTemplateByName("FuzzMast"), Vec3(0.0f, 0.0f, 30.0f),
                          Vec3(0.0f, 0.0f, 0.0f));
    objectTemplateAdm().setActiveTemplate(fuzzer);
}

using halvo::fuzz::require;

// Nothing may point at a template the manager let go.
void checkTemplates()
{
    const auto& list = world::objectTemplateManager->getTemplates();
    const std::set<IObjectTemplate*> held(list.begin(), list.end());
    auto known = [&](IObjectTemplate* t) { return t == nullptr || held.count(t) != 0; };
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        require(known(object->getTemplate()), "an object's template is gone");
    require(known(world::objectTemplateManager->getActiveTemplate()), "the active template is gone");
    require(known(Editor::getInstance().getCurrentTemplate()), "the editor's current template is gone");
}

// A script that starts two scripts of a cycle doubles the work at each
// level of nesting, up to the console's depth: at most one "run" or
// "include" per script keeps every run linear.
bool boundedRuns(const std::string (&scripts)[6])
{
    for (const std::string& script : scripts) {
        std::string lower;
        for (char c : script)
            lower += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        size_t starts = 0;
        for (const char* word : {"run", "include"})
            for (size_t p = lower.find(word); p != std::string::npos; p = lower.find(word, p + 1))
                ++starts;
        if (starts > 1)
            return false;
    }
    return true;
}

} // namespace

HALVO_FUZZ_TARGET(assembler_reload)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!halvo::fuzz::boundedLoops(text))
        return 0;
    for (int type : {DTDebug, DTInfo, DTWarning, DTAssert, DTError, DTLog})
        setDebugHandler(type, &quiet);
    startAssemblerWorld();
    buildWorld();

    std::string scripts[6];
    std::string name = "Fuzzer";
    int current = 5;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() == 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '5')
            current = line[1] - '0';
        else if (line.rfind("#name ", 0) == 0)
            name = line.substr(6);
        else
            scripts[current] += line + "\n";
    }
    if (!boundedRuns(scripts))
        return 0;
    RefPtr<halvo::test::MemoryFileSystem> files(new halvo::test::MemoryFileSystem());
    for (int i = 0; i < 6; ++i)
        files->put(std::string(c_assemblerFolder) + c_templateScripts[i], scripts[i]);
    RefPtr<FileManager> manager(new FileManager());
    manager->setBaseSystem(files.get());
    IFileManager* previousFiles = io::fileManager;
    io::fileManager = manager.get();

    IObjectTemplate* target = world::objectTemplateManager->getTemplateByName(name);
    if (target == nullptr)
        target = world::objectTemplateManager->createTemplateByClassName("Bundle", name);
    quickReload(target, (flags & 1) == 0);
    checkTemplates();
    if ((flags & 2) != 0) {
        quickReload(world::objectTemplateManager->getTemplateByName(name), true);
        checkTemplates();
    }

    io::fileManager = previousFiles;
    world::objectManager->clearWorld();
    return 0;
}
