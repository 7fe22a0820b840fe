/*
 * Copies a generated demo into a fresh folder and runs a game server on its level inside the test
 * process. The constructor writes the files, then enters the folder and installs the file manager;
 * host() tears down the previous level through unhost(), adds the shader builders, makes the
 * server and starts the level. The world, template and shader managers are globals, so unhost()
 * clears them for another DemoLevel alive at the time too.
 */
#include "support/DemoLevel.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IShader.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/GeneratedDemo.h"

using namespace tovi::kov2;

namespace halvo::test {

namespace {

// Hosted without its AI: the tests make and search the maps themselves.
const char* const c_withoutAI = "sed -i 's/^game.isAiLevel 1$/game.isAiLevel 0/' Levels/Demo/Init.con";

// The generator takes seconds; a test program writes each layout once and
// gives every level a fresh copy (tests change their level's files).
bool writeDemo(const std::string& sourceDirectory, const std::string& folder, DemoLayout layout)
{
    if (folder.empty())
        return false;
    const char* options = layout == DemoLayout::Duel ? "--duel" : layout == DemoLayout::Battle ? "--no-bots" : "";
    const std::string made = generatedDemo(sourceDirectory, options, c_withoutAI);
    if (made.empty())
        return false;
    // The trailing "/." copies what is in the cached folder, not the folder itself, so Levels/
    // lands directly under the new root.
    const std::string copy = "cp -a '" + made + "/.' '" + folder + "'";
    return std::system(copy.c_str()) == 0;
}

// A shader builder the geometry templates ask for, as the render set-up
// gives them at start-up.
void addShaderBuilder(const char* name, const char* classIdentifier)
{
    // host() runs this each time, so a builder already listed under the name is left alone.
    if (rend::shaderManager == nullptr || rend::shaderManager->getBuilder(name) != nullptr)
        return;
    auto* builder = static_cast<rend::ISubShaderBuilder*>(
        classManager->createInstanceByName(classIdentifier, rend::ISubShaderBuilder::c_iid, nullptr));
    if (builder != nullptr) {
        rend::shaderManager->addBuilder(builder);
        builder->release();
    }
}

} // namespace

// Members initialise in the order the class declares them: m_folder must exist before writeDemo()
// fills it, and m_working enters it only afterwards.
DemoLevel::DemoLevel(const std::string& sourceDirectory, DemoLayout layout)
    : m_written(writeDemo(sourceDirectory, m_folder.path(), layout)), m_working(m_folder.path())
{
}

// The body runs before the members go, so the world is torn down while the file manager and
// working folder are still in place.
DemoLevel::~DemoLevel() { unhost(); }

void DemoLevel::unhost()
{
    if (world::objectManager != nullptr)
        world::objectManager->clearWorld();
    if (world::objectTemplateManager != nullptr)
        world::objectTemplateManager->removeAllTemplates();
    if (m_server != nullptr) {
        m_server->shutdown();
        m_server->release();
        m_server = nullptr;
    }
}

bool DemoLevel::host()
{
    unhost();
    addShaderBuilder("PatchTerrain", "tovi.kov2.rend.SubShaderBuilder.Patch");
    addShaderBuilder("StandardMesh", "tovi.kov2.rend.SubShaderBuilder.StandardMesh");
    IBase* made = classManager->createInstance(tovi::tw::GameServer::c_classId, world::IGame::c_iid, nullptr);
    // dynamic_cast turns a failed creation into null. A server whose init() fails stays in
    // m_server, and the next unhost() shuts it down and releases it.
    m_server = dynamic_cast<tovi::tw::GameServer*>(static_cast<world::IGame*>(made));
    if (m_server == nullptr || !m_server->init())
        return false;
    m_server->setMapName("Levels/Demo/");
    m_server->setModeScript("conquest.con");
    // A server that reports success but leaves no terrain counts as a failure.
    return m_server->host() && geom::terrainBase != nullptr;
}

} // namespace halvo::test
