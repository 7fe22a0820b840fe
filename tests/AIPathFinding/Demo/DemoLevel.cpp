/*
 * Runs a demo level inside the test process and cleans up after it. The constructor writes the
 * level to a temporary folder, then switches the process's working folder and the global
 * io::fileManager to it; host() starts a game server on those files. The destructor undoes this in
 * reverse. Both switches affect the whole process, so two of these objects must be destroyed in
 * the opposite order to their creation.
 */
#include "DemoLevel.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/IShader.h"
#include "TWMultiPlayer/GameServer.h"

namespace halvo::test {

using namespace tovi::kov2;
using tovi::tw::LocalMap;

namespace {

std::string freshFolder()
{
    // mkdtemp replaces the six X in place, so it needs a writable string; when it fails the result
    // is an empty string.
    std::string pattern = (std::filesystem::temp_directory_path() / "halvo-demo-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

// A shader builder the geometry templates ask for, as the render set-up
// gives them at start-up.
void addShaderBuilder(const char* name, const char* classIdentifier)
{
    if (rend::shaderManager == nullptr || rend::shaderManager->getBuilder(name) != nullptr)
        return;
    auto* builder = static_cast<rend::ISubShaderBuilder*>(
        classManager->createInstanceByName(classIdentifier, rend::ISubShaderBuilder::c_iid, nullptr));
    if (builder != nullptr) {
        rend::shaderManager->addBuilder(builder);
        // Drops the reference from createInstanceByName.
        builder->release();
    }
}

} // namespace

DemoLevel::DemoLevel(const std::string& sourceDirectory)
    : m_root(freshFolder()), m_previousFolder(std::filesystem::current_path())
{
    if (m_root.empty())
        return;
    const std::string command =
        "python3 '" + sourceDirectory + "/scripts/make_demo.py' '" + m_root + "' > /dev/null";
    // A failed script only makes ok() false; the switches below still happen and the destructor
    // reverts them.
    m_written = std::system(command.c_str()) == 0;
    std::filesystem::current_path(m_root);
    m_previousFiles = io::fileManager;
    m_files = new FileManager;
    Win32FileSystem* disk = new Win32FileSystem;
    m_files->setBaseSystem(disk);
    disk->release();
    io::fileManager = m_files;
}

// The server goes first, while its files and file manager still exist. The working folder is
// restored before the temporary one is deleted, and a failed deletion is ignored rather than
// thrown.
DemoLevel::~DemoLevel()
{
    if (m_server != nullptr) {
        m_server->shutdown();
        m_server->release();
    }
    if (m_files != nullptr) {
        io::fileManager = m_previousFiles;
        m_files->release();
    }
    std::filesystem::current_path(m_previousFolder);
    std::error_code ignored;
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

bool DemoLevel::host()
{
    addShaderBuilder("PatchTerrain", "tovi.kov2.rend.SubShaderBuilder.Patch");
    addShaderBuilder("StandardMesh", "tovi.kov2.rend.SubShaderBuilder.StandardMesh");
    IBase* made = classManager->createInstance(tovi::tw::GameServer::c_classId, world::IGame::c_iid, nullptr);
    m_server = dynamic_cast<tovi::tw::GameServer*>(static_cast<world::IGame*>(made));
    if (m_server == nullptr || !m_server->init())
        return false;
    // The map and mode are set between init() and host(). After a failure m_server stays set, so
    // the destructor still shuts it down.
    m_server->setMapName("Levels/Demo/");
    m_server->setModeScript("conquest.con");
    return m_server->host() && geom::terrainBase != nullptr;
}

std::unique_ptr<LocalMap> DemoLevel::makeInfantryMap()
{
    tovi::tw::AI::setMapLevels(9, 32, 9);
    tovi::tw::AI::setMapScale(1.0f, 1.0f, 1.0f);
    return std::make_unique<LocalMap>("InfantryMap", geom::terrainBase, false, 1.2f, 45.0f, 0, 2, 9, 9);
}

void DemoLevel::generateInfantryMap(LocalMap& map)
{
    const float slices[2] = {0.5f, 1.5f};
    map.generate(tovi::tw::makeDiscFootprint(1.0f), {Vec2(100.0f, 100.0f), Vec2(400.0f, 400.0f)}, slices, 2,
                 tovi::tw::c_defaultGenerationFlags, true);
}

double SteadyAITimer::getTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace halvo::test
