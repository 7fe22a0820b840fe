/*
 * Starts the engine once for these soldier tests, builds the demo content they run against, and
 * hands out soldiers and players that are cleaned up after each test. The suite set-up loads the
 * demo scripts from the folder made by the first demoRoot call, so templates exist before a
 * fixture creates anything. Created objects and players are remembered in the fixture's lists,
 * which its destructor empties in that order.
 */
#include "SoldierTestWorld.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/WorldManagers.h"
#include "support/GeneratedDemo.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace halvo::test {

namespace {

class EngineEnvironment : public StartedEngine {
public:
    void SetUp() override
    {
        StartedEngine::SetUp();
        RefPtr<Win32FileSystem> disk(new Win32FileSystem());
        io::fileManager->setBaseSystem(disk.get());
    }
    // As the program's shutdown: objects, then their templates, before the
    // modules (whose pools hold the skeletons) shut down.
    void TearDown() override
    {
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->removeAllTemplates();
        StartedEngine::TearDown();
    }
};

// Wanted only for its initialiser, which registers the environment during static initialisation.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

} // namespace

const std::string& demoRoot()
{
    static std::unique_ptr<TempDir> dir;
    static std::string root;
    // The folder is set even when generation or copying fails, so a failure is not retried: later
    // calls return the same empty root.
    if (dir == nullptr) {
        dir = std::make_unique<TempDir>();
        const std::string made = generatedDemo(HALVO_SOURCE_DIR, "");
        const std::string copy = "cp -a '" + made + "/.' '" + dir->path() + "'";
        root = !made.empty() && std::system(copy.c_str()) == 0 ? dir->path() : std::string();
    }
    return root;
}

void SoldierWorld::SetUpTestSuite()
{
    ASSERT_FALSE(demoRoot().empty()) << "the generator failed";
    // An earlier suite made them already (the demo level takes its own with it).
    if (world::objectTemplateManager->getTemplateByName("DemoSoldier") != nullptr)
        return;
    // The script paths are relative, and the fixture's own working folder does not exist yet,
    // since gtest runs this before constructing any fixture.
    WorkingFolder folder(demoRoot());
    runConsole("run Animations/AnimationStates.con\nrun objects/demo/demo.con\nrun objects/demo/soldier.con");
}

SoldierWorld::SoldierWorld() { m_server->gameState = 1; }

SoldierWorld::~SoldierWorld()
{
    destroyObjects();
    // Soldiers are gone by now, so none still has one of these players as occupant.
    for (tovi::tw::TWPlayer* player : m_gamePlayers) {
        world::playerManager->removePlayer(player);
        player->release();
    }
}

void SoldierWorld::destroyObjects()
{
    // A soldier frees the items stowed in his slots with him: each object
    // still there is destroyed once.
    const std::vector<world::ObjectRef> made(m_objects.begin(), m_objects.end());
    // The references were taken before the first destroy, so an item freed along with its soldier
    // reads as null here and its raw pointer is left alone. An entry whose reference has id 0 is
    // destroyed regardless.
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (made[i].id() == 0 || made[i].get() != nullptr)
            m_objects[i]->destroy();
    m_objects.clear();
}

tovi::tw::TWPlayer* SoldierWorld::gamePlayer(int32_t id)
{
    // Counts across all tests in the process, so a name is never used twice.
    static int s_made = 0;
    auto* player = tovi::tw::TWPlayer::from(world::playerManager->createPlayer(
        tovi::tw::TWPlayer::c_classId, "SoldierWorldPlayer" + std::to_string(++s_made), id));
    EXPECT_NE(player, nullptr) << "player id " << id;
    if (player != nullptr)
        m_gamePlayers.push_back(player);
    return player;
}

world::TWSoldierTemplate* SoldierWorld::soldierTemplate(const std::string& name)
{
    world::IObjectTemplate* found = world::objectTemplateManager->getTemplateByName(name);
    // Null both for an unknown name and for a template of another type.
    return found != nullptr ? dynamic_cast<world::TWSoldierTemplate*>(found) : nullptr;
}

world::TWSoldier* SoldierWorld::createSoldier(const Vec3& position, const std::string& templateName)
{
    world::TWSoldierTemplate* t = soldierTemplate(templateName);
    if (t == nullptr)
        return nullptr;
    world::IObject* object = t->createObject();
    if (object == nullptr)
        return nullptr;
    object->setAbsolutePosition(position);
    object->init();
    // Recorded before the cast, so an object that is no TWSoldier is still destroyed although the
    // caller gets null.
    m_objects.push_back(object);
    return dynamic_cast<world::TWSoldier*>(object);
}

} // namespace halvo::test
