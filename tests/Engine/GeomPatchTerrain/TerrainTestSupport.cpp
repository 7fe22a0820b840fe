/*
 * Registers an environment that starts the engine for these tests, with file access to the disk
 * and the water's shader builder in place, and turns a sample function into the bytes of a height
 * map file.
 */
#include "TerrainTestSupport.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace halvo::test {

namespace {

class EngineEnvironment : public StartedEngine {
public:
    void SetUp() override
    {
        // Has to come first: the managers used below belong to the started engine.
        StartedEngine::SetUp();
        // The disk under the file manager, as the application's start-up gives it.
        RefPtr<Win32FileSystem> disk(new Win32FileSystem());
        io::fileManager->setBaseSystem(disk.get());
        // What the render set-up does for the terrain's water.
        RefPtr<rend::ISubShaderBuilder> builder(static_cast<rend::ISubShaderBuilder*>(classManager->createInstance(
            geom::PatchShaderBuilder::c_classId, rend::ISubShaderBuilder::c_iid, nullptr)));
        // Without a shader manager or builder the step is skipped silently.
        if (rend::shaderManager != nullptr && builder.get() != nullptr)
            rend::shaderManager->addBuilder(builder.get());
    }
};

// The initialiser does the work: it runs before main and registers the environment. Nothing reads
// the value itself.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

} // namespace

// Rows of z, low byte first. For side 256, sample (50, 30) starts at byte 2 * (30 * 256 + 50) =
// 15460.
std::string heightMapBytes(int side, const std::function<uint16_t(int, int)>& sample)
{
    std::string bytes(static_cast<size_t>(side) * side * 2, '\0');
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            uint16_t v = sample(x, z);
            size_t i = 2 * (static_cast<size_t>(z) * side + x);
            bytes[i] = static_cast<char>(v & 0xFF);
            bytes[i + 1] = static_cast<char>(v >> 8);
        }
    return bytes;
}

} // namespace halvo::test
