/*
 * Starts the engine once for this folder's tests and gives them its in-memory disk, its console
 * and two lists of generated mesh files. The environment's SetUp has to run before a test calls
 * meshDisk or runMeshConsole, since both use what it set up without a check. The file lists need
 * no engine: the first request runs two Python scripts, reads their output into memory, and later
 * requests return the same lists.
 */
#include "GeomBaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace halvo::test {

namespace {

MemoryFileSystem* g_disk = nullptr;

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The modules come first because the file manager used next is reached without a null
        // check, unlike the renderer and shader manager.
        registerEngineModules();
        g_disk = new MemoryFileSystem();
        io::fileManager->setBaseSystem(g_disk);
        if (rend::renderer != nullptr)
            rend::renderer->init(nullptr, nullptr);
        // What the render set-up does for the meshes.
        RefPtr<rend::ISubShaderBuilder> builder(static_cast<rend::ISubShaderBuilder*>(classManager->createInstance(
            geom::StandardMeshShaderBuilder::c_classId, rend::ISubShaderBuilder::c_iid, nullptr)));
        if (rend::shaderManager != nullptr && builder.get() != nullptr)
            rend::shaderManager->addBuilder(builder.get());
    }
    void TearDown() override
    {
        if (rend::renderer != nullptr)
            rend::renderer->shutdown();
        // The disk is released after the modules have shut down, so it stays valid under the file
        // manager until then.
        shutdownEngineModules();
        g_disk->release();
        g_disk = nullptr;
    }
};

[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes unchanged on every platform; a file that cannot be opened gives
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Appends to the list, so calling it for a second folder keeps the first folder's files in front.
// Subfolders are not searched, and a missing folder throws.
void collect(const std::filesystem::path& folder, std::vector<std::pair<std::string, std::string>>& files,
             const char* extension = ".sm")
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            names.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the list the same on each run.
    std::sort(names.begin(), names.end());
    for (const auto& path : names)
        files.emplace_back(path.filename().string(), readFile(path));
}

} // namespace

MemoryFileSystem& meshDisk() { return *g_disk; }

std::string runMeshConsole(const std::string& lines)
{
    std::string result;
    io::mainConsole->execute(lines + "\n", result, EFQuietErrors);
    return result;
}

namespace {

using FileList = std::vector<std::pair<std::string, std::string>>;

// Standard meshes first, tree meshes second, generated once per run.
const std::pair<FileList, FileList>& generatedFiles()
{
    static std::pair<FileList, FileList> files;
    static bool made = false;
    if (!made) {
        // Set before the scripts run, so a failed attempt is not repeated and both lists simply
        // stay empty.
        made = true;
        TempDir demo;
        TempDir seeds;
        std::string source = HALVO_SOURCE_DIR;
        std::string command = "python3 '" + source + "/scripts/make_demo.py' '" + demo.path() + "' && python3 '" +
                              source + "/fuzz/mesh_seeds.py' '" + seeds.path() + "'";
        if (std::system(command.c_str()) == 0) {
            collect(std::filesystem::path(demo.path()) / "StandardMesh", files.first);
            collect(std::filesystem::path(seeds.path()) / "standard_mesh", files.first);
            collect(std::filesystem::path(demo.path()) / "TreeMesh", files.second, ".tm");
            collect(std::filesystem::path(seeds.path()) / "tree_mesh", files.second, ".tm");
        }
    }
    return files;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& generatedMeshFiles() { return generatedFiles().first; }

const std::vector<std::pair<std::string, std::string>>& generatedTreeFiles() { return generatedFiles().second; }

} // namespace halvo::test
