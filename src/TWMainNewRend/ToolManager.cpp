/*
 * Keeps a list of editor tools made by class name and passes input and drawing to the one that is
 * switched on. createEditorTools sets the hooks the tools call back through and then fills the
 * list; the ToolHandler console commands later change the flags through the shared toolManager().
 * Tools and flags sit in two vectors joined by index, so whatever adds to or empties one must do
 * the same to the other. A name is turned into a class id before each lookup, so tools are found
 * by class.
 */
#include "TWMainNewRend/ToolManager.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ClassIds.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "TWMainNewRend/TypedChars.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_toolPrefix = "tovi.kov2.tool.";

// The object editor's lines about the first selected object, by the class
// of its template: what a spawner, a control point or a spawn point is set to.
std::vector<std::string> objectInfoLines(world::IObject* object)
{
    // A null object and an object without a template both end in an empty list.
    world::IObjectTemplate* objectTemplate = object != nullptr ? object->getTemplate() : nullptr;
    if (objectTemplate == nullptr)
        return {};
    const std::string& name = objectTemplate->getName();
    switch (objectTemplate->getClassId()) {
    case world::c_templateClassObjectSpawner:
        // The spawner's team and id are read from the placed object, while the two cases below
        // read theirs from the template. A failed cast leaves the switch and gives no lines.
        if (auto* spawner = dynamic_cast<world::ObjectSpawner*>(object))
            return {"ObjectSpawner: " + name, "Team: " + std::to_string(spawner->getSpawnerTeam()),
                    "OSId: " + std::to_string(spawner->getOSId())};
        break;
    case world::c_templateClassControlPoint:
        if (auto* point = dynamic_cast<world::ControlPointTemplate*>(objectTemplate))
            return {"ControlPoint: " + name, "Team: " + std::to_string(point->m_team),
                    "ObjectSpawnerId: " + std::to_string(point->m_objectSpawnerId),
                    "SpawnGroupId: " + std::to_string(point->m_spawnGroupId)};
        break;
    case world::c_templateClassGameSpawnPoint:
        if (auto* spawn = dynamic_cast<world::TWSpawnPointTemplate*>(objectTemplate))
            return {"SpawnPoint: " + name, "Group: " + std::to_string(spawn->m_group),
                    "SpawnId: " + std::to_string(spawn->m_spawnId)};
        break;
    default:
        break;
    }
    return {};
}

} // namespace

bool ToolManager::classIdOf(const std::string& name, uint32_t& classId)
{
    // Without a class manager no name is known, and classId keeps the caller's value.
    return classManager != nullptr && classManager->getClassId(c_toolPrefix + name, classId);
}

bool ToolManager::addTool(const std::string& name)
{
    uint32_t classId = 0;
    if (!classIdOf(name, classId))
        return false;
    ITool* tool = queryInterfaceAs<ITool>(classManager->createInstance(classId, ITool::c_iid, nullptr));
    if (tool == nullptr)
        return false;
    m_tools.emplace_back(tool);
    // Grows in step with m_tools: entry i of one belongs to entry i of the other.
    m_active.push_back(0);
    return true;
}

bool ToolManager::setToolActive(const std::string& name, bool active)
{
    uint32_t classId = 0;
    if (!classIdOf(name, classId))
        return false;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i]->getClassId() != classId)
            continue;
        // Runs only once the tool is found, so an unknown name leaves the current choice alone,
        // and before the new flag is set, which it would otherwise wipe. With flags 1, 0, 0,
        // activating the second tool gives 0, 1, 0.
        unactivateAllTools();
        m_tools[i]->setActive(active);
        m_active[i] = active ? 1 : 0;
        if (name == "ObjectEditor")
            setObjectEditorTool(m_tools[i].get());
        else if (name == "ObjectAssembler")
            setObjectAssemblerTool(m_tools[i].get());
        return true;
    }
    return false;
}

void ToolManager::unactivateAllTools()
{
    for (uint8_t& flag : m_active)
        flag = 0;
}

bool ToolManager::isToolActive(const std::string& name)
{
    uint32_t classId = 0;
    if (!classIdOf(name, classId))
        return false;
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i]->getClassId() == classId)
            return m_active[i] != 0;
    return false;
}

bool ToolManager::isAnyToolActive() const
{
    for (uint8_t flag : m_active)
        if (flag != 0)
            return true;
    return false;
}

void ToolManager::handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                              world::IPlayer* player, world::IObject* camera)
{
    if (player == nullptr)
        return;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        if (m_active[i] == 0)
            continue;
        // The player goes in first, so the tool handles this sample with the current one.
        m_tools[i]->setPlayer(player);
        m_tools[i]->handleInput(frameTime, playerInput, gameInput, camera);
    }
}

void ToolManager::draw(fx::IFont* font, world::IObject* camera)
{
    if (font == nullptr)
        return;
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_active[i] == 1)
            m_tools[i]->draw(font, camera);
}

void ToolManager::clear()
{
    // These two hold raw pointers into m_tools, so they are reset before the tools are released.
    setObjectEditorTool(nullptr);
    setObjectAssemblerTool(nullptr);
    m_tools.clear();
    m_active.clear();
}

ToolManager& toolManager()
{
    static ToolManager manager;
    return manager;
}

bool createEditorTools()
{
    toolHooks().readTypedChar = &readTypedChar;
    toolHooks().objectInfoLines = &objectInfoLines;
    // Stops at the first tool that cannot be made; those added before it stay in the list. addTool
    // does not look for duplicates, so a second call would append the tools again.
    for (const char* name : {"ObjectEditor", "Benchmark", "ObjectAssembler"})
        if (!toolManager().addTool(name))
            return false;
    return true;
}

namespace {

// Statics of one file are initialised in the order they are written, so the scope exists before
// the two commands below are registered.
ConsoleObjectScope s_toolHandlerScope("ToolHandler", c_fullAccess);
auto s_setToolActive = consoleCommand(twMainConsoleMethods(GCGToolHandler), "setToolActive", [](std::string name, bool active) {
    return toolManager().setToolActive(name, active);
});
auto s_unactivateAllTools = consoleCommand(twMainConsoleMethods(GCGToolHandler), "unactivateAllTools",
                                           [] { toolManager().unactivateAllTools(); });

} // namespace

} // namespace tovi::tw
